#include "services/reconnect_backoff.h"

#include <QRandomGenerator>
#include <algorithm>

void ReconnectBackoff::setDelays(int firstMs, int longestMs) {
  _firstMs = std::max(1, firstMs);
  _longestMs = std::max(_firstMs, longestMs);
}

int ReconnectBackoff::full() const {
  qint64 pause = _firstMs;
  for (int i = 0; i < _failures && pause < _longestMs; ++i) pause *= 2;
  return int(std::min<qint64>(pause, _longestMs));
}

int ReconnectBackoff::next() {
  const int pause = full();
  // Stop counting once the longest pause is reached, so the doubling never overflows.
  if (pause < _longestMs) ++_failures;
  const int half = pause / 2;
  return pause - int(QRandomGenerator::global()->bounded(half + 1));
}
