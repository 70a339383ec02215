// Missions against the real server: progress from played games, claims paid once (also when a request is
// resent), the day and the week rolling over on the server's clock, and series that must not count.
#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include "economy/missions.h"
#include "server_fixture.h"

namespace {

QJsonObject missionIn(const QJsonObject& list, const QString& id) {
  for (const QJsonValue& v : list.value("missions").toArray())
    if (v.toObject().value("id").toString() == id) return v.toObject();
  return {};
}

// The list as the server has it now; earlier pushes are dropped.
QJsonObject missionsOf(TestClient& c) {
  c.clear();
  c.send({{"type", "get_missions"}});
  return c.waitFor("missions");
}

// The offset that puts the server at noon on Wednesday of this week: a day later is the same week, a week
// later the next one, whenever the test runs.
qint64 wednesdayNoon() {
  const QDate today = QDate::currentDate();
  const QDate wednesday = today.addDays(3 - today.dayOfWeek());
  return QDateTime(wednesday, QTime(12, 0)).toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch();
}

constexpr qint64 kDay = 86400000;

}  // namespace

class TestMissions : public QObject {
  Q_OBJECT

  // Records `count` series between a and b that both played, a winning the first `wins` of them.
  static bool record(TestServer& server, const QString& a, const QString& b, int count, int wins) {
    static int serial = 0;
    for (int i = 0; i < count; ++i) {
      MatchResult r;
      r.gameId = QString("gm%1").arg(++serial);
      r.players = {a, b};
      r.winner = i < wins ? 1 : 2;
      r.reason = "win";
      r.moves = {9, 8};
      if (!server.hub().players().recordMatch(r, ServerHub::now())) return false;
    }
    return true;
  }

  static qint64 baraaOf(TestServer& server, const QString& id) {
    return server.hub().players().load(id)->baraa;
  }

  static QJsonObject claim(TestClient& c, const QString& missionId, const QString& requestId = {}) {
    QJsonObject m{{"type", "claim_mission"}, {"missionId", missionId}};
    if (!requestId.isEmpty()) m["requestId"] = requestId;
    c.clear();
    c.send(m);
    return c.waitFor("mission_result");
  }

  static QJsonObject claimAll(TestClient& c) {
    c.clear();
    c.send({{"type", "claim_all_missions"}});
    return c.waitFor("mission_result");
  }

 private slots:
  void initTestCase() { QVERIFY(TestPki::instance().ok); }

  // Two real games move the counts; a ready mission pays once, an unfinished one not at all, and claiming
  // all pays exactly what the list showed ready.
  void progressFromPlayedGamesAndClaimOnce() {
    TestServer server;
    QVERIFY(server.start());
    TestClient a, b;
    QVERIFY(a.open(server.port()) && b.open(server.port()));
    QVERIFY(!a.hello("g_ma", "A").isEmpty() && !b.hello("g_mb", "B").isEmpty());
    QCOMPARE(missionIn(missionsOf(a), "daily_play_1")["progress"].toInt(), 0);
    QRandomGenerator rng(11);
    int aWins = 0;
    for (int game = 1; game <= 2; ++game) {
      Seat sa, sb;
      QVERIFY(meetFriendly(a, b, sa, sb));
      QVERIFY(playToEnd(sa, sb, rng));
      aWins += sa.gameOver["winner"].toInt() == sa.me ? 1 : 0;
      // Each recorded game brings both players a fresh list.
      for (TestClient* c : {&a, &b}) {
        const QJsonObject pushed = c->waitFor("missions");
        QCOMPARE(missionIn(pushed, "weekly_play_20")["progress"].toInt(), game);
      }
    }
    const QJsonObject list = missionsOf(a);
    QCOMPARE(list["missions"].toArray().size(), missions::table().size());
    const QJsonObject first = missionIn(list, "daily_play_1");
    QCOMPARE(first["period"].toString(), QString("daily"));
    QCOMPARE(first["progress"].toInt(), 1);
    QCOMPARE(first["state"].toString(), QString("ready"));
    QCOMPARE(first["claimed"].toBool(), false);
    QCOMPARE(missionIn(list, "daily_play_3")["progress"].toInt(), 2);
    QCOMPARE(missionIn(list, "daily_play_3")["state"].toString(), QString("active"));
    QCOMPARE(missionIn(list, "daily_win_2")["progress"].toInt(), aWins);
    QCOMPARE(missionIn(list, "daily_ranked_win")["progress"].toInt(), 0);
    QCOMPARE(missionIn(list, "weekly_play_20")["period"].toString(), QString("weekly"));

    const qint64 before = baraaOf(server, a.publicId);
    QJsonObject r = claim(a, "daily_play_1");
    QCOMPARE(r["status"].toString(), QString("ok"));
    QCOMPARE(r["baraa"].toInt(), first["baraa"].toInt());
    QCOMPARE(r["count"].toInt(), 1);
    QCOMPARE(r["all"].toBool(), false);
    QCOMPARE(r["wallet"].toObject()["baraa"].toInteger(), before + first["baraa"].toInt());
    const QJsonObject after = a.waitFor("missions");
    QCOMPARE(missionIn(after, "daily_play_1")["claimed"].toBool(), true);
    QCOMPARE(missionIn(after, "daily_play_1")["state"].toString(), QString("active"));

    // Claimed already, unfinished, unknown: nothing is paid.
    const QList<QPair<QString, QString>> refused = {
        {"daily_play_1", "none"}, {"daily_play_3", "not_ready"}, {"no_such_mission", "none"}};
    for (const auto& [id, status] : refused) {
      r = claim(a, id);
      QCOMPARE(r["status"].toString(), status);
      QCOMPARE(r["baraa"].toInt(), 0);
      QCOMPARE(r["wallet"].toObject()["baraa"].toInteger(), before + first["baraa"].toInt());
    }

    qint64 ready = 0;
    int readyCount = 0;
    for (const QJsonValue& v : missionsOf(b)["missions"].toArray()) {
      if (v["state"].toString() != "ready") continue;
      ready += v["baraa"].toInt();
      ++readyCount;
    }
    QVERIFY(readyCount >= 1);
    const qint64 bBefore = baraaOf(server, b.publicId);
    r = claimAll(b);
    QCOMPARE(r["status"].toString(), QString("ok"));
    QCOMPARE(r["all"].toBool(), true);
    QCOMPARE(r["count"].toInt(), readyCount);
    QCOMPARE(r["baraa"].toInteger(), ready);
    QCOMPARE(baraaOf(server, b.publicId), bBefore + ready);
    QCOMPARE(claimAll(b)["status"].toString(), QString("none"));
    QCOMPARE(baraaOf(server, b.publicId), bBefore + ready);
    QCOMPARE(server.ledgerProblems(), QStringList());
  }

  // A claim resent with its request id (after a reconnect, say) gets the first answer and pays nothing
  // more; a malformed id is refused without applying anything.
  void repeatedRequestAppliedOnce() {
    TestServer server;
    QVERIFY(server.start());
    TestClient a, b;
    QVERIFY(a.open(server.port()) && b.open(server.port()));
    QVERIFY(!a.hello("g_ra", "A").isEmpty() && !b.hello("g_rb", "B").isEmpty());
    QVERIFY(record(server, a.publicId, b.publicId, 1, 1));

    QJsonObject r = claim(a, "daily_play_1", "bad id!");
    QCOMPARE(r["status"].toString(), QString("bad_request"));
    const qint64 before = baraaOf(server, a.publicId);
    const QJsonObject first = claim(a, "daily_play_1", "00ff12ab34cd56ef");
    QCOMPARE(first["status"].toString(), QString("ok"));
    const qint64 paid = baraaOf(server, a.publicId);
    QVERIFY(paid > before);

    TestClient again;
    QVERIFY(again.open(server.port()));
    QCOMPARE(again.hello("g_ra", "A"), a.publicId);
    r = claim(again, "daily_play_1", "00ff12ab34cd56ef");
    QVERIFY(r == first);
    QVERIFY(!again.waitFor("missions").isEmpty());
    QCOMPARE(baraaOf(server, again.publicId), paid);
    // A fresh id for the same mission finds it claimed.
    QCOMPARE(claim(again, "daily_play_1", "0123456789abcdef")["status"].toString(), QString("none"));
    QCOMPARE(baraaOf(server, again.publicId), paid);
    QCOMPARE(server.ledgerProblems(), QStringList());
  }

  // The server restarted on the same database a day later: the daily missions and the daily reward start
  // again, the week goes on; a week later the weekly missions start again too, and pay again.
  void dayAndWeekRollOver() {
    QTemporaryDir dir;
    const QString db = "sqlite:" + dir.filePath("m.sqlite");
    const qint64 base = wednesdayNoon();
    QString aId, bId;
    const auto begin = [&](TestServer& server, TestClient& a, TestClient& b, qint64 offset) {
      server.cfg.clockOffsetMs = base + offset;
      return server.start() && a.open(server.port()) && b.open(server.port()) &&
             !(aId = a.hello("g_wa", "A")).isEmpty() && !(bId = b.hello("g_wb", "B")).isEmpty();
    };
    {
      TestServer server(db);
      TestClient a, b;
      QVERIFY(begin(server, a, b, 0));
      a.send({{"type", "claim_daily"}});
      QCOMPARE(a.waitFor("profile_update")["baraaAwarded"].toInt(), 50);
      QVERIFY(record(server, aId, bId, 20, 10));
      const QJsonObject r = claimAll(a);
      QCOMPARE(r["status"].toString(), QString("ok"));
      QCOMPARE(r["oud"].toInt(), 2);  // the two weekly ones
      const QJsonObject list = a.waitFor("missions");
      QCOMPARE(missionIn(list, "weekly_play_20")["claimed"].toBool(), true);
      QCOMPARE(missionIn(list, "daily_play_1")["claimed"].toBool(), true);
      QCOMPARE(server.ledgerProblems(), QStringList());
    }
    {
      TestServer server(db);
      TestClient a, b;
      QVERIFY(begin(server, a, b, kDay));
      a.send({{"type", "claim_daily"}});
      QCOMPARE(a.waitFor("profile_update")["baraaAwarded"].toInt(), 60);  // the second day in a row
      QJsonObject list = missionsOf(a);
      QCOMPARE(missionIn(list, "daily_play_1")["progress"].toInt(), 0);
      QCOMPARE(missionIn(list, "daily_play_1")["claimed"].toBool(), false);
      QCOMPARE(missionIn(list, "weekly_play_20")["progress"].toInt(), 20);
      QCOMPARE(missionIn(list, "weekly_play_20")["claimed"].toBool(), true);
      QCOMPARE(claim(a, "daily_play_1")["status"].toString(), QString("not_ready"));
      QVERIFY(record(server, aId, bId, 1, 1));
      QCOMPARE(claim(a, "daily_play_1")["status"].toString(), QString("ok"));
      QCOMPARE(claim(a, "weekly_play_20")["status"].toString(), QString("none"));
      QCOMPARE(server.ledgerProblems(), QStringList());
    }
    {
      TestServer server(db);
      TestClient a, b;
      QVERIFY(begin(server, a, b, 7 * kDay));
      QJsonObject list = missionsOf(a);
      QCOMPARE(missionIn(list, "weekly_play_20")["progress"].toInt(), 0);
      QCOMPARE(missionIn(list, "weekly_play_20")["claimed"].toBool(), false);
      QVERIFY(record(server, aId, bId, 20, 0));
      const qint64 before = baraaOf(server, aId);
      const QJsonObject r = claim(a, "weekly_play_20");
      QCOMPARE(r["status"].toString(), QString("ok"));
      QCOMPARE(baraaOf(server, aId), before + r["baraa"].toInt());
      QCOMPARE(server.ledgerProblems(), QStringList());
    }
  }

  // A series in which a side never moved pays nothing, counts for no mission, moves no rank and stays out
  // of the statistics; once both have moved it counts.
  void seriesWithoutMovesCountsNothing_data() {
    QTest::addColumn<bool>("ranked");
    QTest::addColumn<int>("plies");
    QTest::addColumn<bool>("counts");
    QTest::newRow("friendly, resigned at once") << false << 0 << false;
    QTest::newRow("friendly, the loser never moved") << false << 1 << false;
    QTest::newRow("friendly, both moved") << false << 2 << true;
    QTest::newRow("ranked, the loser never moved") << true << 1 << false;
    QTest::newRow("ranked, both moved") << true << 2 << true;
  }
  void seriesWithoutMovesCountsNothing() {
    QFETCH(bool, ranked);
    QFETCH(int, plies);
    QFETCH(bool, counts);
    TestServer server;
    QVERIFY(server.start());
    TestClient a, b;
    QVERIFY(a.open(server.port()) && b.open(server.port()));
    QVERIFY(!a.hello("g_fa", "A").isEmpty() && !b.hello("g_fb", "B").isEmpty());
    a.send({{"type", "queue_random"}, {"ranked", ranked}});
    b.send({{"type", "queue_random"}, {"ranked", ranked}});
    Seat sa, sb;
    sa.client = &a;
    sb.client = &b;
    QVERIFY(sa.matched() && sb.matched());
    QRandomGenerator rng(5);
    QVERIFY(playOpening(sa, sb, rng, plies));
    // The side to move gives up: after one ply, the one that never moved.
    Seat& quitter = sa.ctl.state.currentPlayer == sa.me ? sa : sb;
    Seat& winner = &quitter == &sa ? sb : sa;
    quitter.client->send({{"type", "resign"}});
    for (Seat* s : {&quitter, &winner}) {
      QCOMPARE(s->client->waitFor("game_over")["reason"].toString(), QString("resign"));
      const QJsonObject upd = s->client->waitFor("profile_update");
      QCOMPARE(upd["reason"].toString(), QString("match"));
      QCOMPARE(upd["baraaAwarded"].toInt() > 0, counts);
      QCOMPARE(upd["stats"].toObject()["games"].toInt(), counts ? 1 : 0);
      if (ranked) QCOMPARE(upd["rank"].toObject()["games"].toInt(), counts ? 1 : 0);
      const QJsonObject list = s->client->waitFor("missions");
      QCOMPARE(missionIn(list, "daily_play_1")["progress"].toInt(), counts ? 1 : 0);
    }
    QCOMPARE(missionIn(missionsOf(*winner.client), "daily_win_2")["progress"].toInt(), counts ? 1 : 0);
    Database& db = server.hub().db();
    QCOMPARE(db.scalar("SELECT counted FROM match_results").toInt(), counts ? 1 : 0);
    QCOMPARE(db.scalar("SELECT moves_p1 + moves_p2 FROM match_results").toInt(), plies);
    QCOMPARE(server.hub().players().load(winner.client->publicId)->wins, counts ? 1 : 0);
    QCOMPARE(server.ledgerProblems(), QStringList());
  }

  // The same two players in ranked play move rank in their first three games of a server day only; later
  // games pay the friendly award and still count in the statistics. The next day they move rank again.
  void rankedRepeatsMoveRankThriceADay() {
    QTemporaryDir dir;
    const QString db = "sqlite:" + dir.filePath("r.sqlite");
    const qint64 base = wednesdayNoon();
    QRandomGenerator rng(3);
    // One ranked game, both moving, then the side to move resigns; the winner's "profile_update".
    const auto rankedGame = [&](TestClient& a, TestClient& b) {
      a.send({{"type", "queue_random"}, {"ranked", true}});
      b.send({{"type", "queue_random"}, {"ranked", true}});
      Seat sa, sb;
      sa.client = &a;
      sb.client = &b;
      if (!sa.matched() || !sb.matched() || !playOpening(sa, sb, rng)) return QJsonObject();
      Seat& quitter = sa.ctl.state.currentPlayer == sa.me ? sa : sb;
      TestClient& winner = &quitter == &sa ? b : a;
      quitter.client->send({{"type", "resign"}});
      const QJsonObject upd = winner.waitFor("profile_update");
      quitter.client->waitFor("profile_update");
      a.clear();
      b.clear();
      return upd;
    };
    QString aId;
    for (int day = 0; day < 2; ++day) {
      TestServer server(db);
      server.cfg.clockOffsetMs = base + day * kDay;
      QVERIFY(server.start());
      TestClient a, b;
      QVERIFY(a.open(server.port()) && b.open(server.port()));
      QVERIFY(!(aId = a.hello("g_qa", "A")).isEmpty() && !b.hello("g_qb", "B").isEmpty());
      const int games = day == 0 ? 4 : 1;
      for (int g = 1; g <= games; ++g) {
        const QJsonObject upd = rankedGame(a, b);
        QVERIFY(!upd.isEmpty());
        const bool moves = g <= rank::kRankedRepeatsPerDay;
        QCOMPARE(upd["rank"].toObject()["games"].toInt(), day == 0 ? std::min(g, 3) : 4);
        QCOMPARE(upd["baraaAwarded"].toInt(), moves ? 60 : 40);
        QCOMPARE(upd["stats"].toObject()["games"].toInt(), day == 0 ? g : 5);
      }
      QCOMPARE(server.hub().players().load(aId)->games, day == 0 ? 4 : 5);
      QCOMPARE(server.ledgerProblems(), QStringList());
    }
  }
};

QTEST_GUILESS_MAIN(TestMissions)
#include "tst_server_missions.moc"
