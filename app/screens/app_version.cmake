# The program's version name and build number, from the build settings, for the settings and about screens.
set_property(SOURCE "${CMAKE_CURRENT_LIST_DIR}/settings/app_version.cpp" APPEND PROPERTY COMPILE_DEFINITIONS
  "TAZRA_VERSION_NAME=\"${TAZRA_VERSION}\"" "TAZRA_BUILD_NUMBER_TEXT=\"${TAZRA_BUILD_NUMBER}\"")
