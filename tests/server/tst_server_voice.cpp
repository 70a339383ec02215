// Voice through the real game server: its options, the "voice_token" answers and the tickets they carry,
// the service a game is sent to, and, with a real tazra_voice, the room closing when the game is over.
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QtEndian>
#include <QtTest>

#include "server_fixture.h"
#include "voice/voice_access.h"
#include "voice/voice_token.h"
#include "voice_test_support.h"

namespace {

// The secret the test server and the voice process share. The error check in options and the log
// check in lostEndNotice both require that it never shows up in their text. It differs from
// "another-secret-0123456789", which the tests use as the wrong key.
const QByteArray kSecret = "test-voice-secret-0123456789abcdef";

// The service a game belongs to, worked out here on its own: SHA-256 of the game id, first four bytes
// big-endian, modulo the count.
int serviceOf(const QString& gameId, int count) {
  // Recomputes the pick outside the server, so a drift between this rule and VoiceAccess::pick
  // shows up as a wrong url. The hash's first four bytes are read as one unsigned big-endian
  // number. With count 3, the remainder can only be 0, 1 or 2, so it indexes the three-URL list
  // directly. Callers pass the size of a non-empty list.
  const QByteArray h = QCryptographicHash::hash(gameId.toUtf8(), QCryptographicHash::Sha256);
  return int(qFromBigEndian<quint32>(h.constData()) % quint32(count));
}

// The address the server is given for a started voice process, on the port that process reported.
// The host parameter lets a row name it "localhost" instead of the IP. The /voice path matches the
// path the voice clients open.
QString urlOf(const VoiceProcess& voice, const QString& host = "127.0.0.1") {
  return QString("wss://%1:%2/voice").arg(host).arg(voice.port);
}

}  // namespace

class TstServerVoice : public QObject {
  Q_OBJECT

  int _guest = 0;

  // The guest id joins the process id with a per-test counter, so two players never share an id,
  // even across parallel test processes. It returns null when the socket does not open or hello
  // yields no publicId, so callers must QVERIFY the pointer before use.
  std::unique_ptr<TestClient> player(TestServer& server, const QString& name) {
    auto c = std::make_unique<TestClient>();
    if (!c->open(server.port())) return nullptr;
    c->hello(QString("g_voice_%1_%2").arg(QCoreApplication::applicationPid()).arg(++_guest), name);
    return c->publicId.isEmpty() ? nullptr : std::move(c);
  }

  // Callers read status, token and url from the answer. Two calls on the same client, as in
  // lostEndNotice, each send their own request.
  static QJsonObject voiceJoin(TestClient& c) {
    c.send({{"type", "voice_join"}});
    return c.waitFor("voice_token");
  }

  // A server whose voice goes to `urls` (nothing configured when empty).
  // Without `trusted` the server does not know the test CA that signed the voice service's certificate.
  static std::unique_ptr<TestServer> server(const QStringList& urls, bool trusted = true) {
    auto s = std::make_unique<TestServer>();
    s->cfg.voiceUrls = urls;
    // The secret is set only alongside URLs. A server built with an empty list therefore has
    // neither, which the "not configured" row relies on.
    if (!urls.isEmpty()) s->cfg.voiceSecret = kSecret;
    if (trusted) s->cfg.voiceCa = TestPki::instance().caFile;
    return s->start() ? std::move(s) : nullptr;
  }

 private slots:
  // Every server started here is pointed at this CA file, so a broken test PKI would make all
  // later cases fail for the wrong reason.
  void initTestCase() { QVERIFY(TestPki::instance().ok); }

  // Each row is a command line, an optional config file text and an optional TAZRA_VOICE_SECRET
  // value. The rows show that the secret is accepted from the file or the environment and refused
  // as a command-line option. An address is needed as well: "no secret" and "no address" parse but
  // leave voice disabled.
  void options_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");  // config file text; empty: no --config
    QTest::addColumn<QByteArray>("env");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("error");  // a part of the error; empty: accepted
    const QString url = "wss://voice.example:8444/voice";
    QTest::newRow("secret from the file")
        << QStringList{"--voice-url", url} << "voice-secret = " + QString(kSecret) << QByteArray() << true
        << "";
    QTest::newRow("secret from the environment")
        << QStringList{"--voice-url", url, "--voice-url", "wss://127.0.0.1:9000/voice"} << "" << kSecret
        << true << "";
    QTest::newRow("urls from the file")
        << QStringList{} << "voice-url = " + url + "\nvoice-secret = " + QString(kSecret) << QByteArray()
        << true << "";
    QTest::newRow("no secret") << QStringList{"--voice-url", url} << "" << QByteArray() << false << "";
    QTest::newRow("no address") << QStringList{} << "" << kSecret << false << "";
    QTest::newRow("secret as an option") << QStringList{"--voice-url", url, "--voice-secret", kSecret} << ""
                                         << QByteArray() << false << "config file or TAZRA_VOICE_SECRET";
    QTest::newRow("short secret") << QStringList{"--voice-url", url} << "voice-secret = abc" << QByteArray()
                                  << false << "too short";
    QTest::newRow("https address") << QStringList{"--voice-url", "https://voice.example/voice"} << ""
                                   << QByteArray() << false << "--voice-url";
    QTest::newRow("no host") << QStringList{"--voice-url", "wss:///voice"} << "" << QByteArray() << false
                             << "--voice-url";
    QTest::newRow("not an address") << QStringList{"--voice-url", "voice:8444"} << "" << QByteArray() << false
                                    << "--voice-url";
    QTest::newRow("ca without a certificate")
        << QStringList{"--voice-ca", "/dev/null"} << "" << QByteArray() << false << "--voice-ca";
  }

  void options() {
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QByteArray, env);
    QFETCH(bool, enabled);
    QFETCH(QString, error);
    // The temporary directory, and the config file in it, are removed when the row ends.
    QTemporaryDir dir;
    if (!file.isEmpty()) {
      QFile f(dir.filePath("server.conf"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(file.toUtf8() + "\n");
      args << "--config" << f.fileName();
    }
    // The variable is set or explicitly cleared for every row, so a value from the shell or from
    // an earlier row cannot change the outcome.
    if (env.isEmpty())
      qunsetenv("TAZRA_VOICE_SECRET");
    else
      qputenv("TAZRA_VOICE_SECRET", env);
    QString why;
    const auto cfg = ServerConfig::fromArgs(args, &why);
    // It is cleared again right after parsing, so later tests and servers in this process do not
    // inherit a secret.
    qunsetenv("TAZRA_VOICE_SECRET");
    if (!error.isEmpty()) {
      QVERIFY(!cfg);
      QVERIFY2(why.contains(error), qPrintable(why));
      // Checked in every failing row, including "secret as an option", where the secret is on the
      // command line being rejected.
      QVERIFY2(!why.contains(kSecret), "the error repeats the secret");
      return;
    }
    QVERIFY2(cfg, qPrintable(why));
    QCOMPARE(cfg->voiceEnabled(), enabled);
  }

  // Fixed games, worked out with sha256sum, so a change of the rule shows; the three services all get some.
  void pick_data() {
    QTest::addColumn<QString>("gameId");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    // Any number modulo 1 is 0, so with one service every game id maps to index 0.
    QTest::newRow("one service") << "gvoice0000004" << 1 << 0;
    QTest::newRow("to the first") << "g000000000000" << 3 << 0;
    QTest::newRow("to the second") << "gvoice0000004" << 3 << 1;
    QTest::newRow("to the third") << "gaaaaaaaaaaaa" << 3 << 2;
    // The same id gives 0 of three but 1 of two. This shows the count takes part through the
    // modulo, not only the id.
    QTest::newRow("of two") << "g000000000000" << 2 << 1;
  }
  void pick() {
    QFETCH(QString, gameId);
    QFETCH(int, count);
    QFETCH(int, index);
    QCOMPARE(VoiceAccess::pick(gameId, count), index);
  }

  // Only a seated player in a running game on a configured server gets "ok". Spectators, clients
  // outside any game and players whose game has ended get "not_in_game". An unconfigured server
  // answers "disabled" even to a seated player.
  void statuses_data() {
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("status");
    QTest::newRow("player") << true << "player"
                            << "ok";
    QTest::newRow("spectator") << true << "spectator"
                               << "not_in_game";
    QTest::newRow("outside a game") << true << "idle"
                                    << "not_in_game";
    QTest::newRow("game over") << true << "finished"
                               << "not_in_game";
    QTest::newRow("not configured") << false << "player"
                                    << "disabled";
  }

  void statuses() {
    QFETCH(bool, configured);
    QFETCH(QString, who);
    QFETCH(QString, status);
    // Nothing listens on ports 1 to 3. A seated player still gets "ok", so the join answer is
    // given without reaching any service. Three entries let the url check tell the picked index
    // apart.
    const QStringList urls{"wss://127.0.0.1:1/voice", "wss://127.0.0.1:2/voice", "wss://127.0.0.1:3/voice"};
    auto s = server(configured ? urls : QStringList());
    QVERIFY(s);
    // The third client is the spectator or idle asker in those rows. In every row it also lists
    // the matches to learn the game id.
    auto a = player(*s, "A"), b = player(*s, "B"), c = player(*s, "C");
    QVERIFY(a && b && c);
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    TestClient* asker = a.get();
    if (who == "spectator") {
      c->send({{"type", "list_matches"}});
      const auto list = c->waitFor("matches_list")["matches"].toArray();
      QCOMPARE(list.size(), 1);
      c->send({{"type", "spectate"}, {"gameId", list[0].toObject()["gameId"]}});
      QVERIFY(!c->waitFor("spectate_started").isEmpty());
      asker = c.get();
    } else if (who == "idle") {
      asker = c.get();
    } else if (who == "finished") {
      // After the resignation, A is still the asker, but its game is over.
      a->send({{"type", "resign"}});
      QVERIFY(!a->waitFor("game_over").isEmpty());
    }
    const QJsonObject answer = voiceJoin(*asker);
    QCOMPARE(answer["status"].toString(), status);
    if (status != "ok") {
      // A refused answer must carry neither a ticket nor an address.
      QVERIFY(!answer.contains("token") && !answer.contains("url"));
      return;
    }
    // The ticket names this game and this player, for a few minutes, and only the shared secret signs it.
    c->send({{"type", "list_matches"}});
    // This server hosts only the friendly game between A and B, so the first listed match is that
    // game.
    const QString game = c->waitFor("matches_list")["matches"].toArray()[0].toObject()["gameId"].toString();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    voice_token::Refusal why{};
    const auto claims = voice_token::verify(answer["token"].toString(), kSecret, now, "join", &why);
    QVERIFY(claims);
    QCOMPARE(claims->room, game);
    QCOMPARE(claims->player, a->publicId);
    // The expiry must be more than a minute away and no later than the join TTL plus five seconds.
    // The slack covers the time between issuing the ticket and reading the clock here.
    QVERIFY(claims->expiresAt > now + 60 && claims->expiresAt <= now + voice_token::kJoinTtlSecs + 5);
    // The same ticket checked under a different secret must fail, so only kSecret can have signed
    // it.
    QVERIFY(!voice_token::verify(answer["token"].toString(), "another-secret-0123456789", now, "join"));
    QCOMPARE(answer["url"].toString(), urls[serviceOf(game, int(urls.size()))]);
  }

  // Both players of a game meet on the same service, each game on the one its id picks.
  void sameServiceForBoth() {
    const QStringList urls{"wss://127.0.0.1:1/voice", "wss://127.0.0.1:2/voice", "wss://127.0.0.1:3/voice"};
    auto s = server(urls);
    QVERIFY(s);
    // Three separate games make it likely that more than one index of the three URLs is exercised,
    // and each game's url is checked against its own id.
    for (int game = 0; game < 3; ++game) {
      auto a = player(*s, "A"), b = player(*s, "B");
      QVERIFY(a && b);
      a->send({{"type", "queue_random"}});
      b->send({{"type", "queue_random"}});
      // Both clients queued on an otherwise empty server, so they are matched with each other; the
      // second waitFor confirms the same game id.
      const QString id = a->waitFor("match_found")["gameId"].toString();
      QCOMPARE(b->waitFor("match_found")["gameId"].toString(), id);
      const QJsonObject ja = voiceJoin(*a), jb = voiceJoin(*b);
      QCOMPARE(ja["status"].toString(), QString("ok"));
      QCOMPARE(jb["url"].toString(), ja["url"].toString());
      QCOMPARE(ja["url"].toString(), urls[serviceOf(id, int(urls.size()))]);
      // The tickets differ because each names its own player, even though room and url are shared.
      QVERIFY(ja["token"].toString() != jb["token"].toString());
      // The game is ended before the clients go out of scope at the end of the iteration.
      a->send({{"type", "resign"}});
      QVERIFY(!b->waitFor("game_over").isEmpty());
    }
  }

  // With a real tazra_voice: the tickets open the game's room while it lasts; once the game is over, by any
  // ending, the room is closed and the same ticket is refused. The service may be named by host name, as
  // the run command does.
  void roomEndsWithTheGame_data() {
    // "resign" ends the game by resignation. "gone" drops A's connection so the server ends the
    // game when the reconnect grace runs out.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("host");
    QTest::newRow("resignation") << "resign"
                                 << "127.0.0.1";
    QTest::newRow("grace expiry") << "gone"
                                  << "127.0.0.1";
    QTest::newRow("named localhost") << "resign"
                                     << "localhost";
  }

  void roomEndsWithTheGame() {
    QFETCH(QString, ending);
    QFETCH(QString, host);
    VoiceProcess voice;
    // The voice process is started with the server's secret, so it accepts the tickets the server
    // signs.
    QVERIFY(voice.start(kSecret));
    auto s = server({urlOf(voice, host)});
    QVERIFY(s);
    auto a = player(*s, "A"), b = player(*s, "B");
    QVERIFY(a && b);
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    const QJsonObject ja = voiceJoin(*a), jb = voiceJoin(*b);
    QCOMPARE(ja["status"].toString(), QString("ok"));
    QCOMPARE(ja["url"].toString(), urlOf(voice, host));

    TestClient va, vb;
    // Both voice clients connect to the service directly, as a game client would with the url from
    // its answer.
    QVERIFY(va.open(voice.port, "/voice") && vb.open(voice.port, "/voice"));
    va.send({{"type", "join"}, {"token", ja["token"]}});
    // The first joiner sees 0 peers and the second sees 1, and the first is told of the second.
    // Together these show both tickets opened the same room.
    QCOMPARE(va.waitFor("joined")["peers"].toInt(), 0);
    vb.send({{"type", "join"}, {"token", jb["token"]}});
    QCOMPARE(vb.waitFor("joined")["peers"].toInt(), 1);
    QVERIFY(!va.waitFor("peer_joined").isEmpty());

    if (ending == "resign") {
      a->send({{"type", "resign"}});
    } else {
      // Flushing first makes sure queued frames leave before the socket is aborted without a close
      // handshake. The server then sees a lost connection, not a resignation.
      a->flush();
      a->abort();
    }
    // B's game_over shows the server ended the game on either path, before the room closure is
    // checked.
    QVERIFY(!b->waitFor("game_over").isEmpty());
    for (TestClient* v : {&va, &vb}) {
      QVERIFY(!v->waitFor("ended").isEmpty());
      QVERIFY(v->waitClosed());
      QCOMPARE(v->closeCode(), 4004);
    }

    // A new connection with B's ticket, which has not yet expired, is refused with "ended": the
    // closed room stays closed for tickets issued during the game.
    TestClient again;
    QVERIFY(again.open(voice.port, "/voice"));
    again.send({{"type", "join"}, {"token", jb["token"]}});
    QCOMPARE(again.waitFor("refused")["reason"].toString(), QString("ended"));
  }

  // A service that cannot be reached, whose certificate is not trusted or that refuses the end ticket costs
  // one log line without the ticket, and the server carries on. An untrusted service is told nothing: its
  // room stays open.
  void lostEndNotice_data() {
    // "none" leaves nothing listening on port 1. "untrusted" gives the server no CA. "other
    // secret" starts the service with a key that rejects the server's end ticket, and only that
    // row expects a reason in the log. An empty reason is contained in any string, so the other
    // rows skip that part of the check.
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nobody listening") << "none"
                                      << "";
    QTest::newRow("untrusted certificate") << "untrusted"
                                           << "";
    QTest::newRow("another secret") << "other secret"
                                    << "refused bad_token";
  }

  void lostEndNotice() {
    QFETCH(QString, service);
    QFETCH(QString, reason);
    VoiceProcess voice;
    // In the "none" row the voice process is never started, and the server is sent to port 1
    // instead.
    if (service != "none")
      QVERIFY(voice.start(service == "other secret" ? "another-secret-0123456789" : kSecret));
    const QString url = service != "none" ? urlOf(voice) : "wss://127.0.0.1:1/voice";
    auto s = server({url}, service != "untrusted");
    QVERIFY(s);
    auto a = player(*s, "A"), b = player(*s, "B");
    QVERIFY(a && b);
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    a->send({{"type", "list_matches"}});
    const QString game = a->waitFor("matches_list")["matches"].toArray()[0].toObject()["gameId"].toString();
    // The ticket is taken before the game ends. The log must not contain it, and in the untrusted
    // row it must still open the room afterwards.
    const QString token = voiceJoin(*a)["token"].toString();
    QVERIFY(!game.isEmpty() && !token.isEmpty());
    // A lambda converted to a message handler may capture nothing, so the list is static. It is
    // cleared per row because it outlives each row.
    static QStringList logged;
    logged.clear();
    // Only lines beginning with "voice:" are collected, so other server logging does not affect
    // the count.
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
      if (m.startsWith("voice:")) logged << m;
    });
    a->send({{"type", "resign"}});
    QVERIFY(!b->waitFor("game_over").isEmpty());
    // The wait lasts up to the server's own end-notice timeout plus two seconds. It polls every 20
    // ms with qWait so the event loop keeps running the server and its outgoing request.
    QDeadlineTimer deadline(VoiceAccess::kEndNoticeTimeoutMs + 2000);
    while (logged.isEmpty() && !deadline.hasExpired()) QTest::qWait(20);
    // The previous handler is restored before any check can fail and return early.
    qInstallMessageHandler(previous);
    // Exactly one line: the lost notice is reported once, not retried into several lines.
    QCOMPARE(logged.size(), 1);
    QVERIFY2(
        logged[0].contains(game) && logged[0].contains(QUrl(url).authority()) && logged[0].contains(reason),
        qPrintable(logged[0]));
    // Only the first 20 characters of the ticket are searched, which is enough to catch the ticket
    // being logged whole or cut short.
    QVERIFY(!logged[0].contains(token.left(20)) && !logged[0].contains(kSecret));
    // The server carried on: it still answers, and it no longer counts A as in a game.
    QCOMPARE(voiceJoin(*a)["status"].toString(), QString("not_in_game"));
    // Only the untrusted service was never contacted. A fresh join with A's ticket is accepted
    // there with 0 peers, showing the room was never closed.
    if (service != "untrusted") return;
    TestClient v;
    QVERIFY(v.open(voice.port, "/voice"));
    v.send({{"type", "join"}, {"token", token}});
    QCOMPARE(v.waitFor("joined")["peers"].toInt(), 0);
  }
};

QTEST_MAIN(TstServerVoice)
#include "tst_server_voice.moc"
