#include "downloads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

namespace {

constexpr qint64 kChunk = 64 * 1024;
// Keeps at most this much in the socket's buffers so a 100 MB installer never sits in memory.
constexpr qint64 kInFlight = 256 * 1024;
// A peer that takes nothing for this long is gone.
constexpr int kStallMs = 60000;

const QByteArray kPrefix = QByteArrayLiteral("/downloads/tazra/");

QByteArray reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 401:
      return "Unauthorized";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

QByteArray contentType(const QString& path) {
  return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ? "application/json"
                                                                    : "application/octet-stream";
}

// Answers are not cached unless `extra` says otherwise.
QByteArray statusHead(int status, qint64 length, const QByteArray& extra = {}) {
  return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
         "\r\nContent-Length: " + QByteArray::number(length) + "\r\n" +
         (extra.contains("Cache-Control:") ? QByteArray()
                                           : QByteArrayLiteral("Cache-Control: no-store\r\n")) +
         extra + "Connection: close\r\n\r\n";
}

qint64 pendingBytes(QTcpSocket* s) {
  qint64 n = s->bytesToWrite();
  if (auto* ssl = qobject_cast<QSslSocket*>(s)) n += ssl->encryptedBytesToWrite();
  return n;
}

// Sends one file after its head, a chunk at a time as the socket drains; lives as the socket's child.
class FileStream : public QObject {
 public:
  FileStream(QTcpSocket* socket, const QString& path) : QObject(socket), _socket(socket), _file(path) {}

  bool open() { return _file.open(QIODevice::ReadOnly); }
  qint64 size() const { return _file.size(); }

  void start() {
    connect(_socket, &QTcpSocket::bytesWritten, this, &FileStream::_pump);
    if (auto* ssl = qobject_cast<QSslSocket*>(_socket))
      connect(ssl, &QSslSocket::encryptedBytesWritten, this, &FileStream::_pump);
    _stall.setSingleShot(true);
    _stall.setInterval(kStallMs);
    connect(&_stall, &QTimer::timeout, _socket, &QTcpSocket::abort);
    _pump();
  }

 private:
  void _pump() {
    if (_done) return;
    _stall.start();
    while (pendingBytes(_socket) < kInFlight) {
      const QByteArray chunk = _file.read(kChunk);
      if (chunk.isEmpty()) {
        // The end, or a read error: either way the peer sees the connection close.
        _done = true;
        _stall.stop();
        _file.close();
        _socket->disconnectFromHost();
        return;
      }
      _socket->write(chunk);
    }
  }

  QTcpSocket* _socket;
  QFile _file;
  QTimer _stall;
  bool _done = false;
};

}  // namespace

QByteArray HttpHead::header(const QByteArray& lowerName) const {
  for (const auto& h : headers)
    if (h.first == lowerName) return h.second;
  return {};
}

bool HttpHead::isWebSocketUpgrade() const {
  const QList<QByteArray> words = header("upgrade").toLower().split(',');
  for (const QByteArray& w : words)
    if (w.trimmed() == "websocket") return true;
  return false;
}

std::optional<HttpHead> parseHttpHead(const QByteArray& head) {
  const QList<QByteArray> lines = head.split('\n');
  if (lines.isEmpty()) return std::nullopt;
  const QList<QByteArray> request = lines.first().trimmed().split(' ');
  if (request.size() != 3 || request[0].isEmpty() || request[1].isEmpty() ||
      !request[2].startsWith("HTTP/1."))
    return std::nullopt;
  HttpHead out;
  out.method = request[0];
  out.target = request[1];
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (line.isEmpty()) continue;
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) return std::nullopt;
    out.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
  }
  return out;
}

QString downloadPath(const QString& dir, const QByteArray& target) {
  if (dir.isEmpty()) return {};
  QByteArray path = target;
  const qsizetype query = path.indexOf('?');
  if (query >= 0) path.truncate(query);
  if (!path.startsWith(kPrefix)) return {};
  const QByteArray raw = path.mid(kPrefix.size());
  // Decoded once; whatever it decodes to must still be one plain name.
  const QString name = QUrl::fromPercentEncoding(raw);
  if (name.isEmpty() || name == u"." || name == u".." || name.contains(QLatin1Char('/')) ||
      name.contains(QLatin1Char('\\')) || name.contains(QChar(0)) ||
      name.contains(QChar::ReplacementCharacter))
    return {};
  const QString root = QFileInfo(dir).canonicalFilePath();
  if (root.isEmpty()) return {};
  const QFileInfo file(QDir(root).filePath(name));
  const QString real = file.canonicalFilePath();  // follows links; empty when missing
  if (real.isEmpty() || !real.startsWith(root + QLatin1Char('/')) || !QFileInfo(real).isFile()) return {};
  return real;
}

void answerStatus(QTcpSocket* socket, int status) {
  const QByteArray extra = status == 405 ? QByteArrayLiteral("Allow: GET, HEAD\r\n") : QByteArray();
  socket->write(statusHead(status, 0, extra));
  socket->disconnectFromHost();
}

void answerBody(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body,
                const QByteArray& extraHeaders, bool withBody) {
  socket->write(statusHead(status, body.size(), "Content-Type: " + type + "\r\n" + extraHeaders));
  if (withBody) socket->write(body);
  socket->disconnectFromHost();
}

void answerHttp(QTcpSocket* socket, const HttpHead& head, const QString& downloadsDir) {
  if (head.method != "GET" && head.method != "HEAD") {
    answerStatus(socket, 405);
    return;
  }
  const QString path = downloadPath(downloadsDir, head.target);
  if (path.isEmpty()) {
    answerStatus(socket, 404);
    return;
  }
  answerFile(socket, head, path, contentType(path));
}

void answerFile(QTcpSocket* socket, const HttpHead& head, const QString& path, const QByteArray& type,
                const QByteArray& extraHeaders) {
  auto* stream = new FileStream(socket, path);
  if (!stream->open()) {
    delete stream;
    answerStatus(socket, 404);
    return;
  }
  socket->write(statusHead(200, stream->size(), "Content-Type: " + type + "\r\n" + extraHeaders));
  if (head.method != "GET") {
    delete stream;
    socket->disconnectFromHost();
    return;
  }
  stream->start();
}
