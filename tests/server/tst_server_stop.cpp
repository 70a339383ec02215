// Stopping the real server with a signal: the port closes at once, no game starts while the games in
// progress drain, every game gets one result and one end message, every client is closed with 1001
// "server stopping", the books balance and the process exits 0.
#include <QtTest>
#include <memory>

#include "database.h"
#include "server_process.h"

namespace {

struct Pair {
  std::unique_ptr<TestClient> a = std::make_unique<TestClient>(), b = std::make_unique<TestClient>();
  Seat sa, sb;
};

}  // namespace

class TstServerStop : public QObject {
  Q_OBJECT

  // Two greeted players in a friendly game that counts (each side has moved).
  static bool startGame(quint16 port, const QString& tag, Pair& p, QRandomGenerator& rng) {
    return p.a->open(port) && p.b->open(port) && !p.a->hello("stop_a_" + tag, "A" + tag).isEmpty() &&
           !p.b->hello("stop_b_" + tag, "B" + tag).isEmpty() && meetFriendly(*p.a, *p.b, p.sa, p.sb) &&
           playOpening(p.sa, p.sb, rng);
  }

  // The client's game ends once with the expected winner (0 for a draw) and reason; nothing else of the
  // game follows, and the server closes the connection as stopping.
  static void endsOnce(Seat& s, int winner, const QString& reason, QString* gameId) {
    const QJsonObject over = s.client->waitFor("game_over", 30000);
    QVERIFY2(!over.isEmpty(), qPrintable(s.client->publicId));
    QCOMPARE(over.value("reason").toString(), reason);
    QCOMPARE(over.value("winner").toInt(), winner);
    *gameId = over.value("gameId").toString();
    QVERIFY(s.client->waitClosed(30000));
    QCOMPARE(s.client->closeCode(), 1001);
    QCOMPARE(s.client->closeReason(), QStringLiteral("server stopping"));
    QVERIFY2(!s.client->sees("game_over", 0), "a second game_over");
  }

 private slots:
  void stopEndsEveryGameOnce_data() {
    QTest::addColumn<int>("sig");
    QTest::addColumn<QString>("drainMs");
    QTest::addColumn<QString>("action");  // what the first game's players do around the signal
    QTest::addColumn<bool>("idleGame");   // a second game whose players only wait
    // The first game's expected end: winner as "a", "b" (the seat's player) or "draw", and the reason.
    QTest::addColumn<QString>("winner");
    QTest::addColumn<QString>("reason");

    // The server exits as soon as the last game ends, not at the end of a long drain.
    QTest::newRow("SIGTERM, the game finishes in the drain") << SIGTERM << "600000"
                                                             << "resign" << false << "b"
                                                             << "resign";
    QTest::newRow("SIGTERM, the drain runs out") << SIGTERM << "1000"
                                                 << "" << true << "draw"
                                                 << "stopped";
    // A player away when the drain ends loses as if the grace period had run out.
    QTest::newRow("SIGINT, a player already away") << SIGINT << "1000"
                                                   << "away" << true << "a"
                                                   << "disconnect";
    // A second signal ends the games at once instead of waiting for the drain.
    QTest::newRow("SIGTERM twice") << SIGTERM << "600000"
                                   << "again" << true << "draw"
                                   << "stopped";
  }

  void stopEndsEveryGameOnce() {
    QFETCH(int, sig);
    QFETCH(QString, drainMs);
    QFETCH(QString, action);
    QFETCH(bool, idleGame);
    QFETCH(QString, winner);
    QFETCH(QString, reason);
    QVERIFY(TestPki::instance().ok);
    ServerProcess server;
    QVERIFY2(server.start({"--drain-ms", drainMs, "--grace-ms", "600000"}), qPrintable(server.error()));
    QRandomGenerator rng(7);
    Pair first, second;
    QVERIFY(startGame(server.port(), "1", first, rng));
    if (idleGame) QVERIFY(startGame(server.port(), "2", second, rng));
    TestClient lobby1, lobby2;
    QVERIFY(lobby1.open(server.port()) && !lobby1.hello("stop_l1", "L1").isEmpty());
    QVERIFY(lobby2.open(server.port()) && !lobby2.hello("stop_l2", "L2").isEmpty());
    if (action == "away") {
      first.b->abort();
      QVERIFY(!first.a->waitFor("opponent_away").isEmpty());
    }

    server.signal(sig);
    QVERIFY(!first.a->waitFor("server_stopping").isEmpty());
    // The port is closed before anyone is told.
    TestClient late;
    QVERIFY(!late.open(server.port()));
    if (action == "resign") {
      // The drain is long, so these come well before any game is ended: two players who would meet get
      // an error instead of a game.
      lobby1.send({{"type", "queue_random"}});
      lobby2.send({{"type", "queue_random"}});
      QVERIFY(!lobby2.waitFor("error").isEmpty());
      QVERIFY(!lobby1.waitFor("error").isEmpty());
      first.a->send({{"type", "resign"}});
    } else if (action == "again") {
      server.signal(sig);
    }

    QStringList games;
    const int winnerNumber = winner == "a" ? first.sa.me : winner == "b" ? first.sb.me : 0;
    QString id;
    endsOnce(first.sa, winnerNumber, reason, &id);
    if (QTest::currentTestFailed()) return;
    games << id;
    if (action != "away") {
      QString other;
      endsOnce(first.sb, winnerNumber, reason, &other);
      if (QTest::currentTestFailed()) return;
      QCOMPARE(other, id);
    } else {
      QVERIFY(first.a->received().join('\n').contains("opponent_disconnected"));
    }
    if (idleGame) {
      for (Seat* s : {&second.sa, &second.sb}) {
        endsOnce(*s, 0, "stopped", &id);
        if (QTest::currentTestFailed()) return;
      }
      games << id;
    }
    for (TestClient* c : {&lobby1, &lobby2}) {
      QVERIFY(c->waitClosed(30000));
      QCOMPARE(c->closeCode(), 1001);
      QVERIFY(!c->sees("match_found", 0));
    }

    QVERIFY(server.waitExited(60000));
    QCOMPARE(server.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process().exitCode(), 0);
    QString error;
    const auto db = Database::open("sqlite:" + server.dbPath(), server.dataDir(), &error);
    QVERIFY2(db, qPrintable(error));
    for (const QString& g : games) {
      QCOMPARE(db->scalar("SELECT COUNT(*) FROM match_results WHERE game_id = ?", {g}).toInt(), 1);
      QCOMPARE(db->scalar("SELECT reason FROM match_results WHERE game_id = ?", {g}).toString(),
               g == games.first() ? reason : QStringLiteral("stopped"));
    }
    // Only the games above ever started.
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM match_results").toInt(), games.size());
    const QString problems = server.ledgerProblems();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }

  // A server with no game stops at once and exits 0; its clients are closed as stopping.
  void idleServerStops() {
    ServerProcess server;
    QVERIFY2(server.start({"--drain-ms", "600000"}), qPrintable(server.error()));
    TestClient c;
    QVERIFY(c.open(server.port()) && !c.hello("stop_idle", "Idle").isEmpty());
    server.signal(SIGTERM);
    QVERIFY(c.waitClosed(30000));
    QCOMPARE(c.closeCode(), 1001);
    QVERIFY(server.waitExited(30000));
    QCOMPARE(server.process().exitCode(), 0);
  }
};

QTEST_GUILESS_MAIN(TstServerStop)
#include "tst_server_stop.moc"
