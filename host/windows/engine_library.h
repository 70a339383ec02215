// The engine's Windows library, loaded at run time from the executable's own folder so that a missing or
// broken library ends the start with a clear message instead of the system loader's error box.
#ifndef TAZRA_HOST_WINDOWS_ENGINE_LIBRARY_H
#define TAZRA_HOST_WINDOWS_ENGINE_LIBRARY_H

#include <windows.h>

#include <string>

#include "tazra_engine.h"

class EngineLibrary {
 public:
  EngineLibrary() = default;
  ~EngineLibrary();
  EngineLibrary(const EngineLibrary&) = delete;
  EngineLibrary& operator=(const EngineLibrary&) = delete;

  // Loads the library at `path` and resolves every operation the host uses. On failure nothing stays
  // loaded and error() says what went wrong.
  bool load(const std::wstring& path);
  bool isLoaded() const { return module_ != nullptr; }
  const std::wstring& error() const { return error_; }

  decltype(&TazraEngineCreate) engineCreate = nullptr;
  decltype(&TazraEngineDestroy) engineDestroy = nullptr;
  decltype(&TazraViewControllerCreate) viewControllerCreate = nullptr;
  decltype(&TazraViewControllerDestroy) viewControllerDestroy = nullptr;
  decltype(&TazraViewControllerGetEngine) viewControllerGetEngine = nullptr;
  decltype(&TazraViewControllerGetView) viewControllerGetView = nullptr;
  decltype(&TazraViewControllerForceRedraw) viewControllerForceRedraw = nullptr;
  decltype(&TazraViewControllerHandleTopLevelWindowProc) viewControllerHandleTopLevelWindowProc = nullptr;
  decltype(&TazraViewGetNativeWindow) viewGetNativeWindow = nullptr;
  decltype(&TazraEngineGetPluginRegistrar) engineGetPluginRegistrar = nullptr;
  decltype(&TazraEngineSetNextFrameCallback) engineSetNextFrameCallback = nullptr;
  decltype(&TazraEngineSetCloseRequestCallback) engineSetCloseRequestCallback = nullptr;
  decltype(&TazraEngineReloadSystemFonts) engineReloadSystemFonts = nullptr;
  decltype(&TazraEngineResyncOutputStreams) engineResyncOutputStreams = nullptr;
  decltype(&TazraGetDpiForMonitor) getDpiForMonitor = nullptr;

 private:
  template <typename T>
  bool resolve(T& slot, const char* name);
  void unload();

  HMODULE module_ = nullptr;
  std::wstring error_;
};

#endif
