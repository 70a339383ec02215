// Whole games through the real server over TLS on loopback: friendly play, rooms with rounds and the move
// clock, resignation and refused moves. Disconnects are in tst_server_away, pairing and room passwords in
// tst_server_matching.
#include <QtTest>

#include "matchmaking_handler.h"
#include "move_generator.h"
#include "server_fixture.h"

namespace {

// A JSON string literal with every character outside printable ASCII escaped, so that even a lone
// surrogate reaches the server as sent.
QString jsonString(const QString& s) {
  QString out = "\"";
  // Walks UTF-16 code units, not code points, so an emoji becomes two escapes, one per surrogate,
  // and a lone surrogate goes out as a single escape of its own.
  for (const QChar c : s) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == '"' || c == '\\')
      out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
    else
      out += c;
  }
  return out + "\"";
}

}  // namespace

// Each test slot gets a fresh server from init and drops it in cleanup, so queues, rooms and
// players from one test never meet the next.
class TstServerGames : public QObject {
  Q_OBJECT

  std::unique_ptr<TestServer> _server;
  // Counts guest ids handed out by player(), keeping each client's id distinct within this
  // process; helloAgainMidGame recomputes an earlier id from it.
  int _guest = 0;

  // A connected, greeted client.
  std::unique_ptr<TestClient> player(const QString& name) {
    // Returns null when the connection fails or the hello yields no public id, so callers check
    // the pointer with QVERIFY before using it.
    auto c = std::make_unique<TestClient>();
    if (!c->open(_server->port())) return nullptr;
    // The process id keeps test runs in separate processes from sharing guests; the pre-increment
    // makes the first id end in 1.
    c->hello(QString("g_games_%1_%2").arg(QCoreApplication::applicationPid()).arg(++_guest), name);
    return c->publicId.isEmpty() ? nullptr : std::move(c);
  }

 private slots:
  void initTestCase() { QVERIFY(TestPki::instance().ok); }
  void init() {
    _server = std::make_unique<TestServer>();
    // The config is changed before start(); idleRoomExpires follows the same order with its own
    // server.
    _server->cfg.graceMs = 1000;
    QVERIFY(_server->start());
  }
  // Drops the server after every test, passed or failed.
  void cleanup() { _server.reset(); }

  void wholeFriendlyGame() {
    auto a = player("Amina"), b = player("Bilal");
    QVERIFY(a && b);
    a->send({{"type", "queue_random"}});
    b->send({{"type", "queue_random"}});
    const QJsonObject fa = a->waitFor("match_found"), fb = b->waitFor("match_found");
    QCOMPARE(fa["opponent"].toObject()["publicId"].toString(), b->publicId);
    QCOMPARE(fa["opponent"].toObject()["name"].toString(), QString("Bilal"));
    QCOMPARE(fb["opponent"].toObject()["name"].toString(), QString("Amina"));
    // Player numbers are 1 and 2 in some order, so their sum is 3 whichever seat each client got,
    // and only the holder of 1 is told it starts.
    QCOMPARE(fa["yourPlayer"].toInt() + fb["yourPlayer"].toInt(), 3);
    QCOMPARE(fa["youStart"].toBool(), fa["yourPlayer"].toInt() == 1);
    QCOMPARE(fa["rounds"].toInt(), 1);
    QCOMPARE(fa["secondsPerMove"].toInt(), 0);
    QCOMPARE(fa["ranked"].toBool(), false);

    Seat sa{a.get(), fa["yourPlayer"].toInt()}, sb{b.get(), fb["yourPlayer"].toInt()};
    // The fixed seed makes the random legal moves the same on every run.
    QRandomGenerator rng(7);
    QVERIFY(playToEnd(sa, sb, rng));
    QCOMPARE(sa.gameOver, sb.gameOver);
    // Winner 0 means a draw, as the reason check shows; the server's verdict must match the local
    // controller's verdict on the same moves.
    const int winner = sa.gameOver["winner"].toInt();
    QCOMPARE(sa.gameOver["reason"].toString(), QString(winner == 0 ? "draw" : "win"));
    QCOMPARE(winner, sa.ctl.isDraw ? 0 : sa.ctl.winner);

    for (Seat* s : {&sa, &sb}) {
      const QJsonObject upd = s->client->waitFor("profile_update");
      QCOMPARE(upd["reason"].toString(), QString("match"));
      QCOMPARE(upd["ranked"].toBool(), false);
      // 1 for a win, 0 for a draw, -1 for a loss from this seat's view; e.g. winner 2 with me 1
      // gives -1, so 5 baraa and no first_win.
      const int outcome = winner == 0 ? 0 : winner == s->me ? 1 : -1;
      QCOMPARE(upd["baraaAwarded"].toInt(), outcome > 0 ? 40 : outcome == 0 ? 15 : 5);
      // The wallet equals the award because both guest ids are new, so nothing was held before
      // this game.
      QCOMPARE(upd["wallet"].toObject()["baraa"].toInt(), upd["baraaAwarded"].toInt());
      QCOMPARE(upd["stats"].toObject()["games"].toInt(), 1);
      QCOMPARE(upd["newAchievements"].toArray().contains("first_win"), outcome > 0);
      const QJsonObject prof = s->client->waitFor("profile");
      QCOMPARE(prof["stats"].toObject()["wins"].toInt(), outcome > 0 ? 1 : 0);
    }
    // Both players are free again.
    a->send({{"type", "queue_random"}});
    b->send({{"type", "queue_random"}});
    QVERIFY(!a->waitFor("match_found").isEmpty());
  }

  // Three rounds with a 15-second clock nobody answers: each silent turn loses its round.
  void threeRoundRoomWithTimeout() {
    auto a = player("Host"), b = player("Guest"), c = player("Late");
    QVERIFY(a && b && c);
    // Only a style the host owns is shown to the guest.
    QVERIFY(_server->hub().db().exec("INSERT INTO owned_items (public_id, item_id) VALUES (?, 'room_oasis')",
                                     {a->publicId}));
    // The password carries spaces around it, yet the join with the bare word below succeeds, so
    // the server trims it.
    a->send({{"type", "create_room"},
             {"password", " secret "},
             {"config", QJsonObject{{"rounds", 3}, {"secondsPerMove", 15}, {"roomId", "room_oasis"}}}});
    const QString code = a->waitFor("room_created")["code"].toString();
    QVERIFY(QRegularExpression("^[A-Z0-9]{6}$").match(code).hasMatch());

    // The host joining its own room must fail with some message.
    a->send({{"type", "join_room"}, {"code", code}, {"password", "secret"}});
    QVERIFY(!a->waitFor("error")["message"].toString().isEmpty());
    b->send({{"type", "join_room"}, {"code", code}, {"password", "wrong"}});
    QCOMPARE(b->waitFor("error")["message"].toString(), QString("كلمة السر غير صحيحة"));
    b->send({{"type", "join_room"}, {"code", "ZZZZZZ"}, {"password", "secret"}});
    QCOMPARE(b->waitFor("error")["message"].toString(), QString("لا توجد غرفة بهذا الكود"));
    // The lower-cased code still joins, so codes match regardless of case.
    b->send({{"type", "join_room"}, {"code", code.toLower()}, {"password", "secret"}});
    const QJsonObject fa = a->waitFor("match_found"), fb = b->waitFor("match_found");
    QCOMPARE(fb["rounds"].toInt(), 3);
    QCOMPARE(fb["secondsPerMove"].toInt(), 15);
    QCOMPARE(fb["room"].toString(), QString("room_oasis"));
    // A third player after two are seated gets the full-room error.
    c->send({{"type", "join_room"}, {"code", code}, {"password", "secret"}});
    QCOMPARE(c->waitFor("error")["message"].toString(), QString("الغرفة ممتلئة"));

    Seat sa{a.get(), fa["yourPlayer"].toInt()}, sb{b.get(), fb["yourPlayer"].toInt()};
    // p1 is whichever seat holds player 1, since the server decides which client gets which
    // number.
    Seat& p1 = sa.me == 1 ? sa : sb;
    // Round 1: player 1 starts and stays silent.
    QCOMPARE(a->waitFor("move_timeout", 3000)["player"].toInt(), 1);
    QJsonObject over = a->waitFor("round_over");
    QCOMPARE(over["roundWinner"].toInt(), 2);
    QCOMPARE(b->waitFor("move_timeout")["player"].toInt(), 1);
    // b sees the same timeout, and its round_over shows player 2 one round up.
    QCOMPARE(b->waitFor("round_over")["scoreP2"].toInt(), 1);
    QJsonObject start = b->waitFor("round_start");
    QCOMPARE(start["round"].toInt(), 2);
    // Round 2 is started by player 2, so youStart is true only for the seat holding 2.
    QCOMPARE(start["youStart"].toBool(), sb.me == 2);
    QCOMPARE(start["scoreP2"].toInt(), 1);
    // Round 2: player 2 starts and stays silent.
    QCOMPARE(b->waitFor("move_timeout", 3000)["player"].toInt(), 2);
    // Player 2's silence gives round 2 to player 1, leaving the score 1–1.
    QCOMPARE(b->waitFor("round_over")["roundWinner"].toInt(), 1);
    // Round 3: player 1 moves once, then player 2 runs out of time.
    a->clear();
    b->clear();
    p1.ctl.reset();
    QRandomGenerator rng(3);
    // Only player 1 moves; player 2's following silence loses the deciding round, giving the final
    // 2–1.
    p1.client->send({{"type", "move"}, {"move", randomLegalMove(p1.ctl.state, rng)}});
    QCOMPARE(a->waitFor("move_applied")["byPlayer"].toInt(), 1);
    QCOMPARE(a->waitFor("move_timeout", 3000)["player"].toInt(), 2);
    const QJsonObject end = b->waitFor("game_over");
    QCOMPARE(end["winner"].toInt(), 1);
    QCOMPARE(end["scoreP1"].toInt(), 2);
    QCOMPARE(end["scoreP2"].toInt(), 1);
    QCOMPARE(end["reason"].toString(), QString("win"));
  }

  // An unused room closes after its idle time; its code then finds nothing.
  void idleRoomExpires() {
    // Replaces the server from init with one whose rooms close after 400 ms without use; the
    // assignment destroys the old one.
    _server = std::make_unique<TestServer>();
    _server->cfg.roomIdleMs = 400;
    QVERIFY(_server->start());
    auto a = player("Host"), b = player("Guest");
    QVERIFY(a && b);
    a->send({{"type", "create_room"},
             {"password", "pw"},
             {"config", QJsonObject{{"rounds", 1}, {"secondsPerMove", 0}}}});
    const QString code = a->waitFor("room_created")["code"].toString();
    // Polls for up to 3 s until no room is open, since the host receives no message when the room
    // expires.
    QTRY_COMPARE_WITH_TIMEOUT(_server->hub().matchmaking().openRooms(), 0, 3000);
    b->send({{"type", "join_room"}, {"code", code}, {"password", "pw"}});
    QCOMPARE(b->waitFor("error")["message"].toString(), QString("لا توجد غرفة بهذا الكود"));
  }

  // Each row is a create_room message with exactly one bad setting: 2 rounds or 20 seconds where 1
  // or 3 rounds and 0 or 15 seconds pass elsewhere, a number sent as text, a missing config, a
  // password of only spaces, or a room id with a path in it.
  void roomSettingsAreChecked_data() {
    QTest::addColumn<QJsonObject>("msg");
    QTest::newRow("rounds 2") << QJsonObject{{"password", "p"},
                                             {"config", QJsonObject{{"rounds", 2}, {"secondsPerMove", 0}}}};
    QTest::newRow("seconds 20") << QJsonObject{
        {"password", "p"}, {"config", QJsonObject{{"rounds", 3}, {"secondsPerMove", 20}}}};
    QTest::newRow("rounds as text") << QJsonObject{
        {"password", "p"}, {"config", QJsonObject{{"rounds", "3"}, {"secondsPerMove", 0}}}};
    QTest::newRow("no config") << QJsonObject{{"password", "p"}};
    QTest::newRow("blank password") << QJsonObject{
        {"password", "  "}, {"config", QJsonObject{{"rounds", 1}, {"secondsPerMove", 0}}}};
    QTest::newRow("odd room id") << QJsonObject{
        {"password", "p"}, {"config", QJsonObject{{"rounds", 1}, {"secondsPerMove", 0}, {"roomId", "../x"}}}};
  }
  void roomSettingsAreChecked() {
    QFETCH(QJsonObject, msg);
    auto a = player("Host");
    QVERIFY(a);
    // The type is added here so the rows hold only the settings.
    msg["type"] = "create_room";
    a->send(msg);
    QVERIFY(!a->waitFor("error")["message"].toString().isEmpty());
    // The error must come alone: no room_created within 100 ms and no open room.
    QVERIFY(!a->sees("room_created", 100));
    QCOMPARE(_server->hub().matchmaking().openRooms(), 0);
  }

  void resign() {
    auto a = player("A"), b = player("B");
    QVERIFY(a && b);
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    a->send({{"type", "resign"}});
    for (TestClient* c : {a.get(), b.get()}) {
      const QJsonObject end = c->waitFor("game_over");
      QCOMPARE(end["reason"].toString(), QString("resign"));
      // The player who resigned loses, so both sides see sb's number as winner whichever seat a
      // held.
      QCOMPARE(end["winner"].toInt(), sb.me);
    }
    QCOMPARE(b->waitFor("profile_update")["stats"].toObject()["wins"].toInt(), 1);
    QCOMPARE(a->waitFor("profile_update")["stats"].toObject()["losses"].toInt(), 1);
    // A second resignation after the end changes nothing.
    a->send({{"type", "resign"}});
    QVERIFY(!b->sees("game_over", 200));
  }

  // A hello on the same connection mid-game (a changed name) updates the player and restarts nothing.
  void helloAgainMidGame() {
    auto a = player("Before"), b = player("B");
    QVERIFY(a && b);
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    // _guest - 1 is a's guest id: player() numbered a before b, and b took the last value.
    const QString guest = QString("g_games_%1_%2").arg(QCoreApplication::applicationPid()).arg(_guest - 1);
    // A repeated hello with the same guest id must return the same public id.
    QCOMPARE(a->hello(guest, "After"), a->publicId);
    QVERIFY(!a->sees("match_found", 200));
    QCOMPARE(_server->hub().players().load(a->publicId)->pub.name, QString("After"));
  }

  // Names as other players will see them: no direction controls or NUL, at most 20 characters and never
  // half a character, whatever the client sends.
  void namesAreCleaned_data() {
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("kept");
    // The limit counts UTF-16 units: an emoji takes two, so it fits after 17 letters but not after
    // 19, and after 18 letters a thumb with its skin tone (four units) is dropped whole rather
    // than kept without the tone.
    const QString a17(17, 'a'), a18(18, 'a'), a19(19, 'a'), a20(20, 'a');
    QTest::newRow("plain") << "Amina"
                           << "Amina";
    QTest::newRow("spaces folded") << "  Amina   Bint "
                                   << "Amina Bint";
    QTest::newRow("right-to-left override") << "\u202Eevil\u202C"
                                            << "evil";
    QTest::newRow("isolates") << "\u2066a\u2067b\u2068c\u2069"
                              << "abc";
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b"
                         << "ab";
    QTest::newRow("lone surrogate") << QString("a") + QChar(0xDE00) + "b"
                                    << "ab";
    QTest::newRow("emoji that fits") << a17 + "😀" << a17 + "😀";
    QTest::newRow("emoji across the cut") << a19 + "😀" << a19;
    QTest::newRow("skin tone across the cut") << a18 + "👍🏽" << a18;
    // The override is removed before the cut, so 25 letters remain and 20 are kept.
    QTest::newRow("override before the cut") << "aaaaa\u202E" + a20 << a20;
    QTest::newRow("25 Arabic letters") << QString(25, QChar(0x0628)) << QString(20, QChar(0x0628));
    // A name with nothing left after cleaning is replaced by the server's fallback name.
    QTest::newRow("nothing but controls") << "\u202E\u2069" + QString(QChar(0)) << "ضيف";
  }
  void namesAreCleaned() {
    QFETCH(QString, sent);
    QFETCH(QString, kept);
    TestClient a;
    QVERIFY(a.open(_server->port()));
    // The hello is written as raw text so the name arrives with exactly the code units built in
    // the row, lone surrogates included.
    a.sendRaw(QString(R"({"type":"hello","guestId":"g_names","clientBuild":0,"platform":"linux",)"
                      R"("skin":"stick_default+dung_default","name":%1})")
                  .arg(jsonString(sent)));
    // The public id comes from the welcome reply because this client skipped hello().
    a.publicId = a.waitFor("welcome").value("publicId").toString();
    QVERIFY(!a.publicId.isEmpty());
    a.send({{"type", "get_profile"}});
    QCOMPARE(a.waitFor("profile")["name"].toString(), kept);
    // The cleaned name must be both what the client sees and what the server stores.
    QCOMPARE(_server->hub().players().load(a.publicId)->pub.name, kept);
  }

  // Chat reaches the opponent without direction controls, NUL or broken characters; what is left of a line
  // with nothing else is not sent on at all.
  void chatIsCleaned_data() {
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("relayed");
    QTest::newRow("plain") << "salam"
                           << "salam";
    QTest::newRow("overrides and isolates") << "a\u202Eb\u2066c\u2069d\u202A"
                                            << "abcd";
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b"
                         << "ab";
    QTest::newRow("lone surrogate") << QString("x") + QChar(0xDE00) << "x";
    QTest::newRow("nothing but controls") << "\u202E\u2069"
                                          << "";
  }
  void chatIsCleaned() {
    QFETCH(QString, sent);
    QFETCH(QString, relayed);
    // The sender's name also starts with an override, which the from field must arrive without.
    auto a = player("\u202EAmina"), b = player("B");
    QVERIFY(a && b);
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    a->sendRaw(QString(R"({"type":"chat","text":%1})").arg(jsonString(sent)));
    // A plain second line follows so that when nothing is left of the first, the first chat b
    // receives is this one.
    a->send({{"type", "chat"}, {"text", "after"}});
    const QJsonObject first = b->waitFor("chat");
    QCOMPARE(first["from"].toString(), QString("Amina"));
    QCOMPARE(first["text"].toString(), relayed.isEmpty() ? QString("after") : relayed);
  }

  void refusedMoves_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("out of turn") << "turn";
    QTest::newRow("not a legal move") << "illegal";
    QTest::newRow("not a move object") << "malformed";
    QTest::newRow("legal path, wrong promotion flag") << "flag";
  }
  void refusedMoves() {
    QFETCH(QString, kind);
    auto a = player("A"), b = player("B");
    QVERIFY(a && b);
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    // The seat holding player 1 moves first; its first legal move serves the flag row and the
    // final check.
    Seat& mover = sa.me == 1 ? sa : sb;
    Seat& waiter = sa.me == 1 ? sb : sa;
    const Move legal = MoveGenerator::allLegalMoves(mover.ctl.state, 1).front();
    QJsonValue sent;
    Seat* sender = &mover;
    if (kind == "turn") {
      // The waiter sends a move legal for player 2 from the start position, so only the turn is
      // wrong.
      GameState s = waiter.ctl.state;
      sent = MoveGenerator::allLegalMoves(s, 2).front().toJson();
      sender = &waiter;
    } else if (kind == "illegal") {
      sent = QJsonObject{
          {"fromR", 8}, {"fromC", 0}, {"toR", 0}, {"toC", 8}, {"path", QJsonArray{QJsonArray{0, 8}}}};
    } else if (kind == "malformed") {
      // A plain string in place of a move object.
      sent = "e2e4";
    } else {
      QJsonObject j = legal.toJson();
      // A legal path that only claims a promotion it does not earn.
      j["promotes"] = true;
      sent = j;
    }
    sender->client->send({{"type", "move"}, {"move", sent}});
    QVERIFY(!sender->client->waitFor("invalid_move").isEmpty());
    // After a refusal the sender's next message must be a state resync showing the untouched start
    // board with player 1 to move.
    const QJsonObject st = sender->client->next();
    QCOMPARE(st["type"].toString(), QString("state"));
    QCOMPARE(st["currentPlayer"].toInt(), 1);
    QCOMPARE(st["board"].toArray(), GameState::initial().toBoardJson());
    // The other side must hear of no move.
    QVERIFY(!(sender == &mover ? waiter : mover).client->sees("move_applied", 150));
    // The right move is still accepted afterwards.
    mover.client->send({{"type", "move"}, {"move", legal.toJson()}});
    // Acceptance afterwards shows a refused move leaves the game playable.
    QCOMPARE(waiter.client->waitFor("move_applied")["byPlayer"].toInt(), 1);
  }
};

QTEST_GUILESS_MAIN(TstServerGames)
#include "tst_server_games.moc"
