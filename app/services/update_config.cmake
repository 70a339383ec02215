# Build setting of the update check: the host serving "/downloads/tazra/..." over HTTPS (the same extra
# trusted CA as the game server applies). Empty means the game server's own host.
set(TAZRA_DOWNLOAD_HOST "" CACHE STRING "Download server host[:port] of the update manifest (empty: TAZRA_SERVER_HOST)")

set(tazra_download_host "${TAZRA_DOWNLOAD_HOST}")
if(NOT tazra_download_host)
  set(tazra_download_host "${TAZRA_SERVER_HOST}")
endif()
if(NOT tazra_download_host)
  set(tazra_download_host "localhost:8443")
endif()
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/generated/update_build_config.h" CONTENT
"#pragma once
// Generated from the build settings TAZRA_DOWNLOAD_HOST (or TAZRA_SERVER_HOST) and TAZRA_VERSION.
#define TAZRA_DOWNLOAD_HOST \"${tazra_download_host}\"
#define TAZRA_UPDATE_APP_VERSION \"${TAZRA_VERSION}\"
")
target_include_directories(tazra_app_lib PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/generated")
