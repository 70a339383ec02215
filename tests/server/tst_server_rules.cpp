// Rank arithmetic, rewards and achievements of the server, without sockets or storage.
#include <QtTest>

#include "json_fields.h"
#include "matchmaking_handler.h"
#include "rank_rules.h"
#include "server_config.h"

using rank::Standing;

// Calls the server's rank, reward, id, integer, hash and config functions directly; each
// data-driven slot reads the columns of its `_data` table by name through QFETCH or QTEST.
class TstServerRules : public QObject {
  Q_OBJECT

  static Standing placed(int tier, int division, int rp, int shield = 0) {
    // Builds a standing that has already played kPlacementGames games, so results() tests ordinary
    // point arithmetic and not placement, which placement() shows ends after that many games.
    Standing s;
    s.tier = tier;
    s.division = division;
    s.rp = rp;
    s.shield = shield;
    s.games = rank::kPlacementGames;
    return s;
  }

 private slots:
  void order_data() {
    QTest::addColumn<int>("tier");
    QTest::addColumn<int>("division");
    QTest::addColumn<int>("order");
    QTest::newRow("bronze III") << 0 << 3 << 1;
    QTest::newRow("bronze I") << 0 << 1 << 3;
    QTest::newRow("diamond I") << 4 << 1 << 43;
    QTest::newRow("master") << 5 << 0 << 54;
    QTest::newRow("legend") << 7 << 0 << 74;
  }
  void order() {
    QFETCH(int, tier);
    QFETCH(int, division);
    QFETCH(int, order);
    QCOMPARE(rank::order(tier, division), order);
  }

  // Maps placement wins to the tier and division reached: up to three wins stay in bronze, from
  // four wins the player reaches silver.
  void placement_data() {
    QTest::addColumn<int>("wins");
    QTest::addColumn<QString>("tier");
    QTest::addColumn<int>("division");
    QTest::newRow("no wins") << 0 << "bronze" << 3;
    QTest::newRow("one win") << 1 << "bronze" << 3;
    QTest::newRow("three wins") << 3 << "bronze" << 1;
    QTest::newRow("four wins") << 4 << "silver" << 3;
    QTest::newRow("five wins") << 5 << "silver" << 2;
  }
  // Placement games move no points; the fifth one places the player by wins.
  void placement() {
    QFETCH(int, wins);
    QFETCH(QString, tier);
    QFETCH(int, division);
    // A default standing starts in placement, which the first pass of the loop checks.
    Standing s;
    for (int g = 0; g < rank::kPlacementGames; ++g) {
      QVERIFY(s.inPlacement());
      // Outcome 1 is a win and -1 a loss, so the first `wins` games are won and the rest lost.
      s = rank::applyResult(s, g < wins ? 1 : -1);
      // RP stays at 0 through the first four games; only the fifth game places the player.
      if (g < rank::kPlacementGames - 1) QCOMPARE(s.rp, 0);
    }
    const QJsonObject j = s.toJson();
    QCOMPARE(j["inPlacement"].toBool(), false);
    QCOMPARE(j["tier"].toString(), tier);
    QCOMPARE(j["division"].toInt(), division);
    QCOMPARE(j["games"].toInt(), 5);
    QCOMPARE(j["wins"].toInt(), wins);
    // Right after placement the standing has never been higher, so the peak equals the current
    // ladder value.
    QCOMPARE(j["peakLadder"].toInt(), j["ladder"].toInt());
  }

  // Columns are the standing before, the streak before and the outcome, then the expected standing
  // after.
  void results_data() {
    QTest::addColumn<int>("tier");
    QTest::addColumn<int>("division");
    QTest::addColumn<int>("rp");
    QTest::addColumn<int>("shield");
    QTest::addColumn<int>("streakBefore");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("newTier");
    QTest::addColumn<int>("newDivision");
    QTest::addColumn<int>("newRp");
    QTest::addColumn<int>("newShield");
    // A plain win adds 25 (10 to 35); with two wins already in the streak the third adds 30 (10 to
    // 40).
    QTest::newRow("win") << 1 << 2 << 10 << 0 << 0 << 1 << 1 << 2 << 35 << 0;
    QTest::newRow("streak bonus on third win") << 1 << 2 << 10 << 0 << 2 << 1 << 1 << 2 << 40 << 0;
    QTest::newRow("division promotion keeps the rest") << 1 << 2 << 90 << 0 << 0 << 1 << 1 << 1 << 15 << 0;
    QTest::newRow("tier promotion gives a shield") << 1 << 1 << 80 << 0 << 0 << 1 << 2 << 3 << 5 << 3;
    QTest::newRow("diamond I to master") << 4 << 1 << 99 << 0 << 0 << 1 << 5 << 0 << 24 << 3;
    // A loss takes 20 (50 to 30).
    QTest::newRow("loss") << 2 << 2 << 50 << 0 << 0 << -1 << 2 << 2 << 30 << 0;
    // Here 5-20 would drop below 0, so one shield point is spent instead (2 to 1) and RP stops at
    // 0; with no shield the same loss demotes across the tier.
    QTest::newRow("shield absorbs a demotion") << 2 << 3 << 5 << 2 << 0 << -1 << 2 << 3 << 0 << 1;
    QTest::newRow("demotion across a tier") << 2 << 3 << 5 << 0 << 0 << -1 << 1 << 1 << 75 << 0;
    QTest::newRow("floor of the ladder") << 0 << 3 << 5 << 0 << 0 << -1 << 0 << 3 << 0 << 0;
    // A leave takes 40 (50 to 10); at 30 with shield 2 it demotes anyway and leaves the shield at
    // 2.
    QTest::newRow("leave costs twice a loss") << 2 << 2 << 50 << 0 << 0 << rank::kLeft << 2 << 2 << 10 << 0;
    QTest::newRow("leave ignores the shield") << 2 << 3 << 30 << 2 << 0 << rank::kLeft << 1 << 1 << 75 << 2;
    QTest::newRow("leave at the floor") << 0 << 3 << 30 << 0 << 0 << rank::kLeft << 0 << 3 << 0 << 0;
    QTest::newRow("draw moves nothing") << 3 << 1 << 40 << 1 << 4 << 0 << 3 << 1 << 40 << 1;
    // Without divisions RP keeps counting: 290+25=315 passes 300 into tier 6 with 15 left, while
    // tier 7 has no further step and goes from 990 to 1015.
    QTest::newRow("master to grand master at 300") << 5 << 0 << 290 << 0 << 0 << 1 << 6 << 0 << 15 << 3;
    QTest::newRow("legend keeps climbing") << 7 << 0 << 990 << 0 << 0 << 1 << 7 << 0 << 1015 << 0;
  }
  void results() {
    QFETCH(int, tier);
    QFETCH(int, division);
    QFETCH(int, rp);
    QFETCH(int, shield);
    QFETCH(int, streakBefore);
    QFETCH(int, outcome);
    Standing s = placed(tier, division, rp, shield);
    s.streak = streakBefore;
    const Standing after = rank::applyResult(s, outcome);
    QTEST(after.tier, "newTier");
    // Division is compared only for tiers that have divisions; other tiers are compared as 0,
    // which is what the rows for tiers 5 to 7 expect.
    QTEST(rank::hasDivisions(after.tier) ? after.division : 0, "newDivision");
    QTEST(after.rp, "newRp");
    QTEST(after.shield, "newShield");
    QCOMPARE(after.games, s.games + 1);
    // The peak may never fall below the order of the standing reached, even after a demotion.
    QVERIFY(after.peak >= rank::order(after.tier, after.division));
  }

  // The first tier needs 100 RP to move up; tier 7 is the top, so it needs 0, and toJson reports
  // the same 0.
  void rpToNextAtTheTop() {
    QCOMPARE(rank::rpToNext(0), 100);
    QCOMPARE(rank::rpToNext(7), 0);
    QCOMPARE(placed(7, 0, 5).toJson()["rpToNext"].toInt(), 0);
  }

  void achievements() {
    QCOMPARE(rank::achievementsFor(0, 0), QStringList());
    QCOMPARE(rank::achievementsFor(1, 1), QStringList{"first_win"});
    // QStringList comparison is element by element, so the order of the achievements is checked as
    // well.
    QCOMPARE(rank::achievementsFor(10, 5), (QStringList{"first_win", "wins_10", "streak_5"}));
  }

  // The award grows by 10 a day from 50 on day 1 to 110 on day 7, then stays at 110.
  void dailyAwardGrowsForSevenDays() {
    QCOMPARE(rank::dailyAward(1), 50);
    QCOMPARE(rank::dailyAward(7), 110);
    QCOMPARE(rank::dailyAward(30), 110);
  }

  // A valid id is "TZ-" followed by six upper-case letters or digits; shorter, lower-case,
  // unprefixed or punctuated ids are refused.
  void publicIds_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("ok");
    QTest::newRow("valid") << "TZ-AB12CD" << true;
    QTest::newRow("lower case") << "TZ-ab12cd" << false;
    QTest::newRow("short") << "TZ-AB12C" << false;
    QTest::newRow("no prefix") << "AB12CDEF0" << false;
    QTest::newRow("quote") << "TZ-AB'--C" << false;
  }
  void publicIds() {
    QFETCH(QString, id);
    QFETCH(bool, ok);
    QCOMPARE(jf::isPublicId(id), ok);
  }

  // Only a JSON number that is a whole value inside [1, 7] passes: the fraction 3.5, the string
  // "3", the out-of-range 8 and 1e300, which is beyond qint64, all give no value.
  void integersAreStrict() {
    QCOMPARE(jf::integer(QJsonValue(3), 1, 7), std::optional<qint64>(3));
    QVERIFY(!jf::integer(QJsonValue(3.5), 1, 7));
    QVERIFY(!jf::integer(QJsonValue("3"), 1, 7));
    QVERIFY(!jf::integer(QJsonValue(8), 1, 7));
    QVERIFY(!jf::integer(QJsonValue(1e300), 1, 7));
  }

  // Room passwords are stored salted: the same password under two salts never gives the same hash.
  void roomPasswordHash() {
    // The same password and salt must hash to the same value; a different salt or a change of
    // letter case must give a different value.
    const QByteArray s1(16, 'a'), s2(16, 'b');
    QCOMPARE(MatchmakingHandler::hashPassword("secret", s1), MatchmakingHandler::hashPassword("secret", s1));
    QVERIFY(MatchmakingHandler::hashPassword("secret", s1) != MatchmakingHandler::hashPassword("secret", s2));
    QVERIFY(MatchmakingHandler::hashPassword("secret", s1) != MatchmakingHandler::hashPassword("Secret", s1));
  }

  // Each row is an argument list and whether fromArgs should accept it.
  void configParsing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::newRow("listen") << QStringList{"--listen", "127.0.0.1:9000"} << true;
    QTest::newRow("listen without port") << QStringList{"--listen", "127.0.0.1"} << false;
    QTest::newRow("bad db scheme") << QStringList{"--db", "mysql://x"} << false;
    QTest::newRow("unknown option") << QStringList{"--nope", "1"} << false;
    QTest::newRow("missing value") << QStringList{"--cert"} << false;
    QTest::newRow("liveness and pairing times")
        << QStringList{"--ping-ms",         "15000", "--dead-ms",         "45000",
                       "--ranked-widen-ms", "5000",  "--guess-window-ms", "60000"}
        << true;
    // A ping interval of 0 is refused, but a challenge gap of 0 is allowed.
    QTest::newRow("ping every 0 ms") << QStringList{"--ping-ms", "0"} << false;
    QTest::newRow("dead time as text") << QStringList{"--dead-ms", "soon"} << false;
    QTest::newRow("no challenge gap") << QStringList{"--challenge-gap-ms", "0"} << true;
    QTest::newRow("negative challenge gap") << QStringList{"--challenge-gap-ms", "-1"} << false;
    // -604800000 ms is seven days back; 400000000000 ms is more than ten years (3650 × 86400000 =
    // 315360000000 ms).
    QTest::newRow("clock a week back") << QStringList{"--clock-offset-ms", "-604800000"} << true;
    QTest::newRow("clock beyond ten years") << QStringList{"--clock-offset-ms", "400000000000"} << false;
  }
  void configParsing() {
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QString error;
    const auto cfg = ServerConfig::fromArgs(args, &error);
    // On success the error text must stay empty, and on failure it must be set.
    QCOMPARE(bool(cfg), ok);
    QCOMPARE(error.isEmpty(), ok);
  }
};

QTEST_GUILESS_MAIN(TstServerRules)
#include "tst_server_rules.moc"
