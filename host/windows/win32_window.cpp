/*
 * Creates and drives the program's top-level window. create registers the shared class on demand,
 * sizes the window by the monitor's DPI and passes the object as the creation parameter; wndProc
 * then routes each later message to that object's virtual messageHandler. A process-wide count of
 * window objects decides when destroy unregisters the class. The window starts hidden and show
 * reveals it, while a child set by setChildContent is kept filling the client area and holding
 * focus.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include "engine_library.h"
#include "resources/resource.h"

namespace {

// Older SDK headers lack the name; the value is fixed by Windows.
#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

constexpr const wchar_t kWindowClassName[] = L"TAZRA_DESKTOP_WINDOW";
constexpr const wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kThemeValue[] = L"AppsUseLightTheme";

// Live window objects of the process; the class goes away with the last one.
int activeWindowCount = 0;

using EnableNonClientDpiScalingFn = BOOL WINAPI(HWND);

// Truncates toward zero: 10 logical pixels at 120 DPI (factor 1.25) become 12, and 1280 at 144 DPI
// (factor 1.5) become 1920.
int scale(unsigned int source, double factor) {
  return static_cast<int>(source * factor);
}

// Windows without per-monitor v2 awareness need this for a title bar that follows the DPI; older
// systems lack the call, so it is looked up rather than linked.
void enableFullDpiSupportIfAvailable(HWND window) {
  HMODULE user32 = ::LoadLibraryA("User32.dll");
  if (!user32) return;
  auto* enable = reinterpret_cast<EnableNonClientDpiScalingFn*>(
      reinterpret_cast<void*>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable) enable(window);
  ::FreeLibrary(user32);
}

}  // namespace

// Registers the window class on first use and unregisters it when the last window object is gone.
class WindowClassRegistrar {
 public:
  static WindowClassRegistrar& instance() {
    // A function-local static, built on first use and shared by every window.
    static WindowClassRegistrar registrar;
    return registrar;
  }

  const wchar_t* windowClass() {
    if (!registered_) {
      WNDCLASSW windowClass{};
      windowClass.style = CS_HREDRAW | CS_VREDRAW;
      windowClass.lpfnWndProc = Win32Window::wndProc;
      windowClass.hInstance = ::GetModuleHandleW(nullptr);
      windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
      windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
      windowClass.lpszClassName = kWindowClassName;
      // On failure registered_ stays false, so the next call tries again.
      if (!::RegisterClassW(&windowClass)) return nullptr;
      registered_ = true;
    }
    return kWindowClassName;
  }

  void unregisterWindowClass() {
    if (!registered_) return;
    ::UnregisterClassW(kWindowClassName, ::GetModuleHandleW(nullptr));
    registered_ = false;
  }

 private:
  bool registered_ = false;
};

Win32Window::Win32Window(const EngineLibrary& engine) : engine_(engine) {
  ++activeWindowCount;
}

Win32Window::~Win32Window() {
  // Counted down before destroy, so destroying the last object also unregisters the class.
  --activeWindowCount;
  destroy();
}

const wchar_t* Win32Window::windowClassName() {
  return kWindowClassName;
}

bool Win32Window::create(const std::wstring& title, const Point& origin, const Size& size) {
  // Any earlier window of this object goes first.
  destroy();
  const wchar_t* windowClass = WindowClassRegistrar::instance().windowClass();
  if (!windowClass) return false;

  const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
  HMONITOR monitor = ::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
  const unsigned int dpi = engine_.getDpiForMonitor(monitor);
  // A DPI of 0 falls back to 96, which is a factor of 1.
  const double factor = (dpi == 0 ? 96 : dpi) / 96.0;

  // Without WS_VISIBLE the window stays hidden until show, and `this` travels in the creation
  // parameters for wndProc.
  HWND window =
      ::CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, scale(origin.x, factor),
                        scale(origin.y, factor), scale(size.width, factor), scale(size.height, factor),
                        nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
  if (!window) return false;
  updateTheme(window);
  // The derived setup runs after the window exists, so it can read clientArea and attach children.
  return onCreate();
}

void Win32Window::show() {
  if (windowHandle_) ::ShowWindow(windowHandle_, SW_SHOWNORMAL);
}

void Win32Window::destroy() {
  // The derived part releases what it holds before the native window goes.
  onDestroy();
  if (windowHandle_) {
    ::DestroyWindow(windowHandle_);
    windowHandle_ = nullptr;
  }
  if (activeWindowCount == 0) WindowClassRegistrar::instance().unregisterWindowClass();
}

LRESULT CALLBACK Win32Window::wndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  // WM_NCCREATE is the first message whose handling stores the object; messages that arrive before
  // it find no pointer and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    enableFullDpiSupportIfAvailable(window);
    // Set here, before CreateWindowExW returns, so messages sent during creation already see the
    // handle.
    static_cast<Win32Window*>(create->lpCreateParams)->windowHandle_ = window;
  } else if (Win32Window* that = getThisFromHandle(window)) {
    return that->messageHandler(window, message, wparam, lparam);
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  switch (message) {
    case WM_DESTROY:
      // Cleared first so that destroy does not call DestroyWindow again on a window already being
      // destroyed.
      windowHandle_ = nullptr;
      destroy();
      if (quitOnClose_) ::PostQuitMessage(0);
      return 0;

    case WM_DPICHANGED: {
      // lParam holds the size and position Windows suggests for the new DPI.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      if (suggested) {
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }

    case WM_SIZE: {
      const RECT frame = clientArea();
      if (childContent_) {
        ::MoveWindow(childContent_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                     TRUE);
      }
      return 0;
    }

    // Returning without DefWindowProcW leaves focus placement to this handler, which gives focus
    // to the child.
    case WM_ACTIVATE:
      if (childContent_) ::SetFocus(childContent_);
      return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
      updateTheme(window);
      return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::onCreate() {
  return true;
}

void Win32Window::onDestroy() {}

Win32Window* Win32Window::getThisFromHandle(HWND window) noexcept {
  return reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::setChildContent(HWND content) {
  childContent_ = content;
  ::SetParent(content, windowHandle_);
  const RECT frame = clientArea();
  ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  ::SetFocus(childContent_);
}

RECT Win32Window::clientArea() const {
  RECT frame{};
  // Without a window the result is an empty rectangle.
  if (windowHandle_) ::GetClientRect(windowHandle_, &frame);
  return frame;
}

void Win32Window::updateTheme(HWND window) {
  DWORD lightMode = 0;
  DWORD size = sizeof(lightMode);
  const LSTATUS result =
      ::RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kThemeValue, RRF_RT_REG_DWORD, nullptr, &lightMode, &size);
  // When the value cannot be read, the title bar keeps its current theme.
  if (result != ERROR_SUCCESS) return;
  // An AppsUseLightTheme value of 0 means dark apps.
  const BOOL darkMode = lightMode == 0;
  ::DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &darkMode, sizeof(darkMode));
}
