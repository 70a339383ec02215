/*
 * Wraps the engine's view controller. The constructor builds the start-up description from the
 * Project, creates the engine and hands it to a controller. The other methods forward to the
 * library only while a controller exists.
 */
#include "view_controller.h"

#include <string>
#include <vector>

ViewController::ViewController(const EngineLibrary& library, int width, int height, const Project& project)
    : library_(library) {
  // The pointers borrow the project's strings, which stay valid while project lives and so cover
  // the engineCreate call.
  std::vector<const char*> argv;
  for (const std::string& argument : project.entryPointArguments()) argv.push_back(argument.c_str());
  TazraProject description{};
  description.struct_size = sizeof(description);
  description.assets_path = project.assetsPath().c_str();
  description.icu_data_path = project.icuDataPath().c_str();
  description.game_library_path = project.gameLibraryPath().c_str();
  description.argc = static_cast<int>(argv.size());
  // An empty list is passed as null rather than as a pointer to nothing.
  description.argv = argv.empty() ? nullptr : argv.data();

  TazraEngine* engine = library_.engineCreate(&description);
  if (!engine) return;
  // The controller takes the engine over, and destroys it itself when it cannot make the view.
  controller_ = library_.viewControllerCreate(width, height, engine);
  if (!controller_) return;
  // Read back from the controller, so engine() stays null whenever no controller was made.
  engine_ = library_.viewControllerGetEngine(controller_);
  view_ = library_.viewControllerGetView(controller_);
}

ViewController::~ViewController() {
  if (controller_) library_.viewControllerDestroy(controller_);
}

HWND ViewController::nativeWindow() const {
  return view_ ? static_cast<HWND>(library_.viewGetNativeWindow(view_)) : nullptr;
}

void ViewController::forceRedraw() {
  if (controller_) library_.viewControllerForceRedraw(controller_);
}

std::optional<LRESULT> ViewController::handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                                LPARAM lparam) {
  if (!controller_) return std::nullopt;
  intptr_t result = 0;
  // The library reports whether it handled the message, and only then is its result returned.
  if (!library_.viewControllerHandleTopLevelWindowProc(controller_, window, message, wparam, lparam,
                                                       &result)) {
    return std::nullopt;
  }
  return static_cast<LRESULT>(result);
}
