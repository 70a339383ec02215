#pragma once
// Plain HTTPS requests on the game port: files of the downloads folder under "/downloads/tazra/<name>"
// (the update manifest and the installers it names), everything else 404.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class QTcpSocket;

struct HttpHead {
  QByteArray method;
  QByteArray target;                             // as sent, query included
  QList<QPair<QByteArray, QByteArray>> headers;  // names lower-cased, values trimmed

  QByteArray header(const QByteArray& lowerName) const;
  // "Upgrade: websocket" (any case), which goes to the WebSocket server.
  bool isWebSocketUpgrade() const;
};

// Reads a request head (request line and header lines, without the blank line that ends it). Nothing
// when it is not HTTP/1.x.
std::optional<HttpHead> parseHttpHead(const QByteArray& head);

// The file a request target names inside `dir`, or empty when there is none to serve: other paths, names
// that would leave the folder ("..", slashes and backslashes, encoded or not, links pointing outside),
// missing files and folders.
QString downloadPath(const QString& dir, const QByteArray& target);

// Answers the request on `socket` (its head already read) and closes the connection once the answer is
// written. Large files go out in chunks as the peer takes them.
void answerHttp(QTcpSocket* socket, const HttpHead& head, const QString& downloadsDir);
// Answers GET or HEAD with the file at `path` (404 when it cannot be opened), streamed like a download.
void answerFile(QTcpSocket* socket, const HttpHead& head, const QString& path, const QByteArray& type,
                const QByteArray& extraHeaders = {});
// A whole answer held in memory (a JSON reply, a page file); closes the connection once written.
// `extraHeaders` are complete lines, each ending in "\r\n". Without `withBody` (HEAD) only the head goes.
void answerBody(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body,
                const QByteArray& extraHeaders = {}, bool withBody = true);
// An answer without a body, e.g. 400 for a head that cannot be read; closes the connection.
void answerStatus(QTcpSocket* socket, int status);
