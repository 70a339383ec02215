#pragma once
// The game library's entry point: prepares the toolkit, installs the error view and runs TazraApp inside
// the view the engine gives it.

#include "tazra_app_entry.h"

// 0 once the application view is running in host->root_widget; 1 when the host is unusable.
int tazraMain(const TazraAppHost* host);
