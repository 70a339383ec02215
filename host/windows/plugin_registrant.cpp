#include "plugin_registrant.h"

void registerPlugins(const EngineLibrary& library, TazraEngine* engine) {
  // Asking for a registrar is what brings the plug-in up inside the engine.
  for (const char* name : kPluginNames) library.engineGetPluginRegistrar(engine, name);
}
