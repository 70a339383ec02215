#pragma once
// What the browser tests share: the loopback receiver that stands where the program's callback server
// would, the chromium driver (tests/e2e/browser/signin_flow.js under node) and a POST to the account
// service.

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace browser_test {

// Records the target of every request it gets ("/cb?state=..."), answers with a small page and closes.
class CallbackReceiver : public QObject {
 public:
  bool listen() {
    QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = _server.nextPendingConnection()) {
        s->setParent(this);
        QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { _read(s); });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
    return _server.listen(QHostAddress::LocalHost, 0);
  }
  quint16 port() const { return _server.serverPort(); }

  QStringList targets;

 private:
  void _read(QTcpSocket* s) {
    QByteArray& buf = _buffers[s];
    buf += s->readAll();
    const qsizetype end = buf.indexOf("\r\n\r\n");
    if (end < 0) return;
    targets << QString::fromLatin1(buf.left(buf.indexOf("\r\n")).split(' ').value(1));
    _buffers.remove(s);
    const QByteArray body = QStringLiteral(
                                "<!doctype html><html lang=\"ar\" dir=\"rtl\"><meta charset=\"utf-8\">"
                                "<title>تازرا</title><h2>تم التحقق ✅</h2></html>")
                                .toUtf8();
    s->write(
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
        "Connection: close\r\nContent-Length: " +
        QByteArray::number(body.size()) + "\r\n\r\n" + body);
    s->disconnectFromHost();
  }

  QTcpServer _server;
  QHash<QTcpSocket*, QByteArray> _buffers;
};

// A state value as the program makes it: 24 characters of 0-9 and a-z.
inline QString randomState() {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  QString s;
  for (int i = 0; i < 24; ++i) s += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
  return s;
}

struct FlowResult {
  bool finished = false;
  int exitCode = -1;
  QString out, err;
};

// Runs the chromium driver on `url` while the event loop keeps turning (the callback receiver lives in
// this process). Screenshots go to $TAZRA_SHOTS_DIR/<shotsName> when that variable is set.
inline FlowResult runFlow(const QString& url, const QString& outbox, const QString& certPath,
                          const QStringList& options, const QString& shotsName) {
  QStringList args{QStringLiteral(TAZRA_BROWSER_TESTS_DIR "/signin_flow.js"), url, outbox};
  const QString shots = qEnvironmentVariable("TAZRA_SHOTS_DIR");
  if (!shots.isEmpty()) args << QDir(shots).filePath(shotsName);
  args << "--cert" << certPath << options;
  QProcess node;
  node.start(QStringLiteral(TAZRA_NODE), args);
  FlowResult r;
  if (!node.waitForStarted(10000)) return r;
  for (int i = 0; i < 1200 && node.state() != QProcess::NotRunning; ++i) QTest::qWait(100);
  if (node.state() != QProcess::NotRunning) {
    node.kill();
    node.waitForFinished(5000);
  } else {
    r.finished = true;
  }
  r.exitCode = node.exitCode();
  r.out = QString::fromUtf8(node.readAllStandardOutput());
  r.err = QString::fromUtf8(node.readAllStandardError());
  return r;
}

inline bool browserReady() {
  return QFile::exists(QStringLiteral(TAZRA_BROWSER_TESTS_DIR "/node_modules/puppeteer-core/package.json"));
}

// POSTs `body` to the account service trusting `ca`; the JSON answer with "status" added.
inline QJsonObject postAuth(quint16 port, const QString& op, const QJsonObject& body,
                            const QList<QSslCertificate>& ca) {
  QNetworkAccessManager net;
  QNetworkRequest req(QUrl(QStringLiteral("https://127.0.0.1:%1/tazra-auth/%2").arg(port).arg(op)));
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.addCaCertificates(ca);
  req.setSslConfiguration(ssl);
  req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  QNetworkReply* reply = net.post(req, QJsonDocument(body).toJson(QJsonDocument::Compact));
  for (int i = 0; i < 300 && !reply->isFinished(); ++i) QTest::qWait(100);
  QJsonObject out = QJsonDocument::fromJson(reply->readAll()).object();
  out.insert("status", reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
  if (reply->error() != QNetworkReply::NoError && out.value("status").toInt() == 0)
    out.insert("networkError", reply->errorString());
  reply->deleteLater();
  return out;
}

}  // namespace browser_test
