#pragma once
// One WebSocket connection and what the server knows about it.

#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <algorithm>

#include "player_store.h"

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

// Chat, reactions and free gifts share a slower allowance: 5 at once, then one every 2 seconds.
constexpr double kChatPerSecond = 0.5;
constexpr int kChatBurst = 5;

struct Client {
  quint64 serial = 0;  // unique per connection, so late results can find it again (or not)
  int loop = 0;        // the I/O thread that owns the socket
  QString publicId;    // empty until hello
  QString address;     // ServerHub::addressKey of the peer: abuse limits count per address
  PublicFields pub;
  QString watching;        // game id being watched, or empty
  QSet<QString> blocking;  // public ids this player has blocked: their chat and reactions never arrive
  RateLimiter frames;
  RateLimiter largeFrames;  // frames over the ordinary size limit: only hellos with an avatar
  RateLimiter chat;
  int garbage = 0;
  bool closing = false;
  qint64 lastHeardMs = 0;        // last frame or pong
  QList<qint64> wrongPasswords;  // times of recent wrong room passwords
  int pendingHashes = 0;         // room passwords of this connection being hashed now
  // A player connected to another node, standing in for them in a game or a watch hosted here: no socket,
  // what is sent to it goes to that node.
  bool isProxy = false;
  QString remoteNode;

  bool ready() const { return !publicId.isEmpty(); }
};
