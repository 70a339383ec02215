// The account requests: against the real tazra_server, an account's whole life (verified phone, sign-in,
// refusals, sign-out, deletion); against a tiny HTTPS peer, what the real server never sends (an HTML
// gateway error, odd JSON, silence) and the exact request that goes out; and the failures of the
// connection itself (nobody listening, an untrusted certificate).
#include <QSslServer>
#include <QSslSocket>
#include <QtTest>

#include "account_test_support.h"
#include "online_test_support.h"
#include "services/auth_service.h"

using namespace online_test;
using account_test::await;

namespace {

// Expected for every connection failure in connectionFailures: a closed port, a peer that stays
// silent past the time limit, and a certificate the client was never given.
const QString kUnreachable = QStringLiteral("تعذّر الاتصال بالخادم — تحقق من الإنترنت");
// Expected when the answer cannot be read as a JSON object: an HTML 502, a JSON array, truncated
// JSON, or a redirect, which the rows show is not followed.
const QString kOddAnswer = QStringLiteral("ردّ غير متوقع من الخادم");
// Expected when the answer is a JSON object but carries no usable verdict: `ok` false with no
// error, `ok` as the string "true", or an error word that is unknown or not a string.
const QString kGeneric = QStringLiteral("حدث خطأ — أعد المحاولة");
// The real server's refusal for a wrong password; accountLifecycle also gets it from a deletion
// with the wrong password and from a sign-in after the account is gone.
const QString kWrongCredentials = QStringLiteral("رقم الهاتف أو كلمة السر غير صحيحة");

// An HTTPS peer that records one request and answers it with the given bytes, or never answers.
class FakeHttps : public QObject {
 public:
  // Serves TLS with the fixture's certificate and asks nothing of the client. An empty `answer`
  // means the peer reads the request and never replies.
  FakeHttps(const TlsFixture& tls, QByteArray answer) : _answer(std::move(answer)) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(tls.cert);
    ssl.setPrivateKey(tls.key);
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    _server.setSslConfiguration(ssl);
    // Takes every pending connection in turn; each gets its own read and disconnect handlers.
    QObject::connect(&_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
      while (QTcpSocket* s = _server.nextPendingConnection()) {
        connected = true;
        // Bytes are appended across reads, because headers and body can arrive in several pieces.
        QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
          request += s->readAll();
          // The peer answers only when the blank line ending the headers is found, a
          // Content-Length header is present and that many body bytes have arrived. For example,
          // with the blank line at 100 and Content-Length 20, the request must reach 124 bytes.
          const qsizetype end = request.indexOf("\r\n\r\n");
          static const QRegularExpression len("\r\ncontent-length: *(\\d+)",
                                              QRegularExpression::CaseInsensitiveOption);
          const auto m = len.match(QString::fromLatin1(request));
          if (end < 0 || !m.hasMatch() || request.size() - end - 4 < m.captured(1).toInt()) return;
          // The connection stays open, so only the client's time limit can end the exchange.
          if (_answer.isEmpty()) return;  // silence
          s->write(_answer);
          // disconnectFromHost lets the written answer go out before the socket closes, matching
          // the "Connection: close" header that http() writes.
          s->disconnectFromHost();
        });
        // `closed` is what goneContextHearsNothing waits on. The socket is deleted later because
        // this handler runs inside its own signal.
        QObject::connect(s, &QTcpSocket::disconnected, this, [this, s] {
          closed = true;
          s->deleteLater();
        });
      }
    });
  }
  // Port 0 lets the system pick a free port; host() reads it back, so host() is meaningful only
  // after a successful listen().
  bool listen() { return _server.listen(QHostAddress::LocalHost, 0); }
  QString host() const { return QStringLiteral("127.0.0.1:%1").arg(_server.serverPort()); }
  // Everything after the first blank line, meaningful once the whole request has been read.
  QByteArray body() const { return request.mid(request.indexOf("\r\n\r\n") + 4); }

  // Raw request bytes, headers included, appended from every connection the peer accepts.
  QByteArray request;
  // `connected` is set when any connection is accepted, and `closed` when any connection drops.
  bool connected = false, closed = false;

 private:
  QSslServer _server;
  QByteArray _answer;
};

// Builds a complete response whose Content-Length is the body's byte count, e.g. 11 for
// {"ok":true}.
QByteArray http(const QByteArray& status, const QByteArray& type, const QByteArray& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
         "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

class TstAuthService : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  // Started once for all test functions, so the phone used in accountLifecycle must not be
  // registered by any other test.
  std::unique_ptr<RealServer> _server;
  QTemporaryDir _dir;

  QString outbox() const { return _dir.filePath("sms.jsonl"); }

 private slots:
  void initTestCase() {
    // The fixture's certificate is added as a CA so the client trusts both the real server and
    // FakeHttps; a fixture made later, like `stranger`, is not added.
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    AuthService::addCaCertificates({_tls.cert});
    _server = std::make_unique<RealServer>(_tls, QStringList{"--sms-outbox", outbox()});
    QVERIFY2(_server->start(), qPrintable(_server->error()));
  }

  // Runs before each test function, undoing the host and time limit that earlier tests point at a
  // FakeHttps peer or shorten.
  void init() {
    AuthService::setHost(_server->host());
    AuthService::setTimeLimit(AuthService::kTimeLimitMs);
  }

  void addressesFollowTheHost() {
    AuthService::setHost("accounts.example.test");
    QCOMPARE(AuthService::baseUrl(), "https://accounts.example.test/tazra-auth");
    QCOMPARE(AuthService::signinPageUrl(), "https://accounts.example.test/tazra-signin.html");
  }

  void accountLifecycle() {
    const QString phone = "+22220000001";
    // The same outbox path handed to the server is used here to complete the phone check and
    // obtain the idToken.
    const QString idToken = account_test::verifiedToken(_server->host(), _tls.cert, outbox(), phone);
    QVERIFY(!idToken.isEmpty());

    // A short password is refused before the verification is used up.
    AuthResult r = await([&](QObject* c, auto done) {
      // This refusal leaves the idToken usable: the next call with the same token creates the
      // account.
      AuthService::phoneLogin("g_lifecycle", idToken, "سالم", "12345", c, done);
    });
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("كلمة السر قصيرة — ٦ أحرف على الأقل"));

    const AuthResult created = await([&](QObject* c, auto done) {
      AuthService::phoneLogin("g_lifecycle", idToken, "سالم", "secret1", c, done);
    });
    QVERIFY2(created.ok, qPrintable(created.message.value_or("")));
    QVERIFY(!created.message);
    // A session token is 64 lowercase hex characters.
    QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(created.token.value_or("")).hasMatch());
    QCOMPARE(created.username, phone);
    QVERIFY(!created.publicId.value_or("").isEmpty());
    QCOMPARE(created.name, QStringLiteral("سالم"));

    // The verification is single use.
    r = await([&](QObject* c, auto done) {
      AuthService::phoneLogin("g_lifecycle", idToken, "سالم", "secret1", c, done);
    });
    QCOMPARE(r.message, QStringLiteral("تعذّر التحقق من الرقم — أعد المحاولة"));

    const AuthResult login =
        await([&](QObject* c, auto done) { AuthService::loginWithPhone(phone, "secret1", c, done); });
    QVERIFY(login.ok);
    QCOMPARE(login.publicId, created.publicId);
    // A new sign-in yields a new token for the same public id, which is why logging out one token
    // leaves `created.token` working below.
    QVERIFY(login.token != created.token);

    r = await([&](QObject* c, auto done) { AuthService::loginWithPhone(phone, "secret2", c, done); });
    QVERIFY(!r.ok);
    QCOMPARE(r.message, kWrongCredentials);
    QVERIFY(!r.token);

    r = await([&](QObject* c, auto done) { AuthService::deleteAccount("secret2", *login.token, c, done); });
    QCOMPARE(r.message, kWrongCredentials);

    // Signing out revokes that token only (the deletion waits on the password hash, long after the
    // sign-out has landed).
    AuthService::logout(*login.token);
    r = await([&](QObject* c, auto done) { AuthService::deleteAccount("secret1", *login.token, c, done); });
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("انتهت الجلسة — سجّل الدخول من جديد"));

    // Still valid, since logout revoked only `login.token`.
    r = await([&](QObject* c, auto done) { AuthService::deleteAccount("secret1", *created.token, c, done); });
    QVERIFY2(r.ok, qPrintable(r.message.value_or("")));
    r = await([&](QObject* c, auto done) { AuthService::loginWithPhone(phone, "secret1", c, done); });
    QCOMPARE(r.message, kWrongCredentials);
  }

  void oddAnswers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("502 with an HTML body")
        << http("502 Bad Gateway", "text/html", "<html><body><h1>502 Bad Gateway</h1></body></html>")
        << kOddAnswer;
    QTest::newRow("200, ok false, no error")
        << http("200 OK", "application/json", R"({"ok":false})") << kGeneric;
    // `ok` counts only as a JSON boolean; the string "true" is refused even though a token is
    // present.
    QTest::newRow("200, ok not JSON true")
        << http("200 OK", "application/json", R"({"ok":"true","token":"t"})") << kGeneric;
    QTest::newRow("JSON that is no object")
        << http("200 OK", "application/json", R"([{"ok":true}])") << kOddAnswer;
    QTest::newRow("truncated JSON") << http("200 OK", "application/json", R"({"ok":tr)") << kOddAnswer;
    QTest::newRow("unknown error word")
        << http("400 Bad Request", "application/json", R"({"ok":false,"error":"meteor"})") << kGeneric;
    QTest::newRow("error word as a number")
        << http("400 Bad Request", "application/json", R"({"ok":false,"error":7})") << kGeneric;
    QTest::newRow("redirect")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: https://elsewhere.test/\r\nContent-Length: 0\r\n\r\n")
        << kOddAnswer;
  }

  void oddAnswers() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    FakeHttps peer(_tls, answer);
    QVERIFY(peer.listen());
    AuthService::setHost(peer.host());
    const AuthResult r =
        await([&](QObject* c, auto done) { AuthService::loginWithPhone("+22220000009", "pw", c, done); });
    QVERIFY(!r.ok);
    QCOMPARE(r.message, message);
    // A failed answer leaves every account field empty, even when the peer sent a token.
    QVERIFY(!r.token && !r.username && !r.publicId && !r.name);
  }

  void requestGoesOutAsTheServiceReadsIt() {
    FakeHttps peer(
        _tls,
        http("200 OK", "application/json",
             R"({"ok":true,"token":"T","username":"+22220000002","publicId":"P9","name":"ليلى","extra":1})"));
    QVERIFY(peer.listen());
    AuthService::setHost(peer.host());
    const AuthResult r =
        await([&](QObject* c, auto done) { AuthService::phoneLogin("g_1", "v\"1", "سالم", "p w", c, done); });
    // phoneLogin posts JSON to the /tazra-auth/phone path under the host.
    QVERIFY(peer.request.startsWith("POST /tazra-auth/phone HTTP/1.1\r\n"));
    QVERIFY(peer.request.contains("\r\nContent-Type: application/json\r\n"));
    // Members in a fixed order, not sorted.
    const QString expected =
        QStringLiteral("{\"idToken\":\"v\\\"1\",\"guestId\":\"g_1\",\"name\":\"سالم\",\"password\":\"p w\"}");
    QCOMPARE(QString::fromUtf8(peer.body()), expected);
    // The unknown "extra" member does not stop the answer from being accepted.
    QVERIFY(r.ok);
    QCOMPARE(r.token, QStringLiteral("T"));
    QCOMPARE(r.username, QStringLiteral("+22220000002"));
    QCOMPARE(r.publicId, QStringLiteral("P9"));
    QCOMPARE(r.name, QStringLiteral("ليلى"));
  }

  void connectionFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("nobody listening") << "closed";
    QTest::newRow("peer never answers") << "silent";
    QTest::newRow("untrusted certificate") << "untrusted";
  }

  void connectionFailures() {
    QFETCH(QString, kind);
    TlsFixture stranger;
    QVERIFY(stranger.make());
    FakeHttps peer(kind == "untrusted" ? stranger : _tls,
                   kind == "silent" ? QByteArray() : http("200 OK", "application/json", R"({"ok":true})"));
    QVERIFY(peer.listen());
    // The "closed" row still starts a peer but sends the request to port 1, where nothing listens.
    AuthService::setHost(kind == "closed" ? QStringLiteral("127.0.0.1:1") : peer.host());
    // A short limit lets the "silent" row end quickly with the unreachable message.
    AuthService::setTimeLimit(500);
    const AuthResult r =
        await([&](QObject* c, auto done) { AuthService::loginWithPhone("+22220000009", "pw", c, done); });
    QVERIFY(!r.ok);
    QCOMPARE(r.message, kUnreachable);
    if (kind == "silent") QVERIFY(peer.request.contains("\r\n\r\n"));  // it got there, and then nothing
  }

  void goneContextHearsNothing() {
    FakeHttps peer(_tls, QByteArray());
    QVERIFY(peer.listen());
    AuthService::setHost(peer.host());
    AuthService::setTimeLimit(300);
    bool called = false;
    auto context = std::make_unique<QObject>();
    AuthService::loginWithPhone("+22220000009", "pw", context.get(),
                                [&](const AuthResult&) { called = true; });
    QTRY_VERIFY_WITH_TIMEOUT(peer.connected, 10000);
    // The context is destroyed while the request is still in flight, before any answer or time
    // limit.
    context.reset();
    // The time limit ends the request and closes the connection; the answer goes nowhere.
    QTRY_VERIFY_WITH_TIMEOUT(peer.closed, 10000);
    // Gives any queued callback a chance to run before checking that none did.
    QTest::qWait(50);
    QVERIFY(!called);
  }
};

QTEST_MAIN(TstAuthService)
#include "tst_auth_service.moc"
