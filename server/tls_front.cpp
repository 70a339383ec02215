#include "tls_front.h"

#include <QSslSocket>
#include <QTimer>

#include "downloads.h"

TlsFront::TlsFront(QSslConfiguration ssl, QString downloadsDir, int headTimeoutMs, QObject* parent)
    : QTcpServer(parent),
      _ssl(std::move(ssl)),
      _downloadsDir(std::move(downloadsDir)),
      _headTimeoutMs(headTimeoutMs) {}

void TlsFront::incomingConnection(qintptr handle) {
  auto* socket = new QSslSocket(this);
  if (!socket->setSocketDescriptor(handle)) {
    delete socket;
    return;
  }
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
  const qsizetype end = seen.indexOf("\r\n\r\n");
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
  socket->read(end + 4);
  answerHttp(socket, *head, _downloadsDir);
}
