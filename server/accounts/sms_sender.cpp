/*
 * Sends verification texts either by appending JSON lines to an outbox file or by posting JSON to
 * a gateway. fromConfig picks one from the settings. Both report through the same callback, run
 * from the event loop rather than inside send.
 */
#include "sms_sender.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include "server_config.h"

std::unique_ptr<SmsSender> SmsSender::fromConfig(const ServerConfig& cfg) {
  // When both a gateway and an outbox are set, the gateway wins.
  if (!cfg.smsGateway.isEmpty()) return std::make_unique<GatewaySms>(QUrl(cfg.smsGateway), cfg.smsGatewayKey);
  if (!cfg.smsOutbox.isEmpty()) return std::make_unique<OutboxSms>(cfg.smsOutbox);
  return nullptr;
}

void OutboxSms::send(const QString& to, const QString& text, Done done) {
  QFile f(_path);
  const QJsonObject line{{"to", to}, {"text", text}, {"at", QDateTime::currentMSecsSinceEpoch()}};
  const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
  // The file is opened for each message in append mode; a failed open, a short write or a failed
  // flush all count as not sent.
  const bool ok =
      f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(bytes) == bytes.size() && f.flush();
  if (!ok) qWarning("sms outbox %s: cannot write", qPrintable(_path));
  // Answered from the loop as a gateway would be, so callers see one behaviour.
  QTimer::singleShot(0, this, [done = std::move(done), ok] { done(ok); });
}

GatewaySms::GatewaySms(QUrl url, QByteArray key)
    : _url(std::move(url)), _key(std::move(key)), _net(new QNetworkAccessManager(this)) {}

GatewaySms::~GatewaySms() = default;

void GatewaySms::send(const QString& to, const QString& text, Done done) {
  QNetworkRequest req(_url);
  req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  // An empty key sends no Authorization header at all.
  if (!_key.isEmpty()) req.setRawHeader("Authorization", "Bearer " + _key);
  req.setTransferTimeout(kTimeoutMs);
  const QByteArray body =
      QJsonDocument(QJsonObject{{"to", to}, {"text", text}}).toJson(QJsonDocument::Compact);
  QNetworkReply* reply = _net->post(req, body);
  connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
    // Deletion is deferred, so the reply stays readable for the rest of this handler.
    reply->deleteLater();
    // Without an HTTP answer (a timeout or a refused connection) the attribute is invalid and
    // reads as 0, which fails the 2xx range check below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    // The reply's error text names only the host and the failure, never the request headers.
    if (!ok) qWarning("sms gateway: failed (%d): %s", status, qPrintable(reply->errorString()));
    done(ok);
  });
}
