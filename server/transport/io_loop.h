#pragma once
// One I/O thread's share of the connections. It owns them end to end: the TLS handshake, the request head
// and the plain HTTPS answers (through its own TlsFront), the WebSocket framing, the frame size checks, the
// JSON parsing of what comes in and the JSON text of what goes out. The hub hears of them only through
// ConnectionEvents, posted to its thread; it acts on them only through calls posted to this one.

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSslConfiguration>
#include <atomic>

#include "connection_events.h"
#include "tls_front.h"

class QSslSocket;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

class IoLoop : public QObject {
  Q_OBJECT
 public:
  // A hello carries the player's avatar, up to 58,000 characters; no other message needs more than
  // kMaxTextBytes. Larger messages are refused by the socket itself before they are buffered.
  static constexpr int kMaxTextBytes = 16 * 1024;
  static constexpr int kMaxHelloBytes = 96 * 1024;

  struct Settings {
    QSslConfiguration ssl;
    QString downloadsDir;
    QString centerDataDir;  // empty serves no centre pictures
    int headTimeoutMs = 10000;
    qint64 sendQueueBytes = 1024 * 1024;  // more than this waiting for one peer drops it
    int sendBufferBytes = 0;              // the kernel's send buffer of each socket; 0 leaves its default
    // Runs on the hub's thread; the answer may be given from there, later.
    TlsFront::AuthHandler auth;
  };

  // Made on the hub's thread and then moved to its own; `hub` is where the events are delivered.
  IoLoop(int index, Settings settings, ConnectionEvents* events, QObject* hub, std::atomic<quint64>* serials);
  ~IoLoop() override;

  // Everything below runs on the loop's own thread: ConnectionPool posts the calls.
  void setUp();
  void adopt(qintptr handle);
  void send(quint64 serial, const QJsonObject& msg);
  void close(quint64 serial, int code, const QString& reason);
  void abort(quint64 serial);
  void ping(const QList<quint64>& serials);
  // Closes every connection without telling the hub and deletes what the thread made.
  void shutDown();

 private:
  struct Conn {
    QWebSocket* ws = nullptr;
    QSslSocket* tls = nullptr;  // under ws: what waits to be written is counted here
    bool closing = false;
  };
  void _onUpgrade(QTcpSocket* socket);
  void _onOpened();
  void _onText(quint64 serial, const QString& text);
  void _gone(quint64 serial);
  template <class F>
  void _post(F&& f);

  const int _index;
  Settings _settings;
  ConnectionEvents* _events;
  QObject* _hub;
  std::atomic<quint64>* _serials;
  TlsFront* _front = nullptr;
  QWebSocketServer* _wsServer = nullptr;
  QHash<quint64, Conn> _conns;
  // Sockets handed to the WebSocket server, by peer address and port, until it gives back their WebSocket.
  QHash<QString, QSslSocket*> _upgrading;
  bool _stopping = false;
};
