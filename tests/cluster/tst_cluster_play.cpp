// Play across two tazra_server nodes on one PostgreSQL and one Redis: players connected to different nodes
// meet through the friendly queue and the ranked search, play a series to its end through the game's host,
// a spectator on the other node follows it, a player who drops comes back or loses by the grace rules, and
// a node killed outright leaves its player to come back through the other node. Each game is recorded once
// and every balance equals its ledger.
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QTest>

#include "cluster_harness.h"
#include "database.h"
#include "economy/ledger.h"
#include "server_fixture.h"

namespace {
constexpr int kGraceMs = 3000;
}  // namespace

class TstClusterPlay : public QObject {
  Q_OBJECT

  ClusterHarness _cluster;
  std::unique_ptr<Database> _db;
  QTemporaryDir _dbDir;
  std::vector<std::unique_ptr<TestClient>> _clients;
  int _guests = 0;
  QHash<QString, QString> _guestOf;  // public id -> the guest id it says hello with
  QRandomGenerator _rng{19};

  // A new guest on node `node`'s own port, so the test knows who is where.
  TestClient* player(int node, const QString& name) {
    auto c = std::make_unique<TestClient>();
    if (!c->open(_cluster.nodePort(node))) return nullptr;
    const QString guest = QString("g_play_%1").arg(++_guests);
    if (c->hello(guest, name).isEmpty()) return nullptr;
    _guestOf.insert(c->publicId, guest);
    _clients.push_back(std::move(c));
    return _clients.back().get();
  }

  // The same player again on node `node`.
  TestClient* again(int node, const QString& publicId) {
    auto c = std::make_unique<TestClient>();
    if (!c->open(_cluster.nodePort(node)) || c->hello(_guestOf.value(publicId), "Again") != publicId)
      return nullptr;
    _clients.push_back(std::move(c));
    return _clients.back().get();
  }

  // A friend request and its acceptance, each side on its own node.
  static void befriend(TestClient* a, TestClient* b) {
    b->send({{"type", "friend_request"}, {"publicId", a->publicId}});
    QCOMPARE(b->waitFor("friend_result")["status"].toString(), QString("pending"));
    QVERIFY(!a->waitFor("notification", 10000).isEmpty());
    a->send({{"type", "friend_accept"}, {"publicId", b->publicId}});
    QCOMPARE(a->waitFor("friend_result")["status"].toString(), QString("accepted"));
  }

  // `a` waits in the friendly queue before `b` asks, so `b` takes it and `b`'s node hosts the game.
  bool meetHostedByB(TestClient* a, TestClient* b, Seat& sa, Seat& sb) {
    a->send({{"type", "queue_random"}});
    QDeadlineTimer deadline(10000);
    while (!_cluster.redis({"LRANGE", "tazra:queue:friendly", "0", "-1"}).contains(a->publicId)) {
      if (deadline.hasExpired()) return false;
      QTest::qWait(50);
    }
    b->send({{"type", "queue_random"}});
    sa.client = a;
    sb.client = b;
    return sa.matched(10000) && sb.matched(10000) && sa.me + sb.me == 3;
  }

  // Reads the three messages a returning player gets back into the game with.
  static bool rejoined(Seat& s) {
    if (!s.matched(10000)) return false;
    const QJsonObject start = s.client->waitFor("round_start", 10000);
    const QJsonObject state = s.client->waitFor("state", 10000);
    if (start.isEmpty() || state.isEmpty()) return false;
    s.apply(state);
    return true;
  }

  // The game's row: recorded once (game ids are unique), with the series' winner, and each player's
  // statistics moved by exactly this one game.
  void recordedOnce(const QString& gameId, const Seat& a, const Seat& b, const QString& reason) {
    const int winner = a.gameOver.value("winner").toInt();
    QCOMPARE(b.gameOver.value("winner").toInt(), winner);
    QCOMPARE(a.gameOver.value("reason").toString(), reason);
    QCOMPARE(_db->scalar("SELECT winner FROM match_results WHERE game_id = ?", {gameId}).toInt(), winner);
    QCOMPARE(_db->scalar("SELECT reason FROM match_results WHERE game_id = ?", {gameId}).toString(), reason);
    for (const Seat* s : {&a, &b}) {
      const QJsonObject upd = s->client->waitFor("profile_update", 10000);
      QVERIFY2(!upd.isEmpty(), "a player was not told the result");
      QCOMPARE(upd.value("stats").toObject().value("games").toInt(), 1);
    }
    QCOMPARE(ledger::check(*_db).problems, QStringList());
  }

 private slots:
  void initTestCase() {
    QString why;
    bool missing = false;
    if (!_cluster.start(2,
                        {"--node-ttl-ms", "2000", "--guests-per-hour", "1000", "--conns-per-addr", "1000",
                         "--grace-ms", QString::number(kGraceMs), "--ranked-widen-ms", "500"},
                        &why, &missing)) {
      if (missing) QSKIP(qPrintable("cluster play test skipped: " + why));
      QFAIL(qPrintable(why));
    }
    QString error;
    _db = Database::open(_cluster.databaseUrl(), _dbDir.path(), &error);
    QVERIFY2(_db, qPrintable(error));
  }

  void cleanup() {
    if (QTest::currentTestFailed())
      for (int i = 0; i < _cluster.nodeCount(); ++i) qInfo().noquote() << _cluster.nodeLog(i).right(3000);
    _clients.clear();
  }

  // Two players on different nodes meet, one decision pairing them, play a series to its end through the
  // host while a spectator on the node that does not host the game follows it.
  void seriesAcrossNodes_data() {
    QTest::addColumn<QString>("meeting");
    QTest::newRow("friendly queue") << "friendly";
    QTest::newRow("ranked search") << "ranked";
    QTest::newRow("challenge") << "challenge";
  }
  void seriesAcrossNodes() {
    QFETCH(QString, meeting);
    const bool ranked = meeting == "ranked";
    TestClient* a = player(0, "Near");
    TestClient* b = player(1, "Far");
    TestClient* watcher = player(0, "Watcher");
    QVERIFY(a && b && watcher);
    Seat sa, sb;
    sa.client = a;
    sb.client = b;
    if (meeting == "challenge") {
      befriend(a, b);
      if (QTest::currentTestFailed()) return;
      a->send({{"type", "friend_challenge"}, {"publicId", b->publicId}});
      const QString code = b->waitFor("challenge", 10000).value("code").toString();
      QVERIFY2(!code.isEmpty(), "the challenge did not reach the other node");
      b->send({{"type", "join_invite"}, {"code", code}});
    } else {
      a->send({{"type", "queue_random"}, {"ranked", ranked}});
      b->send({{"type", "queue_random"}, {"ranked", ranked}});
    }
    QVERIFY2(sa.matched(10000) && sb.matched(), "players on different nodes were not paired");
    QCOMPARE(sa.me + sb.me, 3);

    // Both players' keys name the one game; the watcher is on node 0 whichever node hosts it.
    const QString id = _cluster.redis({"GET", "tazra:playing:" + a->publicId}).section('|', 1);
    QVERIFY(!id.isEmpty());
    QCOMPARE(_cluster.redis({"GET", "tazra:playing:" + b->publicId}).section('|', 1), id);
    watcher->send({{"type", "spectate"}, {"gameId", id}});
    const QJsonObject watching = watcher->waitFor("spectate_started", 10000);
    QCOMPARE(watching.value("gameId").toString(), id);
    QCOMPARE(watching.value(sa.me == 1 ? "p1Name" : "p2Name").toString(), QString("Near"));

    QVERIFY2(playToEnd(sa, sb, _rng), "the series did not reach its end across the nodes");
    const QJsonObject seen = watcher->waitFor("game_over", 10000);
    QCOMPARE(seen.value("winner").toInt(), sa.gameOver.value("winner").toInt());
    recordedOnce(id, sa, sb, sa.gameOver.value("reason").toString());
    QCOMPARE(_db->scalar("SELECT ranked FROM match_results WHERE game_id = ?", {id}).toInt(), ranked ? 1 : 0);
    // The game is over everywhere: both may queue again, and the host's keys are gone.
    QCOMPARE(_cluster.redis({"EXISTS", "tazra:playing:" + a->publicId}), QString("0"));
  }

  // The player served through the other node drops mid-series: coming back (on either node) resumes the
  // game; staying away ends it by the grace rules, won by the one who stayed.
  void dropAcrossNodes_data() {
    QTest::addColumn<int>("returnsOn");  // the node the player comes back on; -1 stays away
    QTest::newRow("back on the same node") << 0;
    QTest::newRow("back on the host") << 1;
    QTest::newRow("stays away") << -1;
  }
  void dropAcrossNodes() {
    QFETCH(int, returnsOn);
    TestClient* a = player(0, "Leaver");
    TestClient* b = player(1, "Stayer");
    QVERIFY(a && b);
    Seat sa, sb;
    QVERIFY(meetHostedByB(a, b, sa, sb));
    const QString id = _cluster.redis({"GET", "tazra:playing:" + a->publicId}).section('|', 1);
    QCOMPARE(_cluster.redis({"GET", "tazra:game:" + id}), _cluster.nodeId(1));
    QVERIFY(playOpening(sa, sb, _rng));
    a->abort();
    QVERIFY(!b->waitFor("opponent_away", 10000).isEmpty());
    if (returnsOn < 0) {
      QVERIFY(!b->waitFor("opponent_disconnected", kGraceMs + 10000).isEmpty());
      sb.apply(b->waitFor("game_over", 10000));
      QCOMPARE(sb.gameOver.value("winner").toInt(), sb.me);
      TestClient* later = again(0, a->publicId);
      QVERIFY(later);
      QCOMPARE(_db->scalar("SELECT reason FROM match_results WHERE game_id = ?", {id}).toString(),
               QString("disconnect"));
      QCOMPARE(ledger::check(*_db).problems, QStringList());
      return;
    }
    sa.client = again(returnsOn, a->publicId);
    QVERIFY(sa.client);
    QVERIFY2(rejoined(sa), "the returning player was not put back into the game");
    QVERIFY(!b->waitFor("opponent_back", 10000).isEmpty());
    QVERIFY2(playToEnd(sa, sb, _rng), "the series did not go on after the return");
    recordedOnce(id, sa, sb, sa.gameOver.value("reason").toString());
  }

  // The node serving one player is killed mid-series: the host starts that player's grace once the node's
  // heartbeat expires; the player comes back on the node still alive and the series ends there, once.
  void nodeKilledMidSeries() {
    TestClient* a = player(0, "Doomed");
    TestClient* b = player(1, "Host");
    QVERIFY(a && b);
    Seat sa, sb;
    QVERIFY(meetHostedByB(a, b, sa, sb));
    const QString host = _cluster.redis({"GET", "tazra:playing:" + a->publicId}).section('|', 0, 0);
    QCOMPARE(host, _cluster.nodeId(1));
    const QString id = _cluster.redis({"GET", "tazra:playing:" + a->publicId}).section('|', 1);
    QVERIFY(playOpening(sa, sb, _rng));
    _cluster.kill(0);
    QVERIFY(a->waitClosed(10000));
    QVERIFY2(!b->waitFor("opponent_away", 10000).isEmpty(), "the host never noticed the dead node");
    sa.client = again(1, a->publicId);
    QVERIFY(sa.client);
    QVERIFY(rejoined(sa));
    QVERIFY(playToEnd(sa, sb, _rng));
    recordedOnce(id, sa, sb, sa.gameOver.value("reason").toString());
  }
};

QTEST_MAIN(TstClusterPlay)
#include "tst_cluster_play.moc"
