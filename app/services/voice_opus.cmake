# Voice chat encodes and decodes with Debian's libopus (48 kHz mono, 20 ms frames).
find_package(PkgConfig REQUIRED)
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
target_link_libraries(tazra_app_lib PUBLIC PkgConfig::OPUS)
