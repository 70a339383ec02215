/*
 * Turns SIGTERM and SIGINT into the received signal. The handler writes one byte per signal into a
 * non-blocking pipe, and a socket notifier on the read end empties it on the event loop.
 */
#include "stop_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace {

int pipeFds[2] = {-1, -1};

void onSignal(int signal) {
  // write may change errno, so the interrupted code gets it back unchanged.
  const int saved = errno;
  const char byte = char(signal);
  // Only async-signal-safe calls here; a full pipe just drops the byte (a stop is already pending).
  [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
  errno = saved;
}

}  // namespace

StopSignal::StopSignal(QObject* parent) : QObject(parent) {
  // A second instance finds the pipe already open and leaves _notifier null, so its ok() is false.
  if (pipeFds[0] >= 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  if (::sigaction(SIGTERM, &sa, nullptr) != 0 || ::sigaction(SIGINT, &sa, nullptr) != 0) return;
  _notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
  connect(_notifier, &QSocketNotifier::activated, this, &StopSignal::_read);
}

// Handlers go back to the defaults only when this instance installed them.
StopSignal::~StopSignal() {
  if (!_notifier) return;
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

void StopSignal::_read() {
  char bytes[16];
  ssize_t n = 0;
  // The read end is non-blocking, so the loop stops once the pipe is empty instead of waiting.
  while ((n = ::read(pipeFds[0], bytes, sizeof bytes)) > 0)
    for (ssize_t i = 0; i < n; ++i) emit received(int(bytes[i]));
}
