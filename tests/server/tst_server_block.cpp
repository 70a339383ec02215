// Blocking through the real server: what a blocked player's requests, challenges, chat and reactions
// become, what blocking undoes, the lists the blocker sees, and blocks kept across a new connection.
#include <QtTest>

#include "server_fixture.h"

// Each test gets a server of its own from init() and cleanup(); players are made through player(),
// which numbers their guests, so a test can log the same guest in again by keeping its number.
class TstServerBlock : public QObject {
  Q_OBJECT

  std::unique_ptr<TestServer> _server;
  // Counts the guests made so far. It is never reset, so guest ids stay distinct across all the
  // tests of one run.
  int _guest = 0;

  // Built only from the process id and `n`, so the same `n` always gives the same guest id; that
  // lets a test reconnect as the same player.
  QString guestId(int n) const {
    return QString("g_block_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
  }

  // Returns null if the socket does not open or hello gives no public id. When `guest` is given,
  // it receives the number used, for a later reconnect through guestId().
  std::unique_ptr<TestClient> player(const QString& name, int* guest = nullptr) {
    auto c = std::make_unique<TestClient>();
    if (!c->open(_server->port())) return nullptr;
    c->hello(guestId(++_guest), name);
    if (guest) *guest = _guest;
    return c->publicId.isEmpty() ? nullptr : std::move(c);
  }

  // Succeeds only if the request comes back "pending" and the accept comes back "accepted". Both
  // sides then mark their notifications read and empty their inboxes, so a later waitFor or an
  // inbox scan sees nothing left over from becoming friends.
  static bool befriend(TestClient& a, TestClient& b) {
    a.send({{"type", "friend_request"}, {"publicId", b.publicId}});
    if (a.waitFor("friend_result")["status"].toString() != "pending") return false;
    b.send({{"type", "friend_accept"}, {"publicId", a.publicId}});
    const bool ok = b.waitFor("friend_result")["status"].toString() == "accepted";
    a.send({{"type", "read_notifications"}});
    b.send({{"type", "read_notifications"}});
    a.clear();
    b.clear();
    return ok;
  }

  // Public ids of the records, in the order the server listed them.
  static QStringList ids(const QJsonArray& records) {
    QStringList out;
    for (const QJsonValue& r : records) out << r.toObject()["publicId"].toString();
    return out;
  }

  // Everything `c` received up to the "game_over" that `loser`'s resignation causes, which the server sends
  // after anything the loser said before resigning.
  static QList<QJsonObject> untilGameOver(TestClient& c) {
    // Stops at the first empty message from next(), or just after "game_over", which is kept in
    // the list.
    QList<QJsonObject> seen;
    for (QJsonObject m = c.next(); !m.isEmpty(); m = c.next()) {
      seen << m;
      if (m["type"].toString() == "game_over") break;
    }
    return seen;
  }

  // Keeps only chat and reaction messages, as "sender:text" or "sender:emoji"; a chat "hi" from
  // Blocker becomes "Blocker:hi".
  static QStringList said(const QList<QJsonObject>& msgs) {
    QStringList out;
    for (const QJsonObject& m : msgs) {
      if (m["type"].toString() == "chat") out << m["from"].toString() + ":" + m["text"].toString();
      if (m["type"].toString() == "reaction") out << m["from"].toString() + ":" + m["emoji"].toString();
    }
    return out;
  }

 private slots:
  void initTestCase() { QVERIFY(TestPki::instance().ok); }
  // Every test starts on a fresh, already running server.
  void init() {
    _server = std::make_unique<TestServer>();
    QVERIFY(_server->start());
  }
  void cleanup() { _server.reset(); }

  void blockEndsFriendshipAndStopsRequestsAndChallenges() {
    auto a = player("Blocker"), b = player("Pest");
    QVERIFY(a && b);
    QVERIFY(befriend(*a, *b));

    // The target id is sent in lower case, yet the blocked list shows b's id as issued, so the
    // lookup ignores case.
    a->send({{"type", "friend_block"}, {"publicId", b->publicId.toLower()}});
    const QJsonObject done = a->waitFor("friend_result");
    QCOMPARE(done["ok"].toBool(), true);
    QCOMPARE(done["status"].toString(), QString("blocked_done"));
    const QJsonObject mine = a->waitFor("friends");
    QCOMPARE(mine["friends"].toArray().size(), 0);
    QCOMPARE(ids(mine["blocked"].toArray()), QStringList{b->publicId});
    const QJsonObject blockedRecord = mine["blocked"].toArray()[0].toObject();
    QCOMPARE(blockedRecord["name"].toString(), QString("Pest"));
    QCOMPARE(blockedRecord["online"].toBool(), false);  // although online
    QCOMPARE(b->waitFor("friends")["friends"].toArray().size(), 0);
    a->clear();

    // The blocked player's request and challenge are both answered ok, with status "blocked"
    // rather than an error.
    b->send({{"type", "friend_request"}, {"publicId", a->publicId}});
    QJsonObject r = b->waitFor("friend_result");
    QCOMPARE(r["ok"].toBool(), true);
    QCOMPARE(r["status"].toString(), QString("blocked"));
    b->send({{"type", "friend_challenge"}, {"publicId", a->publicId}});
    r = b->waitFor("friend_result");
    QCOMPARE(r["ok"].toBool(), true);
    QCOMPARE(r["status"].toString(), QString("blocked"));
    // The blocker asks for its lists; nothing from the blocked player may have come before the answer.
    a->send({{"type", "get_friends"}});
    const QJsonObject after = a->waitFor("friends");
    QCOMPARE(after["incoming"].toArray().size(), 0);
    a->send({{"type", "get_notifications"}});
    QCOMPARE(a->waitFor("notifications")["unread"].toInt(), 0);
    // Checks every message that reached the blocker up to the "notifications" answer.
    for (const QJsonObject& m : std::as_const(a->inbox()))
      QVERIFY2(m["type"] != "challenge" && m["type"] != "notification", qPrintable(m["type"].toString()));

    // The blocker's own request to the blocked player is refused until unblocked.
    a->send({{"type", "friend_request"}, {"publicId", b->publicId}});
    r = a->waitFor("friend_result");
    QCOMPARE(r["ok"].toBool(), false);
    QVERIFY(!r["message"].toString().isEmpty());

    // Once unblocked, the same request from the same player is "pending" again, and the blocker is
    // notified.
    a->send({{"type", "friend_unblock"}, {"publicId", b->publicId}});
    QCOMPARE(a->waitFor("friends")["blocked"].toArray().size(), 0);
    b->send({{"type", "friend_request"}, {"publicId", a->publicId}});
    QCOMPARE(b->waitFor("friend_result")["status"].toString(), QString("pending"));
    QCOMPARE(a->waitFor("notification")["kind"].toString(), QString("friend_request"));
  }

  void blockDropsPendingRequestsBothWays_data() {
    // Selects which side sent the pending request before the block; the block always comes from
    // `a`.
    QTest::addColumn<bool>("blockerAsked");
    QTest::newRow("blocker's own request") << true;
    QTest::newRow("request to the blocker") << false;
  }
  void blockDropsPendingRequestsBothWays() {
    QFETCH(bool, blockerAsked);
    auto a = player("Blocker"), b = player("Other");
    QVERIFY(a && b);
    TestClient& asker = blockerAsked ? *a : *b;
    TestClient& asked = blockerAsked ? *b : *a;
    asker.send({{"type", "friend_request"}, {"publicId", asked.publicId}});
    QCOMPARE(asker.waitFor("friend_result")["status"].toString(), QString("pending"));
    QCOMPARE(asked.waitFor("friends")["incoming"].toArray().size(), 1);
    a->send({{"type", "friend_block"}, {"publicId", b->publicId}});
    QCOMPARE(a->waitFor("friend_result")["status"].toString(), QString("blocked_done"));
    // No link of any kind is left between the two, checked in the server's store.
    QCOMPARE(_server->hub().social().link(a->publicId, b->publicId), SocialStore::Link::none);
    // Both get fresh lists without the request.
    for (TestClient* c : {a.get(), b.get()}) QCOMPARE(c->waitFor("friends")["incoming"].toArray().size(), 0);
  }

  void blockErrors_data() {
    QTest::addColumn<QString>("type");
    // "self" is swapped for the sender's own public id when the message is built.
    QTest::addColumn<QString>("target");  // "self", or a public id
    QTest::newRow("block self") << "friend_block"
                                << "self";
    QTest::newRow("block malformed") << "friend_block"
                                     << "nobody";
    QTest::newRow("block unknown") << "friend_block"
                                   << "TZ-000000";
    QTest::newRow("unblock malformed") << "friend_unblock"
                                       << "<b>x</b>";
  }
  void blockErrors() {
    QFETCH(QString, type);
    QFETCH(QString, target);
    auto a = player("Careful");
    QVERIFY(a);
    // Each case must fail with a message and must leave the blocked list empty.
    a->send({{"type", type}, {"publicId", target == "self" ? a->publicId : target}});
    const QJsonObject r = a->waitFor("friend_result");
    QCOMPARE(r["ok"].toBool(), false);
    QVERIFY(!r["message"].toString().isEmpty());
    a->send({{"type", "get_friends"}});
    QCOMPARE(a->waitFor("friends")["blocked"].toArray().size(), 0);
  }

  // The blocker's connection is new (so the block comes from storage), and a spectator blocks too.
  void blockedChatAndReactionsNeverArrive() {
    // Receives the blocker's guest number so the same player can log in again below.
    int blockerGuest = 0;
    auto a = player("Blocker", &blockerGuest), b = player("Pest"), c = player("Watcher");
    QVERIFY(a && b && c);
    a->send({{"type", "friend_block"}, {"publicId", b->publicId}});
    QCOMPARE(a->waitFor("friend_result")["status"].toString(), QString("blocked_done"));
    c->send({{"type", "friend_block"}, {"publicId", b->publicId}});
    QCOMPARE(c->waitFor("friend_result")["status"].toString(), QString("blocked_done"));
    // The new hello waits until the hub reports the old connection offline, so the block has to
    // come from storage.
    a->close();
    QVERIFY(a->waitClosed());
    QTRY_VERIFY(!_server->hub().online(a->publicId));
    a = std::make_unique<TestClient>();
    QVERIFY(a->open(_server->port()));
    QVERIFY(!a->hello(guestId(blockerGuest), "Blocker").isEmpty());

    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    // The first listed match is taken to be this game, since it is the only one started on this
    // server.
    c->send({{"type", "list_matches"}});
    c->send(
        {{"type", "spectate"}, {"gameId", c->waitFor("matches_list")["matches"][0]["gameId"].toString()}});
    QVERIFY(!c->waitFor("spectate_started").isEmpty());
    // Inboxes are emptied here so only what is said from now on is counted.
    a->clear();
    b->clear();
    c->clear();
    a->send({{"type", "chat"}, {"text", "hi"}});
    a->send({{"type", "reaction"}, {"emoji", "🤝"}});
    QCOMPARE(b->waitFor("chat")["text"].toString(), QString("hi"));  // blocking is one-way
    QCOMPARE(b->waitFor("reaction")["emoji"].toString(), QString("🤝"));
    b->send({{"type", "chat"}, {"text", "spam"}});
    b->send({{"type", "reaction"}, {"emoji", "😅"}});
    // The resignation comes after b's chat and reaction, so the game_over that untilGameOver stops
    // at follows anything b said.
    b->send({{"type", "resign"}});
    // The blocker gets none of b's words; the spectator, who also blocked b, still gets the
    // blocker's chat and reaction, in the order sent.
    QCOMPARE(said(untilGameOver(*a)), QStringList());
    QCOMPARE(said(untilGameOver(*c)), QStringList({"Blocker:hi", "Blocker:🤝"}));
  }
};

QTEST_MAIN(TstServerBlock)
#include "tst_server_block.moc"
