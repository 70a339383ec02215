#include "services/browser_phone_auth.h"

#include <QDesktopServices>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include "services/auth_service.h"

namespace {

constexpr int kStateLength = 24;
// The browser sends a request line and a few headers; anything larger or slower is not the sign-in page.
constexpr qint64 kMaxHead = 8 * 1024;
constexpr int kReadLimitMs = 10000;
constexpr int kMaxOpenConnections = 8;

QString randomState() {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  QString state;
  state.reserve(kStateLength);
  for (int i = 0; i < kStateLength; ++i)
    state += QLatin1Char(digits[QRandomGenerator::system()->bounded(36)]);
  return state;
}

// Every decimal digit of the field as an ASCII digit (players may type Arabic-Indic digits).
QString digitsOf(const QString& field) {
  QString out;
  for (const QChar c : field)
    if (c.isDigit() && c.digitValue() >= 0) out += QLatin1Char(char('0' + c.digitValue()));
  return out;
}

QByteArray page(bool accepted) {
  const QString heading = accepted ? QStringLiteral("تم التحقق ✅") : QStringLiteral("طلب غير صالح");
  const QString text = accepted ? QStringLiteral("عُد إلى لعبة تازرا — يمكنك إغلاق هذه النافذة.")
                                : QStringLiteral("ابدأ من تطبيق تازرا من جديد.");
  const QString html =
      QStringLiteral(
          "<!DOCTYPE html><html lang=\"ar\" dir=\"rtl\"><head><meta charset=\"utf-8\"><title>تازرا</title>"
          "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><style>"
          "body{margin:0;padding-top:20vh;text-align:center;background:#2b1b0f;color:#f4e9d0;"
          "font-family:system-ui,-apple-system,'Segoe UI',Tahoma,sans-serif}"
          "</style></head><body><h2>%1</h2><p>%2</p></body></html>")
          .arg(heading, text);
  const QByteArray body = html.toUtf8();
  const QByteArray status = accepted ? QByteArrayLiteral("200 OK") : QByteArrayLiteral("400 Bad Request");
  return "HTTP/1.1 " + status +
         "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
         "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

BrowserPhoneAuth::BrowserPhoneAuth(QObject* parent) : QObject(parent) {
  _timeLimit.setSingleShot(true);
  _timeLimit.setInterval(kTimeLimitMs);
  connect(&_timeLimit, &QTimer::timeout, this, [this] { _finish(std::nullopt); });
}

BrowserPhoneAuth::~BrowserPhoneAuth() {
  // The screen that asked is going away with us: nobody is left to tell.
  _done = nullptr;
  _close();
}

QString BrowserPhoneAuth::internationalPhone(const QString& field, const QString& dialCode) {
  QString digits = digitsOf(field);
  if (digits.startsWith(QLatin1String("00"))) digits.remove(0, 2);
  const QString code = digitsOf(dialCode);
  // A number typed with its country code and without 00 in front: only a longer number can hold both.
  if (!code.isEmpty() && digits.startsWith(code) && digits.size() > 10) digits.remove(0, code.size());
  qsizetype zeros = 0;
  while (zeros < digits.size() && digits.at(zeros) == QLatin1Char('0')) ++zeros;
  digits.remove(0, zeros);
  return QLatin1Char('+') + code + digits;
}

bool BrowserPhoneAuth::phoneEntered(const QString& field) {
  return digitsOf(field).size() >= 6;
}

quint16 BrowserPhoneAuth::callbackPort() const {
  return _server ? _server->serverPort() : 0;
}

void BrowserPhoneAuth::verify(const QString& phone, std::function<void(std::optional<QString>)> done) {
  cancel();
  ++_attempt;
  _state = randomState();
  _server = new QTcpServer(this);
  connect(_server, &QTcpServer::newConnection, this, &BrowserPhoneAuth::_onConnection);
  bool opened = false;
  if (_server->listen(QHostAddress::LocalHost, 0)) {
    _done = std::move(done);
    QString query = QStringLiteral("port=%1&state=%2").arg(_server->serverPort()).arg(_state);
    // Percent-encoded by hand: a bare "+" in a query reads as a space.
    if (!phone.isEmpty())
      query += QStringLiteral("&phone=") + QString::fromLatin1(QUrl::toPercentEncoding(phone));
    QUrl url(AuthService::signinPageUrl());
    url.setQuery(query, QUrl::StrictMode);
    opened = url.isValid() && QDesktopServices::openUrl(url);
    if (opened) {
      _timeLimit.start();
      return;
    }
    done = std::exchange(_done, nullptr);
  }
  _close();
  // Never from inside verify(): the caller may not have finished setting up for the answer.
  QTimer::singleShot(0, this, [done = std::move(done)] {
    if (done) done(std::nullopt);
  });
}

void BrowserPhoneAuth::cancel() {
  if (_done)
    _finish(std::nullopt);
  else
    _close();
}

void BrowserPhoneAuth::_finish(std::optional<QString> token) {
  auto done = std::exchange(_done, nullptr);
  _close();
  if (done) done(std::move(token));
}

void BrowserPhoneAuth::_close() {
  _timeLimit.stop();
  if (!_server) return;
  QTcpServer* server = std::exchange(_server, nullptr);
  server->close();
  for (QTcpSocket* s : server->findChildren<QTcpSocket*>()) {
    s->disconnect(this);
    s->abort();
  }
  // Later, since this may run inside one of its sockets' signals.
  server->disconnect(this);
  server->deleteLater();
}

void BrowserPhoneAuth::_onConnection() {
  QTcpServer* server = _server;
  if (!server) return;
  while (QTcpSocket* socket = server->nextPendingConnection()) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (server->findChildren<QTcpSocket*>().size() > kMaxOpenConnections) {
      socket->abort();
      continue;
    }
    QTimer::singleShot(kReadLimitMs, socket, [socket] { socket->abort(); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _onReadable(socket); });
    if (socket->bytesAvailable() > 0) _onReadable(socket);
  }
}

void BrowserPhoneAuth::_onReadable(QTcpSocket* socket) {
  const QByteArray seen = socket->peek(kMaxHead);
  const qsizetype end = seen.indexOf("\r\n\r\n");
  if (end < 0 && seen.size() < kMaxHead) return;  // the head is not complete yet
  disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
  _answer(socket, end < 0 ? QByteArray() : seen.left(end));
}

void BrowserPhoneAuth::_answer(QTcpSocket* socket, const QByteArray& head) {
  // "GET /cb?state=...&idToken=... HTTP/1.1"
  const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
  std::optional<QString> token;
  if (line.size() == 3 && line.at(1).startsWith('/')) {
    const QUrl target = QUrl::fromEncoded(line.at(1), QUrl::StrictMode);
    const QUrlQuery query(target);
    const QString idToken = query.queryItemValue(QStringLiteral("idToken"), QUrl::FullyDecoded);
    if (target.isValid() && target.path() == QLatin1String("/cb") &&
        query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == _state && !idToken.isEmpty())
      token = idToken;
  }
  // Whatever else was sent is read away: closing on unread data would reset the connection and lose the page.
  socket->readAll();
  socket->write(page(token.has_value()));
  if (token) {
    // The attempt ends once the browser has its page, and only the attempt that made this server.
    connect(socket, &QTcpSocket::disconnected, this, [this, attempt = _attempt, token] {
      if (attempt == _attempt && _done) _finish(token);
    });
  }
  socket->disconnectFromHost();
}
