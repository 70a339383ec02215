// Two tazra_server nodes behind HAProxy on one PostgreSQL and one Redis: what one player sends reaches a
// player on the other node, and which node holds a player follows connections, disconnections and a node
// killed outright.
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QTest>

#include "cluster_harness.h"
#include "server_fixture.h"

namespace {
// Generous bounds on waiting for a condition; nothing asserts on how long it took.
constexpr int kSettleMs = 20000;
}  // namespace

class TstCluster : public QObject {
  Q_OBJECT

  ClusterHarness _cluster;
  std::vector<std::unique_ptr<TestClient>> _clients;
  int _guests = 0;
  QHash<QString, QString> _guestOf;  // public id -> the guest id it says hello with

  TestClient* connectTo(quint16 port) {
    auto c = std::make_unique<TestClient>();
    if (!c->open(port)) return nullptr;
    _clients.push_back(std::move(c));
    return _clients.back().get();
  }

  // A new guest through the balancer, or on one node's own port.
  TestClient* player(const QString& name, quint16 port = 0) {
    TestClient* c = connectTo(port ? port : _cluster.balancerPort());
    if (!c) return nullptr;
    const QString guest = QString("g_cluster_%1").arg(++_guests);
    if (c->hello(guest, name).isEmpty()) return nullptr;
    _guestOf.insert(c->publicId, guest);
    return c;
  }

  // The node Redis names for the player once its registration has landed.
  QString nodeOf(const QString& publicId, const QString& notThis = {}) {
    QDeadlineTimer deadline(kSettleMs);
    QString node;
    while (!deadline.hasExpired()) {
      node = _cluster.nodeOf(publicId);
      if (!node.isEmpty() && node != notThis) return node;
      QTest::qWait(50);
    }
    return node;
  }

  // Two players on different nodes, both through the balancer.
  bool apart(const QString& tag, TestClient** a, TestClient** b) {
    *a = player(tag + " A");
    if (!*a) return false;
    const QString nodeA = nodeOf((*a)->publicId);
    for (int attempt = 0; attempt < 6; ++attempt) {
      *b = player(tag + " B");
      if (!*b) return false;
      // Left open: the balancer gives the next connection to the node with fewer.
      if (nodeOf((*b)->publicId) != nodeA) return !nodeA.isEmpty();
    }
    return false;
  }

  // What `viewer`'s friend list says of `friendId` being online, once it says `want` (or the last answer).
  bool friendOnline(TestClient* viewer, const QString& friendId, bool want) {
    QDeadlineTimer deadline(kSettleMs);
    bool online = !want;
    while (!deadline.hasExpired()) {
      viewer->send({{"type", "get_friends"}});
      const QJsonObject f = viewer->waitFor("friends");
      for (const QJsonValue& v : f.value("friends").toArray())
        if (v["publicId"].toString() == friendId) online = v["online"].toBool();
      if (online == want) return online;
      QTest::qWait(100);
    }
    return online;
  }

  // The friend request and its acceptance, each side told on its own node.
  void befriend(TestClient* a, TestClient* b) {
    b->send({{"type", "friend_request"}, {"publicId", a->publicId}});
    QCOMPARE(b->waitFor("friend_result")["status"].toString(), QString("pending"));
    const QJsonObject asked = a->waitFor("notification", 10000);
    QCOMPARE(asked["kind"].toString(), QString("friend_request"));
    QJsonObject list = a->waitFor("friends", 10000);
    QCOMPARE(list["incoming"].toArray().first()["publicId"].toString(), b->publicId);

    a->send({{"type", "friend_accept"}, {"publicId", b->publicId}});
    QCOMPARE(a->waitFor("friend_result")["status"].toString(), QString("accepted"));
    const QJsonObject accepted = b->waitFor("notification", 10000);
    QCOMPARE(accepted["kind"].toString(), QString("friend_accepted"));
    list = b->waitFor("friends", 10000);
    QCOMPARE(list["friends"].toArray().first()["publicId"].toString(), a->publicId);
  }

  // `from` challenges `to`; `to` hears it wherever it is connected.
  void challenge(TestClient* from, TestClient* to) {
    from->send({{"type", "friend_challenge"}, {"publicId", to->publicId}});
    QCOMPARE(from->waitFor("friend_result")["status"].toString(), QString("challenged"));
    const QJsonObject ch = to->waitFor("challenge", 10000);
    QVERIFY2(!ch.isEmpty(), "the challenge did not arrive");
    QVERIFY(!ch["code"].toString().isEmpty());
  }

 private slots:
  void initTestCase() {
    QString why;
    bool missing = false;
    if (!_cluster.start(2,
                        {"--node-ttl-ms", "2000", "--challenge-gap-ms", "0", "--guests-per-hour", "1000",
                         "--conns-per-addr", "1000"},
                        &why, &missing)) {
      if (missing) QSKIP(qPrintable("cluster test skipped: " + why));
      QFAIL(qPrintable(why));
    }
  }

  // Each test starts with no connection open, so the balancer's counts start even.
  void cleanup() { _clients.clear(); }

  // A friend request, its acceptance, the friend lists and a challenge, each sent on one node to a player
  // on the other.
  void messagesCrossNodes() {
    TestClient *a = nullptr, *b = nullptr;
    QVERIFY2(apart("Cross", &a, &b), "the balancer did not spread two players over the nodes");
    befriend(a, b);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(friendOnline(b, a->publicId, true), "a friend on the other node is not shown online");
    challenge(b, a);
    if (QTest::currentTestFailed()) return;
    challenge(a, b);
  }

  // Presence follows a player leaving (closing or vanishing), coming back on the other node, and opening a
  // second connection elsewhere (the older one is closed and nothing more reaches it).
  void presenceFollowsConnections_data() {
    QTest::addColumn<bool>("abort");
    QTest::newRow("closes") << false;
    QTest::newRow("vanishes") << true;
  }
  void presenceFollowsConnections() {
    QFETCH(bool, abort);
    TestClient *a = nullptr, *b = nullptr;
    QVERIFY(apart(abort ? "Gone" : "Left", &a, &b));
    befriend(a, b);
    if (QTest::currentTestFailed()) return;
    const QString id = a->publicId;
    const QString first = nodeOf(id);
    const QString other = nodeOf(b->publicId);
    QVERIFY(friendOnline(b, id, true));

    if (abort)
      a->abort();
    else
      a->close();
    QVERIFY2(!friendOnline(b, id, false), "a player who left still shows online on the other node");
    QCOMPARE(_cluster.nodeOf(id), QString());

    // Back, this time on the other node's own port.
    const int otherIndex = other == _cluster.nodeId(0) ? 0 : 1;
    TestClient* again = connectTo(_cluster.nodePort(otherIndex));
    QVERIFY(again);
    QCOMPARE(again->hello(_guestOf[id], "Back"), id);
    QCOMPARE(nodeOf(id), other);
    QVERIFY(friendOnline(b, id, true));

    // A second connection on the first node: the one on the other node is the older and is closed.
    TestClient* newest = connectTo(_cluster.nodePort(1 - otherIndex));
    QVERIFY(newest);
    QCOMPARE(newest->hello(_guestOf[id], "Newest"), id);
    QVERIFY2(again->waitClosed(10000), "the older connection on the other node stayed open");
    QCOMPARE(nodeOf(id, other), first);
    challenge(b, newest);
    QVERIFY(!again->sees("challenge", 0));
  }

  // A node killed with SIGKILL: its players drop, the other node learns they are offline once the dead
  // node's heartbeat expires, and they come back through the balancer on the node still alive.
  void killedNodeDropsItsPlayers() {
    TestClient *a = nullptr, *b = nullptr;
    QVERIFY(apart("Killed", &a, &b));
    befriend(a, b);
    if (QTest::currentTestFailed()) return;
    const QString dead = nodeOf(a->publicId);
    const QString alive = nodeOf(b->publicId);
    QVERIFY(friendOnline(b, a->publicId, true));

    _cluster.kill(dead == _cluster.nodeId(0) ? 0 : 1);
    QVERIFY(a->waitClosed(10000));
    QVERIFY2(!friendOnline(b, a->publicId, false), "the dead node's player still shows online");
    QCOMPARE(_cluster.nodeOf(a->publicId), QString());
    QVERIFY(!_cluster.redis({"SMEMBERS", "tazra:nodes"}).split('\n').contains(dead));

    // Missed while offline: the challenge becomes a notification.
    b->send({{"type", "friend_challenge"}, {"publicId", a->publicId}});
    QCOMPARE(b->waitFor("friend_result")["ok"].toBool(), false);

    TestClient* returning = connectTo(_cluster.balancerPort());
    QVERIFY(returning);
    QCOMPARE(returning->hello(_guestOf[a->publicId], "Killed A"), a->publicId);
    QCOMPARE(nodeOf(a->publicId), alive);
    QVERIFY(friendOnline(b, a->publicId, true));
    challenge(b, returning);
  }
};

QTEST_MAIN(TstCluster)
#include "tst_cluster.moc"
