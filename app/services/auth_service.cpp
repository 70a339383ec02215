/*
 * Sends the account service's requests as JSON over HTTPS and turns each reply into an AuthResult.
 * The public methods name only a path and the body's members. _post encodes those members, applies
 * the shared Settings and the network manager (made when first needed), and arms a deadline that
 * aborts the reply. When the reply finishes, a broken connection becomes the unreachable text,
 * while any HTTP answer goes through resultFrom and messageFor.
 */
#include "services/auth_service.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include "models/json_read.h"
#include "services/trusted_tls.h"

#if __has_include("online_build_config.h")
#include "online_build_config.h"
#endif
#ifndef TAZRA_SERVER_HOST
// Used when no build config header defines it, and as the account host only while TAZRA_AUTH_HOST
// is empty.
#define TAZRA_SERVER_HOST "localhost:8443"
#endif
#ifndef TAZRA_AUTH_HOST
#define TAZRA_AUTH_HOST ""
#endif

namespace {

// Given when no HTTP answer arrived, the deadline's abort included.
const QString kUnreachable = QStringLiteral("تعذّر الاتصال بالخادم — تحقق من الإنترنت");
const QString kOddAnswer = QStringLiteral("ردّ غير متوقع من الخادم");

// Process-wide and read by each request as it starts, so a change affects only requests begun
// after it.
struct Settings {
  QString host;
  // addCaCertificates only appends to this list, so nothing added can be taken out again.
  QList<QSslCertificate> cas = trusted_tls::builtInCas();
  int timeLimitMs = AuthService::kTimeLimitMs;
  QPointer<QNetworkAccessManager> nam;
};

Settings& settings() {
  static Settings s;
  return s;
}

QString buildHost() {
  const QString own = QStringLiteral(TAZRA_AUTH_HOST);
  return own.isEmpty() ? QStringLiteral(TAZRA_SERVER_HOST) : own;
}

QString host() {
  const QString& set = settings().host;
  return set.isEmpty() ? buildHost() : set;
}

QNetworkAccessManager* nam() {
  Settings& s = settings();
  // Owned by the application, so it goes with it; made again should a later application need one.
  if (!s.nam) s.nam = new QNetworkAccessManager(QCoreApplication::instance());
  return s.nam;
}

// JSON text of one string; QJsonDocument only writes arrays and objects, so wrap and unwrap.
QByteArray encodeString(const QString& text) {
  // Example: the text a"b is written as ["a\"b"], and dropping its first and last byte leaves
  // "a\"b".
  const QByteArray a = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return a.mid(1, a.size() - 2);
}

// A member that is absent or of another JSON type, such as a number or null, gives none.
std::optional<QString> stringMember(const QJsonObject& o, const QString& key) {
  const QJsonValue v = o.value(key);
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

}  // namespace

QString AuthService::baseUrl() {
  return QStringLiteral("https://") + host() + QStringLiteral("/tazra-auth");
}

QString AuthService::signinPageUrl() {
  return QStringLiteral("https://") + host() + QStringLiteral("/tazra-signin.html");
}

void AuthService::setHost(const QString& h) {
  settings().host = h;
}

void AuthService::addCaCertificates(const QList<QSslCertificate>& certs) {
  settings().cas += certs;
}

void AuthService::setTimeLimit(int ms) {
  settings().timeLimitMs = ms;
}

QString AuthService::messageFor(const QString& error) {
  static const QHash<QString, QString> messages = {
      {QStringLiteral("bad_username"),
       QStringLiteral("اسم المستخدم: من ٣ إلى ٢٠ حرفاً (حروف وأرقام و _ و . فقط، بلا مسافات)")},
      {QStringLiteral("bad_password"), QStringLiteral("كلمة السر قصيرة — ٦ أحرف على الأقل")},
      {QStringLiteral("username_taken"), QStringLiteral("اسم المستخدم محجوز — جرّب اسماً آخر")},
      {QStringLiteral("already_linked"), QStringLiteral("هذا الجهاز مرتبط بحساب أصلاً")},
      {QStringLiteral("wrong_credentials"), QStringLiteral("رقم الهاتف أو كلمة السر غير صحيحة")},
      {QStringLiteral("too_many_attempts"), QStringLiteral("محاولات كثيرة — انتظر ١٠ دقائق ثم أعد المحاولة")},
      {QStringLiteral("bad_token"), QStringLiteral("تعذّر التحقق من الرقم — أعد المحاولة")},
      {QStringLiteral("phone_auth_disabled"), QStringLiteral("الدخول بالهاتف غير متاح حالياً")},
      {QStringLiteral("unauthorized"), QStringLiteral("انتهت الجلسة — سجّل الدخول من جديد")},
  };
  // Any other word, an empty one included, gets the general retry text.
  return messages.value(error, QStringLiteral("حدث خطأ — أعد المحاولة"));
}

// Success needs both status 200 and a true ok member, and each of its four fields stays none when
// missing. Example: status 409 with {"error":"username_taken"} gives ok false and the taken-name
// text; an HTML body gives the odd-answer text at any status.
AuthResult AuthService::resultFrom(int status, const QByteArray& body) {
  AuthResult r;
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) {
    r.message = kOddAnswer;
    return r;
  }
  const QJsonObject o = doc.object();
  if (status == 200 && json_read::flag(o, QStringLiteral("ok"))) {
    r.ok = true;
    r.token = stringMember(o, QStringLiteral("token"));
    r.username = stringMember(o, QStringLiteral("username"));
    r.publicId = stringMember(o, QStringLiteral("publicId"));
    r.name = stringMember(o, QStringLiteral("name"));
    return r;
  }
  r.message = messageFor(json_read::text(o, QStringLiteral("error")));
  return r;
}

void AuthService::_post(const QString& path, const QList<Member>& body, QObject* context, Done done) {
  // Written by hand so the members keep their order; a comma goes before every member but the
  // first, and an empty list gives {}.
  QByteArray json = "{";
  for (const auto& [key, value] : body) {
    if (json.size() > 1) json += ',';
    json += encodeString(key) + ':' + encodeString(value);
  }
  json += '}';

  QNetworkRequest req(QUrl(baseUrl() + path));
  req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  req.setSslConfiguration(trusted_tls::configuration(settings().cas));
  // A redirect is not an answer of the account service; it must not carry the password elsewhere.
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Keeps replies, which may carry a token, out of the manager's disk cache.
  req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  QNetworkReply* reply = nam()->post(req, json);

  // One limit for the whole exchange: a peer that accepts and then trickles or says nothing must not
  // keep the screen busy for long.
  auto* deadline = new QTimer(reply);
  // Parented to the reply so it is freed with it; its abort makes the reply finish with an error.
  deadline->setSingleShot(true);
  QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
  deadline->start(settings().timeLimitMs);

  // A QPointer alone cannot tell a null context from a destroyed one, so this flag keeps the two
  // apart.
  const bool guarded = context != nullptr;
  QObject::connect(reply, &QNetworkReply::finished, reply,
                   [reply, guarded, guard = QPointer<QObject>(context), done = std::move(done)] {
                     // Scheduled first so the reply is freed even when the callback is skipped, as
                     // with logout's empty one.
                     reply->deleteLater();
                     if (!done || (guarded && !guard)) return;
                     // An HTTP refusal still carries the service's answer; a failure of the connection
                     // itself (the time-out's abort among them) leaves none, or only part of one.
                     const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                     const int error = reply->error();
                     // Qt numbers connection and proxy errors below ContentAccessDenied and HTTP
                     // ones from it on. A 403 reply still reaches resultFrom with its body, while
                     // the deadline's OperationCanceledError counts as a failed connection.
                     const bool connectionFailed = error > 0 && error < QNetworkReply::ContentAccessDenied;
                     if (!status.isValid() || connectionFailed) {
                       AuthResult r;
                       r.message = kUnreachable;
                       done(r);
                       return;
                     }
                     done(resultFrom(status.toInt(), reply->readAll()));
                   });
}

void AuthService::phoneLogin(const QString& guestId, const QString& idToken, const QString& name,
                             const QString& password, QObject* context, Done done) {
  _post(QStringLiteral("/phone"),
        {{QStringLiteral("idToken"), idToken},
         {QStringLiteral("guestId"), guestId},
         {QStringLiteral("name"), name},
         {QStringLiteral("password"), password}},
        context, std::move(done));
}

void AuthService::loginWithPhone(const QString& phone, const QString& password, QObject* context, Done done) {
  _post(QStringLiteral("/login"), {{QStringLiteral("phone"), phone}, {QStringLiteral("password"), password}},
        context, std::move(done));
}

void AuthService::deleteAccount(const QString& password, const QString& token, QObject* context, Done done) {
  _post(QStringLiteral("/delete-account"),
        {{QStringLiteral("token"), token}, {QStringLiteral("password"), password}}, context, std::move(done));
}

void AuthService::logout(const QString& token) {
  _post(QStringLiteral("/logout"), {{QStringLiteral("token"), token}}, nullptr, {});
}
