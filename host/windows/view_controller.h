// Owns the engine and its view for as long as the window shows the game.
#ifndef TAZRA_HOST_WINDOWS_VIEW_CONTROLLER_H
#define TAZRA_HOST_WINDOWS_VIEW_CONTROLLER_H

#include <windows.h>

#include <optional>

#include "engine_library.h"
#include "project.h"

class ViewController {
 public:
  // Creates the engine from the project and a view of the given pixel size on it, which starts the game
  // library. engine() or view() is null when that step failed.
  ViewController(const EngineLibrary& library, int width, int height, const Project& project);
  ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  TazraEngine* engine() const { return engine_; }
  TazraView* view() const { return view_; }
  HWND nativeWindow() const;

  void forceRedraw();
  // The view's answer to a top-level window message, or nothing when it leaves the message to the window.
  std::optional<LRESULT> handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  const EngineLibrary& library_;
  TazraEngine* engine_ = nullptr;
  TazraViewController* controller_ = nullptr;
  TazraView* view_ = nullptr;
};

#endif
