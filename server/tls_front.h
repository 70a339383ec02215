#pragma once
// The front of one I/O thread on the one TLS port. Each connection the acceptor hands to the thread finishes
// its handshake and sends its request head here; WebSocket upgrades then go on to the thread's WebSocket
// server with the head still unread, every other request is answered as plain HTTPS: the account service
// (POST /tazra-auth/<op>, with a JSON body), the sign-in page's files the downloads folder and the centre's
// pictures.

#include <QJsonObject>
#include <QObject>
#include <QSslConfiguration>
#include <functional>

#include "downloads.h"

class QSslSocket;
class QTcpSocket;

class TlsFront : public QObject {
  Q_OBJECT
 public:
  // An empty downloadsDir serves nothing (every download is 404).
  TlsFront(QSslConfiguration ssl, QString downloadsDir, int headTimeoutMs, QObject* parent = nullptr);

  // Both limits guard against peers that connect and never finish asking: the time for the handshake and
  // the head together, and the size of the head.
  static constexpr int kMaxHeadBytes = 8 * 1024;
  // Larger request bodies are refused with 413; the body has the same time limit as the head.
  static constexpr int kMaxBodyBytes = 16 * 1024;

  using Answer = std::function<void(int status, const QJsonObject& body)>;
  // op: the path after "/tazra-auth/"; peer: the address the request came from. `answer` may be called
  // later, on the loop; by then the connection may be gone, and the answer is dropped.
  using AuthHandler =
      std::function<void(const QString& op, const QByteArray& body, const QString& peer, Answer answer)>;
  void setAuthHandler(AuthHandler handler) { _auth = std::move(handler); }
  // The kernel's send buffer of each new socket, in bytes; 0 leaves the system's. Tests shrink it so that a
  // peer that does not read shows at once instead of after megabytes.
  void setSendBufferBytes(int bytes) { _sendBufferBytes = bytes; }
  // The data folder whose centre pictures are served under "/center/"; empty serves none.
  void setCenterDataDir(QString dataDir) { _centerDataDir = std::move(dataDir); }

 signals:
  // A WebSocket upgrade request, unread, ready for QWebSocketServer::handleConnection.
  void upgradeRequested(QTcpSocket* socket);

 public:
  // Takes a freshly accepted descriptor: the handshake starts at once.
  void adopt(qintptr handle);

 private:
  void _onReadable(QSslSocket* socket);
  // A request that is not a WebSocket upgrade, its head read.
  void _route(QSslSocket* socket, const HttpHead& head);
  void _readBody(QSslSocket* socket, const QString& op, qint64 length, bool refuse);
  void _toAuth(QSslSocket* socket, const QString& op, const QByteArray& body);

  QSslConfiguration _ssl;
  QString _downloadsDir;
  int _headTimeoutMs;
  AuthHandler _auth;
  QString _centerDataDir;
  int _sendBufferBytes = 0;
};
