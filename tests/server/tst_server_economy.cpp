// Spending through the real server: the catalogue in the profile, buying, converting baraa into oud, gifts
// and oud gifts inside a game, a request repeated after a reconnect, and the looks others see of a player
// who shows what he does not own. Every case ends with the ledger check.
#include <QtTest>

#include "economy/ledger.h"
#include "server_fixture.h"

// Each test gets a fresh server in init. cleanup drops the clients before the server, and every
// test ends by requiring an empty ledgerProblems().
class TstServerEconomy : public QObject {
  Q_OBJECT

  std::unique_ptr<TestServer> _server;
  // Owns every client; the raw pointers that player() returns stay valid until cleanup.
  std::vector<std::unique_ptr<TestClient>> _clients;
  // Counter behind fresh guest ids g_econ_1, g_econ_2 and so on, reset with each test object.
  int _guest = 0;

  // A connected, greeted player; `guestId` empty for a fresh one.
  TestClient* player(const QString& name, const QJsonObject& extra = {}, QString guestId = {}) {
    // The client is kept even when open or hello fails, in which case nullptr is returned. Passing
    // an earlier guestId reconnects as the same player.
    _clients.push_back(std::make_unique<TestClient>());
    TestClient* c = _clients.back().get();
    if (guestId.isEmpty()) guestId = QString("g_econ_%1").arg(++_guest);
    if (!c->open(_server->port()) || c->hello(guestId, name, extra).isEmpty()) return nullptr;
    return c;
  }

  // What an operator's grant is: booked through the ledger, never written into the balance.
  bool grant(const QString& publicId, qint64 baraa, qint64 oud) {
    // Both bookings run in one Transaction. `&&` stops at the first booking that is not ok, and
    // commit is only reached when both succeeded.
    Database& db = _server->hub().db();
    Transaction tx(db);
    return ledger::book(db, publicId, ledger::kBaraa, baraa, "opening", "", 1) == ledger::Booked::ok &&
           ledger::book(db, publicId, ledger::kOud, oud, "opening", "", 1) == ledger::Booked::ok &&
           tx.commit();
  }

  QPair<qint64, qint64> wallet(const QString& publicId) {
    // Reads the stored balances, not a reply. An unknown player gives (-1, -1), so a comparison
    // with real balances fails.
    const auto p = _server->hub().players().load(publicId);
    return p ? qMakePair(p->baraa, p->oud) : qMakePair(qint64(-1), qint64(-1));
  }

  int giftRows(const QString& sender) {
    // Counts every recorded gift by the sender, paid or free.
    return _server->hub().db().scalar("SELECT COUNT(*) FROM gifts WHERE sender = ?", {sender}).toInt();
  }

  bool giveAccount(const QString& publicId) {
    // Inserts the account row directly. Phone and username come from the last six characters of
    // the id: an id ending "abc123" gets "+222abc123" and "uabc123". The hash is never checked
    // here.
    return _server->hub().db().exec(
        "INSERT INTO accounts (phone, public_id, username, pw_hash, created_at) VALUES (?, ?, ?, ?, 1)",
        {"+222" + publicId.right(6), publicId, "u" + publicId.right(6), "$argon2id$unused"});
  }

  // `loser` resigns; both have read the end and the profile that follows it.
  static bool resign(TestClient* loser, TestClient* winner) {
    // Both clients are cleared after reading, so later waitFor calls cannot pick up this game's
    // messages.
    loser->send({{"type", "resign"}});
    for (TestClient* c : {loser, winner}) {
      if (c->waitFor("game_over").isEmpty() || c->waitFor("profile").isEmpty()) return false;
      c->clear();
    }
    return true;
  }

  static QJsonObject request(TestClient* c, const QJsonObject& msg) {
    // Economy requests are answered with a profile_update; this returns the next one that arrives.
    c->send(msg);
    return c->waitFor("profile_update");
  }

 private slots:
  void initTestCase() { QVERIFY(TestPki::instance().ok); }
  void init() {
    _server = std::make_unique<TestServer>();
    QVERIFY(_server->start());
  }
  void cleanup() {
    _clients.clear();
    _server.reset();
  }

  void profileCarriesTheCatalogue() {
    TestClient* a = player("Cat");
    QVERIFY(a);
    a->send({{"type", "get_profile"}});
    const QJsonObject p = a->waitFor("profile");
    const QJsonArray cat = p["catalog"].toArray();
    // 55 items. The marks give the first index of each type: 14 sticks (0–13), 14 dung (14–27), 10
    // boards (28–37), 9 frames (38–46) and 8 rooms (47–54).
    QCOMPARE(cat.size(), 55);
    // Each type's items in the store's order, the free default first.
    const QList<QPair<int, QString>> marks = {{0, "stick_default"},  {13, "stick_fire"}, {14, "dung_default"},
                                              {28, "board_default"}, {38, "frame_none"}, {47, "room_default"},
                                              {54, "room_diamond"}};
    for (const auto& [i, id] : marks) QCOMPARE(cat[i].toObject()["id"].toString(), id);
    const QJsonObject jade = cat[11].toObject();
    QCOMPARE(jade, (QJsonObject{{"id", "stick_jade"},
                                {"type", "stickSkin"},
                                {"name", "يشم لامع"},
                                {"price", 6000},
                                {"currency", "baraa"},
                                {"rarity", "epic"}}));
    QCOMPARE(cat[54].toObject()["price"].toInt(), 150);
    QCOMPARE(cat[54].toObject()["currency"].toString(), QString("oud"));
    // A new player owns nothing; the free defaults are not listed as owned.
    QCOMPARE(p["owned"].toArray(), QJsonArray());
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  void buy_data() {
    QTest::addColumn<QJsonValue>("item");
    QTest::addColumn<qint64>("baraa");
    QTest::addColumn<qint64>("oud");
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("baraaAfter");
    QTest::addColumn<qint64>("oudAfter");
    // Sticks cost baraa and frame_gold costs oud. 6000 − 6000 leaves 0 baraa, and 31 − 30 leaves 1
    // oud. A failed purchase leaves both balances as granted, and 100000 baraa cannot stand in for
    // missing oud.
    QTest::newRow("baraa, exactly enough")
        << QJsonValue("stick_jade") << qint64(6000) << qint64(5) << "ok" << qint64(0) << qint64(5);
    QTest::newRow("baraa, one short") << QJsonValue("stick_jade") << qint64(5999) << qint64(500)
                                      << "insufficient" << qint64(5999) << qint64(500);
    QTest::newRow("oud") << QJsonValue("frame_gold") << qint64(10) << qint64(31) << "ok" << qint64(10)
                         << qint64(1);
    QTest::newRow("oud item, baraa does not pay for it")
        << QJsonValue("frame_gold") << qint64(100000) << qint64(29) << "insufficient" << qint64(100000)
        << qint64(29);
    QTest::newRow("unknown item") << QJsonValue("stick_gold") << qint64(100000) << qint64(1000) << "unknown"
                                  << qint64(100000) << qint64(1000);
    // A non-string itemId counts as unknown, and free defaults answer "owned" without any charge.
    QTest::newRow("not a text") << QJsonValue(7) << qint64(100) << qint64(0) << "unknown" << qint64(100)
                                << qint64(0);
    QTest::newRow("free default") << QJsonValue("board_default") << qint64(100) << qint64(0) << "owned"
                                  << qint64(100) << qint64(0);
    QTest::newRow("no frame") << QJsonValue("frame_none") << qint64(100) << qint64(0) << "owned"
                              << qint64(100) << qint64(0);
  }

  void buy() {
    QFETCH(QJsonValue, item);
    QFETCH(qint64, baraa);
    QFETCH(qint64, oud);
    QFETCH(QString, status);
    QFETCH(qint64, baraaAfter);
    QFETCH(qint64, oudAfter);
    TestClient* a = player("Buyer");
    QVERIFY(a && grant(a->publicId, baraa, oud));
    // The reply wallet and the stored balances are both checked, so a reply that disagrees with
    // the database fails.
    const QJsonObject u = request(a, {{"type", "buy_item"}, {"itemId", item}});
    QCOMPARE(u["reason"].toString(), QString("buy"));
    QCOMPARE(u["status"].toString(), status);
    QCOMPARE(u["wallet"].toObject()["baraa"].toInteger(), baraaAfter);
    QCOMPARE(u["wallet"].toObject()["oud"].toInteger(), oudAfter);
    QCOMPARE(wallet(a->publicId), qMakePair(baraaAfter, oudAfter));
    const QJsonArray owned = u["owned"].toArray();
    // The item appears in `owned` only on success; an "owned" status for a default does not add
    // it.
    QCOMPARE(owned.contains(item), status == "ok");
    if (status == "ok") QCOMPARE(u["item"], item);
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  void buyingTwiceChargesOnce() {
    TestClient* a = player("Twice");
    QVERIFY(a && grant(a->publicId, 5000, 0));
    // frame_rope costs 800 baraa, so 5000 drops to 4200, and the second attempt charges nothing.
    QCOMPARE(request(a, {{"type", "buy_item"}, {"itemId", "frame_rope"}})["status"].toString(),
             QString("ok"));
    const QJsonObject again = request(a, {{"type", "buy_item"}, {"itemId", "frame_rope"}});
    QCOMPARE(again["status"].toString(), QString("owned"));
    QCOMPARE(again["owned"].toArray(), QJsonArray({"frame_rope"}));
    QCOMPARE(wallet(a->publicId), qMakePair(qint64(4200), qint64(0)));
    a->send({{"type", "get_profile"}});
    QCOMPARE(a->waitFor("profile")["owned"].toArray(), QJsonArray({"frame_rope"}));
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  void convert_data() {
    QTest::addColumn<qint64>("baraa");
    QTest::addColumn<int>("gained");
    QTest::addColumn<qint64>("baraaAfter");
    // 200 baraa buys one oud, at most one per request. 1000 baraa gives 1 oud and leaves 800; 199
    // gives nothing.
    QTest::newRow("199 baraa: nothing") << qint64(199) << 0 << qint64(199);
    QTest::newRow("200 baraa: one oud") << qint64(200) << 1 << qint64(0);
    QTest::newRow("one oud per request") << qint64(1000) << 1 << qint64(800);
  }

  void convert() {
    QFETCH(qint64, baraa);
    QFETCH(int, gained);
    QFETCH(qint64, baraaAfter);
    TestClient* a = player("Changer");
    QVERIFY(a && grant(a->publicId, baraa, 0));
    const QJsonObject u = request(a, {{"type", "convert_currency"}});
    QCOMPARE(u["reason"].toString(), QString("convert"));
    QCOMPARE(u["oudGained"].toInt(), gained);
    QCOMPARE(u["wallet"].toObject()["baraa"].toInteger(), baraaAfter);
    QCOMPARE(wallet(a->publicId), qMakePair(baraaAfter, qint64(gained)));
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  // A paid gift, a free one and the refusals, inside a friendly game with a spectator watching.
  void giftsInAGame() {
    // A paid gift, a free gift and the refusals, inside a friendly game watched by a spectator. c
    // never joins a game.
    TestClient *a = player("Giver"), *b = player("Taker"), *s = player("Watcher"), *c = player("Outsider");
    QVERIFY(a && b && s && c && grant(a->publicId, 1000, 0));
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    a->send({{"type", "list_matches"}});
    // On a fresh server the friendly game is the only listed match.
    const QString gameId = a->waitFor("matches_list")["matches"].toArray()[0].toObject()["gameId"].toString();
    s->send({{"type", "spectate"}, {"gameId", gameId}});
    QVERIFY(!s->waitFor("spectate_started").isEmpty());

    QJsonObject u = request(a, {{"type", "gift"}, {"giftId", "gift_camel"}, {"requestId", "camel-1"}});
    QCOMPARE(u["reason"].toString(), QString("gift"));
    QCOMPARE(u["status"].toString(), QString("ok"));
    // gift_camel costs 300 baraa: 1000 → 700.
    QCOMPARE(u["wallet"].toObject()["baraa"].toInt(), 700);
    for (TestClient* seen : {b, s}) {
      const QJsonObject r = seen->waitFor("gift_recv");
      QCOMPARE(r["giftId"].toString(), QString("gift_camel"));
      QCOMPARE(r["from"].toString(), QString("Giver"));
    }
    QCOMPARE(wallet(b->publicId), qMakePair(qint64(0), qint64(0)));  // the receiver's wallet stays
    // The same request again is answered again and applied once.
    QCOMPARE(request(a, {{"type", "gift"}, {"giftId", "gift_camel"}, {"requestId", "camel-1"}}), u);
    QVERIFY(!b->sees("gift_recv", 300));

    // gift_rose is free: the wallet stays at 700 and a gift row is still recorded.
    u = request(a, {{"type", "gift"}, {"giftId", "gift_rose"}});
    QCOMPARE(u["status"].toString(), QString("ok"));
    QCOMPARE(s->waitFor("gift_recv")["giftId"].toString(), QString("gift_rose"));
    // gift_cup costs more than the 700 left, and gift_bomb is not in the list; neither is
    // recorded.
    QCOMPARE(request(a, {{"type", "gift"}, {"giftId", "gift_cup"}})["status"].toString(),
             QString("insufficient"));
    QCOMPARE(request(a, {{"type", "gift"}, {"giftId", "gift_bomb"}})["status"].toString(),
             QString("unknown"));
    QCOMPARE(request(c, {{"type", "gift"}, {"giftId", "gift_rose"}})["status"].toString(),
             QString("not_in_game"));
    QCOMPARE(wallet(a->publicId), qMakePair(qint64(700), qint64(0)));
    // Two rows: the camel and the rose. The repeat and the refusals add none.
    QCOMPARE(giftRows(a->publicId), 2);  // free gifts count too
    QCOMPARE(giftRows(c->publicId), 0);
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  // Free gifts share the chat allowance: a burst beyond it is dropped.
  void freeGiftsAreLimited() {
    // Twelve free gifts are sent at once. The profile answer is awaited before counting the rows,
    // and at least one but fewer than twelve must be recorded.
    TestClient *a = player("Flood"), *b = player("Quiet");
    QVERIFY(a && b);
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    for (int i = 0; i < 12; ++i) a->send({{"type", "gift"}, {"giftId", "gift_tea"}});
    a->send({{"type", "get_profile"}});
    QVERIFY(!a->waitFor("profile").isEmpty());
    QVERIFY(giftRows(a->publicId) < 12);
    QVERIFY(giftRows(a->publicId) >= 1);
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  void oudGift_data() {
    QTest::addColumn<QJsonValue>("amount");
    QTest::addColumn<qint64>("senderOud");
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("received");
    // The sender pays the whole amount and the receiver gets it minus a fee. 100 → 90, 2000 →
    // 1800, 5 → 4, while 1 arrives whole. 2001 is over the limit even with 5000 held, and zero,
    // fractions and text are bad requests.
    QTest::newRow("100: fee 10") << QJsonValue(100) << qint64(2000) << "ok" << qint64(90);
    QTest::newRow("the limit, 2000: fee 200") << QJsonValue(2000) << qint64(2000) << "ok" << qint64(1800);
    QTest::newRow("2001: too much") << QJsonValue(2001) << qint64(5000) << "too_much" << qint64(0);
    QTest::newRow("1: no fee") << QJsonValue(1) << qint64(1) << "ok" << qint64(1);
    QTest::newRow("5: fee rounds up to 1") << QJsonValue(5) << qint64(5) << "ok" << qint64(4);
    QTest::newRow("more than held") << QJsonValue(11) << qint64(10) << "insufficient" << qint64(0);
    QTest::newRow("zero") << QJsonValue(0) << qint64(10) << "bad_request" << qint64(0);
    QTest::newRow("a fraction") << QJsonValue(2.5) << qint64(10) << "bad_request" << qint64(0);
    QTest::newRow("text") << QJsonValue("10") << qint64(10) << "bad_request" << qint64(0);
  }

  void oudGift() {
    QFETCH(QJsonValue, amount);
    QFETCH(qint64, senderOud);
    QFETCH(QString, status);
    QFETCH(qint64, received);
    TestClient *a = player("Generous"), *b = player("Lucky"), *s = player("Watcher");
    // Only the sender is given an account, so the receiver needs none.
    QVERIFY(a && b && s && grant(a->publicId, 0, senderOud) && giveAccount(a->publicId));
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    a->send({{"type", "list_matches"}});
    s->send({{"type", "spectate"},
             {"gameId", a->waitFor("matches_list")["matches"].toArray()[0].toObject()["gameId"]}});
    QVERIFY(!s->waitFor("spectate_started").isEmpty());
    const QJsonObject u = request(a, {{"type", "gift_oud"}, {"amount", amount}});
    QCOMPARE(u["reason"].toString(), QString("gift_oud"));
    QCOMPARE(u["status"].toString(), status);
    // On a refusal nothing leaves the sender, so both checks below expect senderOud unchanged.
    const qint64 sent = status == "ok" ? amount.toInteger() : 0;
    QCOMPARE(u["wallet"].toObject()["oud"].toInteger(), senderOud - sent);
    QCOMPARE(wallet(a->publicId).second, senderOud - sent);
    QCOMPARE(wallet(b->publicId).second, received);
    if (status == "ok") {
      for (TestClient* seen : {b, s}) {
        const QJsonObject r = seen->waitFor("gift_recv");
        QCOMPARE(r["giftId"].toString(), QString("oud"));
        QCOMPARE(r["amount"].toInteger(), received);
        QCOMPARE(r["from"].toString(), QString("Generous"));
      }
      // The receiver also gets its own profile_update carrying the new oud balance.
      const QJsonObject mine = b->waitFor("profile_update");
      QCOMPARE(mine["reason"].toString(), QString("gift_recv"));
      QCOMPARE(mine["wallet"].toObject()["oud"].toInteger(), received);
    } else {
      // On a refusal, no gift_recv reaches the receiver within 200 ms.
      QVERIFY(!b->sees("gift_recv", 200));
    }
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  void oudGiftNeedsAnAccountAndAGame() {
    TestClient *a = player("Guest"), *b = player("Other"), *c = player("Alone");
    QVERIFY(a && b && c && grant(a->publicId, 0, 100) && grant(c->publicId, 0, 100) &&
            giveAccount(c->publicId));
    Seat sa, sb;
    QVERIFY(meetFriendly(*a, *b, sa, sb));
    // a is in a game but has no account; c has an account but no game. Neither gift moves any oud.
    QCOMPARE(request(a, {{"type", "gift_oud"}, {"amount", 10}})["status"].toString(), QString("no_account"));
    QCOMPARE(request(c, {{"type", "gift_oud"}, {"amount", 10}})["status"].toString(), QString("not_in_game"));
    QCOMPARE(wallet(a->publicId).second, 100);
    QCOMPARE(wallet(b->publicId).second, 0);
    QCOMPARE(wallet(c->publicId).second, 100);
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  // A request resent after a reconnect is answered as the first time and applied once.
  void repeatedRequestAfterReconnect() {
    // A fixed guestId lets the reconnect below return as the same player.
    TestClient* a = player("Again", {}, "g_econ_again");
    QVERIFY(a && grant(a->publicId, 1000, 0));
    const QJsonObject bought =
        request(a, {{"type", "buy_item"}, {"itemId", "frame_rope"}, {"requestId", "00ff12ab34cd56ef"}});
    QCOMPARE(bought["status"].toString(), QString("ok"));
    const QJsonObject converted = request(a, {{"type", "convert_currency"}, {"requestId", "conv_1"}});
    QCOMPARE(converted["oudGained"].toInt(), 1);
    a->abort();
    TestClient* again = player("Again", {}, "g_econ_again");
    QVERIFY(again);
    QCOMPARE(again->publicId, a->publicId);
    QCOMPARE(
        request(again, {{"type", "buy_item"}, {"itemId", "frame_rope"}, {"requestId", "00ff12ab34cd56ef"}}),
        bought);
    QCOMPARE(request(again, {{"type", "convert_currency"}, {"requestId", "conv_1"}}), converted);
    // 1000 − 800 for frame_rope leaves 200, which converts to 1 oud. The repeats change nothing,
    // leaving (0, 1).
    QCOMPARE(wallet(a->publicId), qMakePair(qint64(0), qint64(1)));
    // A fresh id is a new request.
    QCOMPARE(request(again, {{"type", "convert_currency"}, {"requestId", "conv_2"}})["oudGained"].toInt(), 0);
    // An id the server cannot keep is refused, and nothing happens.
    const QJsonObject bad =
        request(again, {{"type", "buy_item"}, {"itemId", "frame_wood"}, {"requestId", "a b"}});
    // A requestId containing a space is refused with bad_request and buys nothing.
    QCOMPARE(bad["status"].toString(), QString("bad_request"));
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  // Looks the player does not own reach nobody; once bought (or earned) and said again in hello they do.
  void othersSeeOnlyOwnedLooks() {
    // The hello asks to show sticks, dung, a frame and a title the player does not own yet.
    const QJsonObject wished{
        {"skin", "stick_fire+dung_inferno"}, {"frame", "frame_camel"}, {"title", "wins_1000"}};
    TestClient *a = player("Show", wished, "g_econ_show"), *b = player("Eyes");
    QVERIFY(a && b);
    a->send({{"type", "queue_random"}});
    b->send({{"type", "queue_random"}});
    const QJsonObject before = b->waitFor("match_found")["opponent"].toObject();
    // Each half of the "stick+dung" skin falls back to its default separately; the unowned frame
    // and title are left out entirely.
    QCOMPARE(before["skin"].toString(), QString("stick_default+dung_default"));
    QVERIFY(!before.contains("frame"));
    QVERIFY(!before.contains("title"));
    QVERIFY(!a->waitFor("match_found").isEmpty());
    // Ends the game so both players are free to meet again in a room.
    QVERIFY(resign(a, b));
    // A room style the host does not own is the plain room for the guest.
    a->send({{"type", "create_room"},
             {"password", "pw"},
             {"config", QJsonObject{{"rounds", 1}, {"secondsPerMove", 0}, {"roomId", "room_diamond"}}}});
    const QString code = a->waitFor("room_created")["code"].toString();
    b->send({{"type", "join_room"}, {"code", code}, {"password", "pw"}});
    // The host does not own room_diamond, so the guest's match_found carries no room.
    QVERIFY(!b->waitFor("match_found").contains("room"));
    QVERIFY(!a->waitFor("match_found").isEmpty());
    QVERIFY(resign(a, b));

    // Earned a title, bought the sticks and the frame, and said hello again.
    Database& db = _server->hub().db();
    // The title counts as held once its achievement row exists.
    QVERIFY(db.exec("INSERT INTO achievements (public_id, achievement, earned_at) VALUES (?, 'wins_1000', 1)",
                    {a->publicId}));
    QVERIFY(grant(a->publicId, 0, 200));
    QCOMPARE(request(a, {{"type", "buy_item"}, {"itemId", "stick_fire"}})["status"].toString(),
             QString("ok"));
    QCOMPARE(request(a, {{"type", "buy_item"}, {"itemId", "frame_camel"}})["status"].toString(),
             QString("ok"));
    // The looks are only taken up again from a new hello, so the same wished object is sent once
    // more.
    QJsonObject hello = wished;
    hello["type"] = "hello";
    hello["guestId"] = "g_econ_show";
    hello["name"] = "Show";
    a->send(hello);
    QVERIFY(!a->waitFor("welcome").isEmpty());
    // Clears earlier messages so the next match_found read is from this match.
    a->clear();
    b->clear();
    a->send({{"type", "queue_random"}});
    b->send({{"type", "queue_random"}});
    const QJsonObject now = b->waitFor("match_found")["opponent"].toObject();
    // The player now owns stick_fire but still not dung_inferno, so only the stick half changes.
    QCOMPARE(now["skin"].toString(), QString("stick_fire+dung_default"));  // the pellets are still not owned
    QCOMPARE(now["frame"].toString(), QString("frame_camel"));
    QCOMPARE(now["title"].toString(), QString("wins_1000"));
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }
};

QTEST_GUILESS_MAIN(TstServerEconomy)
#include "tst_server_economy.moc"
