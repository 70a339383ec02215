#pragma once
// One WebSocket connection and what the server knows about it.

#include <QString>
#include <QtGlobal>
#include <algorithm>

#include "player_store.h"

class QWebSocket;

// Token bucket: `burst` messages at once, refilled at `perSecond`.
struct RateLimiter {
  double tokens = -1;
  qint64 lastMs = 0;
  bool take(double perSecond, int burst, qint64 nowMs) {
    if (tokens < 0) tokens = burst;
    tokens = std::min<double>(burst, tokens + (nowMs - lastMs) * perSecond / 1000.0);
    lastMs = nowMs;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
  }
};

struct Client {
  QWebSocket* socket = nullptr;
  QString publicId;  // empty until hello
  PublicFields pub;
  QString watching;  // game id being watched, or empty
  RateLimiter frames;
  RateLimiter chat;
  int garbage = 0;
  bool closing = false;

  bool ready() const { return !publicId.isEmpty(); }
};
