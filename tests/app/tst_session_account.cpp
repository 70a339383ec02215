// The session's account operations: signing in with a verified phone and with a password against the real
// tazra_server's account service, what the session keeps and tells the game server (watched through a
// small peer standing in for the game connection), deleting the account, signing out with the account
// service unreachable, and the answers given before there is anything to act on.
#include <QtTest>

#include "account_test_support.h"
#include "online_test_support.h"
#include "services/app_session.h"

using namespace online_test;
using account_test::await;

class TstSessionAccount : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  std::unique_ptr<RealServer> _server;
  std::unique_ptr<QTemporaryDir> _dir;
  int _stores = 0;

  QString outbox() const { return _dir->filePath("sms.jsonl"); }
  PreferenceStore freshStore() {
    return PreferenceStore::file(_dir->filePath(QString("prefs%1.ini").arg(++_stores)));
  }

  // A session whose game connection is the peer, started and past its four opening frames.
  std::unique_ptr<AppSession> started(FakePeer& peer, const PreferenceStore& store) {
    auto s = std::make_unique<AppSession>(IdentityService(store));
    s->online().setServerHost(peer.host());
    s->online().addCaCertificates({_tls.cert});
    bool done = false;
    s->start([&] { done = true; });
    if (!QTest::qWaitFor([&] { return done && peer.frames.size() >= 4; }, 10000)) return nullptr;
    return s;
  }

  // The frames the peer gets from `from` on, once there are `count` of them.
  static QStringList framesFrom(FakePeer& peer, int from, int count) {
    QTest::qWaitFor([&] { return peer.frames.size() >= from + count; }, 10000);
    QTest::qWait(50);  // nothing more should follow
    return peer.frames.mid(from);
  }

 private slots:
  void initTestCase() {
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setShared(PreferenceStore::file(_dir->filePath("shared.ini")));
    AuthService::addCaCertificates({_tls.cert});
    _server = std::make_unique<RealServer>(_tls, QStringList{"--sms-outbox", outbox()});
    QVERIFY2(_server->start(), qPrintable(_server->error()));
  }

  void init() { AuthService::setHost(_server->host()); }

  void phoneAuthBeforeTheIdentityIsLoaded() {
    AppSession s{IdentityService(freshStore())};
    std::optional<AuthResult> r;
    QObject context;
    s.phoneAuth("tok", "secret1", &context, [&](const AuthResult& a) { r = a; });
    QVERIFY(!r);  // answered later, like every request
    QTRY_VERIFY_WITH_TIMEOUT(r.has_value(), 5000);
    QVERIFY(!r->ok);
    QCOMPARE(r->message, QStringLiteral("لم تُحمَّل الهوية بعد"));
    QVERIFY(!s.identity());
  }

  void deleteAccountWhileSignedOut() {
    AppSession s{IdentityService(freshStore())};
    QVERIFY(s.enterAsGuest());
    QVERIFY(!s.hasAccount());
    const AuthResult r = await([&](QObject* c, auto done) { s.deleteAccount("secret1", c, done); });
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("لست مسجّل الدخول"));
  }

  void logoutSignsOutEvenWithTheServiceUnreachable() {
    AuthService::setHost("127.0.0.1:1");
    const PreferenceStore store = freshStore();
    QVERIFY(IdentityService(store).saveAuth("tok123", "+22230000009"));
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = started(peer, store);
    QVERIFY(s);
    QVERIFY(s->hasAccount());
    QVERIFY(peer.frames.first().contains("\"token\":\"tok123\""));
    const int revision = s->identityRevision();

    s->logoutAccount();
    QVERIFY(!s->hasAccount());
    QVERIFY(!s->identity()->token && !s->identity()->username);
    QVERIFY(!store.value(prefkeys::kAuthToken).isValid());
    QVERIFY(!store.value(prefkeys::kAuthUsername).isValid());
    QCOMPARE(s->identityRevision(), revision + 1);
    const QStringList sent = framesFrom(peer, 4, 2);
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent.at(0).startsWith("{\"type\":\"hello\""));
    QVERIFY(!sent.at(0).contains("\"token\""));
    QCOMPARE(sent.at(1), "{\"type\":\"get_profile\"}");
  }

  void accountFromPhoneToDeletion() {
    const QString phone = "+22230000001";
    // The first device makes the account from its guest.
    FakePeer peerA(_tls);
    QVERIFY(peerA.listen());
    const PreferenceStore storeA = freshStore();
    auto a = started(peerA, storeA);
    QVERIFY(a);
    QVERIFY(a->setName("سالم"));
    QCOMPARE(framesFrom(peerA, 4, 1).size(), 1);  // the name's own hello
    const int sentA = peerA.frames.size();
    const int revisionA = a->identityRevision();
    const QString idToken = account_test::verifiedToken(_server->host(), _tls.cert, outbox(), phone);
    QVERIFY(!idToken.isEmpty());
    const AuthResult made = await([&](QObject* c, auto done) { a->phoneAuth(idToken, "secret1", c, done); });
    QVERIFY2(made.ok, qPrintable(made.message.value_or("")));
    QVERIFY(a->hasAccount());
    QCOMPARE(a->identity()->token, made.token);
    QCOMPARE(a->identity()->username, phone);
    QCOMPARE(storeA.value(prefkeys::kAuthToken).toString(), *made.token);
    QCOMPARE(storeA.value(prefkeys::kAuthUsername).toString(), phone);
    QCOMPARE(a->identityRevision(), revisionA + 1);
    QStringList sent = framesFrom(peerA, sentA, 2);
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent.at(0).contains("\"token\":\"" + *made.token + "\""));
    QCOMPARE(sent.at(1), "{\"type\":\"get_profile\"}");

    // A second device signs in with the password and takes the account's name; the screen that asked
    // is gone by the time the answer comes, and the session keeps the sign-in all the same.
    FakePeer peerB(_tls);
    QVERIFY(peerB.listen());
    const PreferenceStore storeB = freshStore();
    auto b = started(peerB, storeB);
    QVERIFY(b);
    bool heard = false;
    {
      QObject screen;
      b->loginWithPhone(phone, "secret1", &screen, [&](const AuthResult&) { heard = true; });
    }
    QTRY_VERIFY_WITH_TIMEOUT(b->hasAccount(), 30000);
    QVERIFY(!heard);
    QCOMPARE(b->identity()->name, QStringLiteral("سالم"));
    QCOMPARE(storeB.value(prefkeys::kName).toString(), QStringLiteral("سالم"));
    QVERIFY(b->identity()->token != a->identity()->token);

    // A wrong password deletes nothing and keeps the sign-in.
    AuthResult r = await([&](QObject* c, auto done) { b->deleteAccount("secret2", c, done); });
    QCOMPARE(r.message, QStringLiteral("رقم الهاتف أو كلمة السر غير صحيحة"));
    QVERIFY(b->hasAccount());

    const int sentB = peerB.frames.size();
    r = await([&](QObject* c, auto done) { b->deleteAccount("secret1", c, done); });
    QVERIFY2(r.ok, qPrintable(r.message.value_or("")));
    QVERIFY(!b->hasAccount());
    QVERIFY(!storeB.value(prefkeys::kAuthToken).isValid());
    QVERIFY(!storeB.value(prefkeys::kAuthUsername).isValid());
    sent = framesFrom(peerB, sentB, 2);
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent.at(0).startsWith("{\"type\":\"hello\"") && !sent.at(0).contains("\"token\""));
    QCOMPARE(sent.at(1), "{\"type\":\"get_profile\"}");

    // The account is gone: its password no longer signs in.
    r = await([&](QObject* c, auto done) { a->loginWithPhone(phone, "secret1", c, done); });
    QVERIFY(!r.ok);
    QVERIFY(a->hasAccount());  // a failure changes nothing here; the server tells this device in welcome
  }
};

QTEST_MAIN(TstSessionAccount)
#include "tst_session_account.moc"
