#pragma once
// HTTPS requests to a test server (the account service, the sign-in files, pictures), from the test's thread.

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTimer>

#include "server_fixture.h"

struct Answer {
  int status = 0;
  QJsonObject body;
  QMap<QByteArray, QByteArray> headers;  // names lower-cased
  QByteArray raw;
  QString error() const { return body.value("error").toString(); }
};

inline QSslConfiguration trustingTestCa() {
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  auto cas = ssl.caCertificates();
  cas += QSslCertificate::fromPath(TestPki::instance().caFile);
  ssl.setCaCertificates(cas);
  return ssl;
}

// The server runs in this thread, so every wait spins the event loop.
inline Answer request(quint16 port, const QByteArray& method, const QString& path,
                      const QByteArray& body = {}) {
  QNetworkAccessManager net;
  QNetworkRequest req(QUrl(QString("https://127.0.0.1:%1%2").arg(port).arg(path)));
  req.setSslConfiguration(trustingTestCa());
  req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  req.setTransferTimeout(15000);
  QNetworkReply* reply = net.sendCustomRequest(req, method, body);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  Answer a;
  a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  a.raw = reply->readAll();
  a.body = QJsonDocument::fromJson(a.raw).object();
  for (const auto& h : reply->rawHeaderPairs()) a.headers.insert(h.first.toLower(), h.second);
  delete reply;
  return a;
}

inline Answer post(quint16 port, const QString& op, const QJsonObject& body) {
  return request(port, "POST", "/tazra-auth/" + op, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// Writes `raw` as it is on a TLS connection (no client clean-up of the path) and reads until the server
// closes; the status and the body.
inline QPair<int, QByteArray> rawExchange(quint16 port, const QByteArray& raw) {
  QSslSocket s;
  s.setSslConfiguration(trustingTestCa());
  QByteArray all;
  QEventLoop loop;
  QObject::connect(&s, &QSslSocket::encrypted, [&] { s.write(raw); });
  QObject::connect(&s, &QSslSocket::readyRead, [&] { all += s.readAll(); });
  QObject::connect(&s, &QSslSocket::disconnected, &loop, &QEventLoop::quit);
  QObject::connect(&s, &QSslSocket::errorOccurred, &loop, [&] {
    if (s.state() == QAbstractSocket::UnconnectedState) loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  s.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
  loop.exec();
  all += s.readAll();
  const qsizetype end = all.indexOf("\r\n\r\n");
  const QList<QByteArray> words = all.left(all.indexOf("\r\n")).split(' ');
  return {words.size() >= 2 ? words[1].toInt() : 0, end < 0 ? QByteArray() : all.mid(end + 4)};
}

// The same, the status only.
inline int rawStatus(quint16 port, const QByteArray& raw) {
  return rawExchange(port, raw).first;
}

inline QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
