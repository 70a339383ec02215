// The platform plug-ins the game library reaches through the engine's named channels.
#ifndef TAZRA_HOST_WINDOWS_PLUGIN_REGISTRANT_H
#define TAZRA_HOST_WINDOWS_PLUGIN_REGISTRANT_H

#include <array>

#include "engine_library.h"

// In registration order; each name is the key of the registrar the engine keeps for that plug-in.
inline constexpr std::array<const char*, 9> kPluginNames = {
    "audio_playback",      // sound effects
    "connectivity",        // network status for the voice client
    "file_selector",       // picking an avatar picture
    "identity_auth",       // registered; not called on Windows
    "identity_core",       // registered; not called on Windows
    "realtime_media",      // audio capture and transport for voice chat
    "voice_client",        // the real-time voice service
    "permission_handler",  // the microphone
    "url_launcher",        // the browser sign-in page
};

void registerPlugins(const EngineLibrary& library, TazraEngine* engine);

#endif
