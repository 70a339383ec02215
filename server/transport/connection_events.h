#pragma once
// What the I/O threads tell the hub about its WebSocket connections. Every call arrives on the hub's own
// thread, in the order the connection's thread saw things; a connection is named by its serial.

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

class ConnectionEvents {
 public:
  virtual ~ConnectionEvents() = default;
  // A WebSocket on "/tazra-ws" is open. loop: the I/O thread that owns it; address: ServerHub::addressKey.
  virtual void connectionOpened(quint64 serial, int loop, const QString& address) = 0;
  // A text frame that parsed as a JSON object with a string "type"; large: over the ordinary size limit.
  virtual void frameReceived(quint64 serial, const QJsonObject& msg, bool large) = 0;
  // A frame that was not: binary, malformed, too large, or large but not a hello.
  virtual void garbageReceived(quint64 serial) = 0;
  // A pong or a ping frame of the application: the peer is alive.
  virtual void peerHeard(quint64 serial) = 0;
  // The connection is gone; its serial is never used again.
  virtual void connectionClosed(quint64 serial) = 0;
};
