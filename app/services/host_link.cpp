/*
 * Keeps the host's engine and close callback in file statics for requestClose(); both stay null
 * unless install() gets a host whose struct reaches request_close.
 */
#include "services/host_link.h"

#include <cstddef>

namespace {

void* hostEngine = nullptr;
int (*hostRequestClose)(void*) = nullptr;

}  // namespace

void HostLink::install(const TazraAppHost* host) {
  const bool hasClose =
      host && host->struct_size >= offsetof(TazraAppHost, request_close) + sizeof(host->request_close);
  hostEngine = hasClose ? host->engine : nullptr;
  hostRequestClose = hasClose ? host->request_close : nullptr;
}

bool HostLink::requestClose() {
  // Zero from the host, like no callback, gives false.
  return hostRequestClose && hostRequestClose(hostEngine) != 0;
}
