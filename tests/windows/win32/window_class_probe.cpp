// Exercises Win32Window on its own: the window class exists while any window object lives, whatever
// happens to their windows, it carries the program's icon, and a failing onCreate fails create. The probe
// carries tazra_desktop's own resources. Reports "key value" lines.
//   window_class_probe ENGINE_DLL
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine_library.h"
#include "win32_window.h"

namespace {

bool classRegistered(HICON* icon = nullptr) {
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  const bool registered =
      ::GetClassInfoExW(::GetModuleHandleW(nullptr), Win32Window::windowClassName(), &info) != FALSE;
  if (icon) *icon = registered ? info.hIcon : nullptr;
  return registered;
}

void report(const char* key, bool value) {
  std::printf("%s %d\n", key, value ? 1 : 0);
}

class FailingWindow : public Win32Window {
 public:
  using Win32Window::Win32Window;

 protected:
  bool onCreate() override { return false; }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  EngineLibrary engine;
  if (!engine.load(argv[1])) {
    std::fprintf(stderr, "window_class_probe: %ls\n", engine.error().c_str());
    return 1;
  }
  const Win32Window::Point origin(10, 10);
  const Win32Window::Size size(320, 200);

  report("registered_before", classRegistered());
  auto first = std::make_unique<Win32Window>(engine);
  auto second = std::make_unique<Win32Window>(engine);
  report("first_created", first->create(L"first", origin, size));
  HICON icon = nullptr;
  report("registered_after_first", classRegistered(&icon));
  report("class_icon", icon != nullptr);
  report("second_created", second->create(L"second", origin, size));
  first.reset();
  report("registered_after_first_gone", classRegistered());
  second->destroy();
  report("registered_while_second_alive", classRegistered());
  second.reset();
  report("registered_after_last_gone", classRegistered());

  auto again = std::make_unique<Win32Window>(engine);
  report("recreated", again->create(L"again", origin, size));
  report("registered_again", classRegistered());
  ::DestroyWindow(again->getHandle());  // as the player closing it
  report("handle_cleared_by_wm_destroy", again->getHandle() == nullptr);
  again.reset();
  report("registered_after_closed_and_gone", classRegistered());

  FailingWindow failing(engine);
  report("failing_created", failing.create(L"failing", origin, size));
  return 0;
}
