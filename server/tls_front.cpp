#include "tls_front.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include "accounts/signin_files.h"
#include "center/center_images.h"

namespace {

// Where the request head ends and how long the blank line after it is. Lines may end in CRLF or, from
// careless clients, in a bare LF; both get an answer.
qsizetype headEnd(const QByteArray& seen, int* blankLine) {
  const qsizetype crlf = seen.indexOf("\r\n\r\n");
  const qsizetype lf = seen.indexOf("\n\n");
  if (lf >= 0 && (crlf < 0 || lf < crlf)) {
    *blankLine = 2;
    return lf;
  }
  *blankLine = 4;
  return crlf;
}

const QByteArray kAuthPrefix = QByteArrayLiteral("/tazra-auth/");
// A 413 waits for a body up to this size to arrive and be dropped, so the peer reads the answer instead of
// a reset connection; anything larger is cut off at once.
constexpr qint64 kMaxDrainBytes = 1024 * 1024;

QString peerOf(const QTcpSocket* socket) {
  const QHostAddress a = socket->peerAddress();
  bool v4 = false;
  const quint32 ip4 = a.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip4).toString() : a.toString();
}

void answerJson(QTcpSocket* socket, int status, const QJsonObject& body) {
  answerBody(socket, status, "application/json; charset=utf-8",
             QJsonDocument(body).toJson(QJsonDocument::Compact), "X-Content-Type-Options: nosniff\r\n");
}

}  // namespace

TlsFront::TlsFront(QSslConfiguration ssl, QString downloadsDir, int headTimeoutMs, QObject* parent)
    : QObject(parent),
      _ssl(std::move(ssl)),
      _downloadsDir(std::move(downloadsDir)),
      _headTimeoutMs(headTimeoutMs) {}

void TlsFront::adopt(qintptr handle) {
  auto* socket = new QSslSocket(this);
  if (!socket->setSocketDescriptor(handle)) {
    delete socket;
    return;
  }
  if (_sendBufferBytes > 0)
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, _sendBufferBytes);
  socket->setSslConfiguration(_ssl);
  // One deadline covers the handshake and the request head.
  auto* deadline = new QTimer(socket);
  deadline->setObjectName(QStringLiteral("headDeadline"));
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, socket, &QSslSocket::abort);
  deadline->start(_headTimeoutMs);
  connect(socket, &QSslSocket::readyRead, this, [this, socket] { _onReadable(socket); });
  connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
  // A failed handshake leaves the socket unconnected without a disconnected signal on every path.
  connect(socket, &QSslSocket::errorOccurred, socket, [socket] {
    if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
  });
  socket->startServerEncryption();
}

void TlsFront::_onReadable(QSslSocket* socket) {
  // Peeked, not read: a WebSocket upgrade is handed on with its head intact.
  const QByteArray seen = socket->peek(kMaxHeadBytes + 4);
  int blankLine = 0;
  const qsizetype end = headEnd(seen, &blankLine);
  if (end < 0) {
    if (seen.size() > kMaxHeadBytes) {
      disconnect(socket, &QSslSocket::readyRead, this, nullptr);
      answerStatus(socket, 431);
    }
    return;
  }
  disconnect(socket, &QSslSocket::readyRead, this, nullptr);
  delete socket->findChild<QTimer*>(QStringLiteral("headDeadline"), Qt::FindDirectChildrenOnly);
  if (end > kMaxHeadBytes) {
    answerStatus(socket, 431);
    return;
  }
  const auto head = parseHttpHead(seen.left(end));
  if (!head) {
    answerStatus(socket, 400);
    return;
  }
  if (head->isWebSocketUpgrade()) {
    // The WebSocket server owns the socket from here and keeps its own handshake time limit.
    disconnect(socket, nullptr, socket, nullptr);
    disconnect(socket, nullptr, this, nullptr);
    socket->setParent(nullptr);
    emit upgradeRequested(socket);
    return;
  }
  socket->read(end + blankLine);
  _route(socket, *head);
}

void TlsFront::_route(QSslSocket* socket, const HttpHead& head) {
  QByteArray path = head.target;
  if (const qsizetype q = path.indexOf('?'); q >= 0) path.truncate(q);
  if (path.startsWith(kAuthPrefix)) {
    if (head.method != "POST") {
      socket->write(
          "HTTP/1.1 405 Method Not Allowed\r\nAllow: POST\r\nContent-Length: 0\r\n"
          "Connection: close\r\n\r\n");
      socket->disconnectFromHost();
      return;
    }
    if (!head.header("transfer-encoding").isEmpty()) {
      answerStatus(socket, 411);
      return;
    }
    const QByteArray lengthText = head.header("content-length");
    bool ok = lengthText.isEmpty();
    const qint64 length = ok ? 0 : lengthText.toLongLong(&ok);
    if (!ok || length < 0) {
      answerJson(socket, 400, {{"ok", false}, {"error", "bad_request"}});
      return;
    }
    const QString op = QString::fromLatin1(path.mid(kAuthPrefix.size()));
    // A peer that waits for leave to send its body (curl does) gets it, or the refusal before any body.
    const bool expects = head.header("expect").toLower() == "100-continue";
    if (length > kMaxBodyBytes && (expects || length > kMaxDrainBytes)) {
      answerStatus(socket, 413);
      return;
    }
    if (expects) socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    _readBody(socket, op, length, length > kMaxBodyBytes);
    return;
  }
  const QString resource = signin_files::resourceFor(path);
  if (!resource.isEmpty() || path.startsWith("/tazra-signin")) {
    signin_files::answer(socket, head, resource);
    return;
  }
  if (path.startsWith(center_images::kPathPrefix) && !_centerDataDir.isEmpty()) {
    center_images::answer(socket, head, _centerDataDir);
    return;
  }
  answerHttp(socket, head, _downloadsDir);
}

void TlsFront::_readBody(QSslSocket* socket, const QString& op, qint64 length, bool refuse) {
  auto* deadline = new QTimer(socket);
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, socket, &QSslSocket::abort);
  deadline->start(_headTimeoutMs);
  auto body = std::make_shared<QByteArray>();
  auto got = std::make_shared<qint64>(0);
  auto take = [this, socket, op, length, refuse, deadline, body, got] {
    // A refused body is read only to be dropped.
    const QByteArray chunk = socket->read(length - *got);
    *got += chunk.size();
    if (!refuse) body->append(chunk);
    if (*got < length) return;
    disconnect(socket, &QSslSocket::readyRead, this, nullptr);
    delete deadline;
    if (refuse)
      answerStatus(socket, 413);
    else
      _toAuth(socket, op, *body);
  };
  connect(socket, &QSslSocket::readyRead, this, take);
  take();
}

void TlsFront::_toAuth(QSslSocket* socket, const QString& op, const QByteArray& body) {
  if (!_auth) {
    answerStatus(socket, 404);
    return;
  }
  // The answer may come after a password hash; the peer may have hung up by then.
  QPointer<QSslSocket> alive(socket);
  _auth(op, body, peerOf(socket), [alive](int status, const QJsonObject& answer) {
    if (alive && alive->state() == QAbstractSocket::ConnectedState) answerJson(alive, status, answer);
  });
}
