// A stand-in for the engine's Windows library: a plain child window as the view, a first frame drawn a
// moment after the redraw request, and a log of every request, so the tests can see what the host asked.
// Set by the environment:
//   TAZRA_TEST_ENGINE_LOG    file the log lines are appended to
//   TAZRA_TEST_ENGINE_DPI    what TazraGetDpiForMonitor answers (default 96)
//   TAZRA_TEST_ENGINE_FAIL   "view": the view cannot be created
//   TAZRA_TEST_ENGINE_FRAME  "never": no frame is ever drawn
#define TAZRA_ENGINE_BUILD
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tazra_engine.h"
#include "test_protocol.h"

// Shared state for one engine: the pending next-frame callback and the close-request callback,
// each with its user data. The frame callback is cleared before it runs, so each one that is set
// fires at most once.
struct TazraEngine {
  TazraFrameCallback frameCallback = nullptr;
  void* frameUserData = nullptr;
  TazraCloseRequestCallback closeCallback = nullptr;
  void* closeUserData = nullptr;
  bool registrars[64] = {};
};

struct TazraPluginRegistrar {
  int index;
};

struct TazraView {
  HWND window = nullptr;
};

// Owns its view window and also the engine. TazraViewControllerDestroy destroys both, and a failed
// TazraViewControllerCreate destroys the engine it was given.
struct TazraViewController {
  TazraEngine* engine = nullptr;
  TazraView view;
};

namespace {

// Slots handed out in turn by TazraEngineGetPluginRegistrar, shared by every engine. After 64
// requests the counter wraps, so the 65th request gets the first slot again.
TazraPluginRegistrar registrarSlots[64];
// The timer id on the view window that stands for "a frame is due". TazraViewControllerForceRedraw
// arms it, and viewProc's WM_TIMER branch handles it.
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameDelayMs = 150;

// GetEnvironmentVariableW returns 0 when the variable is unset or empty. It returns the needed
// size, at least 1024, when the value does not fit. Both cases give an empty string, so a value of
// 1024 characters or more counts as unset.
std::wstring environment(const wchar_t* name) {
  wchar_t buffer[1024];
  const DWORD length = ::GetEnvironmentVariableW(name, buffer, 1024);
  return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

// The file is opened and closed for each line, so nothing stays buffered if the process ends
// abruptly. With no log path set, logging is skipped without error.
void logLine(const std::string& line) {
  const std::wstring path = environment(L"TAZRA_TEST_ENGINE_LOG");
  if (path.empty()) return;
  if (FILE* f = _wfopen(path.c_str(), L"ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// Two lowercase hex digits per byte, so an argument with spaces or non-ASCII bytes stays on one
// log line. For example, "a b" becomes "612062" and an empty string stays empty.
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Passing -1 as the length makes the first call count the terminating null. Invalid UTF-8 makes it
// return 0, which gives an empty string.
std::wstring wide(const char* utf8) {
  const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
  if (size <= 0) return {};
  std::wstring out(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out.data(), size);
  // Drops the terminator that was counted. For "ab", size is 3 and the result has 2 characters.
  out.resize(static_cast<size_t>(size - 1));
  return out;
}

// The explicit length means no terminator is counted, so the size needs no adjustment. An empty
// input gives size 0 and an empty result.
std::string narrow(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                          nullptr);
  }
  return out;
}

// A project path as the log shows it: relative to the host's folder when it lies inside it.
std::string describePath(const char* utf8) {
  if (!utf8) return "(null)";
  wchar_t exe[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder(exe, length);
  // Keeps everything up to and including the last backslash. For example, "C:\game\host.exe"
  // becomes "C:\game\".
  folder = folder.substr(0, folder.find_last_of(L'\\') + 1);
  const std::wstring path = wide(utf8);
  // The comparison ignores case, and the path must be strictly longer than the folder. With folder
  // "C:\game\", the path "C:\Game\data" is logged as "data", while "C:\game\" itself is logged as
  // outside.
  if (path.size() > folder.size() &&
      ::CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                             static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL) {
    return narrow(path.substr(folder.size()));
  }
  return "outside:" + std::string(utf8);
}

// Counts the view as shown only when its root ancestor is a different window and that window is
// visible. A window that is its own root gives false.
bool visible(HWND child) {
  HWND root = ::GetAncestor(child, GA_ROOT);
  return root && root != child && ::IsWindowVisible(root);
}

// The controller pointer is read from GWLP_USERDATA. This is zero for any message that arrives
// before TazraViewControllerCreate stores it, which is why the timer branch checks it.
LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* controller = reinterpret_cast<TazraViewController*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_SIZE:
      logLine("child_size " + std::to_string(LOWORD(lparam)) + " " + std::to_string(HIWORD(lparam)));
      return 0;
    case WM_SETFOCUS:
      logLine("child_focus");
      return 0;
    case WM_TIMER:
      // The timer is killed first, so one redraw request yields one frame. The callback is cleared
      // before it is called, so a callback that sets its successor during the call is not
      // overwritten. The visibility lines before and after let tests see whether the host showed
      // its window inside the callback.
      if (wparam == kFrameTimer && controller) {
        ::KillTimer(window, kFrameTimer);
        TazraEngine* engine = controller->engine;
        logLine(std::string("frame visible=") + (visible(window) ? "1" : "0"));
        if (engine->frameCallback) {
          TazraFrameCallback callback = engine->frameCallback;
          engine->frameCallback = nullptr;
          callback(engine->frameUserData);
          logLine(std::string("after_frame visible=") + (visible(window) ? "1" : "0"));
        }
      }
      return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

// Registers the class once per process. If RegisterClassW fails, registered stays false and the
// next call tries again. The class name is returned either way.
const wchar_t* viewClass() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = viewProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kTestViewClass;
    registered = ::RegisterClassW(&windowClass) != 0;
  }
  return kTestViewClass;
}

}  // namespace

extern "C" {

TazraEngine* TazraEngineCreate(const TazraProject* project) {
  logLine("engine_create");
  // Rejects a null project, or a struct_size smaller than the TazraProject this library was built
  // against. The "engine_create" line is already logged at that point.
  if (!project || project->struct_size < sizeof(TazraProject)) return nullptr;
  logLine("project_assets " + describePath(project->assets_path));
  logLine("project_icu " + describePath(project->icu_data_path));
  logLine("project_library " + describePath(project->game_library_path));
  logLine("argc " + std::to_string(project->argc));
  // A null argv entry is logged as empty brackets, the same as an empty argument.
  for (int i = 0; i < project->argc; ++i)
    logLine("arg [" + hex(project->argv[i] ? project->argv[i] : "") + "]");
  // As the real engine: no game library, no engine.
  if (!project->game_library_path ||
      ::GetFileAttributesW(wide(project->game_library_path).c_str()) == INVALID_FILE_ATTRIBUTES) {
    logLine("engine_create_failed");
    return nullptr;
  }
  return new TazraEngine();
}

// Always reports success. Deleting a null engine does nothing.
bool TazraEngineDestroy(TazraEngine* engine) {
  logLine("engine_destroy");
  delete engine;
  return true;
}

TazraViewController* TazraViewControllerCreate(int width, int height, TazraEngine* engine) {
  logLine("view_create " + std::to_string(width) + " " + std::to_string(height));
  // With TAZRA_TEST_ENGINE_FAIL set to "view", creation fails. The engine passed in is destroyed
  // here before returning null.
  if (environment(L"TAZRA_TEST_ENGINE_FAIL") == L"view") {
    std::fprintf(stderr, "Failed to create view controller.\n");
    std::fflush(stderr);
    TazraEngineDestroy(engine);
    return nullptr;
  }
  auto* controller = new TazraViewController();
  controller->engine = engine;
  // Created under HWND_MESSAGE, so it starts with no visible parent. visible() therefore reports 0
  // until the window is moved under a visible top-level window.
  controller->view.window =
      ::CreateWindowExW(0, viewClass(), L"view", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                        nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SetWindowLongPtrW(controller->view.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
  return controller;
}

void TazraViewControllerDestroy(TazraViewController* controller) {
  logLine("view_destroy");
  ::DestroyWindow(controller->view.window);
  TazraEngineDestroy(controller->engine);
  delete controller;
}

TazraEngine* TazraViewControllerGetEngine(TazraViewController* controller) {
  return controller->engine;
}

TazraView* TazraViewControllerGetView(TazraViewController* controller) {
  return &controller->view;
}

// SetTimer with the same id replaces a pending timer. Several requests within 150 ms therefore
// give a single frame, 150 ms after the last one. With TAZRA_TEST_ENGINE_FRAME set to "never", the
// request is only logged.
void TazraViewControllerForceRedraw(TazraViewController* controller) {
  logLine("force_redraw");
  if (environment(L"TAZRA_TEST_ENGINE_FRAME") == L"never") return;
  ::SetTimer(controller->view.window, kFrameTimer, kFrameDelayMs, nullptr);
}

// Returns true with *result filled when the view consumes the message, and false to let the host
// handle it itself.
bool TazraViewControllerHandleTopLevelWindowProc(TazraViewController* controller, void* hwnd,
                                                 unsigned int message, uintptr_t wparam, intptr_t lparam,
                                                 intptr_t* result) {
  switch (message) {
    // WM_FONTCHANGE is logged but not consumed, so the host still has to act on it.
    case WM_FONTCHANGE:
      logLine("offered_fontchange");
      return false;
    case kMessageHandledByView:
      *result = kHandledByViewResult;
      return true;
    // With a close callback set, it runs and the result is 1. Without one, the request is logged
    // as refused and the result is 0.
    case kMessageRequestClose: {
      TazraEngine* engine = controller->engine;
      logLine(engine->closeCallback ? "close_requested" : "close_request_refused");
      if (engine->closeCallback) engine->closeCallback(engine->closeUserData);
      *result = engine->closeCallback ? 1 : 0;
      return true;
    }
    // For example, wparam MAKEWPARAM(100, 50) with lparam MAKELPARAM(800, 600) gives the rectangle
    // 100,50 to 900,650. SendMessageW is synchronous, so the pointer to this stack rectangle stays
    // valid for the whole call.
    case kMessageSimulateDpiChange: {
      // Windows' suggested rectangle travels by pointer, which a driver in another process cannot send.
      RECT suggested{static_cast<LONG>(LOWORD(wparam)), static_cast<LONG>(HIWORD(wparam)),
                     static_cast<LONG>(LOWORD(wparam) + LOWORD(lparam)),
                     static_cast<LONG>(HIWORD(wparam) + HIWORD(lparam))};
      ::SendMessageW(static_cast<HWND>(hwnd), WM_DPICHANGED, MAKEWPARAM(144, 144),
                     reinterpret_cast<LPARAM>(&suggested));
      *result = 1;
      return true;
    }
  }
  return false;
}

void* TazraViewGetNativeWindow(TazraView* view) {
  return view->window;
}

// The engine argument is ignored. One static counter serves every engine.
TazraPluginRegistrar* TazraEngineGetPluginRegistrar(TazraEngine*, const char* plugin_name) {
  logLine(std::string("registrar ") + (plugin_name ? plugin_name : "(null)"));
  static int next = 0;
  return &registrarSlots[next++ % 64];
}

// Replaces any pending callback, and null clears it. The callback only runs when a frame timer
// fires after TazraViewControllerForceRedraw.
void TazraEngineSetNextFrameCallback(TazraEngine* engine, TazraFrameCallback callback, void* user_data) {
  logLine("frame_callback_set");
  engine->frameCallback = callback;
  engine->frameUserData = user_data;
}

void TazraEngineSetCloseRequestCallback(TazraEngine* engine, TazraCloseRequestCallback callback,
                                        void* user_data) {
  logLine("close_callback_set");
  engine->closeCallback = callback;
  engine->closeUserData = user_data;
}

void TazraEngineReloadSystemFonts(TazraEngine*) {
  logLine("reload_fonts");
}

void TazraEngineResyncOutputStreams(void) {
  logLine("resync_output");
}

// Whether the monitor handle is valid only shows up in the log line and does not change the
// answer. TAZRA_TEST_ENGINE_DPI "144" answers 144, unset answers 96, and a non-numeric value
// answers 0.
unsigned int TazraGetDpiForMonitor(void* monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  const bool known = monitor && ::GetMonitorInfoW(static_cast<HMONITOR>(monitor), &info);
  const std::wstring configured = environment(L"TAZRA_TEST_ENGINE_DPI");
  const unsigned int dpi =
      configured.empty() ? 96u : static_cast<unsigned int>(std::wcstoul(configured.c_str(), nullptr, 10));
  logLine(std::string("dpi_query monitor=") + (known ? "1" : "0") + " answer=" + std::to_string(dpi));
  return dpi;
}

}  // extern "C"
