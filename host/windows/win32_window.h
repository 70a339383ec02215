// A top-level Win32 window that is DPI-aware and themes its title bar; the program's window derives from it.
#ifndef TAZRA_HOST_WINDOWS_WIN32_WINDOW_H
#define TAZRA_HOST_WINDOWS_WIN32_WINDOW_H

#include <windows.h>

#include <string>

class EngineLibrary;

class Win32Window {
 public:
  struct Point {
    unsigned int x;
    unsigned int y;
    Point(unsigned int x, unsigned int y) : x(x), y(y) {}
  };

  struct Size {
    unsigned int width;
    unsigned int height;
    Size(unsigned int width, unsigned int height) : width(width), height(height) {}
  };

  // `engine` gives the monitor's DPI; it must outlive the window object.
  explicit Win32Window(const EngineLibrary& engine);
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the hidden top-level window; origin and size are in logical pixels, scaled by the DPI of the
  // monitor nearest to the origin. False when the class, the window or onCreate fails.
  bool create(const std::wstring& title, const Point& origin, const Size& size);
  void show();
  void destroy();

  void setChildContent(HWND content);
  HWND getHandle() const { return windowHandle_; }
  void setQuitOnClose(bool quitOnClose) { quitOnClose_ = quitOnClose; }
  bool getQuitOnClose() const { return quitOnClose_; }
  RECT clientArea() const;

  // The class name is fixed for the program; exposed for tools that look the window up.
  static const wchar_t* windowClassName();

 protected:
  virtual LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  virtual bool onCreate();
  virtual void onDestroy();

  const EngineLibrary& engine_;

 private:
  friend class WindowClassRegistrar;

  static LRESULT CALLBACK wndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  static Win32Window* getThisFromHandle(HWND window) noexcept;
  static void updateTheme(HWND window);

  bool quitOnClose_ = false;
  HWND windowHandle_ = nullptr;
  HWND childContent_ = nullptr;
};

#endif
