// A stand-in for dwmapi.dll, loaded from the program folder in place of Wine's (WINEDLLOVERRIDES
// "dwmapi=n,b"), so the tests can see the title-bar attribute the host sets: Wine's own does nothing.
#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID data, DWORD size) {
  wchar_t path[1024];
  const DWORD length = ::GetEnvironmentVariableW(L"TAZRA_TEST_ENGINE_LOG", path, 1024);
  if (length == 0 || length >= 1024) return S_OK;
  if (FILE* f = _wfopen(path, L"ab")) {
    const long value = data && size == 4 ? static_cast<long>(*static_cast<const DWORD*>(data)) : -1;
    std::fprintf(f, "dwm_attribute %lu size=%lu value=%ld\n", static_cast<unsigned long>(attribute),
                 static_cast<unsigned long>(size), value);
    std::fclose(f);
  }
  return S_OK;
}
