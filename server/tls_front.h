#pragma once
// The one TLS port. Each connection finishes its handshake and sends its request head here; WebSocket
// upgrades then go on to the WebSocket server with the head still unread, every other request is answered
// as plain HTTPS (the downloads folder).

#include <QSslConfiguration>
#include <QTcpServer>

class QSslSocket;
class QTcpSocket;

class TlsFront : public QTcpServer {
  Q_OBJECT
 public:
  // An empty downloadsDir serves nothing (every download is 404).
  TlsFront(QSslConfiguration ssl, QString downloadsDir, int headTimeoutMs, QObject* parent = nullptr);

  // Both limits guard against peers that connect and never finish asking: the time for the handshake and
  // the head together, and the size of the head.
  static constexpr int kMaxHeadBytes = 8 * 1024;

 signals:
  // A WebSocket upgrade request, unread, ready for QWebSocketServer::handleConnection.
  void upgradeRequested(QTcpSocket* socket);

 protected:
  void incomingConnection(qintptr handle) override;

 private:
  void _onReadable(QSslSocket* socket);

  QSslConfiguration _ssl;
  QString _downloadsDir;
  int _headTimeoutMs;
};
