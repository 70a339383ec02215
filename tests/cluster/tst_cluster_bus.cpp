// The cluster bus against a real redis-server: the shared keys and queues other parts build on, messages
// between two nodes, and a lost Redis link coming back with this node's players registered again.
#include <QSignalSpy>
#include <QTest>

#include "cluster/cluster_bus.h"
#include "cluster_harness.h"

using cluster::ClusterBus;

namespace {
constexpr int kSettleMs = 15000;  // a bound on waiting, never a measure
}

// Uses the harness only for its Redis; each test makes buses with distinct node ids and key names
// so tests do not see each other's data.
class TstClusterBus : public QObject {
  Q_OBJECT

  ClusterHarness _redis;

  // start() returns before the link is up, so every caller waits on isReady() before issuing
  // commands.
  std::unique_ptr<ClusterBus> bus(const QString& id) {
    ClusterBus::Options o;
    o.nodeId = id;
    o.redis.host = "127.0.0.1";
    o.redis.port = _redis.redisPort();
    auto b = std::make_unique<ClusterBus>(o);
    b->start();
    return b;
  }

 private slots:
  // A missing redis-server or redis-cli skips the whole test case; any other startup failure fails
  // it.
  void initTestCase() {
    QString why;
    bool missing = false;
    if (!_redis.startRedisOnly(&why, &missing)) {
      if (missing) QSKIP(qPrintable("cluster bus test skipped: " + why));
      QFAIL(qPrintable(why));
    }
  }

  void addresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host and port") << "redis://10.0.0.5:6380" << true << "10.0.0.5" << 6380;
    QTest::newRow("default port") << "redis://redis.internal" << true << "redis.internal" << 6379;
    // A unix socket address has no host, yet the parsed port still reads 6379.
    QTest::newRow("unix socket") << "unix:/run/redis/redis.sock" << true << "" << 6379;
    QTest::newRow("other scheme") << "http://10.0.0.5:6379" << false << "" << 0;
    QTest::newRow("no host") << "redis://:6379" << false << "" << 0;
    QTest::newRow("database path") << "redis://10.0.0.5:6379/2" << false << "" << 0;
    QTest::newRow("empty socket") << "unix:" << false << "" << 0;
  }
  void addresses() {
    QFETCH(QString, url);
    QFETCH(bool, ok);
    QString error;
    const auto a = cluster::RedisAddress::parse(url, &error);
    QCOMPARE(a.has_value(), ok);
    if (!ok) {
      QVERIFY(!error.isEmpty());
      return;
    }
    QFETCH(QString, host);
    QCOMPARE(a->host, host);
    // Only the unix socket row expects an empty host, so only that row checks the socket path.
    if (host.isEmpty()) QCOMPARE(a->socketPath, QString("/run/redis/redis.sock"));
    QFETCH(int, port);
    QCOMPARE(a->port, port);
  }

  // Whoever sets a key first holds it; the value reads back; a deleted key can be taken again.
  void keyHeldByTheFirst() {
    auto a = bus("k1");
    QTRY_VERIFY_WITH_TIMEOUT(a->isReady(), kSettleMs);
    std::optional<bool> first, second, third;
    std::optional<std::optional<QByteArray>> read;
    std::optional<bool> deleted;
    // All five commands go out on one bus before any reply, and the callbacks only run from the
    // event loop.
    a->setNx("room:ABC", "n1", 60000, [&](bool ok) { first = ok; });
    a->setNx("room:ABC", "n2", 60000, [&](bool ok) { second = ok; });
    a->get("room:ABC", [&](std::optional<QByteArray> v) { read = v; });
    a->del("room:ABC", [&](bool ok) { deleted = ok; });
    a->setNx("room:ABC", "n2", 60000, [&](bool ok) { third = ok; });
    // Nothing answers inside the calls.
    QVERIFY(!first && !second && !read && !deleted && !third);
    // Waiting only for the last callback relies on replies arriving in the order the commands were
    // issued.
    QTRY_VERIFY_WITH_TIMEOUT(third.has_value(), kSettleMs);
    QCOMPARE(*first, true);
    QCOMPARE(*second, false);
    // `read` is an optional of an optional; value_or turns a missing key into "nothing", so that
    // case shows up as a visible mismatch.
    QCOMPARE(read->value_or("nothing"), QByteArray("n1"));
    QCOMPARE(*deleted, true);
    QCOMPARE(*third, true);
  }

  // Two waiting are paired and leave the queue together; one alone stays queued.
  void queuePairs_data() {
    QTest::addColumn<QList<QByteArray>>("queued");
    QTest::addColumn<QList<QByteArray>>("pair");
    QTest::addColumn<QString>("left");
    QTest::newRow("empty") << QList<QByteArray>{} << QList<QByteArray>{} << "";
    QTest::newRow("one waits") << QList<QByteArray>{"P1"} << QList<QByteArray>{} << "P1";
    QTest::newRow("two meet") << QList<QByteArray>{"P1", "P2"} << QList<QByteArray>{"P1", "P2"} << "";
    QTest::newRow("oldest two") << QList<QByteArray>{"P1", "P2", "P3"} << QList<QByteArray>{"P1", "P2"}
                                << "P3";
  }
  void queuePairs() {
    QFETCH(QList<QByteArray>, queued);
    QFETCH(QList<QByteArray>, pair);
    QFETCH(QString, left);
    auto a = bus("q1");
    QTRY_VERIFY_WITH_TIMEOUT(a->isReady(), kSettleMs);
    // The data tag makes a separate key per row, for example "queue:oldest two", so rows never
    // share a list.
    const QByteArray key = "queue:" + QByteArray(QTest::currentDataTag());
    for (const QByteArray& p : queued) a->push(key, p);
    std::optional<QList<QByteArray>> popped;
    a->popPair(key, [&](QList<QByteArray> got) { popped = got; });
    QTRY_VERIFY_WITH_TIMEOUT(popped.has_value(), kSettleMs);
    QCOMPARE(*popped, pair);
    // What is left is read straight from Redis; in "oldest two" the pop takes P1 and P2, leaving
    // "P3".
    QCOMPARE(_redis.redis({"LRANGE", key, "0", "-1"}), left);
  }

  // Envelopes reach the named node only; a delivery reaches the node holding the player.
  void messagesBetweenNodes() {
    // c is a third node that must receive neither the envelope meant for m2 nor the delivery meant
    // for TZ-PLAYER1.
    auto a = bus("m1"), b = bus("m2"), c = bus("m3");
    QTRY_VERIFY_WITH_TIMEOUT(a->isReady() && b->isReady() && c->isReady(), kSettleMs);
    QSignalSpy atB(b.get(), &ClusterBus::envelopeReceived), atC(c.get(), &ClusterBus::envelopeReceived);
    QSignalSpy deliveredB(b.get(), &ClusterBus::delivery), deliveredC(c.get(), &ClusterBus::delivery);
    a->publish("m2", {{"kind", "game_frame"}, {"seq", 7}});
    QTRY_VERIFY_WITH_TIMEOUT(!atB.isEmpty(), kSettleMs);
    // The envelope signal carries the sender's node id first and the JSON body second.
    QCOMPARE(atB.first()[0].toString(), QString("m1"));
    QCOMPARE(atB.first()[1].toJsonObject()["seq"].toInt(), 7);

    // With no node registered for the player, deliver() returns false right away.
    QVERIFY2(!a->deliver("TZ-NOBODY", {{"type", "challenge"}}), "a delivery to no one claims to go out");
    c->playerOnline("TZ-PLAYER1");
    // Presence registered by m3 becomes visible to m1 only after Redis has answered, hence the
    // polling.
    QTRY_COMPARE_WITH_TIMEOUT(a->nodeOf("TZ-PLAYER1"), QString("m3"), kSettleMs);
    QVERIFY(a->deliver("TZ-PLAYER1", {{"type", "challenge"}, {"code", "X1"}}));
    QTRY_VERIFY_WITH_TIMEOUT(!deliveredC.isEmpty(), kSettleMs);
    QCOMPARE(deliveredC.first()[0].toString(), QString("TZ-PLAYER1"));
    QCOMPARE(deliveredC.first()[1].toJsonObject()["code"].toString(), QString("X1"));
    // What was meant for one node reached no other.
    QVERIFY(atC.isEmpty() && deliveredB.isEmpty());
  }

  // Redis restarts empty: the link comes back by itself and each node registers its players again.
  void linkComesBack() {
    auto a = bus("r1"), b = bus("r2");
    QTRY_VERIFY_WITH_TIMEOUT(a->isReady() && b->isReady(), kSettleMs);
    b->playerOnline("TZ-STAYS");
    QTRY_COMPARE_WITH_TIMEOUT(a->nodeOf("TZ-STAYS"), QString("r2"), kSettleMs);
    QSignalSpy lost(b.get(), &ClusterBus::linkLost);
    QString why;
    // The restart keeps the same port and comes back with no keys, so every registration is lost.
    QVERIFY2(_redis.restartRedis(&why), qPrintable(why));
    QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty(), kSettleMs);
    QTRY_VERIFY_WITH_TIMEOUT(a->isReady() && b->isReady(), kSettleMs);
    // Read directly from Redis, so this shows that r2 wrote its player back after reconnecting.
    QTRY_COMPARE_WITH_TIMEOUT(_redis.nodeOf("TZ-STAYS"), QString("r2"), kSettleMs);
    QTRY_COMPARE_WITH_TIMEOUT(a->nodeOf("TZ-STAYS"), QString("r2"), kSettleMs);
    b->playerOffline("TZ-STAYS");
    QTRY_COMPARE_WITH_TIMEOUT(a->nodeOf("TZ-STAYS"), QString(), kSettleMs);
  }
};

QTEST_MAIN(TstClusterBus)
#include "tst_cluster_bus.moc"
