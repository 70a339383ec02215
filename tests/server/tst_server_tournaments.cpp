// Registration through the real server: fees and refunds, every refusal of a registration, a cancelled
// tournament refunding everyone, and a tournament a player makes, finds by code and joins with its
// password. Money cases end with the ledger check.
#include <QtTest>

#include "matchmaking_handler.h"
#include "tournament_support.h"

// Each test gets a fresh server from init and loses it in cleanup, so database rows, balances and
// notifications never carry over from one test to the next.
class TstServerTournaments : public QObject {
  Q_OBJECT

  std::unique_ptr<TestServer> _server;
  TournamentPlayers _t;

  // Builds a stored password in the form salt-hex, a colon, then hash-hex, using the server's own
  // hashPassword, so a tournament seeded with hashed("sesame") accepts exactly the password
  // "sesame".
  static QString hashed(const QString& password) {
    const QByteArray salt = QByteArray("0123456789abcdef");
    return QString::fromLatin1(salt.toHex() + ':' + MatchmakingHandler::hashPassword(password, salt).toHex());
  }

 private slots:
  // If the test PKI failed to load, QtTest skips every test rather than starting servers that
  // cannot work.
  void initTestCase() { QVERIFY(TestPki::instance().ok); }
  void init() {
    _server = std::make_unique<TestServer>();
    QVERIFY(_server->start());
    // Assigning {} value-initializes every member, the server pointer included, so the pointer
    // must be set after this line, not before.
    _t = {};
    _t.server = _server.get();
  }
  void cleanup() {
    // Clients are dropped while their server still runs; resetting the server first would leave
    // them connected to a server that is gone.
    _t.clients.clear();
    _server.reset();
  }

  // The fee is taken on registering and given back on withdrawing; registering again is a new fee.
  void feeAndWithdrawal() {
    TestClient* a = _t.player("Fee", true, 150);
    QVERIFY(a);
    // The player starts with 150 and the fee is 100; every balance check below follows from those
    // two numbers.
    const qint64 id = _t.tournament("registering", 8, {{"entry_fee", 100}});
    a->send({{"type", "get_tournament"}, {"id", id}});
    // Before joining, the player's view of the tournament says not registered.
    QCOMPARE(a->waitFor("tournament")["isRegistered"].toBool(), false);
    QCOMPARE(_t.join(a, id), QString("ok"));
    // Paying the fee: 150 − 100 = 50.
    QCOMPARE(_t.baraa(a->publicId), 50);
    // Joining also pushes the tournament again, now counting this player as its one registrant.
    const QJsonObject pushed = a->waitFor("tournament");
    QCOMPARE(pushed["isRegistered"].toBool(), true);
    QCOMPARE(pushed["registered"].toInt(), 1);
    // A second join by a registered player is refused with "already".
    QCOMPARE(_t.join(a, id), QString("already"));
    // Only one tournament_open notification exists, although join was called twice.
    QCOMPARE(_t.notifications(a->publicId, "tournament_open"), 1);

    QCOMPARE(_t.ask(a, {{"type", "leave_tournament"}, {"id", id}})["status"].toString(), QString("left"));
    // Withdrawing returns the fee: 50 + 100 = 150.
    QCOMPARE(_t.baraa(a->publicId), 150);
    QCOMPARE(_t.ask(a, {{"type", "leave_tournament"}, {"id", id}})["status"].toString(),
             QString("not_found"));
    // Joining again after withdrawing charges a new fee, so the balance is back to 50.
    QCOMPARE(_t.join(a, id), QString("ok"));
    QCOMPARE(_t.baraa(a->publicId), 50);
    // Ledger refs for this tournament match "t<id>#…", for example "t7#%" when id is 7. The three
    // rows are the fee, the refund and the second fee.
    QCOMPARE(_server->hub()
                 .db()
                 .scalar("SELECT COUNT(*) FROM ledger WHERE public_id = ? AND ref LIKE ?",
                         {a->publicId, QString("t%1#%").arg(id)})
                 .toInt(),
             3);
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  // Each row sets up one tournament and one joiner with 100 and names the status that join must
  // return. The owner is always another player.
  void joinRefusals_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("visibility");
    QTest::addColumn<qint64>("fee");
    QTest::addColumn<QString>("wilaya");  // the player's
    QTest::addColumn<bool>("account");
    QTest::addColumn<bool>("full");
    // A null QString means the join carries no password at all, which is different from sending a
    // wrong one.
    QTest::addColumn<QString>("password");  // sent; null for none
    QTest::addColumn<QString>("expected");
    QTest::newRow("guest") << "weekly"
                           << "registering"
                           << "public" << qint64(0) << "" << false << false << QString() << "guest";
    QTest::newRow("not open yet") << "weekly"
                                  << "upcoming"
                                  << "public" << qint64(0) << "" << true << false << QString() << "closed";
    QTest::newRow("running") << "weekly"
                             << "running"
                             << "public" << qint64(0) << "" << true << false << QString() << "closed";
    QTest::newRow("national") << "national"
                              << "qualifying"
                              << "public" << qint64(0) << "" << true << false << QString() << "closed";
    QTest::newRow("full") << "weekly"
                          << "registering"
                          << "public" << qint64(0) << "" << true << true << QString() << "full";
    // A fee of 500 against a balance of 100 is refused as "poor".
    QTest::newRow("poor") << "weekly"
                          << "registering"
                          << "public" << qint64(500) << "" << true << false << QString() << "poor";
    // Private rows are seeded with hashed("sesame"). Sending no password, or "open", gives
    // wrong_password, and only "sesame" is let in.
    QTest::newRow("no password") << "player"
                                 << "registering"
                                 << "private" << qint64(0) << "" << true << false << QString()
                                 << "wrong_password";
    QTest::newRow("wrong password") << "player"
                                    << "registering"
                                    << "private" << qint64(0) << "" << true << false << "open"
                                    << "wrong_password";
    QTest::newRow("password") << "player"
                              << "registering"
                              << "private" << qint64(0) << "" << true << false << "sesame"
                              << "ok";
    QTest::newRow("not a friend") << "player"
                                  << "registering"
                                  << "friends" << qint64(0) << "" << true << false << QString()
                                  << "not_friend";
    // State tournaments are fixed to wilaya "02". A joiner with "" gets no_wilaya, "01" gets
    // wrong_wilaya and "02" gets ok.
    QTest::newRow("no wilaya") << "state"
                               << "registering"
                               << "public" << qint64(0) << "" << true << false << QString() << "no_wilaya";
    QTest::newRow("other wilaya") << "state"
                                  << "registering"
                                  << "public" << qint64(0) << "01" << true << false << QString()
                                  << "wrong_wilaya";
    QTest::newRow("own wilaya") << "state"
                                << "registering"
                                << "public" << qint64(0) << "02" << true << false << QString() << "ok";
  }
  void joinRefusals() {
    QFETCH(QString, kind);
    QFETCH(QString, status);
    QFETCH(QString, visibility);
    QFETCH(qint64, fee);
    QFETCH(QString, wilaya);
    QFETCH(bool, account);
    QFETCH(bool, full);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    TestClient* owner = _t.player("Owner");
    TestClient* a = _t.player("Joiner", account, 100);
    QVERIFY(owner && a);
    // The joiner's wilaya is written straight into the database. Every row but the two with a
    // wilaya writes the empty string.
    QVERIFY(
        _server->hub().db().exec("UPDATE players SET wilaya = ? WHERE public_id = ?", {wilaya, a->publicId}));
    // Capacity is 4. The tournament gets a wilaya only for the state kind and a password hash only
    // for private visibility, so each row changes just what it tests.
    const qint64 id = _t.tournament(status, 4,
                                    {{"kind", kind},
                                     {"visibility", visibility},
                                     {"entry_fee", fee},
                                     {"wilaya", kind == "state" ? "02" : ""},
                                     {"owner", owner->publicId},
                                     {"password_hash", visibility == "private" ? hashed("sesame") : ""}});
    QVERIFY(id > 0);
    // Four registrations are inserted straight into the database as TZ-FULL00 to TZ-FULL03,
    // filling capacity 4 without paying any fees.
    for (int i = 0; full && i < 4; ++i)
      QVERIFY(_server->hub().db().exec(
          "INSERT INTO tournament_players (tournament_id, public_id, joined_at) VALUES (?, ?, 1)",
          {id, QString("TZ-FULL0%1").arg(i)}));
    QCOMPARE(_t.join(a, id, password), expected);
    // The balance stays 100 in every row. Refused joins take nothing, and the two rows that
    // succeed have a fee of 0.
    QCOMPARE(_t.baraa(a->publicId), 100);
    // An id 1000 past the one just created is taken as unknown and gives not_found.
    QCOMPARE(_t.join(a, id + 1000), QString("not_found"));
  }

  // Fewer players than the minimum at the start: cancelled, every fee back, every player told.
  void tooFewPlayersCancel() {
    TestClient* a = _t.player("A", true, 100);
    TestClient* b = _t.player("B", true, 100);
    TestClient* c = _t.player("C", true, 100);
    QVERIFY(a && b && c);
    // Three players join a tournament for 8 with a fee of 40, so each balance drops from 100 to
    // 60.
    const qint64 id = _t.tournament("registering", 8, {{"entry_fee", 40}});
    for (TestClient* p : {a, b, c}) QCOMPARE(_t.join(p, id), QString("ok"));
    QCOMPARE(_t.baraa(a->publicId), 60);
    a->send({{"type", "get_tournament"}, {"id", id}});
    QVERIFY(!a->waitFor("tournament").isEmpty());
    // The tournament starts with 3 of its 8 places taken.
    QVERIFY(_t.startNow(id));
    // This waits for a detail whose status has become cancelled. An empty result means none
    // arrived.
    const QJsonObject d = _t.detailWhere(a, [](const QJsonObject& d) {
      return d["tournament"].toObject()["status"].toString() == "cancelled";
    });
    QVERIFY(!d.isEmpty());
    QVERIFY(d["matches"].toArray().isEmpty());
    for (TestClient* p : {a, b, c}) {
      // Every fee of 40 is returned, and each player has exactly one tournament_end notification
      // with that text.
      QCOMPARE(_t.baraa(p->publicId), 100);
      QCOMPARE(_t.notifications(p->publicId, "tournament_end", QStringLiteral("أُلغيت البطولة")), 1);
    }
    // Once cancelled, withdrawing is refused as closed, not as not_found.
    QCOMPARE(_t.ask(a, {{"type", "leave_tournament"}, {"id", id}})["status"].toString(), QString("closed"));
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  // Each row overrides fields of the valid base request built in createRefusals. Only the last row
  // is meant to create a tournament.
  void createRefusals_data() {
    QTest::addColumn<bool>("account");
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("guest") << false << QJsonObject() << "guest";
    QTest::newRow("blank name") << true << QJsonObject{{"name", "   "}} << "bad_name";
    // A name of 41 copies of U+0628 is refused as bad_name.
    QTest::newRow("long name") << true << QJsonObject{{"name", QString(41, QChar(0x0628))}} << "bad_name";
    QTest::newRow("capacity") << true << QJsonObject{{"capacity", 6}} << "bad_request";
    // A startsAt of 1000 lies long before now; the base request uses now plus one hour.
    QTest::newRow("too soon") << true << QJsonObject{{"startsAt", 1000}} << "bad_request";
    QTest::newRow("private without password")
        << true << QJsonObject{{"visibility", "private"}} << "bad_request";
    QTest::newRow("fee too high") << true << QJsonObject{{"entryFee", 100001}} << "bad_request";
    // An entry fee of 500 against a maker's balance of 100 gives "poor".
    QTest::newRow("poor") << true << QJsonObject{{"entryFee", 500}} << "poor";
    // A name holding markup and a control character is still created.
    QTest::newRow("markup is text") << true << QJsonObject{{"name", "<b>كأس</b>\x07"}} << "created";
  }
  void createRefusals() {
    QFETCH(bool, account);
    QFETCH(QJsonObject, changes);
    QFETCH(QString, expected);
    TestClient* a = _t.player("Maker", account, 100);
    QVERIFY(a);
    QJsonObject m{{"type", "create_tournament"},
                  {"name", "كأس الحي"},
                  {"capacity", 4},
                  {"entryFee", 0},
                  {"visibility", "public"},
                  {"format", "single_elim"},
                  {"startsAt", ServerHub::now() + 3600 * 1000}};
    // Keys from the row replace the base fields of the same name; any other key is added.
    for (auto it = changes.begin(); it != changes.end(); ++it) m[it.key()] = it.value();
    QCOMPARE(_t.ask(a, m)["status"].toString(), expected);
    // The balance stays 100 in every row. The base fee is 0, and refused requests charge nothing.
    QCOMPARE(_t.baraa(a->publicId), 100);
    // A tournament row exists only when creation succeeded, because each test starts with an empty
    // server.
    QCOMPARE(_server->hub().db().scalar("SELECT COUNT(*) FROM tournaments").toInt(),
             expected == "created" ? 1 : 0);
  }

  // A private tournament: the owner pays and is registered at once, another player finds it by its code
  // and joins with the password; only they see the code, and the champion would take the pooled fees.
  void privateTournamentByCode() {
    TestClient* owner = _t.player("Owner", true, 100);
    TestClient* a = _t.player("Friend", true, 100);
    // The outsider has a balance of 0, so even the right password cannot pay its fee later.
    TestClient* outsider = _t.player("Outsider", true, 0);
    QVERIFY(owner && a && outsider);
    // The name is sent with spaces at both ends and comes back trimmed. The fee is 30.
    const QJsonObject created = _t.ask(owner, {{"type", "create_tournament"},
                                               {"name", "  دوري الأصدقاء  "},
                                               {"description", "بيننا فقط"},
                                               {"capacity", 8},
                                               {"entryFee", 30},
                                               {"visibility", "private"},
                                               {"password", "sesame"},
                                               {"format", "double_elim"},
                                               {"startsAt", ServerHub::now() + 600 * 1000}});
    QCOMPARE(created["status"].toString(), QString("created"));
    const qint64 id = created["id"].toInteger();
    // The owner pays at creation and is registered at once: 100 − 30 = 70.
    QCOMPARE(_t.baraa(owner->publicId), 70);
    QCOMPARE(_t.status(id), QString("registering"));

    owner->send({{"type", "get_tournament"}, {"id", id}});
    const QJsonObject mine = owner->waitFor("tournament");
    const QJsonObject rec = mine["tournament"].toObject();
    QCOMPARE(rec["name"].toString(), QString("دوري الأصدقاء"));
    QCOMPARE(rec["kind"].toString(), QString("player"));
    QCOMPARE(rec["hasPassword"].toBool(), true);
    QCOMPARE(rec["ownerName"].toString(), QString("Owner"));
    // The prize pools the fees paid so far, which is one fee of 30.
    QCOMPARE(rec["prizeBaraa"].toInt(), 30);
    QCOMPARE(mine["isOwner"].toBool(), true);
    QCOMPARE(mine["isRegistered"].toBool(), true);
    const QString code = rec["code"].toString();
    // The code is six characters drawn from A–Z and 2–9.
    QVERIFY(QRegularExpression("^[A-Z2-9]{6}$").match(code).hasMatch());

    // Not listed to others, and not opened by its id alone.
    outsider->send({{"type", "get_tournaments"}});
    QVERIFY(outsider->waitFor("tournaments")["tournaments"].toArray().isEmpty());
    QCOMPARE(_t.ask(outsider, {{"type", "get_tournament"}, {"id", id}})["status"].toString(),
             QString("not_found"));
    // An unknown code gives no_code.
    QCOMPARE(_t.ask(a, {{"type", "find_tournament"}, {"code", "ZZZZZZ"}})["status"].toString(),
             QString("no_code"));

    // The code is sent in lower case and still finds the tournament. Its reply leaves the code
    // out, since the finder has not joined yet.
    const QJsonObject found =
        _t.ask(a, {{"type", "find_tournament"}, {"code", code.toLower()}}, "tournament");
    QCOMPARE(found["tournament"].toObject()["id"].toInteger(), id);
    QVERIFY(!found["tournament"].toObject().contains("code"));
    // A wrong password is refused before any charge, so the balance stays at 100.
    QCOMPARE(_t.join(a, id, "wrong"), QString("wrong_password"));
    QCOMPARE(_t.baraa(a->publicId), 100);
    QCOMPARE(_t.join(a, id, "sesame"), QString("ok"));
    QCOMPARE(_t.baraa(a->publicId), 70);
    // This waits for the push that counts two registrants. The joiner now sees the code, and the
    // prize is 2 × 30 = 60.
    const QJsonObject after =
        _t.detailWhere(a, [](const QJsonObject& d) { return d["registered"].toInt() == 2; });
    QCOMPARE(after["tournament"].toObject()["code"].toString(), code);
    QCOMPARE(after["tournament"].toObject()["prizeBaraa"].toInt(), 60);
    // The outsider's password is right, but a balance of 0 cannot pay 30.
    QCOMPARE(_t.join(outsider, id, "sesame"), QString("poor"));

    // Once registered, the friend finds the private tournament in the list, as its only entry.
    a->send({{"type", "get_tournaments"}});
    const QJsonArray listed = a->waitFor("tournaments")["tournaments"].toArray();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0].toObject()["id"].toInteger(), id);
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }
};

QTEST_MAIN(TstServerTournaments)
#include "tst_server_tournaments.moc"
