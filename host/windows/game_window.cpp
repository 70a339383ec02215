#include "game_window.h"

#include "plugin_registrant.h"

GameWindow::GameWindow(const EngineLibrary& engine, const Project& project)
    : Win32Window(engine), project_(project) {}

GameWindow::~GameWindow() {
  viewController_.reset();
}

bool GameWindow::onCreate() {
  if (!Win32Window::onCreate()) return false;

  const RECT frame = clientArea();
  viewController_ =
      std::make_unique<ViewController>(engine_, frame.right - frame.left, frame.bottom - frame.top, project_);
  if (!viewController_->engine() || !viewController_->view()) return false;

  registerPlugins(engine_, viewController_->engine());
  engine_.engineSetCloseRequestCallback(viewController_->engine(), &GameWindow::onCloseRequest, this);
  setChildContent(viewController_->nativeWindow());

  // Shown only once the game library has drawn, so the player never sees an empty window.
  engine_.engineSetNextFrameCallback(viewController_->engine(), &GameWindow::onFirstFrame, this);
  // A first frame even when nothing else schedules one.
  viewController_->forceRedraw();
  return true;
}

void GameWindow::onFirstFrame(void* userData) {
  static_cast<GameWindow*>(userData)->show();
}

void GameWindow::onCloseRequest(void* userData) {
  // Posted, not done here: the engine's call must return before its view goes away with the window.
  if (HWND window = static_cast<GameWindow*>(userData)->getHandle()) ::PostMessageW(window, WM_CLOSE, 0, 0);
}

void GameWindow::onDestroy() {
  viewController_.reset();
  Win32Window::onDestroy();
}

LRESULT GameWindow::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (viewController_) {
    if (auto result = viewController_->handleTopLevelWindowProc(window, message, wparam, lparam))
      return *result;
  }
  if (message == WM_FONTCHANGE && viewController_) {
    engine_.engineReloadSystemFonts(viewController_->engine());
  }
  return Win32Window::messageHandler(window, message, wparam, lparam);
}
