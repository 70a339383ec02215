// Everything around the games, through the real server: profiles and the daily reward, ranked play,
// spectating, friends and challenges, leaderboards, notifications, and hostile or broken clients.
#include <QProcess>
#include <QtTest>

#include "server_fixture.h"

// init gives each test a fresh TestServer and cleanup destroys it, so no state carries over from
// one test to the next.
class TstServerSocial : public QObject {
  Q_OBJECT

  std::unique_ptr<TestServer> _server;
  // Counts guests across the whole run; with the process id it gives every test client its own
  // guest id, and friendsRequestAcceptChallengeJoin rebuilds one of these ids from it.
  int _guest = 0;

  // Returns nullptr when the connection fails or when hello yields no public id, so callers only
  // need to check the pointer.
  std::unique_ptr<TestClient> player(const QString& name, const QJsonObject& extra = {}) {
    auto c = std::make_unique<TestClient>();
    if (!c->open(_server->port())) return nullptr;
    c->hello(QString("g_social_%1_%2").arg(QCoreApplication::applicationPid()).arg(++_guest), name, extra);
    return c->publicId.isEmpty() ? nullptr : std::move(c);
  }

  // Queues both for a ranked game and lets `loser` resign; returns the winner's profile_update.
  QJsonObject rankedWin(TestClient& winner, TestClient& loser) {
    // Both players queue for a ranked game; an empty object is returned if the match is not ranked
    // or if the loser never sees it.
    winner.send({{"type", "queue_random"}, {"ranked", true}});
    loser.send({{"type", "queue_random"}, {"ranked", true}});
    const QJsonObject found = winner.waitFor("match_found");
    if (!found["ranked"].toBool() || loser.waitFor("match_found").isEmpty()) return {};
    loser.send({{"type", "resign"}});
    // Both sides drain their end-of-game messages and clear them, so the next call starts on an
    // empty queue; the winner's profile_update comes before its profile.
    loser.waitFor("game_over");
    loser.waitFor("profile");
    loser.clear();
    const QJsonObject upd = winner.waitFor("profile_update");
    winner.waitFor("profile");
    winner.clear();
    return upd;
  }

 private slots:
  // Every server in these tests needs the test certificates, so they are checked once up front.
  void initTestCase() { QVERIFY(TestPki::instance().ok); }
  void init() {
    _server = std::make_unique<TestServer>();
    QVERIFY(_server->start());
  }
  void cleanup() { _server.reset(); }

  void profileAndDaily() {
    // The extra hello fields are stored on the profile; the wilaya code "nkc" comes back as a
    // wilaya name under honors.
    auto a = player("Daily", {{"wilaya", "nkc"}, {"frame", "frame_gold"}});
    QVERIFY(a);
    a->send({{"type", "get_profile"}});
    const QJsonObject p = a->waitFor("profile");
    QCOMPARE(p["publicId"].toString(), a->publicId);
    QCOMPARE(p["name"].toString(), QString("Daily"));
    QCOMPARE(p["baraaPerOud"].toInt(), 200);
    for (const char* key : {"wallet", "stats", "rank", "honors"}) QVERIFY2(p[key].isObject(), key);
    for (const char* key : {"seasonHistory", "achievements", "owned", "catalog"})
      QVERIFY2(p[key].isArray(), key);
    QCOMPARE(p["rank"].toObject()["inPlacement"].toBool(), true);
    QCOMPARE(p["rank"].toObject()["tier"].toString(), QString("bronze"));
    // A new player has no ranked games yet, and the global rank reads 0.
    QCOMPARE(p["globalRank"].toInt(), 0);
    QVERIFY(p["seasonEndsAt"].toInteger() > QDateTime::currentMSecsSinceEpoch());
    QCOMPARE(p["honors"].toObject()["wilayaName"].toString(), QString("نواكشوط"));

    // The first claim gives the day-1 award of 50; a second claim on the same day gives 0 and
    // leaves the wallet at 50.
    a->send({{"type", "claim_daily"}});
    QJsonObject upd = a->waitFor("profile_update");
    QCOMPARE(upd["reason"].toString(), QString("daily"));
    QCOMPARE(upd["baraaAwarded"].toInt(), 50);
    QCOMPARE(upd["wallet"].toObject()["baraa"].toInt(), 50);
    a->send({{"type", "claim_daily"}});
    upd = a->waitFor("profile_update");
    QCOMPARE(upd["baraaAwarded"].toInt(), 0);
    QCOMPARE(upd["wallet"].toObject()["baraa"].toInt(), 50);
  }

  void helloFieldsAreChecked() {
    auto c = std::make_unique<TestClient>();
    QVERIFY(c->open(_server->port()));
    // Three hellos with a missing, numeric or spaced guest id; none of them may earn a welcome.
    c->send({{"type", "hello"}, {"name", "no id"}});
    c->send({{"type", "hello"}, {"guestId", 42}});
    c->send({{"type", "hello"}, {"guestId", "bad id with spaces"}});
    QVERIFY(!c->sees("welcome", 200));
    // Requests before a hello are ignored.
    c->send({{"type", "get_profile"}});
    QVERIFY(!c->sees("profile", 100));
    // A 40-character name is cut to 20, a 13000-character avatar and an unknown gender are
    // dropped, and a title the player has not earned is not kept.
    const QString id =
        c->hello("g_fields", QString(40, QChar('n')),
                 {{"avatar", QString(13000, 'a')}, {"gender", "robot"}, {"title", "first_win"}});
    QVERIFY(!id.isEmpty());
    const auto rec = _server->hub().players().load(id);
    QCOMPARE(rec->pub.name.size(), 20);
    QVERIFY(rec->pub.avatar.isEmpty());
    QVERIFY(rec->pub.gender.isEmpty());
    QVERIFY(rec->pub.title.isEmpty());  // a title is an achievement the player has; this one has none
  }

  // The same guest id on a second connection gets the same public id, closes the first connection
  // and stays online through the second.
  void secondConnectionReplacesFirst() {
    TestClient first, second;
    QVERIFY(first.open(_server->port()) && second.open(_server->port()));
    const QString id = first.hello("g_twice", "Twice");
    QCOMPARE(second.hello("g_twice", "Twice"), id);
    QVERIFY(first.waitClosed());
    QCOMPARE(_server->hub().online(id) != nullptr, true);
    second.send({{"type", "get_profile"}});
    QCOMPARE(second.waitFor("profile")["publicId"].toString(), id);
  }

  void rankedPlacementAndPromotion() {
    auto a = player("Climber"), b = player("Faller");
    QVERIFY(a && b);
    QJsonObject upd;
    for (int g = 1; g <= 5; ++g) {
      upd = rankedWin(*a, *b);
      QCOMPARE(upd["ranked"].toBool(), true);
      // Every ranked win here awards 60 baraa, and inPlacement turns false only on the fifth game.
      QCOMPARE(upd["baraaAwarded"].toInt(), 60);
      QCOMPARE(upd["rank"].toObject()["games"].toInt(), g);
      QCOMPARE(upd["rank"].toObject()["inPlacement"].toBool(), g < 5);
    }
    QJsonObject r = upd["rank"].toObject();
    // Five placement wins out of five give silver II with 0 RP, the same result as the "five wins"
    // row in the rules test.
    QCOMPARE(r["tier"].toString(), QString("silver"));
    QCOMPARE(r["division"].toInt(), 2);
    QCOMPARE(r["rp"].toInt(), 0);
    // Then a win streak earns 30 RP a game and promotes at 100. The loser is lifted next to the winner,
    // as ranked pairing only matches close ranks.
    QVERIFY(_server->hub().db().exec(
        "UPDATE players SET rank_tier = 1, rank_division = 2 WHERE public_id = ?", {b->publicId}));
    for (int g = 0; g < 4; ++g) upd = rankedWin(*a, *b);
    r = upd["rank"].toObject();
    QCOMPARE(r["tier"].toString(), QString("silver"));
    QCOMPARE(r["division"].toInt(), 1);
    QCOMPARE(r["rp"].toInt(), 20);
    QCOMPARE(r["rpToNext"].toInt(), 100);
    a->send({{"type", "get_profile"}});
    QCOMPARE(a->waitFor("profile")["globalRank"].toInt(), 1);
  }

  // Resigning is a loss; dropping out for good costs more and earns nothing.
  void rankedLeaveCostsMore_data() {
    // Both players start at 50 RP: a resign costs 20 (down to 30) and still pays 7 baraa, while a
    // leave costs 40 (down to 10) and pays nothing.
    QTest::addColumn<bool>("leave");
    QTest::addColumn<int>("rpAfter");
    QTest::addColumn<qint64>("baraaAfter");
    QTest::newRow("resign") << false << 30 << qint64(7);
    QTest::newRow("leave") << true << 10 << qint64(0);
  }
  void rankedLeaveCostsMore() {
    QFETCH(bool, leave);
    auto a = player("Stayer"), b = player("Leaver");
    QVERIFY(a && b);
    // Gives both players 10 games and the same tier, division and RP, so neither is in placement
    // and they can be paired.
    for (TestClient* c : {a.get(), b.get()})
      QVERIFY(
          _server->hub().db().exec("UPDATE players SET rank_games = 10, rank_tier = 2, rank_division = 2,"
                                   " rank_rp = 50 WHERE public_id = ?",
                                   {c->publicId}));
    a->send({{"type", "queue_random"}, {"ranked", true}});
    b->send({{"type", "queue_random"}, {"ranked", true}});
    QVERIFY(a->waitFor("match_found")["ranked"].toBool());
    QVERIFY(!b->waitFor("match_found").isEmpty());
    if (leave) {
      // abort drops the socket without a close handshake, which the server reports to the other
      // player as a disconnect.
      b->abort();
      QCOMPARE(a->waitFor("game_over")["reason"].toString(), QString("disconnect"));
    } else {
      b->send({{"type", "resign"}});
      QCOMPARE(a->waitFor("game_over")["reason"].toString(), QString("resign"));
    }
    // The winner goes from 50 to 75, the plain win of 25 in either case.
    QCOMPARE(a->waitFor("profile_update")["rank"].toObject()["rp"].toInt(), 75);
    const auto left = _server->hub().players().load(b->publicId);
    QVERIFY(left);
    QTEST(left->rank.rp, "rpAfter");
    QCOMPARE(left->rank.tier, 2);
    // The game counts for the player who left too: 10 games become 11.
    QCOMPARE(left->rank.games, 11);
    QTEST(left->baraa, "baraaAfter");
  }

  void spectatingToTheEnd() {
    auto a = player("Ali"), b = player("Badr"), c = player("Watcher");
    QVERIFY(a && b && c);
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    c->send({{"type", "list_matches"}});
    const QJsonArray list = c->waitFor("matches_list")["matches"].toArray();
    // Only the friendly game of Ali and Badr is in progress, so the list holds exactly one
    // summary.
    QCOMPARE(list.size(), 1);
    const QJsonObject summary = list[0].toObject();
    const QString gameId = summary["gameId"].toString();
    QCOMPARE(QSet<QString>({summary["p1Name"].toString(), summary["p2Name"].toString()}),
             QSet<QString>({"Ali", "Badr"}));
    c->send({{"type", "spectate"}, {"gameId", gameId}});
    const QJsonObject started = c->waitFor("spectate_started");
    // A spectator who joins before any move gets the initial board, player 1 to move, one round
    // and a score of 0.
    QCOMPARE(started["board"].toArray(), GameState::initial().toBoardJson());
    QCOMPARE(started["currentPlayer"].toInt(), 1);
    QCOMPARE(started["rounds"].toInt(), 1);
    QCOMPARE(started["scoreP1"].toInt(), 0);

    QRandomGenerator rng(5);
    // The seat that plays as player 1 makes the first move.
    Seat& p1 = sa.me == 1 ? sa : sb;
    p1.client->send({{"type", "move"}, {"move", randomLegalMove(p1.ctl.state, rng)}});
    QCOMPARE(c->waitFor("move_applied")["byPlayer"].toInt(), 1);
    // The padded chat arrives trimmed, the 51-character chat and the first reaction are not passed
    // on, and the 🔥 reaction is.
    a->send({{"type", "chat"}, {"text", "  hello  "}});
    a->send({{"type", "chat"}, {"text", QString(51, 'x')}});
    a->send({{"type", "reaction"}, {"emoji", "💩"}});
    a->send({{"type", "reaction"}, {"emoji", "🔥"}});
    // The opponent and the spectator each get exactly one chat and no second one within 50 ms.
    for (TestClient* other : {b.get(), c.get()}) {
      const QJsonObject chat = other->waitFor("chat");
      QCOMPARE(chat["from"].toString(), QString("Ali"));
      QCOMPARE(chat["text"].toString(), QString("hello"));
      QCOMPARE(other->waitFor("reaction")["emoji"].toString(), QString("🔥"));
      QVERIFY(!other->sees("chat", 50));
    }
    // The sender gets no copy of its own chat.
    QVERIFY(!a->sees("chat", 50));
    b->send({{"type", "resign"}});
    const QJsonObject end = c->waitFor("game_over");
    QCOMPARE(end["reason"].toString(), QString("resign"));
    QCOMPARE(end["winner"].toInt(), sa.me);
    // Once the game has ended its id can no longer be spectated, and the server answers not_found.
    c->send({{"type", "spectate"}, {"gameId", gameId}});
    QCOMPARE(c->waitFor("spectate_ended")["reason"].toString(), QString("not_found"));
  }

  void friendsRequestAcceptChallengeJoin() {
    // Two challenges to the same friend follow each other here; their pacing is tested on its own.
    _server.reset();
    _server = std::make_unique<TestServer>();
    _server->cfg.challengeGapMs = 0;
    QVERIFY(_server->start());
    auto a = player("Asker"), b = player("Buddy");
    QVERIFY(a && b);
    // The id is sent in lower case and the request is still accepted as pending.
    a->send({{"type", "friend_request"}, {"publicId", b->publicId.toLower()}});
    QCOMPARE(a->waitFor("friend_result")["status"].toString(), QString("pending"));
    const QJsonObject note = b->waitFor("notification");
    QCOMPARE(note["kind"].toString(), QString("friend_request"));
    QCOMPARE(note["read"].toBool(), false);
    QCOMPARE(b->waitFor("friends")["incoming"].toArray()[0].toObject()["publicId"].toString(), a->publicId);
    // A request to oneself and a request to an id no player has both fail.
    a->send({{"type", "friend_request"}, {"publicId", a->publicId}});
    QCOMPARE(a->waitFor("friend_result")["ok"].toBool(), false);
    a->send({{"type", "friend_request"}, {"publicId", "TZ-000000"}});
    QCOMPARE(a->waitFor("friend_result")["ok"].toBool(), false);

    b->send({{"type", "friend_accept"}, {"publicId", a->publicId}});
    QCOMPARE(b->waitFor("friend_result")["status"].toString(), QString("accepted"));
    QCOMPARE(a->waitFor("notification")["kind"].toString(), QString("friend_accepted"));
    a->clear();
    a->send({{"type", "get_friends"}});
    const QJsonObject friends = a->waitFor("friends");
    QCOMPARE(friends["friends"].toArray().size(), 1);
    QCOMPARE(friends["friends"].toArray()[0].toObject()["online"].toBool(), true);
    QCOMPARE(friends["incoming"].toArray().size(), 0);
    a->send({{"type", "friend_request"}, {"publicId", b->publicId}});
    QCOMPARE(a->waitFor("friend_result")["status"].toString(), QString("already"));

    a->send({{"type", "friend_challenge"}, {"publicId", b->publicId}});
    const QJsonObject challenge = b->waitFor("challenge");
    QCOMPARE(a->waitFor("friend_result")["ok"].toBool(), true);
    QCOMPARE(challenge["fromName"].toString(), QString("Asker"));
    // The challenger may not use its own invite code; the challenged friend may use it once, and a
    // second use fails.
    a->send({{"type", "join_invite"}, {"code", challenge["code"].toString()}});  // not for the challenger
    QVERIFY(!a->waitFor("error").isEmpty());
    b->send({{"type", "join_invite"}, {"code", challenge["code"].toString()}});
    QCOMPARE(a->waitFor("match_found")["opponent"].toObject()["publicId"].toString(), b->publicId);
    QCOMPARE(b->waitFor("match_found")["opponent"].toObject()["publicId"].toString(), a->publicId);
    b->send({{"type", "join_invite"}, {"code", challenge["code"].toString()}});  // used up
    QVERIFY(!b->waitFor("error").isEmpty());
    a->send({{"type", "resign"}});
    QVERIFY(!b->waitFor("game_over").isEmpty());

    // A friend's new game is announced; a challenge to an offline friend lands in the inbox.
    auto c = player("Other");
    QVERIFY(c);
    b->clear();
    // A and C start a random game, and B, as A's friend, is told about it with the same game id.
    a->send({{"type", "queue_random"}});
    c->send({{"type", "queue_random"}});
    const QString gameId = a->waitFor("match_found")["gameId"].toString();
    const QJsonObject playing = b->waitFor("friend_playing");
    QCOMPARE(playing["name"].toString(), QString("Asker"));
    QCOMPARE(playing["gameId"].toString(), gameId);
    // C was created last, so B's guest counter is one below the current one; B needs that guest id
    // to reconnect as the same player.
    const QString bGuest = QString("g_social_%1_%2").arg(QCoreApplication::applicationPid()).arg(_guest - 1);
    b->close();
    QVERIFY(b->waitClosed());
    // Waits until the hub no longer lists B as online, so the next challenge is sent to an offline
    // friend.
    QTRY_VERIFY(!_server->hub().online(b->publicId));
    a->send({{"type", "friend_challenge"}, {"publicId", b->publicId}});
    // A challenge to an offline friend fails for the sender, and a challenge_missed notification
    // is left for the friend.
    QCOMPARE(a->waitFor("friend_result")["ok"].toBool(), false);
    TestClient back;
    QVERIFY(back.open(_server->port()));
    back.hello(bGuest, "Buddy");
    back.send({{"type", "get_notifications"}});
    const QJsonObject inbox = back.waitFor("notifications");
    QCOMPARE(inbox["unread"].toInt(), 2);
    QCOMPARE(inbox["notifications"].toArray()[0].toObject()["kind"].toString(), QString("challenge_missed"));
    // After read_notifications the unread count is 0.
    back.send({{"type", "read_notifications"}});
    back.send({{"type", "get_notifications"}});
    QCOMPARE(back.waitFor("notifications")["unread"].toInt(), 0);
  }

  void leaderboard() {
    auto a = player("Top", {{"wilaya", "adr"}}), b = player("Low");
    QVERIFY(a && b);
    // Five ranked wins out of five place A in silver II, the tier and division checked below.
    for (int g = 0; g < 5; ++g) QVERIFY(!rankedWin(*a, *b).isEmpty());
    a->send({{"type", "get_leaderboard"}, {"limit", 1}, {"scope", "all"}});
    QJsonObject lb = a->waitFor("leaderboard");
    QCOMPARE(lb["scope"].toString(), QString("all"));
    QCOMPARE(lb["entries"].toArray().size(), 1);
    const QJsonObject top = lb["entries"].toArray()[0].toObject();
    QCOMPARE(top["publicId"].toString(), a->publicId);
    QCOMPARE(top["rank"].toInt(), 1);
    QCOMPARE(top["tier"].toString(), QString("silver"));
    QCOMPARE(lb["myRank"].toInt(), 1);
    QCOMPARE(lb["myWilayaName"].toString(), QString("أدرار"));
    QCOMPARE(lb["myProgress"].toObject()["division"].toInt(), 2);
    // B gave no wilaya, so the wilaya board is empty and B's rank reads 0.
    b->send({{"type", "get_leaderboard"}, {"scope", "wilaya"}});
    lb = b->waitFor("leaderboard");
    QCOMPARE(lb["entries"].toArray().size(), 0);
    QCOMPARE(lb["myRank"].toInt(), 0);
    // An unknown scope and a limit given as text get no reply at all.
    b->send({{"type", "get_leaderboard"}, {"scope", "everyone"}});
    b->send({{"type", "get_leaderboard"}, {"limit", "ten"}});
    QVERIFY(!b->sees("leaderboard", 150));
  }

  void inGameExtras() {
    auto a = player("A"), b = player("B");
    QVERIFY(a && b);
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    a->send({{"type", "voice_join"}});
    // This test server has voice disabled; the gifts sent below do not reach the opponent.
    QCOMPARE(a->waitFor("voice_token")["status"].toString(), QString("disabled"));
    a->send({{"type", "gift"}, {"giftId", "rose"}});
    a->send({{"type", "gift_oud"}, {"amount", 5}});
    QVERIFY(!b->sees("gift_recv", 100));
    // A player already in a game cannot queue; the error message is checked word for word.
    a->send({{"type", "queue_random"}});  // already playing
    QCOMPARE(a->waitFor("error")["message"].toString(), QString("أنت في مباراة الآن"));
  }

  void garbageFrames_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("binary") << "binary";
    QTest::newRow("invalid json") << "{not json";
    QTest::newRow("array") << "[1,2]";
    QTest::newRow("number") << "42";
    QTest::newRow("no type") << "{\"x\":1}";
    // "big" stands for a chat frame of more than 17 × 1024 characters, over the 16 KiB limit.
    QTest::newRow("over 16 KiB") << "big";
    QTest::newRow("unknown type") << "{\"type\":\"teleport\"}";
  }
  // Each kind of bad frame is dropped and the connection goes on; a client that keeps at it is cut off.
  void garbageFrames() {
    QFETCH(QString, kind);
    TestClient c;
    QVERIFY(c.open(_server->port()));
    auto sendBad = [&] {
      if (kind == "binary")
        c.sendBinary("\x01\x02");
      else if (kind == "big")
        c.sendRaw("{\"type\":\"chat\",\"text\":\"" + QString(17 * 1024, 'x') + "\"}");
      else
        c.sendRaw(kind);
    };
    sendBad();
    // One bad frame before hello is dropped, and the hello that follows still succeeds.
    QVERIFY(!c.hello("g_garbage", "G").isEmpty());
    // An unknown type is not counted as garbage, so the connection is never cut for it.
    if (kind.contains("teleport")) return;  // not garbage: ignored for ever
    // maxGarbage + 1 more bad frames must get the connection closed.
    for (int i = 0; i < _server->cfg.maxGarbage + 1; ++i) sendBad();
    QVERIFY(c.waitClosed());
  }

  void floodIsCutOff() {
    TestClient c;
    QVERIFY(c.open(_server->port()));
    QVERIFY(!c.hello("g_flood", "F").isEmpty());
    // Three times the rate burst of pings, sent back to back, is more than the limit allows, and
    // the server must close the connection.
    for (int i = 0; i < _server->cfg.rateBurst * 3; ++i) c.send({{"type", "ping"}});
    QVERIFY(c.waitClosed());
  }

  void wrongPathIsRefused() {
    TestClient c;
    // A connection on a path other than the server's own is closed.
    c.open(_server->port(), "/other");
    QVERIFY(c.waitClosed());
  }

  // The shipped executable: --listen with port 0 prints the port it got, and serves hello.
  void executableStarts() {
    QTemporaryDir dir;
    QProcess server;
    server.start(TAZRA_SERVER_BIN,
                 {"--listen", "127.0.0.1:0", "--cert", TestPki::instance().certFile, "--key",
                  TestPki::instance().keyFile, "--db", "sqlite:" + dir.filePath("t.sqlite")});
    QVERIFY(server.waitForReadyRead(10000));
    const QString line = QString::fromUtf8(server.readLine()).trimmed();
    // With port 0 the executable prints the port it was given; the port is taken as the text after
    // the last ':' of the first line of output.
    const quint16 port = line.section(':', -1).toUShort();
    QVERIFY2(port > 0, qPrintable(line));
    TestClient c;
    QVERIFY(c.open(port));
    QVERIFY(!c.hello("g_exe", "Exe").isEmpty());
    // The server process must stop within five seconds of terminate.
    server.terminate();
    QVERIFY(server.waitForFinished(5000));
  }
};

QTEST_GUILESS_MAIN(TstServerSocial)
#include "tst_server_social.moc"
