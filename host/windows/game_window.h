// The program's main window: hosts the engine's view as its only child.
#ifndef TAZRA_HOST_WINDOWS_GAME_WINDOW_H
#define TAZRA_HOST_WINDOWS_GAME_WINDOW_H

#include <memory>

#include "project.h"
#include "view_controller.h"
#include "win32_window.h"

class GameWindow : public Win32Window {
 public:
  GameWindow(const EngineLibrary& engine, const Project& project);
  ~GameWindow() override;

 protected:
  bool onCreate() override;
  void onDestroy() override;
  LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

 private:
  static void onFirstFrame(void* userData);
  // The game library asked to end the program (an installer takes over): close as the player would.
  static void onCloseRequest(void* userData);

  Project project_;
  std::unique_ptr<ViewController> viewController_;
};

#endif
