// A player away from a running game, through the real server: the grace period as the one left behind
// sees it, coming back into the same game, the game id on every game message, asking for the position,
// and a silent connection found out by the server's pings.
#include <QSslSocket>
#include <QtTest>

#include "games_handler.h"
#include "move_generator.h"
#include "server_fixture.h"

namespace {

// A WebSocket peer by hand: it completes the handshake and sends frames, but never answers a ping.
class SilentPeer {
 public:
  bool open(quint16 port) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    auto cas = ssl.caCertificates();
    cas += QSslCertificate::fromPath(TestPki::instance().caFile);
    ssl.setCaCertificates(cas);
    _s.setSslConfiguration(ssl);
    // The server runs on this thread, so every wait goes through the event loop.
    _s.connectToHostEncrypted("127.0.0.1", port);
    if (!QTest::qWaitFor([&] { return _s.isEncrypted(); }, 5000)) return false;
    _s.write(QString("GET /tazra-ws HTTP/1.1\r\nHost: 127.0.0.1:%1\r\nUpgrade: websocket\r\n"
                     "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                     "Sec-WebSocket-Version: 13\r\n\r\n")
                 .arg(port)
                 .toLatin1());
    QByteArray head;
    const bool answered = QTest::qWaitFor(
        [&] {
          head += _s.readAll();
          return head.contains("\r\n\r\n");
        },
        5000);
    // From here on nothing is read: pings pile up unanswered.
    return answered && head.startsWith("HTTP/1.1 101");
  }
  // One masked text frame, as a client must send it.
  void send(const QJsonObject& msg) {
    const QByteArray payload = QJsonDocument(msg).toJson(QJsonDocument::Compact);
    QByteArray frame;
    frame.append(char(0x81));
    if (payload.size() < 126) {
      frame.append(char(0x80 | payload.size()));
    } else {
      frame.append(char(0x80 | 126));
      frame.append(char(payload.size() >> 8));
      frame.append(char(payload.size() & 0xFF));
    }
    const char mask[4] = {0x12, 0x34, 0x56, 0x78};
    frame.append(mask, 4);
    for (int i = 0; i < payload.size(); ++i) frame.append(char(payload[i] ^ mask[i % 4]));
    _s.write(frame);
    _s.flush();
  }

 private:
  QSslSocket _s;
};

}  // namespace

class TstServerAway : public QObject {
  Q_OBJECT

  std::unique_ptr<TestServer> _server;
  int _guest = 0;

  QString guestId() { return QString("g_away_%1_%2").arg(QCoreApplication::applicationPid()).arg(++_guest); }
  std::unique_ptr<TestClient> connectAs(const QString& guest, const QString& name) {
    auto c = std::make_unique<TestClient>();
    if (!c->open(_server->port()) || c->hello(guest, name).isEmpty()) return nullptr;
    return c;
  }
  std::unique_ptr<TestClient> player(const QString& name) { return connectAs(guestId(), name); }
  bool startServer() {
    if (!_server->start()) return false;
    _guest = 0;
    return true;
  }
  // A room game with a move clock between the host `a` and the guest `b`; returns a's match_found.
  QJsonObject roomGame(TestClient& a, TestClient& b, int rounds, QJsonObject* bFound = nullptr) {
    a.send({{"type", "create_room"},
            {"password", "pw"},
            {"config", QJsonObject{{"rounds", rounds}, {"secondsPerMove", 15}}}});
    const QString code = a.waitFor("room_created")["code"].toString();
    b.send({{"type", "join_room"}, {"code", code}, {"password", "pw"}});
    const QJsonObject fb = b.waitFor("match_found");
    if (bFound) *bFound = fb;
    return a.waitFor("match_found");
  }

 private slots:
  void initTestCase() { QVERIFY(TestPki::instance().ok); }
  void init() { _server = std::make_unique<TestServer>(); }
  void cleanup() { _server.reset(); }

  // The clock stops while the player to move is away and starts again on the return; the returning player
  // rebuilds the game from match_found, round_start and state, in that order.
  void awayAndBackWithinGrace() {
    _server->cfg.moveSecondMs = 100;  // the 15-second clock lasts 1.5 s
    _server->cfg.graceMs = 4000;
    QVERIFY(startServer());
    auto a = player("Stay"), w = player("Watcher");
    const QString guest = guestId();
    auto b = connectAs(guest, "Back");
    QVERIFY(a && b && w);
    QJsonObject firstB;
    const QJsonObject fa = roomGame(*a, *b, 1, &firstB);
    const QString gameId = fa["gameId"].toString();
    QVERIFY(!gameId.isEmpty());
    w->send({{"type", "spectate"}, {"gameId", gameId}});
    QVERIFY(!w->waitFor("spectate_started").isEmpty());
    // Player 1 has the first move: whichever of the two it is, b's drop stops the clock.
    b->abort();
    b.reset();
    const QJsonObject away = a->waitFor("opponent_away");
    QCOMPARE(away["seconds"].toInt(), 4);
    QCOMPARE(away["gameId"].toString(), gameId);
    QVERIFY(!a->sees("move_timeout", 2000));
    QVERIFY(!a->sees("opponent_disconnected", 0));
    const QJsonObject watchedAway = w->waitFor("player_away");
    QCOMPARE(watchedAway["player"].toInt(), firstB["yourPlayer"].toInt());
    QCOMPARE(watchedAway["gameId"].toString(), gameId);

    auto back = connectAs(guest, "Back");
    QVERIFY(back);
    const QJsonObject again = back->next();
    QCOMPARE(again, firstB);
    const QJsonObject start = back->next();
    QCOMPARE(start["type"].toString(), QString("round_start"));
    QCOMPARE(start["round"].toInt(), 1);
    QCOMPARE(start["youStart"].toBool(), firstB["youStart"].toBool());
    QCOMPARE(start["scoreP1"].toInt(), 0);
    QCOMPARE(start["scoreP2"].toInt(), 0);
    QCOMPARE(start["gameId"].toString(), gameId);
    const QJsonObject st = back->next();
    QCOMPARE(st["type"].toString(), QString("state"));
    QCOMPARE(st["board"].toArray(), GameState::initial().toBoardJson());
    QCOMPARE(st["gameId"].toString(), gameId);
    // The whole game as it stands, for a client that missed the round's own messages.
    QCOMPARE(st["round"].toInt(), 1);
    QVERIFY(st["scoreP1"].isDouble() && st["scoreP2"].isDouble());
    QVERIFY(st["secondsLeft"].isDouble());
    QVERIFY(st["secondsLeft"].toInt() >= 0 && st["secondsLeft"].toInt() <= 15);

    const QJsonObject returned = a->waitFor("opponent_back");
    QCOMPARE(returned["gameId"].toString(), gameId);
    QVERIFY(returned["secondsLeft"].toInt() >= 0 && returned["secondsLeft"].toInt() <= 15);
    QCOMPARE(w->waitFor("player_back")["player"].toInt(), firstB["yourPlayer"].toInt());
    // The clock runs again, and the grace period no longer ends the game.
    QCOMPARE(a->waitFor("move_timeout", 5000)["player"].toInt(), 1);
    QCOMPARE(a->waitFor("game_over")["reason"].toString(), QString("win"));
  }

  // Without a return, the one left behind learns it only when the grace period ends, then the game ends.
  void awayUntilGraceEnds() {
    _server->cfg.graceMs = 1000;
    QVERIFY(startServer());
    auto a = player("Stay"), b = player("Gone");
    QVERIFY(a && b);
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    QRandomGenerator rng(6);
    QVERIFY(playOpening(sa, sb, rng));  // a series nobody played in is no win
    a->clear();
    const QString goneId = b->publicId;
    b->abort();
    const QJsonObject away = a->next();
    QCOMPARE(away["type"].toString(), QString("opponent_away"));
    QCOMPARE(away["seconds"].toInt(), 1);
    QVERIFY(!away.contains("secondsLeft"));
    QCOMPARE(a->next()["type"].toString(), QString("opponent_disconnected"));
    const QJsonObject end = a->next();
    QCOMPARE(end["type"].toString(), QString("game_over"));
    QCOMPARE(end["reason"].toString(), QString("disconnect"));
    QCOMPARE(end["winner"].toInt(), sa.me);
    QCOMPARE(a->waitFor("profile_update")["stats"].toObject()["wins"].toInt(), 1);
    QCOMPARE(_server->hub().players().load(goneId)->losses, 1);
  }

  // The one left behind reconnects while the opponent is away: the game comes back with the news that the
  // opponent is still away; the opponent's return then reaches the new connection.
  void stayingPlayerReconnectsWhileOpponentAway() {
    _server->cfg.graceMs = 5000;
    QVERIFY(startServer());
    const QString stayGuest = guestId();
    auto a = connectAs(stayGuest, "Stay");
    const QString awayGuest = guestId();
    auto b = connectAs(awayGuest, "Away");
    QVERIFY(a && b);
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    b->abort();
    QVERIFY(!a->waitFor("opponent_away").isEmpty());

    auto a2 = connectAs(stayGuest, "Stay");
    QVERIFY(a2);
    QStringList order;
    for (int i = 0; i < 4; ++i) order << a2->next().value("type").toString();
    QCOMPARE(order, QStringList({"match_found", "round_start", "state", "opponent_away"}));
    QVERIFY(a->waitClosed());

    auto b2 = connectAs(awayGuest, "Away");
    QVERIFY(b2);
    QVERIFY(!b2->waitFor("state").isEmpty());
    const QJsonObject back = a2->waitFor("opponent_back");
    QVERIFY(!back.isEmpty());
    QVERIFY(!back.contains("secondsLeft"));  // no clock in a friendly game
    QVERIFY(!b2->sees("opponent_away", 0));
  }

  // Both players drop: the first one's grace period ends the game, once, and both are free afterwards.
  void bothDrop() {
    _server->cfg.graceMs = 300;
    QVERIFY(startServer());
    const QString ga = guestId(), gb = guestId();
    auto a = connectAs(ga, "A"), b = connectAs(gb, "B");
    QVERIFY(a && b);
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    QRandomGenerator rng(6);
    QVERIFY(playOpening(sa, sb, rng));  // a series nobody played in is no win
    const QString aId = a->publicId;
    b->abort();
    QVERIFY(!a->waitFor("opponent_away").isEmpty());
    a->abort();
    QTRY_COMPARE_WITH_TIMEOUT(_server->hub().games().liveGames(), 0, 5000);
    QCOMPARE(_server->hub().players().load(aId)->wins, 1);
    auto a2 = connectAs(ga, "A"), b2 = connectAs(gb, "B");
    QVERIFY(a2 && b2);
    QVERIFY(!a2->sees("match_found", 200));
    Seat s2a, s2b;
    QVERIFY(meetFriendly(*a2, *b2, s2a, s2b));
  }

  // Every message of a game, to players and spectators, names the game.
  void everyGameMessageCarriesTheGameId() {
    _server->cfg.moveSecondMs = 100;  // time enough for the first move, short enough for two timeouts
    QVERIFY(startServer());
    auto a = player("A"), b = player("B"), w = player("Watcher");
    QVERIFY(a && b && w);
    const QJsonObject fa = roomGame(*a, *b, 3);
    const QString gameId = fa["gameId"].toString();
    w->send({{"type", "spectate"}, {"gameId", gameId}});
    QVERIFY(!w->waitFor("spectate_started").isEmpty());
    TestClient& p1 = fa["yourPlayer"].toInt() == 1 ? *a : *b;
    TestClient& p2 = &p1 == a.get() ? *b : *a;
    p1.send({{"type", "chat"}, {"text", "salam"}});
    p1.send({{"type", "reaction"}, {"emoji", "🔥"}});
    p2.send({{"type", "move"}, {"move", "nonsense"}});
    p2.send({{"type", "get_state"}});
    QRandomGenerator rng(5);
    p1.send({{"type", "move"}, {"move", randomLegalMove(GameState::initial(), rng)}});

    const QStringList gameTypes = {"state",       "move_applied", "invalid_move",
                                   "round_start", "round_over",   "move_timeout",
                                   "game_over",   "chat",         "reaction"};
    for (TestClient* c : {&p1, &p2, w.get()}) {
      QSet<QString> seen;
      for (;;) {
        const QJsonObject m = c->next();
        QVERIFY2(!m.isEmpty(), "the game did not end");
        const QString t = m["type"].toString();
        if (gameTypes.contains(t)) {
          QVERIFY2(m["gameId"].toString() == gameId, qPrintable(t));
          seen.insert(t);
        }
        if (t == "game_over") break;
      }
      QVERIFY(seen.contains("move_applied") && seen.contains("move_timeout") && seen.contains("round_over") &&
              seen.contains("round_start") && seen.contains("game_over"));
      if (c == &p2) QVERIFY(seen.contains("invalid_move") && seen.contains("state") && seen.contains("chat"));
      if (c == w.get()) QVERIFY(seen.contains("chat") && seen.contains("reaction"));
    }
  }

  // "get_state" answers a player with the server's position; anyone else gets nothing.
  void getState() {
    _server->cfg.moveSecondMs = 1000;
    QVERIFY(startServer());
    auto a = player("A"), b = player("B"), outsider = player("Out");
    QVERIFY(a && b && outsider);
    const QJsonObject fa = roomGame(*a, *b, 1);
    TestClient& p1 = fa["yourPlayer"].toInt() == 1 ? *a : *b;
    TestClient& p2 = &p1 == a.get() ? *b : *a;
    QRandomGenerator rng(9);
    const QJsonObject mv = randomLegalMove(GameState::initial(), rng);
    p1.send({{"type", "move"}, {"move", mv}});
    QVERIFY(!p2.waitFor("move_applied").isEmpty());
    GameController ctl;
    ctl.reset();
    ctl.playFullMove(*Move::fromJson(mv));
    p2.send({{"type", "get_state"}});
    const QJsonObject st = p2.waitFor("state");
    QCOMPARE(st["board"].toArray(), ctl.state.toBoardJson());
    QCOMPARE(st["currentPlayer"].toInt(), 2);
    QCOMPARE(st["gameId"].toString(), fa["gameId"].toString());
    QVERIFY(st["secondsLeft"].toInt() > 0 && st["secondsLeft"].toInt() <= 15);
    outsider->send({{"type", "get_state"}});
    QVERIFY(!outsider->sees("state", 300));
  }

  // A connection that never says hello is closed by the time limit; one that did stays past it.
  void silentBeforeHelloIsClosed() {
    _server->cfg.helloTimeoutMs = 300;
    QVERIFY(startServer());
    TestClient mute;
    QVERIFY(mute.open(_server->port()));
    auto a = player("Talker");
    QVERIFY(a);
    QVERIFY(mute.waitClosed(5000));
    QCOMPARE(mute.closeCode(), int(QWebSocketProtocol::CloseCodePolicyViolated));
    QTest::qWait(400);
    QVERIFY(a->isOpen());
    a->send({{"type", "get_friends"}});
    QVERIFY(a->sees("friends", 3000));
  }

  // A peer that stops answering is dropped after the dead time; its opponent is then told it is away,
  // while a quiet peer that still answers pings stays.
  void silentPeerIsDropped() {
    _server->cfg.pingMs = 100;
    _server->cfg.deadMs = 500;
    _server->cfg.graceMs = 1000;
    QVERIFY(startServer());
    auto a = player("Quiet");
    QVERIFY(a);
    SilentPeer silent;
    QVERIFY(silent.open(_server->port()));
    silent.send({{"type", "hello"},
                 {"guestId", guestId()},
                 {"name", "Silent"},
                 {"clientBuild", 0},
                 {"platform", "linux"},
                 {"skin", "stick_default+dung_default"}});
    silent.send({{"type", "queue_random"}});
    QTest::qWait(100);
    a->send({{"type", "queue_random"}});
    const QJsonObject found = a->waitFor("match_found");
    QCOMPARE(found["opponent"].toObject()["name"].toString(), QString("Silent"));
    const QJsonObject away = a->waitFor("opponent_away", 5000);
    QCOMPARE(away["gameId"].toString(), found["gameId"].toString());
    const QJsonObject end = a->waitFor("game_over", 5000);
    QCOMPARE(end["reason"].toString(), QString("disconnect"));
    QCOMPARE(end["winner"].toInt(), found["yourPlayer"].toInt());
    QVERIFY(a->isOpen());
  }
};

QTEST_GUILESS_MAIN(TstServerAway)
#include "tst_server_away.moc"
