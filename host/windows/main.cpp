// tazra_desktop for Windows: opens the window, starts the engine with the game library and runs the loop.
#include <windows.h>

#include <objbase.h>

#include <cstdio>

#include "engine_library.h"
#include "game_window.h"
#include "project.h"
#include "utils.h"

#ifndef TAZRA_ENGINE_LIBRARY_NAME
#define TAZRA_ENGINE_LIBRARY_NAME L"tazra_engine.dll"
#endif

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // Only the library beside the executable, never one found on the search path.
  EngineLibrary engine;
  const bool engineLoaded = engine.load(executableDirectory() + L"\\" + TAZRA_ENGINE_LIBRARY_NAME);

  setUpConsole(&engine);
  if (!engineLoaded) {
    std::fprintf(stderr, "tazra_desktop: %s\n", utf8FromUtf16(engine.error()).c_str());
    std::fflush(stderr);
    return 1;
  }

  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  Project project(L"data");
  project.setEntryPointArguments(getCommandLineArguments());

  int status = 0;
  {
    GameWindow window(engine, project);
    const Win32Window::Point origin(10, 10);
    const Win32Window::Size size(1280, 720);
    if (!window.create(L"tazra_desktop", origin, size)) {
      status = 1;
    } else {
      window.setQuitOnClose(true);
      MSG message;
      while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
    }
  }

  ::CoUninitialize();
  return status;
}
