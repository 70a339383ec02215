/* The engine library's plain C interface: what a host program needs to start the game library, embed its
 * view in a window and pass window messages on. The Windows host and the Linux host use the same calls; the
 * Linux-only calls at the end let a host without its own message loop run Qt's. Nothing allocated on one
 * side of this boundary is freed on the other. */
#ifndef TAZRA_ENGINE_H
#define TAZRA_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(TAZRA_ENGINE_BUILD)
#define TAZRA_ENGINE_API __declspec(dllexport)
#else
#define TAZRA_ENGINE_API __declspec(dllimport)
#endif
#else
#define TAZRA_ENGINE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TazraEngine TazraEngine;
typedef struct TazraViewController TazraViewController;
typedef struct TazraView TazraView;
typedef struct TazraPluginRegistrar TazraPluginRegistrar;

/* What the engine is started with. Paths are UTF-8; argv holds the entry point's arguments (UTF-8, without
 * the program path). The engine copies everything it keeps. */
typedef struct {
  size_t struct_size;            /* sizeof(TazraProject) */
  const char* assets_path;       /* the engine's asset folder inside "data" */
  const char* icu_data_path;     /* "data/icudtl.dat" */
  const char* game_library_path; /* "data/app.so" */
  int argc;
  const char* const* argv;
} TazraProject;

typedef void (*TazraFrameCallback)(void* user_data);
typedef void (*TazraCloseRequestCallback)(void* user_data);

/* Creates an engine from the project; NULL when the game library cannot be loaded. */
TAZRA_ENGINE_API TazraEngine* TazraEngineCreate(const TazraProject* project);
/* Destroys an engine that was never handed to a view controller. */
TAZRA_ENGINE_API bool TazraEngineDestroy(TazraEngine* engine);

/* Creates a view controller of the given pixel size on the engine, which it takes over and starts (runs the
 * game library's entry point). NULL when the view cannot be created; the engine is then destroyed and
 * "Failed to create view controller." is printed on standard error. */
TAZRA_ENGINE_API TazraViewController* TazraViewControllerCreate(int width, int height, TazraEngine* engine);
/* Destroys the view and shuts its engine down. */
TAZRA_ENGINE_API void TazraViewControllerDestroy(TazraViewController* controller);
TAZRA_ENGINE_API TazraEngine* TazraViewControllerGetEngine(TazraViewController* controller);
TAZRA_ENGINE_API TazraView* TazraViewControllerGetView(TazraViewController* controller);
TAZRA_ENGINE_API void TazraViewControllerForceRedraw(TazraViewController* controller);
/* Offers a top-level window message (Windows: HWND, UINT, WPARAM, LPARAM). Returns true when the view
 * handled it, with its result in *result. */
TAZRA_ENGINE_API bool TazraViewControllerHandleTopLevelWindowProc(TazraViewController* controller, void* hwnd,
                                                                  unsigned int message, uintptr_t wparam,
                                                                  intptr_t lparam, intptr_t* result);

/* The view's native window: an HWND on Windows, the X11 window id elsewhere. */
TAZRA_ENGINE_API void* TazraViewGetNativeWindow(TazraView* view);

/* The registrar the engine keeps under a plug-in's name (created on first request). */
TAZRA_ENGINE_API TazraPluginRegistrar* TazraEngineGetPluginRegistrar(TazraEngine* engine,
                                                                     const char* plugin_name);
/* Calls `callback` once, after the next frame the engine draws. */
TAZRA_ENGINE_API void TazraEngineSetNextFrameCallback(TazraEngine* engine, TazraFrameCallback callback,
                                                      void* user_data);
/* Calls `callback` whenever the game library asks for the program to end (an installer it started takes
 * over): the host then closes its window as the player would. Called from the event loop, never from inside
 * the library's own call. Without a callback the library's request is refused. */
TAZRA_ENGINE_API void TazraEngineSetCloseRequestCallback(TazraEngine* engine,
                                                         TazraCloseRequestCallback callback, void* user_data);
TAZRA_ENGINE_API void TazraEngineReloadSystemFonts(TazraEngine* engine);
/* Re-synchronises the engine's output streams with the process's standard streams. */
TAZRA_ENGINE_API void TazraEngineResyncOutputStreams(void);
/* DPI of a monitor (Windows: HMONITOR); 96 when unknown. */
TAZRA_ENGINE_API unsigned int TazraGetDpiForMonitor(void* monitor);

/* Hosts without a native message loop of their own (Linux): give the view a title, show it when wanted
 * and run the event loop until the last window closes; returns the loop's exit code. */
TAZRA_ENGINE_API void TazraViewSetTitle(TazraView* view, const char* title_utf8);
TAZRA_ENGINE_API void TazraViewShow(TazraView* view);
/* Closes the view's window as the player would; the event loop then ends once no window is left. */
TAZRA_ENGINE_API void TazraViewClose(TazraView* view);
TAZRA_ENGINE_API int TazraEngineRunEventLoop(TazraEngine* engine);

#ifdef __cplusplus
}
#endif

#endif
