// The session: start order and its one connection, the welcome flags, the identity setters and what
// they tell the server, giving up on a server that never answers, and reconnecting by itself to a real
// tazra_server after it went away.
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "models/wilaya.h"
#include "online_test_support.h"
#include "services/app_session.h"

using namespace online_test;
using Action = std::function<bool(AppSession&)>;
// Lets QTest columns carry these callables, so each setters row can hold its own preparation and
// action lambdas and QFETCH can read them back.
Q_DECLARE_METATYPE(Action)

class TstAppSession : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  // One temporary directory for the whole run, made in initTestCase, holding the shared store and
  // every per-session store; it is removed when the test object goes.
  std::unique_ptr<QTemporaryDir> _dir;
  // Counts the stores handed out; freshStore pre-increments it, so the first file is prefs1.ini
  // and no name repeats within a run.
  int _stores = 0;

  // A store of its own for every session, so no case sees another's identity.
  PreferenceStore freshStore() {
    // For example, the third call gives prefs3.ini in the run's directory, a file no earlier
    // session has written.
    return PreferenceStore::file(_dir->filePath(QString("prefs%1.ini").arg(++_stores)));
  }

  // Builds but does not start a session: the identity comes from the given store, the online side
  // targets the host, and the fixture's certificate is trusted so the TLS handshake with the test
  // peer or real server succeeds.
  std::unique_ptr<AppSession> makeSession(const QString& host, const PreferenceStore& store) {
    auto s = std::make_unique<AppSession>(IdentityService(store));
    s->online().setServerHost(host);
    s->online().addCaCertificates({_tls.cert});
    return s;
  }

  // Starts the session against the peer and waits for the four opening frames.
  std::unique_ptr<AppSession> started(FakePeer& peer, const PreferenceStore& store) {
    // Nothing is connected or loaded until start below.
    auto s = makeSession(peer.host(), store);
    bool done = false;
    s->start([&] { done = true; });
    // Both conditions are needed: the completion callback alone does not prove hello and the three
    // requests reached the peer; a null return makes the caller's QVERIFY(s) fail.
    if (!QTest::qWaitFor([&] { return done && peer.frames.size() >= 4; }, 10000)) return nullptr;
    return s;
  }

 private slots:
  void initTestCase() {
    // Every connecting case depends on this certificate, so the whole run stops here if it cannot
    // be made.
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _dir = std::make_unique<QTemporaryDir>();
    // Anything else that reaches for the shared store writes into the temporary directory instead
    // of real settings.
    PreferenceStore::setShared(PreferenceStore::file(_dir->filePath("shared.ini")));
  }

  // Construction alone loads no identity, leaves the revision at 0 and opens no connection; all of
  // that waits for start.
  void creatingLoadsAndConnectsNothing() {
    AppSession s{IdentityService(freshStore())};
    QVERIFY(!s.identity());
    QCOMPARE(s.identityRevision(), 0);
    QVERIFY(!s.online().isConnected());
  }

  // The hello must come first and carry the guestId of the identity start loaded, which raises the
  // revision once, from 0 to 1.
  void startSendsHelloThenTheThreeRequests() {
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = started(peer, freshStore());
    QVERIFY(s);
    // The extra pause lets any stray extra frame arrive, so the exact list below would catch a
    // duplicate request.
    QTest::qWait(100);
    QCOMPARE(peer.types(), QStringList({"hello", "get_profile", "claim_daily", "get_notifications"}));
    QCOMPARE(peer.frames.at(1), QStringLiteral("{\"type\":\"get_profile\"}"));
    QVERIFY(s->identity());
    QCOMPARE(s->identityRevision(), 1);
    QVERIFY(peer.frames.first().contains("\"guestId\":\"" + s->identity()->guestId + "\""));
  }

  // A second start before the first has connected joins it: both callbacks run, the peer accepts
  // once, one set of four frames is sent and the identity object is the same pointer.
  void twoQuickStartsShareOneConnection() {
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = makeSession(peer.host(), freshStore());
    int done = 0;
    s->start([&] { ++done; });
    const Identity* first = s->identity();
    s->start([&] { ++done; });
    QTRY_COMPARE_WITH_TIMEOUT(done, 2, 10000);
    QTest::qWait(100);
    QCOMPARE(peer.accepted, 1);
    QCOMPARE(peer.types(), QStringList({"hello", "get_profile", "claim_daily", "get_notifications"}));
    QCOMPARE(s->identity(), first);
    QCOMPARE(s->identityRevision(), 1);
    // Subscribed once: one welcome reaches the profile once.
    QSignalSpy changed(&s->profile(), &ProfileState::changed);
    peer.sendText(R"({"type":"welcome","publicId":"P7"})");
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
    // Waits past the first signal so a late second emission would still be counted.
    QTest::qWait(50);
    QCOMPARE(changed.count(), 1);
    // Connected already: a third start only completes.
    s->start([&] { ++done; });
    // Checked at once, without waiting: when already connected the callback runs during the call.
    QCOMPARE(done, 3);
    QCOMPARE(peer.accepted, 1);
  }

  void failedConnectionIsSwallowed() {
    // Nothing is expected to listen on port 1, so the connection fails; start must still complete
    // and leave a loaded identity.
    auto s = makeSession("127.0.0.1:1", freshStore());
    bool done = false;
    s->start([&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QVERIFY(!s->online().isConnected());
    QVERIFY(s->identity());
    // Setters still work offline; hello is simply dropped.
    QVERIFY(s->setName("سالم"));
    QCOMPARE(s->identity()->name, QStringLiteral("سالم"));
  }

  // Each row seeds a signed-in or signed-out identity with a saved gender, sends a welcome
  // carrying flags, and states whether token and gender survive and by how much the revision
  // rises: 0 when signed out, since there is no sign-in to drop, 2 when both flags clear
  // something, 0 when the flags are not JSON true.
  void welcomeFlags_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("welcome");
    QTest::addColumn<bool>("tokenAfter");
    QTest::addColumn<bool>("genderAfter");
    QTest::addColumn<int>("revisions");
    QTest::newRow("authInvalid while signed in") << true << R"({"authInvalid":true})" << false << true << 1;
    QTest::newRow("authInvalid while signed out") << false << R"({"authInvalid":true})" << false << true << 0;
    QTest::newRow("resetGender") << true << R"({"resetGender":true})" << true << false << 1;
    QTest::newRow("both") << true << R"({"resetGender":true,"authInvalid":true})" << false << false << 2;
    QTest::newRow("flags must be JSON true")
        << true << R"({"resetGender":1,"authInvalid":"true"})" << true << true << 0;
  }

  void welcomeFlags() {
    QFETCH(bool, signedIn);
    QFETCH(QString, welcome);
    QFETCH(bool, tokenAfter);
    QFETCH(bool, genderAfter);
    QFETCH(int, revisions);
    // The same store is seeded through a separate IdentityService before the session reads it, so
    // the session starts signed in or out with gender male.
    const PreferenceStore store = freshStore();
    const IdentityService ids(store);
    if (signedIn) QVERIFY(ids.saveAuth("tok", "user"));
    QVERIFY(ids.saveGender(QStringLiteral("male")));
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = started(peer, store);
    QVERIFY(s);
    QCOMPARE(s->identity()->isRegistered(), signedIn);
    const int before = s->identityRevision();
    QStringList order;
    QObject::connect(&s->profile(), &ProfileState::changed, this, [&] { order << "profile"; });
    QObject::connect(s.get(), &AppSession::identityRevisionChanged, this, [&] { order << "identity"; });
    // mid(1) drops the row's opening brace, so {"authInvalid":true} becomes
    // {"type":"welcome","publicId":"P1","authInvalid":true}.
    peer.sendText("{\"type\":\"welcome\",\"publicId\":\"P1\"," + welcome.mid(1));
    QTRY_VERIFY_WITH_TIMEOUT(!order.isEmpty(), 10000);
    // Lets any second revision change land before the count is compared.
    QTest::qWait(50);
    QCOMPARE(order.first(), QStringLiteral("profile"));  // the profile hears every message first
    // The flags are checked twice: in the identity the session holds, and in the store, where
    // token and username are always removed together.
    QCOMPARE(s->identityRevision() - before, revisions);
    QCOMPARE(s->identity()->token.has_value(), tokenAfter);
    QCOMPARE(s->identity()->username.has_value(), tokenAfter);
    QCOMPARE(s->identity()->gender.has_value(), genderAfter);
    QCOMPARE(store.value(prefkeys::kAuthToken).isValid(), tokenAfter);
    QCOMPARE(store.value(prefkeys::kAuthUsername).isValid(), tokenAfter);
    QCOMPARE(store.value(prefkeys::kGender).isValid(), genderAfter);
    QCOMPARE(peer.frames.size(), 4);  // neither flag re-sends hello
  }

  // prep runs first and must succeed; act's return value must equal applied; key and stored give
  // the preference afterwards; inHello is a fragment the next hello must contain, notInHello one
  // it must not.
  void setters_data() {
    QTest::addColumn<Action>("prep");
    QTest::addColumn<Action>("act");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");  // invalid: the key is absent
    QTest::addColumn<QString>("inHello");  // empty: no hello is sent
    QTest::addColumn<QString>("notInHello");
    // A preparation that does nothing and reports success.
    const Action none = [](AppSession&) { return true; };
    // A name of spaces is accepted but stored and sent as the fallback name shown, not as blanks.
    QTest::newRow("blank name") << none << Action([](AppSession& s) { return s.setName("   "); }) << true
                                << prefkeys::kName << QVariant("ضيف") << "\"name\":\"ضيف\""
                                << "";
    // 25 letters go in; the stored value and the hello both hold only the first 20.
    QTest::newRow("long name is cut")
        << none << Action([](AppSession& s) { return s.setName(QString(25, QChar(u'ب'))); }) << true
        << prefkeys::kName << QVariant(QString(20, QChar(u'ب')))
        << "\"name\":\"" + QString(20, QChar(u'ب')) + "\""
        << "";
    // Gender set to male first; the change to female returns false, the store keeps male and no
    // hello follows.
    QTest::newRow("gender is set once") << Action([](AppSession& s) { return s.setGender("male"); })
                                        << Action([](AppSession& s) { return s.setGender("female"); })
                                        << false << prefkeys::kGender << QVariant("male") << ""
                                        << "";
    // A gender outside the two allowed values is refused and nothing is stored.
    QTest::newRow("gender other than male or female")
        << none << Action([](AppSession& s) { return s.setGender("x"); }) << false << prefkeys::kGender
        << QVariant() << ""
        << "";
    QTest::newRow("gender") << none << Action([](AppSession& s) { return s.setGender("female"); }) << true
                            << prefkeys::kGender << QVariant("female") << "\"gender\":\"female\""
                            << "";
    // A code missing from the wilaya table is refused and leaves the key absent.
    QTest::newRow("wilaya not in the table")
        << none << Action([](AppSession& s) { return s.setWilaya("zzz"); }) << false << prefkeys::kWilaya
        << QVariant() << ""
        << "";
    // Uses the table's first entry so the row needs a code that surely exists.
    const QString code = wilayas().first().code;
    QTest::newRow("wilaya") << none << Action([code](AppSession& s) { return s.setWilaya(code); }) << true
                            << prefkeys::kWilaya << QVariant(code) << "\"wilaya\":\"" + code + "\""
                            << "";
    // Accepted and stored, so the revision rises, but no hello is sent for it.
    QTest::newRow("board theme stays local")
        << none << Action([](AppSession& s) { return s.setBoardTheme("board_oasis"); }) << true
        << prefkeys::kBoardTheme << QVariant("board_oasis") << ""
        << "";
    // After frame_gold, frame_none is stored as given, yet the hello that follows (recognised by
    // its skin member) carries no frame member.
    QTest::newRow("no frame leaves the member out")
        << Action([](AppSession& s) { return s.setFrame("frame_gold"); })
        << Action([](AppSession& s) { return s.setFrame("frame_none"); }) << true << prefkeys::kFrame
        << QVariant("frame_none") << "\"skin\""
        << "\"frame\"";
    // The skin member joins both parts as stick+dung, filling the unset part with its default:
    // stick_fire becomes stick_fire+dung_default.
    QTest::newRow("stick skin") << none << Action([](AppSession& s) { return s.setStickSkin("stick_fire"); })
                                << true << prefkeys::kStickSkin << QVariant("stick_fire")
                                << "\"skin\":\"stick_fire+dung_default\""
                                << "";
    QTest::newRow("dung skin") << none << Action([](AppSession& s) { return s.setDungSkin("dung_moon"); })
                               << true << prefkeys::kDungSkin << QVariant("dung_moon")
                               << "\"skin\":\"stick_default+dung_moon\""
                               << "";
    // Clearing with nullopt removes the stored key, and the resent hello leaves the avatar member
    // out.
    QTest::newRow("avatar cleared") << Action([](AppSession& s) { return s.setAvatar(QString("QUJD")); })
                                    << Action([](AppSession& s) { return s.setAvatar(std::nullopt); }) << true
                                    << prefkeys::kAvatar << QVariant() << "\"name\""
                                    << "\"avatar\"";
    QTest::newRow("title") << none << Action([](AppSession& s) { return s.setTitle(QString("sheikh")); })
                           << true << prefkeys::kTitle << QVariant("sheikh") << "\"title\":\"sheikh\""
                           << "";
  }

  // Each row runs against a freshly started session with its own store, so earlier rows leave no
  // identity behind.
  void setters() {
    QFETCH(Action, prep);
    QFETCH(Action, act);
    QFETCH(bool, applied);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, inHello);
    QFETCH(QString, notInHello);
    const PreferenceStore store = freshStore();
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = started(peer, store);
    QVERIFY(s);
    QVERIFY(prep(*s));
    // Lets any hello caused by prep arrive before the frame count is taken as the baseline.
    QTest::qWait(50);
    const int frames = peer.frames.size();
    const int revision = s->identityRevision();
    QCOMPARE(act(*s), applied);
    // An accepted change raises the revision by exactly one; a refused one leaves it as it was.
    QCOMPARE(s->identityRevision(), revision + (applied ? 1 : 0));
    const QVariant value = store.value(key);
    // Compares presence first, so an absent expected value also requires the key to be gone.
    QCOMPARE(value.isValid(), stored.isValid());
    if (stored.isValid()) QCOMPARE(value.toString(), stored.toString());
    if (inHello.isEmpty()) {
      // When no hello is expected, a pause followed by an unchanged count shows none was sent.
      QTest::qWait(100);
      QCOMPARE(peer.frames.size(), frames);
    } else {
      // Exactly one new frame must arrive, and it must be the hello.
      QTRY_COMPARE_WITH_TIMEOUT(peer.frames.size(), frames + 1, 10000);
      const QString hello = peer.frames.last();
      QVERIFY2(hello.startsWith("{\"type\":\"hello\""), qPrintable(hello));
      QVERIFY2(hello.contains(inHello), qPrintable(hello));
      if (!notInHello.isEmpty()) QVERIFY2(!hello.contains(notInHello), qPrintable(hello));
    }
  }

  // Works without start or a connection: the entered flag is set, the welcome can be skipped, and
  // the flag is persisted.
  void enterAsGuest() {
    const PreferenceStore store = freshStore();
    AppSession s{IdentityService(store)};
    QVERIFY(s.enterAsGuest());
    QVERIFY(s.identity()->entered);
    QVERIFY(s.identity()->canSkipWelcome());
    QCOMPARE(store.value(prefkeys::kEntered).toBool(), true);
  }

  // The whole loop against the real server: the daily reward once, the server going away, the session
  // trying again by itself while it is gone, and reconnecting and refreshing once it is back.
  void reconnectsByItselfAfterTheServerWentAway() {
    RealServer server(_tls);
    QVERIFY2(server.start(), qPrintable(server.error()));
    auto s = makeSession(server.host(), freshStore());
    // Short delays so the retries while the server is down come quickly enough for the timeouts
    // below.
    s->setReconnectDelays(50, 400);
    QStringList types;
    // Records every incoming message type in arrival order, for the exact sequence checks.
    QObject::connect(&s->online(), &OnlineService::messages, this,
                     [&](const QJsonObject& m) { types << m.value("type").toString(); });
    QSignalSpy inbox(&s->notifications(), &NotificationsState::changed);
    s->start();
    QTRY_COMPARE_WITH_TIMEOUT(types, QStringList({"welcome", "profile", "profile_update", "notifications"}),
                              10000);
    QVERIFY(s->profile().loaded());
    // A positive balance and a daily event show that the first connection of the day paid the
    // reward.
    QVERIFY(s->profile().baraa() > 0);
    QVERIFY(s->profile().event());
    QCOMPARE(s->profile().event()->kind, QStringLiteral("daily"));
    // The notifications state changes once per connection, so it stands at 2 after the reconnect
    // below.
    QCOMPARE(inbox.count(), 1);
    QVERIFY(s->online().isPinging());
    QVERIFY(!s->isReconnectPending());
    const QString publicId = s->profile().publicId();
    const qint64 balance = s->profile().baraa();

    // Watches connection states only from here on, so the first recorded state is the loss.
    QSignalSpy states(&s->online(), &OnlineService::connection);
    server.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty(), 10000);
    QCOMPARE(states.at(0).at(0).value<ConnState>(), ConnState::disconnected);
    QVERIFY(!s->online().isPinging());
    // While the server is away the attempts go on, each failing, none of them holding anything up.
    QTRY_VERIFY_WITH_TIMEOUT(states.count() >= 5, 10000);
    QVERIFY(!s->online().isConnected());

    // Restarted on the same port so the host the session already holds reaches it again.
    QVERIFY2(server.start(server.port()), qPrintable(server.error()));
    // Clears the recorded types and the daily event so only what the reconnect brings is measured.
    types.clear();
    s->profile().clearEvent();
    QTRY_VERIFY_WITH_TIMEOUT(s->online().isConnected(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(types, QStringList({"welcome", "profile", "profile_update", "notifications"}),
                              10000);
    QCOMPARE(inbox.count(), 2);
    // Same public id and same balance: the reconnect resumes the same player, and no second daily
    // reward is paid.
    QCOMPARE(s->profile().publicId(), publicId);
    QCOMPARE(s->profile().baraa(), balance);  // the reward is paid once a day
    QVERIFY(!s->profile().event());
    QVERIFY(s->online().isPinging());
    QVERIFY(!s->isReconnectPending());
  }

  // A server that accepts the connection and never answers holds neither start() nor the session: past
  // the time limit start() completes offline, and the session keeps trying.
  void unansweredServerDoesNotHoldStart() {
    // Accepts connections and never writes a byte, so no welcome ever arrives.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    int accepted = 0;
    QObject::connect(&silent, &QTcpServer::newConnection, this, [&] {
      while (QTcpSocket* c = silent.nextPendingConnection()) {
        // Parenting each socket to the server keeps it open, and it is deleted along with the
        // server.
        c->setParent(&silent);
        ++accepted;
      }
    });
    auto s = makeSession(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()), freshStore());
    // With the welcome limit at 300 ms, start gives up and completes well inside the 5 second
    // wait.
    s->online().setWelcomeTimeout(300);
    s->setReconnectDelays(50, 100);
    bool done = false;
    s->start([&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QVERIFY(!s->online().isConnected());
    QVERIFY(s->identity());
    // Three or more accepted connections show the session keeps retrying after start has finished.
    QTRY_VERIFY_WITH_TIMEOUT(accepted >= 3, 10000);
  }

  // The network coming back cuts a long pause short.
  void networkReturnReconnectsAtOnce() {
    // Listening on port 0 finds a free port; closing it leaves nothing there, so the first attempt
    // fails.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    auto s = makeSession(QStringLiteral("127.0.0.1:%1").arg(port), freshStore());
    // Two-minute delays mean only networkReturned can bring a reconnect within the test's waits.
    s->setReconnectDelays(120000, 120000);
    bool done = false;
    s->start([&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QVERIFY(s->isReconnectPending());

    RealServer server(_tls);
    QVERIFY2(server.start(port), qPrintable(server.error()));
    // Cuts the pending two-minute wait short; the session must connect and load the profile.
    s->networkReturned();
    QTRY_VERIFY_WITH_TIMEOUT(s->online().isConnected(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(s->profile().loaded(), 10000);
    QVERIFY(!s->isReconnectPending());
  }
};

// Needs only an event loop, not widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstAppSession)
#include "tst_app_session.moc"
