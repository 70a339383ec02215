/* The contract between the engine and the game library it loads (data/app.so): the one symbol the library
 * exports and what the engine hands it. Both sides link the same Qt, so the root widget crosses as a
 * QWidget*; the library builds its view as children of it and the engine deletes them with the view. */
#ifndef TAZRA_APP_ENTRY_H
#define TAZRA_APP_ENTRY_H

#include <stddef.h>

/* Marks the library's entry symbols as exported, whatever the compiler. */
#if defined(_WIN32)
#define TAZRA_APP_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define TAZRA_APP_EXPORT __attribute__((visibility("default")))
#else
#define TAZRA_APP_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TazraAppHost {
  size_t struct_size;      /* sizeof(TazraAppHost); newer fields are added at the end */
  void* root_widget;       /* QWidget*: the view, already sized; the library fills it */
  const char* assets_path; /* the engine's asset folder (UTF-8), may be empty */
  int argc;                /* the host's arguments, without the program path (UTF-8) */
  const char* const* argv;
  /* Named channels to the host's plug-ins: the registrar kept under `name` (created on first request). */
  void* engine;
  void* (*get_registrar)(void* engine, const char* name);
  /* Asks the host to close its window and end the program, as when the player closes it; carried out after
   * the caller returns. 0 when no host takes the request. Present when struct_size covers it. */
  int (*request_close)(void* engine);
} TazraAppHost;

/* The library's entry point: 0 once its view is running, anything else when it could not start. */
typedef int (*TazraAppEntry)(const TazraAppHost* host);
#define TAZRA_APP_ENTRY_SYMBOL "tazra_app_main"

/* Optional: called when the system's fonts changed, so the library can register its own again. */
typedef void (*TazraAppFontsChanged)(void);
#define TAZRA_APP_FONTS_CHANGED_SYMBOL "tazra_app_fonts_changed"

#ifdef __cplusplus
}
#endif

#endif
