// The whole phone sign-in chain against the real tazra_server: BrowserPhoneAuth opens the sign-in page
// (the system browser is replaced by chromium driven through the page), the verification token comes back
// through the program's own callback server, the session registers the account with it, and a second
// device on a fresh store signs in with phone and password into the same player and wallet.

#include <QDesktopServices>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include "../app/online_test_support.h"
#include "browser_support.h"
#include "services/app_session.h"
#include "services/browser_phone_auth.h"

using namespace online_test;

namespace {
// The same phone and password register the account on the first device and sign in on the second.
const QString kPhone = QStringLiteral("+22236000010");
const QString kPassword = QStringLiteral("sesame-123");
}  // namespace

class TstPhoneSignin : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  QTemporaryDir _dir;
  std::unique_ptr<RealServer> _server;
  // Every URL the program asked the desktop services to open, in order.
  QList<QUrl> _opened;
  // The driver process that browserOpens started most recently.
  std::unique_ptr<QProcess> _browser;

  // The same path is given to the server as --sms-outbox and to the browser driver.
  QString outbox() const { return _dir.filePath("sms-outbox.jsonl"); }

  // Each store name gets its own ini file, so every session starts from a separate identity.
  // Returns nullptr if the start callback has not run, or the profile has not loaded, within 20 s.
  std::unique_ptr<AppSession> startedSession(const QString& storeName) {
    auto s = std::make_unique<AppSession>(
        IdentityService(PreferenceStore::file(_dir.filePath(storeName + ".ini"))));
    s->online().setServerHost(_server->host());
    s->online().addCaCertificates({_tls.cert});
    bool done = false;
    s->start([&] { done = true; });
    if (!QTest::qWaitFor([&] { return done && s->profile().loaded(); }, 20000)) return nullptr;
    return s;
  }

  // Turns a callback-style call into a value. The optional stays empty if no result arrives within
  // 30 s.
  static std::optional<AuthResult> await(const std::function<void(AuthService::Done)>& call) {
    std::optional<AuthResult> result;
    call([&](const AuthResult& r) { result = r; });
    QTest::qWaitFor([&] { return result.has_value(); }, 30000);
    return result;
  }

 public slots:
  // Stands in for the system browser: chromium walks the page the program asked to open.
  void browserOpens(const QUrl& url) {
    _opened << url;
    QStringList args{QStringLiteral(TAZRA_BROWSER_TESTS_DIR "/signin_flow.js"),
                     url.toString(QUrl::FullyEncoded), outbox()};
    const QString shots = qEnvironmentVariable("TAZRA_SHOTS_DIR");
    if (!shots.isEmpty()) args << QDir(shots).filePath("phone-signin");
    args << "--cert" << _tls.certPath;
    _browser = std::make_unique<QProcess>();
    _browser->setProcessChannelMode(QProcess::ForwardedChannels);
    _browser->start(QStringLiteral(TAZRA_NODE), args);
  }

 private slots:
  // Handlers for both https and http send every URL the program opens here instead of to a real
  // browser.
  void initTestCase() {
    QVERIFY2(browser_test::browserReady(), "puppeteer-core is not installed: run scripts/setup");
    QVERIFY(_dir.isValid());
    QVERIFY(_tls.make());
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath("shared.ini")));
    _server = std::make_unique<RealServer>(_tls, QStringList{"--sms-outbox", outbox()});
    QVERIFY2(_server->start(), qPrintable(_server->error()));
    // AuthService is configured statically, so the host and CA set here apply to every session the
    // test creates.
    AuthService::setHost(_server->host());
    AuthService::addCaCertificates({_tls.cert});
    QDesktopServices::setUrlHandler("https", this, "browserOpens");
    QDesktopServices::setUrlHandler("http", this, "browserOpens");
  }

  void cleanupTestCase() {
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
    if (_browser) {
      _browser->kill();
      _browser->waitForFinished(5000);
    }
  }

  void verifiedPhoneCarriesThePlayerToAnotherDevice() {
    auto first = startedSession("first");
    QVERIFY(first);
    const QString publicId = first->profile().publicId();

    BrowserPhoneAuth auth;
    std::optional<std::optional<QString>> token;
    // The outer optional is set once the callback runs. The inner one is empty when the attempt
    // ended without a token.
    auth.verify(kPhone, [&](std::optional<QString> t) { token = t; });
    // verify asks for the page to be opened before it returns, so exactly one URL is already
    // recorded.
    QCOMPARE(_opened.size(), 1);
    const QUrl page = _opened.first();
    QCOMPARE(page.toString(QUrl::RemoveQuery), AuthService::signinPageUrl());
    // The page is told which local port the program's callback server listens on.
    QCOMPARE(QUrlQuery(page).queryItemValue("port").toUShort(), auth.callbackPort());
    QVERIFY(QTest::qWaitFor([&] { return token.has_value(); }, 120000));
    QVERIFY2(token->has_value(), "the attempt ended without a token");
    QVERIFY(_browser->waitForFinished(30000));
    QCOMPARE(_browser->exitCode(), 0);

    const auto registered =
        await([&](AuthService::Done d) { first->phoneAuth(**token, kPassword, this, d); });
    QVERIFY(registered);
    QVERIFY2(registered->ok, qPrintable(registered->message.value_or("")));
    QCOMPARE(registered->publicId.value_or(""), publicId);
    QVERIFY(first->hasAccount());
    // The first session is destroyed before the server stops.
    first.reset();

    // Something only this player has: a wallet written into the server's store while it is stopped.
    const quint16 port = _server->port();
    // The port is kept so the server comes back on the same address that AuthService and new
    // sessions already use.
    _server->stop();
    {
      // The named connection keeps this direct edit apart from any other database connection in
      // the process. It is removed only after the scope has destroyed db and q, since a connection
      // still in use should not be removed.
      auto db = QSqlDatabase::addDatabase("QSQLITE", "wallet");
      db.setDatabaseName(_server->dbPath());
      QVERIFY(db.open());
      QSqlQuery q(db);
      QVERIFY(q.prepare("UPDATE players SET baraa = 777, oud = 3 WHERE public_id = ?"));
      q.addBindValue(publicId);
      QVERIFY(q.exec());
      // Exactly one player row must carry the public id, otherwise the later wallet check would
      // prove nothing.
      QCOMPARE(q.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase("wallet");
    QVERIFY2(_server->start(port), qPrintable(_server->error()));

    // A fresh store gives a different identity with no account, so the shared public id and wallet
    // can only come from the phone sign-in.
    auto second = startedSession("second");
    QVERIFY(second);
    QVERIFY(second->profile().publicId() != publicId);
    QVERIFY(!second->hasAccount());
    const auto signedIn =
        await([&](AuthService::Done d) { second->loginWithPhone(kPhone, kPassword, this, d); });
    QVERIFY(signedIn);
    QVERIFY2(signedIn->ok, qPrintable(signedIn->message.value_or("")));
    QVERIFY(second->hasAccount());
    // The profile takes on the account's id and wallet after the sign-in callback, so these checks
    // retry for up to 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(second->profile().publicId(), publicId, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(second->profile().baraa(), qint64(777), 20000);
    QCOMPARE(second->profile().oud(), qint64(3));
  }
};

QTEST_MAIN(TstPhoneSignin)
#include "tst_phone_signin.moc"
