/*
 * Loads the engine library and fills one function pointer for each operation the host calls, all
 * or none. load resolves each name in turn and, if any is missing, frees the module again so every
 * pointer is null. The destructor and each new load go through unload, so a module is never left
 * loaded with a cleared set of pointers.
 */
#include "engine_library.h"

EngineLibrary::~EngineLibrary() {
  unload();
}

template <typename T>
bool EngineLibrary::resolve(T& slot, const char* name) {
  // The detour through void* turns the untyped export into the exact function type of the slot; a
  // missing export leaves the slot null.
  slot = reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(module_, name)));
  if (slot) return true;
  error_ = L"the engine library lacks the operation ";
  // The export names used here are plain ASCII, so widening each byte gives the same text in the
  // wide message.
  for (const char* c = name; *c; ++c) error_.push_back(static_cast<wchar_t>(*c));
  return false;
}

bool EngineLibrary::load(const std::wstring& path) {
  unload();
  error_.clear();
  // The library's own dependencies (Qt) are searched for beside it first.
  module_ = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module_) {
    error_ = L"cannot load " + path + L" (error " + std::to_wstring(::GetLastError()) + L")";
    return false;
  }
  // The chain stops at the first missing export, so error_ names that one and the later slots stay
  // unresolved.
  const bool ok =
      resolve(engineCreate, "TazraEngineCreate") && resolve(engineDestroy, "TazraEngineDestroy") &&
      resolve(viewControllerCreate, "TazraViewControllerCreate") &&
      resolve(viewControllerDestroy, "TazraViewControllerDestroy") &&
      resolve(viewControllerGetEngine, "TazraViewControllerGetEngine") &&
      resolve(viewControllerGetView, "TazraViewControllerGetView") &&
      resolve(viewControllerForceRedraw, "TazraViewControllerForceRedraw") &&
      resolve(viewControllerHandleTopLevelWindowProc, "TazraViewControllerHandleTopLevelWindowProc") &&
      resolve(viewGetNativeWindow, "TazraViewGetNativeWindow") &&
      resolve(engineGetPluginRegistrar, "TazraEngineGetPluginRegistrar") &&
      resolve(engineSetNextFrameCallback, "TazraEngineSetNextFrameCallback") &&
      resolve(engineSetCloseRequestCallback, "TazraEngineSetCloseRequestCallback") &&
      resolve(engineReloadSystemFonts, "TazraEngineReloadSystemFonts") &&
      resolve(engineResyncOutputStreams, "TazraEngineResyncOutputStreams") &&
      resolve(getDpiForMonitor, "TazraGetDpiForMonitor");
  if (!ok) {
    const std::wstring error = error_;
    unload();
    error_ = error + L" (" + path + L")";
  }
  return ok;
}

void EngineLibrary::unload() {
  if (module_) ::FreeLibrary(module_);
  module_ = nullptr;
  // Every slot is reset so that none points into a freed module.
  engineCreate = nullptr;
  engineDestroy = nullptr;
  viewControllerCreate = nullptr;
  viewControllerDestroy = nullptr;
  viewControllerGetEngine = nullptr;
  viewControllerGetView = nullptr;
  viewControllerForceRedraw = nullptr;
  viewControllerHandleTopLevelWindowProc = nullptr;
  viewGetNativeWindow = nullptr;
  engineGetPluginRegistrar = nullptr;
  engineSetNextFrameCallback = nullptr;
  engineSetCloseRequestCallback = nullptr;
  engineReloadSystemFonts = nullptr;
  engineResyncOutputStreams = nullptr;
  getDpiForMonitor = nullptr;
}
