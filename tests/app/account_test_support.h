#pragma once
// What the account tests share: waiting for an account request's answer, and verifying a phone number
// with the real tazra_server the way the sign-in page does (send a code, read it from the SMS outbox the
// server writes, check it) to get a verification token.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTest>
#include <optional>

#include "services/auth_service.h"
#include "services/identity_service.h"

namespace account_test {

// Runs one account request and waits for its answer; a failed result saying so when none came.
inline AuthResult await(const std::function<void(QObject*, AuthService::Done)>& call) {
  QObject context;
  std::optional<AuthResult> got;
  call(&context, [&](const AuthResult& r) { got = r; });
  if (!QTest::qWaitFor([&] { return got.has_value(); }, 30000)) {
    AuthResult none;
    none.message = QStringLiteral("no answer");
    return none;
  }
  return *got;
}

// A POST to the account service outside AuthService (the sign-in page's own requests).
inline QJsonObject post(const QString& host, const QSslCertificate& ca, const QString& path,
                        const QJsonObject& body) {
  QNetworkAccessManager nam;
  QNetworkRequest req(QUrl("https://" + host + "/tazra-auth" + path));
  req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.addCaCertificates({ca});
  req.setSslConfiguration(ssl);
  QNetworkReply* reply = nam.post(req, QJsonDocument(body).toJson(QJsonDocument::Compact));
  QTest::qWaitFor([&] { return reply->isFinished(); }, 30000);
  const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
  delete reply;
  return answer;
}

// The last code the server sent to `phone`, from its outbox file.
inline QString lastCode(const QString& outbox, const QString& phone) {
  QFile f(outbox);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  QString code;
  static const QRegularExpression digits("\\d{6}");
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QJsonObject sms = QJsonDocument::fromJson(line).object();
    if (sms.value("to").toString() == phone) code = digits.match(sms.value("text").toString()).captured();
  }
  return code;
}

// A verification token for `phone`, as the sign-in page gets it; empty when a step failed.
inline QString verifiedToken(const QString& host, const QSslCertificate& ca, const QString& outbox,
                             const QString& phone) {
  const QJsonObject sent = post(host, ca, "/send-code", {{"phone", phone}});
  if (!sent.value("ok").toBool()) {
    qWarning() << "send-code:" << sent;
    return QString();
  }
  QString code;
  QTest::qWaitFor([&] { return !(code = lastCode(outbox, phone)).isEmpty(); }, 10000);
  const QJsonObject checked = post(host, ca, "/check-code", {{"phone", phone}, {"code", code}});
  if (!checked.value("ok").toBool()) qWarning() << "check-code:" << checked;
  return checked.value("idToken").toString();
}

// Gives the guest of `store` a real account on the server, as the sign-in screen does, and keeps its token
// in the store: the server checks tokens, so a player who plays ranked needs a real one. False on failure.
inline bool signUp(const PreferenceStore& store, const QString& host, const QSslCertificate& ca,
                   const QString& outbox, const QString& name) {
  static int serial = 0;
  const QString phone = QStringLiteral("+2224%1").arg(++serial, 7, 10, QLatin1Char('0'));
  QString guestId = store.value(prefkeys::kGuestId).toString();
  if (guestId.isEmpty()) {
    guestId = QStringLiteral("g_%1%2")
                  .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                  .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    store.write({{prefkeys::kGuestId, QVariant(guestId)}});
  }
  const QString idToken = verifiedToken(host, ca, outbox, phone);
  if (idToken.isEmpty()) return false;
  const QJsonObject made = post(host, ca, QStringLiteral("/phone"),
                                {{"idToken", idToken},
                                 {"guestId", guestId},
                                 {"name", name},
                                 {"password", QStringLiteral("secret-123")}});
  if (!made.value("ok").toBool()) {
    qWarning() << "phone:" << made;
    return false;
  }
  return store.write({{QStringLiteral("tazra_auth_token"), QVariant(made.value("token").toString())},
                      {QStringLiteral("tazra_auth_username"), QVariant(made.value("username").toString())}});
}

}  // namespace account_test
