# Build settings of the server connection, included by app/CMakeLists.txt after tazra_app_lib exists.
# The extra CA's PEM text is compiled in, so the client reads no file at run time.
set(TAZRA_SERVER_HOST "localhost:8443" CACHE STRING "Game server host[:port] the client connects to")
set(TAZRA_AUTH_HOST "" CACHE STRING "Account service host[:port]; empty: the game server host")
set(TAZRA_EXTRA_CA_CERT "" CACHE FILEPATH "Extra trusted CA certificate (PEM) for a development server")

# The text of a file as the body of one C string literal on one line (a macro cannot span the lines of a
# PEM file).
function(tazra_c_string_from_file out file)
  file(READ "${file}" text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(TAZRA_EXTRA_CA_PEM "")
if(TAZRA_EXTRA_CA_CERT)
  if(NOT EXISTS "${TAZRA_EXTRA_CA_CERT}")
    message(FATAL_ERROR "TAZRA_EXTRA_CA_CERT: no such file: ${TAZRA_EXTRA_CA_CERT}")
  endif()
  tazra_c_string_from_file(TAZRA_EXTRA_CA_PEM "${TAZRA_EXTRA_CA_CERT}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TAZRA_EXTRA_CA_CERT}")
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/online_build_config.h.in"
               "${CMAKE_CURRENT_BINARY_DIR}/generated/online_build_config.h" @ONLY)
target_include_directories(tazra_app_lib PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/generated")
