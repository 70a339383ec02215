#include "utils.h"

#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

#include "engine_library.h"

namespace {

// A stream is usable when the process holds a real handle for it (a console, a file or a pipe).
bool hasStandardHandle(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void resync(EngineLibrary* engine) {
  std::ios::sync_with_stdio();
  if (engine && engine->isLoaded()) engine->engineResyncOutputStreams();
}

}  // namespace

void setUpConsole(EngineLibrary* engine) {
  if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
    // A GUI program's runtime streams were bound before the console existed; bind the ones that were not
    // redirected by the parent, so diagnostics reach the command prompt the program was started from.
    FILE* unused = nullptr;
    bool reopened = false;
    if (!hasStandardHandle(STD_OUTPUT_HANDLE) || _fileno(stdout) < 0) {
      reopened |= freopen_s(&unused, "CONOUT$", "w", stdout) == 0;
    }
    if (!hasStandardHandle(STD_ERROR_HANDLE) || _fileno(stderr) < 0) {
      reopened |= freopen_s(&unused, "CONOUT$", "w", stderr) == 0;
    }
    if (reopened) resync(engine);
    return;
  }
  if (!::IsDebuggerPresent()) return;
  if (!::AllocConsole()) return;
  FILE* unused = nullptr;
  if (freopen_s(&unused, "CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
  if (freopen_s(&unused, "CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
  resync(engine);
}

std::vector<std::string> getCommandLineArguments() {
  std::vector<std::string> arguments;
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr) return arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(utf8FromUtf16(argv[i]));
  ::LocalFree(argv);
  return arguments;
}

std::string utf8FromUtf16(const wchar_t* text) {
  if (text == nullptr) return {};
  return utf8FromUtf16(std::wstring(text));
}

std::string utf8FromUtf16(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size =
      ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string result(static_cast<size_t>(size), '\0');
  if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, result.data(), size, nullptr,
                            nullptr) != size) {
    return {};
  }
  return result;
}

std::wstring executableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return L".";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // truncated: a long path
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}
