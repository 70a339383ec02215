#pragma once
// The client of the account service: JSON over HTTPS beside the game server. Creates an account from a
// verified phone number, signs in with phone and password, signs out and deletes the account. Every
// failure (network, time-out, odd answer, refusal) arrives as a result with the Arabic text to show.

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

struct AuthResult {
  bool ok = false;
  std::optional<QString> message, token, username, publicId, name;
};

class AuthService {  // static; each call answers once, on the UI thread, via the callback
 public:
  using Done = std::function<void(const AuthResult&)>;

  static QString baseUrl();        // "https://HOST/tazra-auth"
  static QString signinPageUrl();  // "https://HOST/tazra-signin.html"

  // `done` runs once, on the UI thread, and only while `context` lives (a null context never stops it).
  static void phoneLogin(const QString& guestId, const QString& idToken, const QString& name,
                         const QString& password, QObject* context, Done done);
  static void loginWithPhone(const QString& phone, const QString& password, QObject* context, Done done);
  static void deleteAccount(const QString& password, const QString& token, QObject* context, Done done);
  // Fire and forget: its outcome and every error are ignored.
  static void logout(const QString& token);

  // The result an answer of the account service gives (status, body as received).
  static AuthResult resultFrom(int status, const QByteArray& body);
  // The text shown for a refusal word of the account service.
  static QString messageFor(const QString& error);

  // Settings the build fixes for the program; tests point them at a server of their own.
  static void setHost(const QString& host);  // "name[:port]"; empty: the build's host again
  static void addCaCertificates(const QList<QSslCertificate>& certs);
  static void setTimeLimit(int ms);  // whole request, answer included
  static constexpr int kTimeLimitMs = 15000;

 private:
  // A member of the JSON body; the members go out in the order given.
  using Member = std::pair<QString, QString>;
  static void _post(const QString& path, const QList<Member>& body, QObject* context, Done done);
};
