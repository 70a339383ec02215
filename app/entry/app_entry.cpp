// The symbols the engine looks up in data/app.so.

#include "main.h"
#include "theme.h"

extern "C" TAZRA_APP_EXPORT int tazra_app_main(const TazraAppHost* host) {
  try {
    return tazraMain(host);
  } catch (...) {
    // Nothing may unwind into the engine.
    return 1;
  }
}

extern "C" TAZRA_APP_EXPORT void tazra_app_fonts_changed(void) {
  registerTazraFonts();
}
