// The server connection: frames written by hello and the senders, the connect guard, malformed frames,
// the peer closing, a peer that never answers, and a real tazra_server answering hello.
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslServer>
#include <QSysInfo>
#include <QTcpServer>
#include <QtTest>

#include "online_test_support.h"
#include "services/identity_service.h"
#include "services/notifications_state.h"
#include "services/online_service.h"
#include "services/profile_state.h"

using namespace online_test;
using Sender = std::function<void(OnlineService&)>;
// Lets a data row carry a call to one request method, which the test runs on a connected service.
Q_DECLARE_METATYPE(Sender)
enum class Silent { tcp, tls, websocket, realServer };
Q_DECLARE_METATYPE(Silent)
Q_DECLARE_METATYPE(Identity)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A guest with no token, so the hello carries no token member; the Arabic name checks that
// non-ASCII text reaches the frame unescaped.
Identity guest() {
  Identity id;
  id.guestId = "g_abc_123";
  id.name = "ضيف_123";
  return id;
}

// The value hello is expected to send as its platform member: the kernel type in lower case,
// "linux" on Linux, for example.
QString platform() {
  return QSysInfo::kernelType().toLower();
}

}  // namespace

// Most tests run a service against a FakePeer, which records every text frame the client sends;
// frames[0] is always the hello.
class TstOnlineService : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  std::unique_ptr<QTemporaryDir> _prefs;

  // With trust false, the test certificate is not added as a CA, so the TLS handshake with the
  // fake peer should fail verification.
  std::unique_ptr<OnlineService> makeService(const QString& host, bool trust = true) {
    auto s = std::make_unique<OnlineService>();
    s->setServerHost(host);
    if (trust) s->addCaCertificates({_tls.cert});
    s->setIdentity(std::make_shared<Identity>(guest()));
    return s;
  }

  // Connects a fresh service to the peer and waits for its hello.
  std::unique_ptr<OnlineService> connected(FakePeer& peer) {
    auto s = makeService(peer.host());
    s->connect();
    // Waiting for the hello frame too means later tests can treat every frame after index 0 as
    // their own.
    if (!QTest::qWaitFor([&] { return s->isConnected() && !peer.frames.isEmpty(); }, 10000)) return nullptr;
    return s;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    // Nothing here may touch the player's own preferences.
    _prefs = std::make_unique<QTemporaryDir>();
    PreferenceStore::setShared(PreferenceStore::file(_prefs->filePath("prefs.ini")));
  }

  void helloMembers_data() {
    QTest::addColumn<Identity>("identity");
    QTest::addColumn<QString>("expected");
    // The expected frames are compared as exact strings, so member order counts: clientBuild and
    // platform always come right after name.
    const QString tail = ",\"clientBuild\":0,\"platform\":\"" + platform() + "\"";

    QTest::newRow("new guest: no token, default skins, no frame")
        << guest()
        << "{\"type\":\"hello\",\"guestId\":\"g_abc_123\",\"name\":\"ضيف_123\"" + tail +
               ",\"skin\":\"stick_default+dung_default\"}";
    // An empty token and avatar are left out as if unset, and frame_none writes no frame member.
    Identity emptyToken = guest();
    emptyToken.token = "";
    emptyToken.avatar = "";
    emptyToken.frame = "frame_none";
    QTest::newRow("empty token and avatar are left out")
        << emptyToken
        << "{\"type\":\"hello\",\"guestId\":\"g_abc_123\",\"name\":\"ضيف_123\"" + tail +
               ",\"skin\":\"stick_default+dung_default\"}";
    Identity full = guest();
    full.token = "tok";
    full.avatar = "AAAA";
    full.title = "sheikh";
    full.gender = "female";
    full.wilaya = "nkc";
    full.stickSkin = "stick_jade";
    full.dungSkin = "dung_pearl";
    full.frame = "frame_gold";
    QTest::newRow("signed in with everything set")
        << full
        << "{\"type\":\"hello\",\"guestId\":\"g_abc_123\",\"token\":\"tok\",\"name\":\"ضيف_123\"" + tail +
               ",\"avatar\":\"AAAA\",\"title\":\"sheikh\",\"gender\":\"female\",\"wilaya\":\"nkc\","
               "\"skin\":\"stick_jade+dung_pearl\",\"frame\":\"frame_gold\"}";
    // Only the dung skin is set; the stick half of the combined skin member falls back to
    // stick_default.
    Identity halfSkin = guest();
    halfSkin.dungSkin = "dung_moon";
    QTest::newRow("missing stick skin is the default")
        << halfSkin
        << "{\"type\":\"hello\",\"guestId\":\"g_abc_123\",\"name\":\"ضيف_123\"" + tail +
               ",\"skin\":\"stick_default+dung_moon\"}";
  }

  void helloMembers() {
    QFETCH(Identity, identity);
    QFETCH(QString, expected);
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    // Built by hand instead of through connected(), because the test needs the exact text of the
    // first frame, not just its arrival.
    OnlineService s;
    s.setServerHost(peer.host());
    s.addCaCertificates({_tls.cert});
    s.setIdentity(std::make_shared<Identity>(identity));
    s.connect();
    QTRY_COMPARE_WITH_TIMEOUT(peer.frames.size(), 1, 10000);
    QCOMPARE(peer.frames.first(), expected);
  }

  void sendersWriteExactlyTheirMembers_data() {
    QTest::addColumn<Sender>("send");
    QTest::addColumn<QString>("expected");
    QTest::newRow("friendly queue has only its type")
        << Sender([](OnlineService& s) { s.queueRandom(); }) << "{\"type\":\"queue_random\"}";
    QTest::newRow("ranked queue") << Sender([](OnlineService& s) { s.queueRandom(true); })
                                  << "{\"type\":\"queue_random\",\"ranked\":true}";
    // The password " pw " is trimmed, and the default room style leaves roomId out of config.
    QTest::newRow("room with the default style has no roomId")
        << Sender([](OnlineService& s) { s.createRoom(" pw ", "room_default", 3, 0); })
        << "{\"type\":\"create_room\",\"password\":\"pw\",\"config\":{\"rounds\":3,\"secondsPerMove\":0}}";
    QTest::newRow("room with a style")
        << Sender([](OnlineService& s) { s.createRoom("pw", "room_oasis", 5, 30); })
        << "{\"type\":\"create_room\",\"password\":\"pw\",\"config\":{\"rounds\":5,\"secondsPerMove\":30,"
           "\"roomId\":\"room_oasis\"}}";
    // The code is trimmed and upper-cased, and a blank password becomes an empty string, which is
    // still sent.
    QTest::newRow("join room trims and upper-cases the code")
        << Sender([](OnlineService& s) { s.joinRoom("  ab12 ", " "); })
        << "{\"type\":\"join_room\",\"code\":\"AB12\",\"password\":\"\"}";
    // With no arguments the request uses a limit of 50 and the scope all.
    QTest::newRow("leaderboard defaults") << Sender([](OnlineService& s) { s.getLeaderboard(); })
                                          << "{\"type\":\"get_leaderboard\",\"limit\":50,\"scope\":\"all\"}";
    QTest::newRow("tournament without password")
        << Sender([](OnlineService& s) { s.joinTournament(7); }) << "{\"type\":\"join_tournament\",\"id\":7}";
    QTest::newRow("tournament with password") << Sender([](OnlineService& s) { s.joinTournament(7, "x"); })
                                              << "{\"type\":\"join_tournament\",\"id\":7,\"password\":\"x\"}";
    QTest::newRow("find tournament code") << Sender([](OnlineService& s) { s.findTournament(" q7x "); })
                                          << "{\"type\":\"find_tournament\",\"code\":\"Q7X\"}";
    // With an entry fee of 0, feeCurrency is left out, as are the empty description and the empty
    // password.
    QTest::newRow("free tournament in oud has no currency")
        << Sender([](OnlineService& s) {
             s.createTournament("كأس", "", 8, 0, "oud", "public", "", 1000, "single");
           })
        << "{\"type\":\"create_tournament\",\"name\":\"كأس\",\"capacity\":8,\"entryFee\":0,\"visibility\":"
           "\"public\",\"startsAt\":1000,\"format\":\"single\"}";
    QTest::newRow("paid tournament in oud")
        << Sender([](OnlineService& s) {
             s.createTournament("T", "d", 16, 5, "oud", "private", "pw", 9, "single");
           })
        << "{\"type\":\"create_tournament\",\"name\":\"T\",\"description\":\"d\",\"capacity\":16,"
           "\"entryFee\":5,"
           "\"feeCurrency\":\"oud\",\"visibility\":\"private\",\"password\":\"pw\",\"startsAt\":9,\"format\":"
           "\"single\"}";
    // The quote and the newline are escaped in the JSON text, not sent raw.
    QTest::newRow("chat text is escaped") << Sender([](OnlineService& s) { s.sendChat("a\"b\n"); })
                                          << "{\"type\":\"chat\",\"text\":\"a\\\"b\\n\"}";
  }

  void sendersWriteExactlyTheirMembers() {
    QFETCH(Sender, send);
    QFETCH(QString, expected);
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = connected(peer);
    QVERIFY(s);
    send(*s);
    // Frame 1 is the hello, so the request under test must be the second frame.
    QTRY_COMPARE_WITH_TIMEOUT(peer.frames.size(), 2, 10000);
    QCOMPARE(peer.frames.last(), expected);
  }

  // Requests that move money carry a request id, fresh for each request, besides their own members.
  void moneyRequestsCarryFreshIds() {
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = connected(peer);
    QVERIFY(s);
    // claimAllMissions is listed twice: two identical requests must still get different ids, which
    // the final count of 7 distinct ids checks.
    const QList<QPair<Sender, QString>> cases = {
        {[](OnlineService& o) { o.sendGiftOud(12); }, R"({"type":"gift_oud","amount":12})"},
        {[](OnlineService& o) { o.sendGift("gift_tea"); }, R"({"type":"gift","giftId":"gift_tea"})"},
        {[](OnlineService& o) { o.buyItem("stick_jade"); }, R"({"type":"buy_item","itemId":"stick_jade"})"},
        {[](OnlineService& o) { o.convertCurrency(); }, R"({"type":"convert_currency"})"},
        {[](OnlineService& o) { o.claimMission("d1"); }, R"({"type":"claim_mission","missionId":"d1"})"},
        {[](OnlineService& o) { o.claimAllMissions(); }, R"({"type":"claim_all_missions"})"},
        {[](OnlineService& o) { o.claimAllMissions(); }, R"({"type":"claim_all_missions"})"},
    };
    for (const auto& c : cases) c.first(*s);
    QTRY_COMPARE_WITH_TIMEOUT(peer.frames.size(), 1 + int(cases.size()), 10000);
    QSet<QString> ids;
    for (int i = 0; i < cases.size(); ++i) {
      // Offset by one to skip the hello frame.
      QJsonObject sent = QJsonDocument::fromJson(peer.frames[i + 1].toUtf8()).object();
      // Removing requestId leaves only the members each case expects, so the rest can be compared
      // as a whole object.
      const QString id = sent.take("requestId").toString();
      // Each id must be exactly 16 lowercase hexadecimal characters.
      QVERIFY2(QRegularExpression("^[0-9a-f]{16}$").match(id).hasMatch(), qPrintable(id));
      ids.insert(id);
      QCOMPARE(sent, QJsonDocument::fromJson(cases[i].second.toUtf8()).object());
    }
    QCOMPARE(ids.size(), int(cases.size()));
  }

  void requestsWhileDisconnectedAreDropped() {
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = makeService(peer.host());
    QSignalSpy states(s.get(), &OnlineService::connection);
    // These calls are made before any socket exists; they must neither connect nor emit a
    // connection state.
    s->getProfile();
    s->queueRandom(true);
    s->sendHello();
    QVERIFY(!s->isConnected());
    QCOMPARE(states.count(), 0);
    // Nothing was queued: the first frames after connecting are hello and what is sent afterwards.
    s->connect();
    QTRY_VERIFY_WITH_TIMEOUT(s->isConnected(), 10000);
    s->getNotifications();
    // The list holds only hello and get_notifications, so none of the three earlier calls was held
    // back and sent later.
    QTRY_COMPARE_WITH_TIMEOUT(peer.types(), QStringList({"hello", "get_notifications"}), 10000);
  }

  void twoQuickConnectsOpenOneSocket() {
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = makeService(peer.host());
    QSignalSpy states(s.get(), &OnlineService::connection);
    int oks = 0;
    // The second connect comes while the first is still in progress; both callbacks must report
    // success from the same single socket.
    s->connect([&](bool ok, const QString&) { oks += ok; });
    s->connect([&](bool ok, const QString&) { oks += ok; });
    QTRY_COMPARE_WITH_TIMEOUT(oks, 2, 10000);
    s->connect([&](bool ok, const QString&) { oks += ok; });  // already connected: completes at once
    QCOMPARE(oks, 3);
    // Gives a second socket, if one were opened, time to reach the peer before accepted is
    // checked.
    QTest::qWait(100);
    QCOMPARE(peer.accepted, 1);
    QCOMPARE(peer.types(), QStringList({"hello"}));
    // One connecting and one connected state, however many connect calls there were.
    QCOMPARE(states.count(), 2);
    QCOMPARE(states.at(0).at(0).value<ConnState>(), ConnState::connecting);
    QCOMPARE(states.at(1).at(0).value<ConnState>(), ConnState::connected);
  }

  void malformedFramesAreDropped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("binary");
    // Each row is valid JSON that is not an object, broken JSON, or an object sent as a binary
    // frame; all must be ignored.
    QTest::newRow("array") << "[1,2]" << false;
    QTest::newRow("number") << "42" << false;
    QTest::newRow("string") << "\"welcome\"" << false;
    QTest::newRow("invalid JSON") << "{\"type\":" << false;
    QTest::newRow("binary object") << "{\"type\":\"welcome\"}" << true;
  }

  void malformedFramesAreDropped() {
    QFETCH(QString, text);
    QFETCH(bool, binary);
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = connected(peer);
    QVERIFY(s);
    QSignalSpy msgs(s.get(), &OnlineService::messages);
    QSignalSpy states(s.get(), &OnlineService::connection);
    if (binary)
      peer.sendBinary(text.toUtf8());
    else
      peer.sendText(text);
    // The peer sends this pong after the bad frame, so one emission of it alone shows the bad
    // frame was dropped without closing the connection.
    peer.sendText("{\"type\":\"pong\",\"n\":1}");
    QTRY_COMPARE_WITH_TIMEOUT(msgs.count(), 1, 10000);
    QCOMPARE(msgs.at(0).at(0).toJsonObject(), QJsonObject({{"type", "pong"}, {"n", 1}}));
    QVERIFY(s->isConnected());
    QCOMPARE(states.count(), 0);
  }

  // A consumer that meets a wrong member type abandons the message; the others still get it, in order.
  void wrongMemberTypeAbandonsOnlyThatConsumer() {
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = connected(peer);
    QVERIFY(s);
    ProfileState profile;
    NotificationsState inbox;
    QStringList order;
    QObject::connect(s.get(), &OnlineService::messages, &profile, &ProfileState::handle);
    QObject::connect(s.get(), &OnlineService::messages, &inbox, &NotificationsState::handle);
    QObject::connect(s.get(), &OnlineService::messages, this,
                     [&](const QJsonObject& m) { order << m.value("type").toString(); });
    QSignalSpy profileChanged(&profile, &ProfileState::changed);
    QSignalSpy inboxChanged(&inbox, &NotificationsState::changed);

    // The second notification has a string id and the wallet's oud is a string; each consumer
    // meets one bad member and drops that message only.
    peer.sendText(R"({"type":"notifications","notifications":[{"id":1},{"id":"2"}],"unread":2})");
    peer.sendText(R"({"type":"profile","wallet":{"baraa":5,"oud":"many"},"name":"x"})");
    peer.sendText(R"({"type":"notification","id":9,"title":"t"})");
    QTRY_COMPARE_WITH_TIMEOUT(order, QStringList({"notifications", "profile", "notification"}), 10000);
    QCOMPARE(inbox.items().size(), 1);  // the snapshot was ignored, the push applied
    QCOMPARE(inbox.unread(), 1);
    QCOMPARE(inboxChanged.count(), 1);
    QCOMPARE(profile.baraa(), qint64(5));           // applied before the bad member; nobody notified
    QCOMPARE(profile.name(), QStringLiteral("x"));  // read before the wallet
    QCOMPARE(profileChanged.count(), 0);
  }

  void peerClosingStopsPingAndPublishesOnce() {
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = makeService(peer.host());
    // A 40 ms ping interval makes a ping show up quickly after connecting.
    s->setPingInterval(40);
    s->connect();
    QTRY_VERIFY_WITH_TIMEOUT(peer.types().contains("ping"), 10000);
    // The ping frame carries nothing but its type.
    QCOMPARE(peer.frames.filter("\"type\":\"ping\"").first(), QStringLiteral("{\"type\":\"ping\"}"));
    QVERIFY(s->isPinging());
    // The spy is created after connecting, so it counts only what follows the peer's close.
    QSignalSpy states(s.get(), &OnlineService::connection);
    peer.closeClient();
    QTRY_COMPARE_WITH_TIMEOUT(states.count(), 1, 10000);
    QCOMPARE(states.at(0).at(0).value<ConnState>(), ConnState::disconnected);
    QVERIFY(!s->isConnected());
    QVERIFY(!s->isPinging());
    // Waits several ping intervals to show that no second disconnect is published and that the
    // ping stays stopped.
    QTest::qWait(150);
    QCOMPARE(states.count(), 1);
    QVERIFY(s->identity());  // the cached identity stays for the next connect
  }

  void unreachableServerFailsTheAttempt() {
    // Takes a free local port and closes it again, so nothing is expected to be listening there
    // when the service connects.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    auto s = makeService(QStringLiteral("127.0.0.1:%1").arg(port));
    QSignalSpy states(s.get(), &OnlineService::connection);
    std::optional<bool> result;
    s->connect([&](bool ok, const QString&) { result = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    QCOMPARE(*result, false);
    // The attempt publishes connecting and then disconnected, with nothing in between.
    QCOMPARE(states.count(), 2);
    QCOMPARE(states.at(1).at(0).value<ConnState>(), ConnState::disconnected);
    QVERIFY(!s->isConnected());
  }

  // Certificate checks stay on: a server whose certificate nobody vouches for is refused.
  void untrustedCertificateIsRefused() {
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = makeService(peer.host(), false);
    std::optional<bool> result;
    s->connect([&](bool ok, const QString&) { result = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    QCOMPARE(*result, false);
    QVERIFY(!s->isConnected());
    // The handshake fails before any WebSocket opens, so the peer never receives a hello.
    QVERIFY(peer.frames.isEmpty());
  }

  // However far a peer gets before falling silent, the attempt (and whoever awaits it) is let go once the
  // time limit is past; a server that greets in time keeps its channel.
  void silentPeerIsGivenUp_data() {
    QTest::addColumn<Silent>("peer");
    QTest::addColumn<bool>("opens");    // the socket's handshake completes
    QTest::addColumn<bool>("staysUp");  // still connected well past the limit
    QTest::newRow("accepts TCP, never answers") << Silent::tcp << false << false;
    QTest::newRow("finishes TLS, never upgrades") << Silent::tls << false << false;
    QTest::newRow("opens the WebSocket, never greets") << Silent::websocket << true << false;
    QTest::newRow("real server greets in time") << Silent::realServer << true << true;
  }

  void silentPeerIsGivenUp() {
    QFETCH(Silent, peer);
    QFETCH(bool, opens);
    QFETCH(bool, staysUp);
    // Welcome timeout for this test; the wait below lasts twice as long, so the timer has surely
    // fired.
    constexpr int kLimitMs = 400;
    // All four kinds of peer are built, but only the one chosen by the row listens; the rest stay
    // idle until the function returns.
    QTcpServer tcp;
    QSslServer tls;
    FakePeer ws(_tls);
    RealServer real(_tls);
    QString host;
    switch (peer) {
      case Silent::tcp:
        QVERIFY(tcp.listen(QHostAddress::LocalHost, 0));
        host = QStringLiteral("127.0.0.1:%1").arg(tcp.serverPort());
        break;
      case Silent::tls: {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(_tls.cert);
        ssl.setPrivateKey(_tls.key);
        // The test server does not ask the client for a certificate; only the client checks the
        // server's.
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls.setSslConfiguration(ssl);
        QVERIFY(tls.listen(QHostAddress::LocalHost, 0));
        host = QStringLiteral("127.0.0.1:%1").arg(tls.serverPort());
        break;
      }
      case Silent::websocket:
        QVERIFY(ws.listen());
        host = ws.host();
        break;
      case Silent::realServer:
        QVERIFY2(real.start(), qPrintable(real.error()));
        host = real.host();
        break;
    }
    auto s = makeService(host);
    s->setWelcomeTimeout(kLimitMs);
    QSignalSpy states(s.get(), &OnlineService::connection);
    std::optional<bool> result;
    s->connect([&](bool ok, const QString&) { result = ok; });
    // The connecting flag is already set when connect returns, before any network event.
    QVERIFY(s->isConnecting());
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    // The callback reports success once the WebSocket opens, even if no welcome follows; the
    // TCP-only and TLS-only peers fail before that.
    QCOMPARE(*result, opens);
    QTest::qWait(2 * kLimitMs);
    QCOMPARE(s->isConnected(), staysUp);
    QVERIFY(!s->isConnecting());
    QCOMPARE(s->isPinging(), staysUp);
    QCOMPARE(states.last().at(0).value<ConnState>(),
             staysUp ? ConnState::connected : ConnState::disconnected);
    // A peer that opens and then goes silent publishes connecting, connected and disconnected (3);
    // one that never opens publishes connecting and disconnected (2); the real server publishes
    // connecting and connected (2).
    QCOMPARE(states.count(), opens ? (staysUp ? 2 : 3) : 2);  // one change each, never repeated
  }

  void realServerAnswersHelloAndProfile_data() {
    QTest::addColumn<std::optional<QString>>("token");
    QTest::newRow("guest") << std::optional<QString>();
    QTest::newRow("with token") << std::optional<QString>("some-token");
  }

  void realServerAnswersHelloAndProfile() {
    QFETCH(std::optional<QString>, token);
    RealServer server(_tls);
    QVERIFY2(server.start(), qPrintable(server.error()));
    auto s = makeService(server.host());
    // Set on the service's own identity object before connecting; the guest row leaves the token
    // unset.
    s->identity()->token = token;
    QList<QJsonObject> got;
    QObject::connect(s.get(), &OnlineService::messages, this, [&](const QJsonObject& m) { got << m; });
    std::optional<QString> error;
    // An empty string stands for success, so the check below can print the failure message when
    // there is one.
    s->connect([&](bool ok, const QString& e) { error = ok ? QString() : e; });
    QTRY_VERIFY_WITH_TIMEOUT(error.has_value(), 10000);
    QVERIFY2(error->isEmpty(), qPrintable(*error));
    QTRY_VERIFY_WITH_TIMEOUT(!got.isEmpty(), 10000);
    QCOMPARE(got.first().value("type").toString(), QStringLiteral("welcome"));
    QVERIFY(!got.first().value("publicId").toString().isEmpty());
    s->getProfile();
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 2, 10000);
    QCOMPARE(got.at(1).value("type").toString(), QStringLiteral("profile"));
    // The profile belongs to the same account the welcome named, shown by the matching public id.
    QCOMPARE(got.at(1).value("publicId"), got.first().value("publicId"));
    // The name sent in hello is the one the server stores and returns.
    QCOMPARE(got.at(1).value("name").toString(), guest().name);
  }
};

// These tests need an event loop but no GUI application.
QTEST_GUILESS_MAIN(TstOnlineService)
#include "tst_online_service.moc"
