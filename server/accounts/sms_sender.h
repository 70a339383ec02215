#pragma once
// Sends the verification SMS. Two ways, chosen by the server's settings: an outbox file (one JSON line
// {"to","text","at"} per message, for development and tests) or an HTTPS gateway that takes {"to","text"}
// with a bearer key. Without either, phone sign-in is off.

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
struct ServerConfig;

class SmsSender : public QObject {
 public:
  using Done = std::function<void(bool sent)>;
  using QObject::QObject;
  // `done` runs once, on the loop, unless the sender is destroyed first.
  virtual void send(const QString& to, const QString& text, Done done) = 0;

  // The sender the settings ask for, or null when none is configured.
  static std::unique_ptr<SmsSender> fromConfig(const ServerConfig& cfg);
};

class OutboxSms : public SmsSender {
 public:
  explicit OutboxSms(QString path) : _path(std::move(path)) {}
  void send(const QString& to, const QString& text, Done done) override;

 private:
  QString _path;
};

class GatewaySms : public SmsSender {
 public:
  static constexpr int kTimeoutMs = 15000;
  GatewaySms(QUrl url, QByteArray key);
  ~GatewaySms() override;
  void send(const QString& to, const QString& text, Done done) override;

 private:
  QUrl _url;
  QByteArray _key;  // never logged
  QNetworkAccessManager* _net;
};
