// Runs tazra_desktop under Wine the way a player would and reports what it saw, one "key value" line each,
// for tst_windows_host to check. Arguments may carry %uXXXX escapes for UTF-16 code units (lone surrogates
// included, which no Unix command line can carry) and %% for a percent sign.
//   host_driver run|hidden|fail|console|request_close HOST_EXE [ARGUMENTS...]
//   host_driver theme HOST_EXE dark|light|none dark|light|none
//   host_driver resources|debugger EXE
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "test_protocol.h"

namespace {

// Only a top-level window of the host's process with exactly this class counts as the host's
// window; any other window the host opens is ignored.
constexpr const wchar_t kHostWindowClass[] = L"TAZRA_DESKTOP_WINDOW";
// Polls that step by 20 ms make about 1000 checks before giving up; the debugger scenario waits
// twice this long.
constexpr DWORD kStartTimeoutMs = 20000;

// The test splits each line at its first space and keeps repeated keys such as "stderr" in order,
// so a value may itself contain spaces or be empty.
void report(const char* key, const std::string& value) {
  std::printf("%s %s\n", key, value.c_str());
}

// The first call only measures the UTF-8 length; a failed or empty conversion gives an empty
// string.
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

// "%%" becomes "%", and "%u" with at least four more characters becomes one UTF-16 unit from those
// hex digits, so "%uD800" yields a lone surrogate. Any other "%" is copied as it is.
std::wstring unescape(const wchar_t* text) {
  std::wstring out;
  for (const wchar_t* c = text; *c; ++c) {
    if (c[0] == L'%' && c[1] == L'%') {
      out.push_back(L'%');
      ++c;
    } else if (c[0] == L'%' && c[1] == L'u' && std::wcslen(c) >= 6) {
      out.push_back(static_cast<wchar_t>(std::wcstoul(std::wstring(c + 2, 4).c_str(), nullptr, 16)));
      // Together with the loop's own increment this skips all six characters of "%uXXXX".
      c += 5;
    } else {
      out.push_back(*c);
    }
  }
  return out;
}

// Quotes an argument so that CommandLineToArgvW gives it back unchanged.
std::wstring quote(const std::wstring& argument) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// The stand-in engine's log; the host's output goes beside it.
std::wstring logPath() {
  wchar_t buffer[1024];
  // The call returns 0 when the variable is unset and the needed size when it does not fit, so
  // both fall back to host.log.
  const DWORD length = ::GetEnvironmentVariableW(L"TAZRA_TEST_ENGINE_LOG", buffer, 1024);
  return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring(L"host.log");
}

std::wstring stderrPath() {
  // Each run's host output lands in a file named after that run's engine log, such as
  // engine-3.log.stderr.
  return logPath() + L".stderr";
}

struct Host {
  PROCESS_INFORMATION process{};
  // When false, process holds no handles and must not be waited on or closed.
  bool started = false;
};

// `ownStreams`: the host gets a file for its output; otherwise it gets no standard handles at all, as when
// a player starts it from a command prompt.
Host launch(const std::wstring& exe, const std::vector<std::wstring>& arguments, bool ownStreams = true) {
  std::wstring commandLine = quote(exe);
  for (const std::wstring& argument : arguments) commandLine += L" " + quote(argument);
  // Inheritable, so the host can write to the file through the handles passed with bInheritHandles
  // TRUE below.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE errors = ::CreateFileW(stderrPath().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  // Without STARTF_USESTDHANDLES the handle fields are ignored; the file is still created empty,
  // so finish reports no stderr lines.
  startup.dwFlags = ownStreams ? STARTF_USESTDHANDLES : 0;
  startup.hStdInput = nullptr;
  startup.hStdOutput = errors;
  startup.hStdError = errors;
  Host host;
  host.started = ::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &host.process);
  // The host keeps its inherited copy; the driver's copy is closed so the file is not held open
  // from this side.
  if (errors != INVALID_HANDLE_VALUE) ::CloseHandle(errors);
  report("started", host.started ? "1" : "0");
  return host;
}

struct Search {
  DWORD processId;
  HWND found;
};

// EnumWindows visits top-level windows only, and the callback returns FALSE to stop at the first
// match.
HWND findHostWindow(DWORD processId) {
  Search search{processId, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        wchar_t name[64];
        if (owner == s->processId && ::GetClassNameW(window, name, 64) &&
            std::wcscmp(name, kHostWindowClass) == 0) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool exited(const Host& host, DWORD waitMs) {
  // The wait doubles as the polling sleep in the loops that call it.
  return ::WaitForSingleObject(host.process.hProcess, waitMs) == WAIT_OBJECT_0;
}

// Waits for the host's window; null when the host ended (or hung) first.
HWND waitForWindow(const Host& host) {
  // Each round also waits up to 20 ms for the process, so a host that ends before making its
  // window is noticed within one step.
  for (DWORD waited = 0; waited < kStartTimeoutMs; waited += 20) {
    if (HWND window = findHostWindow(host.process.dwProcessId)) return window;
    if (exited(host, 20)) return nullptr;
  }
  return nullptr;
}

std::string rect(const RECT& r) {
  // Left, top, width and height: a window at 15,15 of 1920 by 1080 pixels gives "15 15 1920 1080",
  // the form the test compares.
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
         std::to_string(r.bottom - r.top);
}

void reportChild(const char* key, HWND window) {
  // Only the first child is reported.
  HWND child = ::GetWindow(window, GW_CHILD);
  RECT r{};
  if (child) {
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
  }
  report(key, child ? rect(r) : "none");
}

void reportClient(const char* key, HWND window) {
  RECT r{};
  ::GetClientRect(window, &r);
  report(key, rect(r));
}

// Lets the host finish what the last message started before looking at the result.
void settle(HWND window) {
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &ignored);
}

// `close`: close the window as the player would; otherwise the host has to end by itself.
void finish(Host& host, HWND window, bool close = true) {
  // Posted rather than sent, so the driver does not block while the host tears its window down.
  if (close && window && ::IsWindow(window)) ::PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = 0;
  // A host still running after 15 s is killed with code 99 and reported as "hung".
  if (exited(host, 15000)) {
    ::GetExitCodeProcess(host.process.hProcess, &code);
    report("exit", std::to_string(code));
  } else {
    ::TerminateProcess(host.process.hProcess, 99);
    report("exit", "hung");
  }
  // Checked after the process ended; a window that was destroyed reports 0.
  report("window_left", window && ::IsWindow(window) ? "1" : "0");
  ::CloseHandle(host.process.hThread);
  ::CloseHandle(host.process.hProcess);
  // The file is read only after the host has ended; a line longer than 1023 bytes is reported as
  // several "stderr" lines.
  if (FILE* f = _wfopen(stderrPath().c_str(), L"rb")) {
    char line[1024];
    while (std::fgets(line, sizeof(line), f)) {
      std::string text(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      report("stderr", text);
    }
    std::fclose(f);
  }
}

int run(Host& host) {
  HWND window = waitForWindow(host);
  report("window", window ? "1" : "0");
  bool shown = false;
  // The assignment in the condition records visibility; with no window the loop never runs and
  // shown stays false.
  for (DWORD waited = 0; window && waited < kStartTimeoutMs && !(shown = ::IsWindowVisible(window));
       waited += 20) {
    ::Sleep(20);
  }
  report("visible", shown ? "1" : "0");
  // A window never shown still goes through finish, so "exit" and "window_left" are always
  // reported.
  if (!shown) {
    finish(host, window);
    return 0;
  }
  settle(window);
  RECT r{};
  ::GetWindowRect(window, &r);
  report("window_rect", rect(r));
  reportClient("client", window);
  reportChild("child", window);
  wchar_t name[64] = L"";
  HWND child = ::GetWindow(window, GW_CHILD);
  if (child) ::GetClassNameW(child, name, 64);
  report("child_class", narrow(name));

  ::SetWindowPos(window, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  settle(window);
  reportClient("resized_client", window);
  reportChild("resized_child", window);

  // SendMessageW returns the LRESULT of whoever answered the message.
  report("handled_by_view", std::to_string(::SendMessageW(window, kMessageHandledByView, 0, 0)));
  ::SendMessageW(window, WM_FONTCHANGE, 0, 0);
  ::SendMessageW(window, kMessageSimulateDpiChange, MAKEWPARAM(40, 50), MAKELPARAM(1100, 800));
  settle(window);
  ::GetWindowRect(window, &r);
  report("dpi_changed_rect", rect(r));
  reportChild("dpi_changed_child", window);
  finish(host, window);
  return 0;
}

int hidden(Host& host) {
  HWND window = waitForWindow(host);
  report("window", window ? "1" : "0");
  RECT r{};
  if (window) ::GetWindowRect(window, &r);
  // Without a window this reports "0 0 0 0".
  report("window_rect", rect(r));
  // Without a first frame the window must stay hidden, however long the engine takes.
  bool seen = false;
  // Forty samples 20 ms apart, about 800 ms; a single visible sample is enough to report 1.
  for (int i = 0; window && i < 40; ++i) {
    seen |= ::IsWindowVisible(window) != FALSE;
    ::Sleep(20);
  }
  report("visible", seen ? "1" : "0");
  finish(host, window);
  return 0;
}

int fail(Host& host) {
  bool windowSeen = false;
  bool visibleSeen = false;
  // Polls every 5 ms until the host ends or the start timeout passes, noting any window and
  // whether it was ever visible.
  for (DWORD waited = 0; waited < kStartTimeoutMs && !exited(host, 5); waited += 5) {
    if (HWND window = findHostWindow(host.process.dwProcessId)) {
      windowSeen = true;
      visibleSeen |= ::IsWindowVisible(window) != FALSE;
    }
  }
  report("visible_seen", visibleSeen ? "1" : "0");
  report("window_seen", windowSeen ? "1" : "0");
  // No window is passed, so nothing is closed for the host and "window_left" is reported as 0.
  finish(host, nullptr);
  return 0;
}

// Once the window is on screen, the view asks the host to end the program, as the game library does when
// the installer it started takes over; nobody closes the window.
int requestClose(Host& host) {
  HWND window = waitForWindow(host);
  report("window", window ? "1" : "0");
  bool shown = false;
  for (DWORD waited = 0; window && waited < kStartTimeoutMs && !(shown = ::IsWindowVisible(window));
       waited += 20) {
    ::Sleep(20);
  }
  report("visible", shown ? "1" : "0");
  // Sent even if the window never became visible; the answer is the host's LRESULT.
  if (window) report("request_answer", std::to_string(::SendMessageW(window, kMessageRequestClose, 0, 0)));
  // The window is not closed here, so the exit code reflects only the host's own reaction to the
  // request.
  finish(host, window, false);
  return 0;
}

std::string versionString(const std::vector<char>& block, const wchar_t* name) {
  struct Translation {
    WORD language;
    WORD codePage;
  }* translation = nullptr;
  UINT size = 0;
  if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &size) ||
      size < sizeof(Translation)) {
    // These markers put an absent version block or string into the report instead of dropping the
    // key.
    return "(no translation)";
  }
  wchar_t path[128];
  // Only the first translation listed is used; its language and code page form the eight hex
  // digits of the path.
  std::swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage,
                name);
  wchar_t* value = nullptr;
  if (!::VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &size) || !value)
    return "(missing)";
  return narrow(value);
}

int resources(const std::wstring& exe) {
  DWORD ignored = 0;
  // Zero when the file has no version resource; then none of the version keys are reported.
  const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  std::vector<char> block(size);
  if (size && ::GetFileVersionInfoW(exe.c_str(), 0, size, block.data())) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
      report("fixed_file_version", std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                       std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                       std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                       std::to_string(LOWORD(fixed->dwFileVersionLS)));
    }
    for (const wchar_t* name : {L"FileVersion", L"ProductVersion", L"ProductName", L"InternalName",
                                L"FileDescription", L"OriginalFilename"}) {
      report(("version_" + narrow(name)).c_str(), versionString(block, name));
    }
  }
  // Loaded as a data file, so none of the host's code runs; the image-resource flag lets
  // LoadImageW find icon 101.
  HMODULE module =
      ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  report("icon_101",
         module && ::LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, 32, 32, 0) ? "1" : "0");
  HRSRC manifest = module ? ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST) : nullptr;
  if (manifest) {
    const char* text = static_cast<const char*>(::LockResource(::LoadResource(module, manifest)));
    // Resource data has no terminator, so the length comes from SizeofResource; newlines are
    // flattened so the manifest fits one report line.
    std::string flat(text, ::SizeofResource(module, manifest));
    for (char& c : flat) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    report("manifest", flat);
  }
  if (module) ::FreeLibrary(module);
  return 0;
}

constexpr const wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// "dark", "light" or "none" (the value absent).
void setTheme(const std::wstring& theme) {
  HKEY key = nullptr;
  // A nonzero result means the key could not be opened, and the theme is left unchanged.
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, kThemeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr))
    return;
  if (theme == L"none") {
    ::RegDeleteValueW(key, L"AppsUseLightTheme");
  } else {
    // AppsUseLightTheme is 1 for light and 0 for dark.
    const DWORD light = theme == L"light" ? 1 : 0;
    ::RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&light),
                     sizeof(light));
  }
  ::RegCloseKey(key);
}

// Starts the host with the title-bar theme `before`, switches Windows to `after` while it runs and tells
// the window, as Windows does.
int theme(const std::wstring& exe, const std::wstring& before, const std::wstring& after) {
  // Set before launch so the host reads it while creating its window.
  setTheme(before);
  Host host = launch(exe, {});
  if (!host.started) return 1;
  HWND window = waitForWindow(host);
  report("window", window ? "1" : "0");
  // Lets the host log its start-up attribute calls before the marker below is written.
  settle(window);
  // Marks the switch in the engine's log, so the tests can tell the title bar's start from its update.
  if (FILE* f = _wfopen(logPath().c_str(), L"ab")) {
    std::fprintf(f, "driver_theme_switched\n");
    std::fclose(f);
  }
  setTheme(after);
  ::SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
  finish(host, window);
  // Removes the value so later runs in the same prefix start without it.
  setTheme(L"none");
  return 0;
}

// The host started under a debugger (this driver) from no console: it makes a console of its own.
int debugger(const std::wstring& exe) {
  ::FreeConsole();
  // No STARTF_USESTDHANDLES and no inherited handles, and the driver has dropped its console, so
  // the host starts with neither.
  std::wstring commandLine = quote(exe);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                        nullptr, nullptr, &startup, &process)) {
    report("started", "0");
    return 1;
  }
  report("started", "1");
  bool windowSeen = false;
  bool firstBreakpoint = true;
  // Stays 99 when no exit event arrives in time.
  DWORD exitCode = 99;
  // Each WaitForDebugEvent waits up to 10 ms, giving about twice the start timeout in all.
  for (DWORD waited = 0; waited < 2 * kStartTimeoutMs; waited += 10) {
    DEBUG_EVENT event{};
    if (::WaitForDebugEvent(&event, 10)) {
      DWORD status = DBG_CONTINUE;
      if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT) {
        // Only the first breakpoint, the one raised when the process starts, is continued; every
        // other exception is passed back unhandled so the host's own handling runs.
        const bool initial =
            firstBreakpoint && event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT;
        firstBreakpoint = false;
        if (!initial) status = DBG_EXCEPTION_NOT_HANDLED;
      } else if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile) {
        ::CloseHandle(event.u.LoadDll.hFile);
      } else if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile) {
        ::CloseHandle(event.u.CreateProcessInfo.hFile);
      }
      const bool ended = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
      if (ended) exitCode = event.u.ExitProcess.dwExitCode;
      ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
      if (ended) break;
      continue;
    }
    // The window is searched for only between events and closed once; the host must then end by
    // itself.
    if (!windowSeen) {
      if (HWND window = findHostWindow(process.dwProcessId)) {
        windowSeen = true;
        ::PostMessageW(window, WM_CLOSE, 0, 0);
      }
    }
  }
  report("window", windowSeen ? "1" : "0");
  report("exit", std::to_string(exitCode));
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return 0;
}

// The host started from a console without standard handles: what it prints must land on that console.
int console(const std::wstring& exe, const std::vector<std::wstring>& arguments) {
  ::FreeConsole();
  if (!::AllocConsole()) {
    report("console", "none");
    return 1;
  }
  // Launched with no standard handles; the host inherits the new console.
  Host host = launch(exe, arguments, false);
  if (!host.started) return 1;
  // Used only to wait for the host to end; its reports go out as well.
  fail(host);
  HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(screen, &info);
  // Reads every row up to the cursor, one row of dwSize.X characters at a time, and reports each
  // non-blank row with trailing spaces removed.
  for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
    std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(screen, line.data(), info.dwSize.X, COORD{0, row}, &read);
    line.resize(read);
    while (!line.empty() && line.back() == L' ') line.pop_back();
    if (!line.empty()) report("console", narrow(line));
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Every scenario needs at least the scenario name and an executable; exit code 2 marks a usage
  // error.
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: host_driver run|hidden|fail|console|request_close|theme|debugger|resources EXE "
                 "[ARGUMENTS...]\n");
    return 2;
  }
  const std::wstring scenario = argv[1];
  const std::wstring exe = unescape(argv[2]);
  // These two take only the executable; further arguments are ignored.
  if (scenario == L"resources") return resources(exe);
  if (scenario == L"debugger") return debugger(exe);
  std::vector<std::wstring> arguments;
  for (int i = 3; i < argc; ++i) arguments.push_back(unescape(argv[i]));
  if (scenario == L"console") return console(exe, arguments);
  // The theme scenario needs exactly two more arguments.
  if (scenario == L"theme" && arguments.size() == 2) return theme(exe, arguments[0], arguments[1]);
  Host host = launch(exe, arguments);
  // "started 0" has already been reported by launch.
  if (!host.started) return 1;
  if (scenario == L"run") return run(host);
  if (scenario == L"hidden") return hidden(host);
  if (scenario == L"fail") return fail(host);
  if (scenario == L"request_close") return requestClose(host);
  std::fprintf(stderr, "host_driver: unknown scenario\n");
  return 2;
}
