#pragma once
// What the game library may ask of the program that runs it, beyond its view: set by the entry point from
// what the engine hands over, empty in tools and tests that build screens without a host.

#include "tazra_app_entry.h"

class HostLink {
 public:
  // Keeps the host's requests for the rest of the process; null, or an older host without them, clears them.
  static void install(const TazraAppHost* host);
  // Asks the host to close its window and end the program, as when the player closes it; the host does it
  // after the caller returns. False when no host takes the request.
  static bool requestClose();
};
