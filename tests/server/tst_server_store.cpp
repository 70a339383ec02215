// Storage on SQLite and on a throw-away PostgreSQL cluster: migrations, players, results exactly once,
// daily rewards, friendships, blocks, notifications, leaderboards and the season close.
#include <QtTest>

#include "database.h"
#include "pg_cluster.h"
#include "player_store.h"
#include "social_store.h"

// Every test with a _data companion runs once per backend() row, on SQLite and on PostgreSQL. The
// PostgreSQL rows are skipped, not failed, when the cluster could not be started.
class TstServerStore : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  // Started once in initTestCase. Each PostgreSQL row then gets its own new database from this
  // cluster.
  PgCluster _pg;
  bool _pgUp = false;
  // The reason the cluster did not start, shown in every PostgreSQL skip message.
  QString _pgWhy;
  // Shared by both backends and pre-incremented on every fresh() call, so each call gets a new
  // name (the third call gives t3.sqlite or tazra_t3) and no test sees another test's rows.
  int _serial = 0;

  // A fresh, migrated database of the row's backend.
  std::unique_ptr<Database> fresh(QString* address = nullptr) {
    QFETCH(QString, backend);
    QString location;
    if (backend == "postgres") {
      // A null database here is expected and becomes a skip in NEED_DB.
      if (!_pgUp) return nullptr;
      location = _pg.newDatabase(QString("tazra_t%1").arg(++_serial));
    } else {
      location = "sqlite:" + _dir.filePath(QString("t%1.sqlite").arg(++_serial));
    }
    // Lets migrations() reopen the very same location after dropping its handle.
    if (address) *address = location;
    QString error;
    auto db = Database::open(location, _dir.path(), &error);
    // Only a warning here; the failure itself is reported by NEED_DB's QVERIFY.
    if (!db) qWarning("open failed: %s", qPrintable(error));
    return db;
  }

  // The single column that fresh() and NEED_DB both fetch.
  void backends() {
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgres") << "postgres";
  }

// The skip check must come before QVERIFY(db); otherwise a missing cluster would show up as a
// failed test rather than a skipped one. The do/while(0) wrapper makes the macro act as one
// statement.
#define NEED_DB(db)                                                                              \
  do {                                                                                           \
    QFETCH(QString, backend);                                                                    \
    if (backend == "postgres" && !_pgUp) QSKIP(qPrintable("PostgreSQL unavailable: " + _pgWhy)); \
    QVERIFY(db);                                                                                 \
  } while (0)

  // Every test player gets the same default skin; the wilaya is empty unless one is given.
  static PublicFields pub(const QString& name, const QString& wilaya = {}) {
    PublicFields p;
    p.name = name;
    p.wilaya = wilaya;
    p.skin = "stick_default+dung_default";
    return p;
  }

 private slots:
  // A failed start only sets _pgUp to false and keeps the reason. The SQLite rows still run.
  void initTestCase() {
    _pgUp = _pg.start(&_pgWhy);
  }

  void migrations_data() {
    backends();
  }
  // Migrates a new database, stores a player and drops the handle. It then reopens the same
  // address, which must already be at the latest version and still hold the player.
  void migrations() {
    QString address;
    auto db = fresh(&address);
    NEED_DB(db);
    QCOMPARE(db->schemaVersion(), Database::latestVersion());
    PlayerStore store(*db);
    const auto p = store.hello("g_keep", pub("Keep"), 1);
    QVERIFY(p);
    // Dropping the handle here means the next open is a fresh start on a schema that already
    // exists.
    db.reset();
    // Opening again runs no migration twice and keeps the data.
    QString error;
    db = Database::open(address, _dir.path(), &error);
    QVERIFY2(db, qPrintable(error));
    QCOMPARE(db->schemaVersion(), Database::latestVersion());
    QCOMPARE(PlayerStore(*db).load(p->publicId)->pub.name, QString("Keep"));
  }

  void helloIsStable_data() {
    backends();
  }
  // The same guest key keeps its public id while its public fields are overwritten. A different
  // key gets a different id.
  void helloIsStable() {
    auto db = fresh();
    NEED_DB(db);
    PlayerStore store(*db);
    const QString hostile = "x'); DROP TABLE players; --";
    const auto first = store.hello("g_one", pub(hostile), 1);
    QVERIFY(first);
    // A public id is TZ- followed by exactly six uppercase letters or digits.
    QVERIFY(QRegularExpression("^TZ-[A-Z0-9]{6}$").match(first->publicId).hasMatch());
    PublicFields changed = pub("New name", "nkc");
    changed.avatar = "abc";
    const auto again = store.hello("g_one", changed, 2);
    QCOMPARE(again->publicId, first->publicId);
    QCOMPARE(again->pub.name, QString("New name"));
    QCOMPARE(again->pub.avatar, QString("abc"));
    // Read back through load(), so the new wilaya is checked as stored, not only in the value
    // hello returned.
    QCOMPARE(store.load(first->publicId)->pub.wilaya, QString("nkc"));
    const auto other = store.hello("g_two", pub(hostile), 3);
    QVERIFY(other->publicId != first->publicId);
    QCOMPARE(other->pub.name, hostile);
  }

  void resultRecordedOnce_data() {
    backends();
  }
  // Winner 1 is the first listed player. Outcome 1 marks the winner and -1 the loser, and the
  // winner earns first_win.
  void resultRecordedOnce() {
    auto db = fresh();
    NEED_DB(db);
    PlayerStore store(*db);
    const QString a = store.hello("g_a", pub("A"), 1)->publicId,
                  b = store.hello("g_b", pub("B"), 1)->publicId;
    MatchResult r;
    r.gameId = "g1";
    r.players = {a, b};
    r.winner = 1;
    r.scoreP1 = 1;
    r.reason = "win";
    r.moves = {12, 11};
    const auto outcomes = store.recordMatch(r, 10);
    QVERIFY(outcomes);
    QCOMPARE((*outcomes)[0].outcome, 1);
    QCOMPARE((*outcomes)[0].newAchievements, QStringList{"first_win"});
    QCOMPARE((*outcomes)[1].outcome, -1);
    // The game id decides duplicates, not the time. A second call for g1 fails and pays nothing.
    QVERIFY(!store.recordMatch(r, 11));  // the same game again pays nothing
    const auto pa = store.load(a), pb = store.load(b);
    // 40 and 5 are the pay for one game. A second payment would have doubled both balances.
    QCOMPARE(pa->baraa, 40);
    QCOMPARE(pa->wins, 1);
    QCOMPARE(pa->games, 1);
    QCOMPARE(pb->baraa, 5);
    QCOMPARE(pb->losses, 1);
    QCOMPARE(store.achievements(a), QStringList{"first_win"});
  }

  // A result naming an unknown player fails as a whole: no half-paid match, no result row.
  void resultRollsBackOnFailure_data() {
    backends();
  }
  // The second player does not exist. The whole record must fail and leave the first player's
  // balance, game count and the result table as they were.
  void resultRollsBackOnFailure() {
    auto db = fresh();
    NEED_DB(db);
    PlayerStore store(*db);
    const QString a = store.hello("g_a", pub("A"), 1)->publicId;
    MatchResult r;
    r.gameId = "g2";
    r.players = {a, "TZ-NOBODY"};
    r.winner = 1;
    r.moves = {12, 11};
    QVERIFY(!store.recordMatch(r, 10));
    QCOMPARE(store.load(a)->baraa, 0);
    QCOMPARE(store.load(a)->games, 0);
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM match_results").toInt(), 0);
  }

  void rankedResultMovesTheLadder_data() {
    backends();
  }
  // The first player wins every ranked game. Each game is one day apart, because repeated games
  // between the same two players on the same day move rank only for a few games.
  void rankedResultMovesTheLadder() {
    auto db = fresh();
    NEED_DB(db);
    PlayerStore store(*db);
    const QString a = store.hello("g_a", pub("A"), 1)->publicId,
                  b = store.hello("g_b", pub("B"), 1)->publicId;
    for (int i = 0; i < rank::kPlacementGames; ++i) {
      MatchResult r;
      r.gameId = QString("r%1").arg(i);
      r.players = {a, b};
      r.ranked = true;
      r.winner = 1;
      r.moves = {12, 11};
      // One game a day: the same two players move rank only in their first few games of a day.
      QVERIFY(store.recordMatch(r, i * 86400000LL));
    }
    const auto pa = store.load(a), pb = store.load(b);
    // After the loop the winner is at tier 1, division 2, and the loser is still at tier 0.
    QCOMPARE(pa->rank.tier, 1);
    QCOMPARE(pa->rank.division, 2);
    QCOMPARE(pb->rank.tier, 0);
    QCOMPARE(pa->baraa, 5 * 60);
    // globalRank counts from 1 for the best player.
    QCOMPARE(store.globalRank(*pa), 1);
    QCOMPARE(store.globalRank(*pb), 2);
  }

  void daily_data() {
    backends();
  }
  // The award starts at 50 and grows by 10 for each day in a row. It reaches 110 on the seventh
  // day, which also earns daily_7, and stays at 110 after that. A second claim on the same day
  // pays 0.
  void daily() {
    auto db = fresh();
    NEED_DB(db);
    PlayerStore store(*db);
    const QString a = store.hello("g_a", pub("A"), 1)->publicId;
    const QDate day1(2026, 3, 1);
    QCOMPARE(store.claimDaily(a, day1, 1)->awarded, 50);
    QCOMPARE(store.claimDaily(a, day1, 1)->awarded, 0);
    for (int d = 1; d < 6; ++d) QVERIFY(store.claimDaily(a, day1.addDays(d), 1)->newAchievements.isEmpty());
    const auto seventh = store.claimDaily(a, day1.addDays(6), 1);
    QCOMPARE(seventh->awarded, 110);
    QCOMPARE(seventh->newAchievements, QStringList{"daily_7"});
    // The eighth day still pays, but daily_7 is not granted again.
    QVERIFY(store.claimDaily(a, day1.addDays(7), 1)->newAchievements.isEmpty());
    // A missed day starts the row again.
    QCOMPARE(store.claimDaily(a, day1.addDays(9), 1)->awarded, 50);
    // The days in a row pay 50 through 110, which is 560. Day eight pays 110 and the restart pays
    // 50, for 720 in total; the 60 to 100 paid inside the loop are checked only through this sum.
    QCOMPARE(store.load(a)->baraa, 50 + 60 + 70 + 80 + 90 + 100 + 110 + 110 + 50);
  }

  void friendsAndNotifications_data() {
    backends();
  }
  // accept() takes the addressee first and the requester second. Either side may remove the
  // friendship.
  void friendsAndNotifications() {
    auto db = fresh();
    NEED_DB(db);
    PlayerStore store(*db);
    SocialStore social(*db);
    const QString a = store.hello("g_a", pub("A"), 1)->publicId,
                  b = store.hello("g_b", pub("B"), 1)->publicId;
    QVERIFY(social.addRequest(a, b, 5));
    QCOMPARE(social.link(a, b), SocialStore::Link::outgoing);
    QCOMPARE(social.link(b, a), SocialStore::Link::incoming);
    QCOMPARE(social.incomingOf(b), QStringList{a});
    QVERIFY(!social.accept(a, b));  // only the addressee accepts
    QVERIFY(social.accept(b, a));
    QCOMPARE(social.link(a, b), SocialStore::Link::friends);
    QCOMPARE(social.friendsOf(a), QStringList{b});
    QCOMPARE(social.friendsOf(b), QStringList{a});
    QVERIFY(social.remove(b, a));
    QCOMPARE(social.link(a, b), SocialStore::Link::none);

    const auto n1 = social.notify(a, "friend_request", "t1", "b1", 100);
    const auto n2 = social.notify(a, "challenge_missed", "t2", "b2", 200);
    QVERIFY(n1 && n2);
    // Notification ids rise in the order the notifications are created.
    QVERIFY((*n2)["id"].toInteger() > (*n1)["id"].toInteger());
    int unread = 0;
    QJsonArray items = social.notifications(a, 50, &unread);
    QCOMPARE(unread, 2);
    QCOMPARE(items.size(), 2);
    // The list is newest first, so t2 (time 200) comes before t1.
    QCOMPARE(items[0].toObject()["title"].toString(), QString("t2"));
    QVERIFY(social.markAllRead(a));
    items = social.notifications(a, 50, &unread);
    QCOMPARE(unread, 0);
    QCOMPARE(items[1].toObject()["read"].toBool(), true);
    // Marking a's notifications read does not create or touch anything in b's inbox.
    social.notifications(b, 50, &unread);
    QCOMPARE(unread, 0);
  }

  void blocks_data() {
    backends();
  }
  // Blocking ends the friendship with b and drops c's pending request to a. Blocking the same
  // player twice still succeeds.
  void blocks() {
    auto db = fresh();
    NEED_DB(db);
    PlayerStore store(*db);
    SocialStore social(*db);
    const QString a = store.hello("g_a", pub("A"), 1)->publicId,
                  b = store.hello("g_b", pub("B"), 1)->publicId,
                  c = store.hello("g_c", pub("C"), 1)->publicId;
    QVERIFY(social.addRequest(a, b, 5));
    QVERIFY(social.accept(b, a));
    QVERIFY(social.addRequest(c, a, 6));
    QVERIFY(social.block(a, b, 10));
    QVERIFY(social.block(a, b, 11));  // twice is harmless
    QVERIFY(social.block(a, c, 12));
    QCOMPARE(social.link(a, b), SocialStore::Link::none);
    QCOMPARE(social.incomingOf(a), QStringList());
    // The blocked list follows the order the blocks were made, b at time 10 and then c at time 12.
    QCOMPARE(social.blockedBy(a), QStringList({b, c}));
    QVERIFY(social.isBlocking(a, b));
    // A block goes one way only: b has not blocked a.
    QVERIFY(!social.isBlocking(b, a));
    QVERIFY(social.unblock(a, b));
    QCOMPARE(social.blockedBy(a), QStringList{c});
  }

  void inboxKeepsTheNewest_data() {
    backends();
  }
  // With kInboxSize called N, titles t0 to t(N+4) go in. Only the newest N stay, so t0 to t4 are
  // dropped and all that remain are unread.
  void inboxKeepsTheNewest() {
    auto db = fresh();
    NEED_DB(db);
    PlayerStore store(*db);
    SocialStore social(*db);
    const QString a = store.hello("g_a", pub("A"), 1)->publicId,
                  b = store.hello("g_b", pub("B"), 1)->publicId;
    // Created first, at time 1, so it would be the oldest row if trimming ever crossed over to
    // another player.
    QVERIFY(social.notify(b, "friend_request", "other", "b", 1));
    for (int i = 0; i < SocialStore::kInboxSize + 5; ++i)
      QVERIFY(social.notify(a, "friend_request", QString("t%1").arg(i), "b", 10 + i));
    int unread = 0;
    // The limit of 1000 is above the inbox size, so the count below is decided by the trimming,
    // not by the limit.
    const QJsonArray items = social.notifications(a, 1000, &unread);
    QCOMPARE(items.size(), SocialStore::kInboxSize);
    QCOMPARE(unread, SocialStore::kInboxSize);
    QCOMPARE(items.first().toObject()["title"].toString(), QString("t%1").arg(SocialStore::kInboxSize + 4));
    QCOMPARE(items.last().toObject()["title"].toString(), QString("t5"));
    QCOMPARE(social.notifications(b, 1000, &unread).size(), 1);  // another player's inbox is untouched
  }

  void leaderboardScopes_data() {
    backends();
  }
  // Divisions are 3 - min(i, 2), giving 3, 2, 1, 1, and rank points are 0, 10, 20, 30. A lower
  // division ranks higher, and between the two players at division 1, P3's 30 points beat P2's 20.
  void leaderboardScopes() {
    auto db = fresh();
    NEED_DB(db);
    PlayerStore store(*db);
    SocialStore social(*db);
    QStringList ids;
    const QStringList wilayas = {"nkc", "nkc", "adr", "adr"};
    for (int i = 0; i < 4; ++i) {
      ids << store.hello(QString("g_%1").arg(i), pub(QString("P%1").arg(i), wilayas[i]), 1)->publicId;
      // Player i ends up at division 3 - i of bronze, after placement.
      db->exec("UPDATE players SET rank_games = 5, rank_division = ?, rank_rp = ? WHERE public_id = ?",
               {3 - std::min(i, 2), i * 10, ids[i]});
    }
    // U never has its rank columns set, and it must appear in no board. That is why both the full
    // board and the nkc board count only the placed players.
    store.hello("g_unplaced", pub("U", "nkc"), 1);
    const auto all = store.leaderboard("all", {}, 10);
    QCOMPARE(all.size(), 4);
    QCOMPARE(all[0].publicId, ids[3]);
    QCOMPARE(all[1].publicId, ids[2]);
    QCOMPARE(all[3].publicId, ids[0]);
    QCOMPARE(store.leaderboard("all", {}, 2).size(), 2);
    const auto nkc = store.leaderboard("wilaya", "nkc", 10);
    QCOMPARE(nkc.size(), 2);
    // In nkc, P1 at division 2 is ahead of P0 at division 3.
    QCOMPARE(nkc[0].publicId, ids[1]);
    QCOMPARE(store.positionIn("wilaya", "nkc", *store.load(ids[0])), 2);
    QCOMPARE(store.positionIn("all", {}, *store.load(ids[0])), 4);
    // The friends board of P0 holds P0 itself and its one friend P3, so P0 is second of two.
    social.addRequest(ids[0], ids[3], 1);
    social.accept(ids[3], ids[0]);
    const auto friends = store.leaderboard("friends", ids[0], 10);
    QCOMPARE(friends.size(), 2);
    QCOMPARE(store.positionIn("friends", ids[0], *store.load(ids[0])), 2);
  }

  void seasonClose_data() {
    backends();
  }
  // The season length is given in days and stored as an end time in milliseconds.
  void seasonClose() {
    auto db = fresh();
    NEED_DB(db);
    PlayerStore store(*db);
    store.ensureSeason(1000, 28);
    QCOMPARE(store.season(), 1);
    // 28 days times 86,400,000 ms is 2,419,200,000, so season 1 ends at 2,419,201,000.
    QCOMPARE(store.seasonEndsAt(), 1000 + 28LL * 86400000);
    const QString a = store.hello("g_a", pub("A"), 1)->publicId,
                  b = store.hello("g_b", pub("B"), 1)->publicId;
    db->exec(
        "UPDATE players SET rank_games = 7, rank_tier = 2, rank_division = 1, rank_peak = 23"
        " WHERE public_id = ?",
        {a});
    // At time 2000 the season is not yet due, so nothing changes.
    QVERIFY(!store.closeSeasonIfDue(2000, 28));
    // Closing at exactly the end time counts as due and moves to season 2.
    QVERIFY(store.closeSeasonIfDue(store.seasonEndsAt(), 28));
    QCOMPARE(store.season(), 2);
    const auto pa = store.load(a);
    // The placed player receives 400 baraa and 1 oud, goes back into placement for season 2, and
    // gets one history entry whose peak tier reads gold.
    QCOMPARE(pa->baraa, 400);
    QCOMPARE(pa->oud, 1);
    QVERIFY(pa->rank.inPlacement());
    QCOMPARE(pa->rank.season, 2);
    const QJsonArray history = store.seasonHistory(a);
    QCOMPARE(history.size(), 1);
    QCOMPARE(history[0].toObject()["peakTier"].toString(), QString("gold"));
    QCOMPARE(store.takeSeasonReward(a)["baraa"].toInt(), 400);
    // The reward is handed out by takeSeasonReward only once; a second call returns an empty
    // object.
    QVERIFY(store.takeSeasonReward(a).isEmpty());  // reported once
    QCOMPARE(store.load(b)->baraa, 0);             // unplaced players get nothing
    QVERIFY(store.seasonHistory(b).isEmpty());
  }
};

// Builds a test main without a GUI application that runs every private slot in order.
QTEST_GUILESS_MAIN(TstServerStore)
#include "tst_server_store.moc"
