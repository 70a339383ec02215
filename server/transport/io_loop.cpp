/*
 * Runs one thread's connections. setUp builds a TlsFront and a WebSocket server. When the front
 * asks for an upgrade, its TLS socket is recorded in _upgrading under the peer's address and port,
 * then handed to the WebSocket server. _onOpened matches each resulting QWebSocket back to that
 * TLS socket by the same key, checks the path, gives it a serial from the counter shared by all
 * loops, and wires its signals. _conns holds each accepted connection until _gone. Events reach
 * the hub only through _post.
 */
#include "io_loop.h"

#include <QJsonDocument>
#include <QSslSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include "server_hub.h"

namespace {

// Address and port together, joined by '|', name one peer connection uniquely while it is open.
QString peerKey(const QHostAddress& address, quint16 port) {
  return address.toString() + QLatin1Char('|') + QString::number(port);
}

// A refused or closed peer gets this long to answer the close frame before the socket is cut.
constexpr int kCloseWaitMs = 5000;

}  // namespace

IoLoop::IoLoop(int index, Settings settings, ConnectionEvents* events, QObject* hub,
               std::atomic<quint64>* serials)
    : _index(index), _settings(std::move(settings)), _events(events), _hub(hub), _serials(serials) {}

IoLoop::~IoLoop() = default;

template <class F>
void IoLoop::_post(F&& f) {
  // Once shutDown sets _stopping, nothing more reaches the hub, so its own aborts raise no
  // connectionClosed.
  if (!_stopping) QMetaObject::invokeMethod(_hub, std::forward<F>(f), Qt::QueuedConnection);
}

void IoLoop::setUp() {
  _front = new TlsFront(_settings.ssl, _settings.downloadsDir, _settings.headTimeoutMs, this);
  _front->setCenterDataDir(_settings.centerDataDir);
  _front->setSendBufferBytes(_settings.sendBufferBytes);
  if (_settings.auth) {
    // The account service lives on the hub's thread; its answer comes back here, where the socket is.
    _front->setAuthHandler(
        [this](const QString& op, const QByteArray& body, const QString& peer, TlsFront::Answer answer) {
          // The request is posted to the hub's thread and the handler runs there. Its reply is
          // queued back onto this loop, so answer runs on the thread that owns the socket.
          _post([this, auth = _settings.auth, op, body, peer, answer] {
            auth(op, body, peer, [this, answer](int status, const QJsonObject& reply) {
              QMetaObject::invokeMethod(
                  this, [answer, status, reply] { answer(status, reply); }, Qt::QueuedConnection);
            });
          });
        });
  }
  // TLS is already handled by TlsFront, so this server only performs the WebSocket handshake on
  // sockets handed to it.
  _wsServer = new QWebSocketServer("tazra", QWebSocketServer::NonSecureMode, this);
  _wsServer->setMaxPendingConnections(1000);
  connect(_wsServer, &QWebSocketServer::newConnection, this, &IoLoop::_onOpened);
  connect(_front, &TlsFront::upgradeRequested, this, &IoLoop::_onUpgrade);
}

void IoLoop::adopt(qintptr handle) {
  if (_front) _front->adopt(handle);
}

void IoLoop::_onUpgrade(QTcpSocket* socket) {
  auto* tls = qobject_cast<QSslSocket*>(socket);
  const QString key = peerKey(socket->peerAddress(), socket->peerPort());
  _upgrading.insert(key, tls);
  // The entry is removed only if it still points to this socket, so a newer socket under the same
  // key is kept.
  connect(socket, &QObject::destroyed, this, [this, key, socket] {
    if (_upgrading.value(key) == socket) _upgrading.remove(key);
  });
  _wsServer->handleConnection(socket);
}

void IoLoop::_onOpened() {
  while (QWebSocket* ws = _wsServer->nextPendingConnection()) {
    ws->setParent(this);
    // take removes the entry whether or not the connection is accepted below.
    QSslSocket* tls = _upgrading.take(peerKey(ws->peerAddress(), ws->peerPort()));
    // A wrong path or no recorded TLS socket gets a policy close, an abort after 5 s and deletion
    // on disconnect. It never gets a serial, and the hub never hears of it.
    if (ws->requestUrl().path() != QLatin1String("/tazra-ws") || !tls) {
      connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
      QTimer::singleShot(kCloseWaitMs, ws, [ws] { ws->abort(); });
      ws->close(QWebSocketProtocol::CloseCodePolicyViolated, "unknown path");
      continue;
    }
    // The socket refuses only what exceeds the hello size; _onText applies the tighter limit by
    // message type.
    ws->setMaxAllowedIncomingMessageSize(kMaxHelloBytes);
    ws->setMaxAllowedIncomingFrameSize(kMaxHelloBytes);
    // The counter is shared by every loop, so serials are unique across threads. Pre-increment
    // makes the first serial 1.
    const quint64 serial = ++*_serials;
    _conns.insert(serial, Conn{ws, tls, false});
    connect(ws, &QWebSocket::textMessageReceived, this,
            [this, serial](const QString& t) { _onText(serial, t); });
    connect(ws, &QWebSocket::binaryMessageReceived, this,
            [this, serial] { _post([e = _events, serial] { e->garbageReceived(serial); }); });
    connect(ws, &QWebSocket::pong, this,
            [this, serial] { _post([e = _events, serial] { e->peerHeard(serial); }); });
    connect(ws, &QWebSocket::disconnected, this, [this, serial] { _gone(serial); });
    _post([e = _events, serial, loop = _index, address = ServerHub::addressKey(ws->peerAddress())] {
      e->connectionOpened(serial, loop, address);
    });
  }
}

void IoLoop::_onText(quint64 serial, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const auto garbage = [this, serial] { _post([e = _events, serial] { e->garbageReceived(serial); }); };
  if (utf8.size() > kMaxHelloBytes) return garbage();
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(utf8, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return garbage();
  QJsonObject msg = doc.object();
  const QJsonValue type = msg.value("type");
  if (!type.isString()) return garbage();
  // A 20,000-byte hello passes with large set. A 20,000-byte message of any other type is garbage,
  // and anything over 96 KiB was already refused above.
  const bool large = utf8.size() > kMaxTextBytes;
  if (large && type.toString() != QLatin1String("hello")) return garbage();
  _post([e = _events, serial, msg = std::move(msg), large] { e->frameReceived(serial, msg, large); });
}

void IoLoop::send(quint64 serial, const QJsonObject& msg) {
  const auto it = _conns.constFind(serial);
  if (it == _conns.constEnd() || it->closing) return;
  QWebSocket* ws = it->ws;
  QSslSocket* tls = it->tls;
  ws->sendTextMessage(QString::fromUtf8(QJsonDocument(msg).toJson(QJsonDocument::Compact)));
  // What the kernel would not take yet stays in the process: a peer that does not read must not grow it.
  const qint64 waiting = tls->bytesToWrite() + tls->encryptedBytesToWrite();
  if (waiting <= _settings.sendQueueBytes) return;
  qInfo("dropping connection %llu: %lld bytes wait to be sent, the peer does not read", serial, waiting);
  // Marking the connection as closing first makes later send, close and ping calls skip it. The
  // hub learns of the drop through disconnected and _gone.
  _conns[serial].closing = true;
  ws->abort();
}

void IoLoop::close(quint64 serial, int code, const QString& reason) {
  const auto it = _conns.find(serial);
  if (it == _conns.end() || it->closing) return;
  it->closing = true;
  QWebSocket* ws = it->ws;
  // The timer's context is ws, so if the socket is deleted first, the abort never fires.
  QTimer::singleShot(kCloseWaitMs, ws, [ws] { ws->abort(); });
  ws->close(QWebSocketProtocol::CloseCode(code), reason);
}

// There is no closing check here, so abort also cuts a connection that is already waiting out a
// close.
void IoLoop::abort(quint64 serial) {
  const auto it = _conns.find(serial);
  if (it == _conns.end()) return;
  it->closing = true;
  it->ws->abort();
}

void IoLoop::ping(const QList<quint64>& serials) {
  for (const quint64 serial : serials)
    if (const auto it = _conns.constFind(serial); it != _conns.constEnd() && !it->closing) it->ws->ping();
}

void IoLoop::_gone(quint64 serial) {
  // take returns an empty Conn for an unknown serial, so a second disconnected signal does
  // nothing.
  const Conn conn = _conns.take(serial);
  if (!conn.ws) return;
  // Cutting the signals first stops any more of this loop's lambdas from running for the dying
  // socket.
  conn.ws->disconnect(this);
  conn.ws->deleteLater();
  _post([e = _events, serial] { e->connectionClosed(serial); });
}

void IoLoop::shutDown() {
  _stopping = true;
  // Disconnecting before aborting keeps _gone from running, so no connectionClosed is posted.
  for (const Conn& conn : std::as_const(_conns)) {
    conn.ws->disconnect(this);
    conn.ws->abort();
  }
  _conns.clear();
  _upgrading.clear();
  // Everything the thread made is its child: the front with the sockets still being greeted, the WebSocket
  // server and the connections.
  qDeleteAll(children());
  _front = nullptr;
  _wsServer = nullptr;
}
