// Who a connection is, through the real server: account tokens against guest ids, revoked tokens, the
// "acct_" ids of linked players, gender and wilaya set once, the operator's gender reset, the per-address
// limits on new guests and connections, and that no player ever sees another's guest id.
#include <QCryptographicHash>
#include <QProcess>
#include <QtTest>

#include "server_fixture.h"

namespace {

QString sha256Hex(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString randomHex(int bytes) {
  QByteArray b(bytes, 0);
  for (char& ch : b) ch = char(QRandomGenerator::global()->bounded(256));
  return QString::fromLatin1(b.toHex());
}

}  // namespace

class TstServerIdentity : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  std::unique_ptr<TestServer> _server;
  std::vector<std::unique_ptr<TestClient>> _clients;

  QString dbLocation() const { return "sqlite:" + _dir.filePath("identity.sqlite"); }

  bool start(int guestsPerHour = 1000000, int connsPerAddr = 1000000) {
    _server = std::make_unique<TestServer>(dbLocation());
    _server->cfg.guestsPerHour = guestsPerHour;
    _server->cfg.connsPerAddr = connsPerAddr;
    return _server->start();
  }

  TestClient* connect() {
    _clients.push_back(std::make_unique<TestClient>());
    return _clients.back()->open(_server->port()) ? _clients.back().get() : nullptr;
  }

  static void sayHello(TestClient* c, const QString& guestId, const QString& name,
                       const QJsonObject& extra = {}) {
    QJsonObject m = extra;
    m["type"] = "hello";
    m["guestId"] = guestId;
    m["name"] = name;
    m["clientBuild"] = 0;
    m["platform"] = "linux";
    m["skin"] = "stick_default+dung_default";
    c->send(m);
  }

  // Says hello and waits for the welcome; returns it, or {}.
  QJsonObject greet(TestClient* c, const QString& guestId, const QString& name,
                    const QJsonObject& extra = {}) {
    sayHello(c, guestId, name, extra);
    const QJsonObject w = c->waitFor("welcome");
    c->publicId = w.value("publicId").toString();
    return w;
  }

  // What the account service does when a phone number signs up: the player moves to an "acct_" guest id,
  // the account and one token are stored. Returns the token.
  QString link(const QString& publicId, const QString& phone) {
    Database& db = _server->hub().db();
    const QString token = randomHex(32);
    const qint64 now = ServerHub::now();
    if (!db.exec("UPDATE players SET guest_id = ? WHERE public_id = ?",
                 {"acct_" + randomHex(16), publicId}) ||
        !db.exec(
            "INSERT INTO accounts (phone, public_id, username, pw_hash, created_at) VALUES (?, ?, ?, ?, ?)",
            {phone, publicId, phone, "$argon2id$not-checked-here", now}) ||
        !db.exec("INSERT INTO account_tokens (token_hash, phone, created_at) VALUES (?, ?, ?)",
                 {sha256Hex(token), phone, now}))
      return {};
    return token;
  }

 private slots:
  void initTestCase() {
    QVERIFY(TestPki::instance().ok);
    QVERIFY(_dir.isValid());
  }
  void cleanup() {
    _clients.clear();
    _server.reset();
    QFile::remove(_dir.filePath("identity.sqlite"));
  }

  // The token, not the guest id, says who an account holder is.
  void tokenSelectsTheAccountPlayer() {
    QVERIFY(start());
    TestClient* first = connect();
    QVERIFY(first);
    const QString owner = greet(first, "g_owner_device", "Owner").value("publicId").toString();
    QVERIFY(!owner.isEmpty());
    const QString token = link(owner, "+22212345678");
    QVERIFY(!token.isEmpty());
    const QString acctGuest = _server->hub().players().load(owner)->guestId;

    // Another device, with a guest id of its own.
    TestClient* second = connect();
    QVERIFY(second);
    QJsonObject w = greet(second, "g_second_device", "Renamed", {{"token", token}});
    QCOMPARE(w["publicId"].toString(), owner);
    QVERIFY(!w.contains("authInvalid"));
    QCOMPARE(_server->hub().players().load(owner)->pub.name, QString("Renamed"));
    QVERIFY(!_server->hub().players().guestExists("g_second_device"));

    // The old guest id alone no longer enters the account's player: it makes a fresh guest.
    TestClient* thief = connect();
    QVERIFY(thief);
    w = greet(thief, "g_owner_device", "Thief");
    QVERIFY(!w["publicId"].toString().isEmpty());
    QVERIFY(w["publicId"].toString() != owner);

    // Nor does the linked player's own guest id, whoever learnt it, with or without a token: such a hello
    // is ignored like a malformed one. Hellos are answered in order, so the first welcome after them is
    // the one of the plain guest that follows.
    for (const QJsonObject& extra : {QJsonObject(), QJsonObject{{"token", token}}}) {
      TestClient* c = connect();
      QVERIFY(c);
      sayHello(c, acctGuest, "Thief", extra);
      sayHello(c, "acct_" + randomHex(16), "Thief", extra);
      const QJsonObject w = greet(c, "g_after_refusal", "Probe");
      QVERIFY(!w.isEmpty());
      QVERIFY(w["publicId"].toString() != owner);
      QVERIFY(!c->sees("welcome", 0));
    }
    QCOMPARE(_server->hub().players().load(owner)->pub.name, QString("Renamed"));
  }

  // An unknown or revoked token is said so, and the connection goes on as the guest of its guest id.
  void invalidTokenFallsBackToTheGuest_data() {
    QTest::addColumn<bool>("revoked");
    QTest::newRow("unknown token") << false;
    QTest::newRow("revoked token") << true;
  }
  void invalidTokenFallsBackToTheGuest() {
    QFETCH(bool, revoked);
    QVERIFY(start());
    TestClient* owner = connect();
    QVERIFY(owner);
    const QString ownerId = greet(owner, "g_acct_owner", "Owner").value("publicId").toString();
    const QString token = link(ownerId, "+22233334444");
    QVERIFY(!token.isEmpty());
    TestClient* guestFirst = connect();
    QVERIFY(guestFirst);
    const QString guestId = greet(guestFirst, "g_plain_guest", "Guest").value("publicId").toString();
    QVERIFY(!guestId.isEmpty());

    QString sent = randomHex(32);
    if (revoked) {
      // Signed out on another device.
      QVERIFY(_server->hub().db().exec("DELETE FROM account_tokens WHERE phone = ?", {"+22233334444"}));
      sent = token;
    }
    TestClient* c = connect();
    QVERIFY(c);
    const QJsonObject w = greet(c, "g_plain_guest", "Guest", {{"token", sent}});
    QCOMPARE(w["authInvalid"].toBool(), true);
    QCOMPARE(w["publicId"].toString(), guestId);
    // It really is that guest's connection now.
    c->send({{"type", "get_profile"}});
    QCOMPARE(c->waitFor("profile")["publicId"].toString(), guestId);
  }

  // Gender and wilaya: the first valid value stays; other values and unknown codes are ignored.
  void genderAndWilayaAreSetOnce_data() {
    QTest::addColumn<QString>("gender1");
    QTest::addColumn<QString>("wilaya1");
    QTest::addColumn<QString>("gender2");
    QTest::addColumn<QString>("wilaya2");
    QTest::addColumn<QString>("gender");
    QTest::addColumn<QString>("wilaya");
    QTest::newRow("unset, then chosen") << ""
                                        << ""
                                        << "female"
                                        << "trz"
                                        << "female"
                                        << "trz";
    QTest::newRow("a second value is ignored") << "male"
                                               << "nkc"
                                               << "female"
                                               << "adr"
                                               << "male"
                                               << "nkc";
    QTest::newRow("a later hello without them keeps them") << "female"
                                                           << "brk"
                                                           << ""
                                                           << ""
                                                           << "female"
                                                           << "brk";
    QTest::newRow("unknown codes are ignored") << "robot"
                                               << "xyz"
                                               << ""
                                               << "NKC"
                                               << ""
                                               << "";
    QTest::newRow("an unknown code does not take the place") << ""
                                                             << "zzz"
                                                             << "male"
                                                             << "tgt"
                                                             << "male"
                                                             << "tgt";
  }
  void genderAndWilayaAreSetOnce() {
    QFETCH(QString, gender1);
    QFETCH(QString, wilaya1);
    QFETCH(QString, gender2);
    QFETCH(QString, wilaya2);
    QFETCH(QString, gender);
    QFETCH(QString, wilaya);
    QVERIFY(start());
    TestClient* c = connect();
    QVERIFY(c);
    auto fields = [](const QString& g, const QString& w) {
      QJsonObject o;
      if (!g.isEmpty()) o["gender"] = g;
      if (!w.isEmpty()) o["wilaya"] = w;
      return o;
    };
    const QString id = greet(c, "g_once", "Once", fields(gender1, wilaya1)).value("publicId").toString();
    QVERIFY(!id.isEmpty());
    QCOMPARE(greet(c, "g_once", "Once", fields(gender2, wilaya2)).value("publicId").toString(), id);
    const auto rec = _server->hub().players().load(id);
    QCOMPARE(rec->pub.gender, gender);
    QCOMPARE(rec->pub.wilaya, wilaya);
  }

  // The operator reopens the gender choice with the server program, beside the running server.
  void resetGenderCommand() {
    QVERIFY(start());
    TestClient* c = connect();
    QVERIFY(c);
    const QString id = greet(c, "g_reset", "Reset", {{"gender", "male"}}).value("publicId").toString();
    QVERIFY(!id.isEmpty());

    QProcess cmd;
    cmd.start(TAZRA_SERVER_BIN, {"--reset-gender", id.toLower(), "--db", dbLocation()});
    QVERIFY(cmd.waitForFinished(30000));
    QCOMPARE(cmd.exitCode(), 0);
    QVERIFY2(QString::fromUtf8(cmd.readAllStandardOutput()).contains(id), "the command names the player");
    QVERIFY(_server->hub().players().load(id)->pub.gender.isEmpty());

    // The client still holds the old gender when it next says hello: that hello must not choose again.
    QJsonObject w = greet(c, "g_reset", "Reset", {{"gender", "male"}});
    QCOMPARE(w["resetGender"].toBool(), true);
    QVERIFY(_server->hub().players().load(id)->pub.gender.isEmpty());
    w = greet(c, "g_reset", "Reset", {{"gender", "female"}});
    QVERIFY(!w.contains("resetGender"));
    QCOMPARE(_server->hub().players().load(id)->pub.gender, QString("female"));
    w = greet(c, "g_reset", "Reset", {{"gender", "male"}});
    QVERIFY(!w.contains("resetGender"));
    QCOMPARE(_server->hub().players().load(id)->pub.gender, QString("female"));

    QProcess unknown;
    unknown.start(TAZRA_SERVER_BIN, {"--reset-gender", "TZ-NOBODY", "--db", dbLocation()});
    QVERIFY(unknown.waitForFinished(30000));
    QCOMPARE(unknown.exitCode(), 1);
    QVERIFY(QString::fromUtf8(unknown.readAllStandardError()).contains("TZ-NOBODY"));
  }

  // New guests per address: past the cap a new guest gets a message it can show and a closed connection;
  // known guests and account holders still come in.
  void newGuestsPerAddressAreCapped() {
    QVERIFY(start(2));
    TestClient* a = connect();
    QVERIFY(a);
    const QString known = greet(a, "g_cap_1", "One").value("publicId").toString();
    QVERIFY(!known.isEmpty());
    const QString token = link(known, "+22255556666");
    TestClient* b = connect();
    QVERIFY(b);
    QVERIFY(!greet(b, "g_cap_2", "Two").isEmpty());

    TestClient* refused = connect();
    QVERIFY(refused);
    sayHello(refused, "g_cap_3", "Three");
    QVERIFY(!refused->waitFor("error")["message"].toString().isEmpty());
    QVERIFY(refused->waitClosed());
    QVERIFY(!refused->sees("welcome", 0));
    QCOMPARE(refused->closeCode(), ServerHub::kCloseTooManyGuests);
    QCOMPARE(refused->closeReason(), QString("too many new players from this address"));
    QVERIFY(!_server->hub().players().guestExists("g_cap_3"));

    TestClient* again = connect();
    QVERIFY(again);
    QVERIFY(!greet(again, "g_cap_2", "Two").isEmpty());
    QCOMPARE(greet(again, "g_other", "One", {{"token", token}}).value("publicId").toString(), known);
  }

  // Connections per address: one over the cap is closed at once with its own code; a freed place is free.
  void connectionsPerAddressAreCapped() {
    QVERIFY(start(1000000, 3));
    for (int i = 0; i < 3; ++i) QVERIFY(connect());
    TestClient* over = connect();
    if (over) QVERIFY(over->waitClosed());
    QCOMPARE(_clients.back()->closeCode(), ServerHub::kCloseTooManyConnections);
    QCOMPARE(_clients.back()->closeReason(), QString("too many connections from this address"));
    QTRY_COMPARE(_server->hub().connectionCount(), 3);
    _clients.front()->close();
    QTRY_COMPARE(_server->hub().connectionCount(), 2);
    TestClient* next = connect();
    QVERIFY(next);
    QVERIFY(!greet(next, "g_conn", "Conn").isEmpty());
  }

  // Everything that reaches a player about another one, collected once, searched for the other's guest id.
  void guestIdsNeverReachOthers_data() {
    QTest::addColumn<QString>("type");
    for (const char* t : {"friend_result", "friends", "notification", "notifications", "challenge",
                          "match_found", "friend_playing", "matches_list", "spectate_started", "chat",
                          "reaction", "leaderboard", "game_over"})
      QTest::newRow(t) << QString::fromLatin1(t);
  }
  void guestIdsNeverReachOthers() {
    QFETCH(QString, type);
    QVERIFY(start());
    const QString ga = "g_leak_alpha_" + randomHex(8), gb = "g_leak_bravo_" + randomHex(8),
                  gc = "g_leak_charlie_" + randomHex(8);
    TestClient *a = connect(), *b = connect(), *c = connect();
    QVERIFY(a && b && c);
    const QString la = "Alpha", lb = "Bravo", lc = "Charlie";
    QVERIFY(!greet(a, ga, la, {{"gender", "male"}, {"wilaya", "nkc"}}).isEmpty());
    QVERIFY(!greet(b, gb, lb, {{"gender", "female"}, {"wilaya", "nkc"}}).isEmpty());
    QVERIFY(!greet(c, gc, lc, {{"wilaya", "nkc"}}).isEmpty());
    // Everyone placed, so every leaderboard lists the others.
    QVERIFY(_server->hub().db().exec("UPDATE players SET rank_games = 5"));

    auto befriend = [](TestClient* x, TestClient* y) {
      x->send({{"type", "friend_request"}, {"publicId", y->publicId}});
      y->waitFor("notification");
      y->send({{"type", "friend_accept"}, {"publicId", x->publicId}});
      return !x->waitFor("notification").isEmpty();
    };
    QVERIFY(befriend(a, b));
    QVERIFY(befriend(c, a));
    for (TestClient* x : {a, b, c}) {
      x->send({{"type", "get_friends"}});
      x->send({{"type", "get_notifications"}});
      for (const char* scope : {"all", "wilaya", "friends"})
        x->send({{"type", "get_leaderboard"}, {"scope", scope}});
      QVERIFY(x->sees("leaderboard", 5000));
    }
    a->send({{"type", "friend_challenge"}, {"publicId", b->publicId}});
    const QString code = b->waitFor("challenge")["code"].toString();
    b->send({{"type", "join_invite"}, {"code", code}});
    QVERIFY(!a->waitFor("match_found").isEmpty());
    QVERIFY(!c->waitFor("friend_playing").isEmpty());
    c->send({{"type", "list_matches"}});
    const QString gameId = c->waitFor("matches_list")["matches"].toArray()[0].toObject()["gameId"].toString();
    c->send({{"type", "spectate"}, {"gameId", gameId}});
    QVERIFY(!c->waitFor("spectate_started").isEmpty());
    a->send({{"type", "chat"}, {"text", "hi"}});
    b->send({{"type", "reaction"}, {"emoji", "🔥"}});
    QVERIFY(c->sees("chat", 5000) && c->sees("reaction", 5000));
    a->send({{"type", "resign"}});
    for (TestClient* x : {a, b, c}) QVERIFY(x->sees("game_over", 5000));

    // Each player's own guest id may come back to it; nobody else's may.
    const QList<QPair<TestClient*, QStringList>> others = {{a, {gb, gc}}, {b, {ga, gc}}, {c, {ga, gb}}};
    int seen = 0;
    for (const auto& [who, foreign] : others)
      for (const QString& text : who->received()) {
        if (QJsonDocument::fromJson(text.toUtf8()).object()["type"].toString() != type) continue;
        ++seen;
        for (const QString& g : foreign) QVERIFY2(!text.contains(g), qPrintable(text));
      }
    QVERIFY2(seen > 0, "the scenario must produce this message");
  }
};

QTEST_GUILESS_MAIN(TstServerIdentity)
#include "tst_server_identity.moc"
