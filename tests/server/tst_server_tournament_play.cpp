// Tournaments played through the real server with real moves: a single-elimination field of four to its
// champion and prizes, forfeits of absent players, a server restarted in the middle of a tournament, and
// a double-elimination field of four through the grand final and its reset.
#include <QtTest>

#include "tournament_support.h"
#include "tournaments/tournament_service.h"

// Each test starts its own TestServer and drives it through a TournamentPlayers helper. Results
// are checked in the replies, the database, the ledger and the notifications.
class TstServerTournamentPlay : public QObject {
  Q_OBJECT

  // Four players with accounts, seeded in list order by their rank points, registered in `id`.
  static QList<TestClient*> field(TournamentPlayers& t, qint64 id, const QStringList& guests = {},
                                  qint64 baraa = 0) {
    // Players get rank points 90, 80, 70 and 60 in list order, so P1 should take seed 1.
    QList<TestClient*> out;
    for (int i = 0; i < 4; ++i) {
      TestClient* c = t.player(QString("P%1").arg(i + 1), true, baraa, guests.value(i));
      // Any failed step returns an empty list, so the caller's size check fails instead of
      // indexing into a short list. guests.value(i) gives an empty string past the end of the
      // list.
      if (!c ||
          !t.db().exec("UPDATE players SET rank_rp = ? WHERE public_id = ?", {90 - i * 10, c->publicId}) ||
          TournamentPlayers::join(c, id) != "ok")
        return {};
      out.append(c);
    }
    return out;
  }

  // The player listed first wins every match.
  static std::function<TestClient*(TestClient*, TestClient*, const QString&)> firstListedWins(
      const QList<TestClient*>& order) {
    // The order is captured by value, so the picker stays valid after the caller's list is gone.
    return [order](TestClient* a, TestClient* b, const QString&) {
      return order.indexOf(a) < order.indexOf(b) ? a : b;
    };
  }

 private slots:
  // Checked once, before any tournament test runs.
  void initTestCase() { QVERIFY(TestPki::instance().ok); }

  // Four players in single elimination make three matches, two semi-finals and a final, and the
  // first seed wins them all. The test checks seeding, the champion, places, prizes, the item,
  // notifications and the ledger.
  void singleEliminationToItsChampion() {
    TestServer server;
    QVERIFY(server.start());
    TournamentPlayers t;
    t.server = &server;
    // prize_ fields are for first place, prize2_ for second and prize3_ for third. prize_item goes
    // to the champion.
    const qint64 id = t.tournament("registering", 4,
                                   {{"tier", "gold"},
                                    {"prize_baraa", 1000},
                                    {"prize_oud", 10},
                                    {"prize2_baraa", 500},
                                    {"prize2_oud", 5},
                                    {"prize3_baraa", 250},
                                    {"prize_item", "frame_camel"}});
    const QList<TestClient*> p = field(t, id);
    QCOMPARE(p.size(), 4);
    // The watcher is not in the field. It only follows the tournament's detail.
    TestClient* watcher = t.player("Watcher", false);
    QVERIFY(watcher);
    watcher->send({{"type", "get_tournament"}, {"id", id}});
    QVERIFY(!watcher->waitFor("tournament").isEmpty());
    QVERIFY(t.startNow(id));
    // Waits until the detail shows a non-empty match list, which means the draw has happened.
    const QJsonObject drawn =
        t.detailWhere(watcher, [](const QJsonObject& d) { return !d["matches"].toArray().isEmpty(); });
    QCOMPARE(drawn["tournament"].toObject()["status"].toString(), QString("running"));
    // Four entrants give exactly three matches.
    QCOMPARE(drawn["matches"].toArray().size(), 3);
    for (int i = 0; i < 4; ++i)
      QCOMPARE(t.entryOf(id, p[i]->publicId), i + 1);  // the better rank, the better seed
    const QJsonObject first = drawn["matches"].toArray()[0].toObject();
    // The ids in a match are entry numbers, so p1Id 1 is the player whose entry is 1.
    QCOMPARE(first["p1Id"].toInt(), 1);
    QCOMPARE(first["p1Name"].toString(), QString("P1"));

    // Three matches, each won by the earlier player in p.
    QVERIFY(t.playOut(id, p, firstListedWins(p), 3));
    const QJsonObject won = p[0]->waitFor("tournament_won");
    QCOMPARE(won["prizeBaraa"].toInt(), 1000);
    QCOMPARE(won["prizeOud"].toInt(), 10);
    QCOMPARE(won["name"].toString(), QString("كأس الاختبار"));

    const QJsonObject end = t.detailWhere(watcher, [](const QJsonObject& d) {
      return d["tournament"].toObject()["status"].toString() == "finished";
    });
    const QJsonObject rec = end["tournament"].toObject();
    QCOMPARE(rec["championName"].toString(), QString("P1"));
    QCOMPARE(rec["championId"].toInt(), 1);
    for (const QJsonValue& m : end["matches"].toArray())
      QCOMPARE(m.toObject()["status"].toString(), QString("done"));

    // Places: the final's loser second, the semi-final loser the champion beat third. Prizes include what the
    // four tournament games paid.
    QCOMPARE(t.db()
                 .scalar("SELECT place FROM tournament_players WHERE tournament_id = ? AND public_id = ?",
                         {id, p[1]->publicId})
                 .toInt(),
             2);
    QCOMPARE(t.db()
                 .scalar("SELECT place FROM tournament_players WHERE tournament_id = ? AND public_id = ?",
                         {id, p[3]->publicId})
                 .toInt(),
             3);
    // COALESCE makes a player with no prize rows read 0, not null. Only rows with reason
    // tournament_prize are summed.
    const auto prize = [&](TestClient* c, const QString& currency) {
      return t.db()
          .scalar(
              "SELECT COALESCE(SUM(amount), 0) FROM ledger WHERE public_id = ? AND currency = ?"
              " AND reason = 'tournament_prize'",
              {c->publicId, currency})
          .toLongLong();
    };
    QCOMPARE(prize(p[0], "baraa"), 1000);
    QCOMPARE(prize(p[0], "oud"), 10);
    QCOMPARE(prize(p[1], "baraa"), 500);
    QCOMPARE(prize(p[1], "oud"), 5);
    QCOMPARE(prize(p[3], "baraa"), 250);
    // P3 lost the other semi-final and earns no prize.
    QCOMPARE(prize(p[2], "baraa"), 0);
    // The prize item is added to the champion's owned items.
    QVERIFY(server.hub().players().owned(p[0]->publicId).contains("frame_camel"));
    for (TestClient* c : p) {
      // Each player gets exactly one end and one start notice. The match-ready notice comes at
      // least once, because a player who goes further gets one for each new match.
      QCOMPARE(t.notifications(c->publicId, "tournament_end", QStringLiteral("انتهت البطولة")), 1);
      QCOMPARE(t.notifications(c->publicId, "tournament_start", QStringLiteral("بدأت البطولة")), 1);
      QVERIFY(t.notifications(c->publicId, "tournament_start", QStringLiteral("مباراتك جاهزة")) >= 1);
    }
    QCOMPARE(t.notifications(p[0]->publicId, "tournament_won"), 1);
    QCOMPARE(t.notifications(p[1]->publicId, "tournament_won"), 0);
    // The action of the won notification points at tournament:<id>.
    QCOMPARE(t.db()
                 .scalar("SELECT action FROM notifications WHERE public_id = ? AND kind = 'tournament_won'",
                         {p[0]->publicId})
                 .toString(),
             QString("tournament:%1").arg(id));
    // An empty list means the ledger and the balances agree.
    QCOMPARE(server.ledgerProblems(), QStringList());
  }

  // Absent players lose by forfeit: the only player present wins the whole tournament, and of two absent
  // players the better seed goes through. A player-made tournament with a fee pays its champion the pool.
  void forfeits() {
    // Each player is given 25 baraa to pay the entry fee of a player-made tournament. The pool of
    // 4 × 25 = 100 goes to the champion.
    TestServer server;
    QVERIFY(server.start());
    TournamentPlayers t;
    t.server = &server;
    const qint64 id = t.tournament("registering", 4, {{"kind", "player"}, {"entry_fee", 25}});
    const QList<TestClient*> p = field(t, id, {}, 25);
    QCOMPARE(p.size(), 4);
    // Seeds 1 to 3 leave before the start. Waiting for the close makes sure the server has seen
    // them go before the draw.
    for (int i = 0; i < 3; ++i) {
      p[i]->close();
      QVERIFY(p[i]->waitClosed());
    }
    TestClient* present = p[3];
    present->send({{"type", "get_tournament"}, {"id", id}});
    QVERIFY(!present->waitFor("tournament").isEmpty());
    QVERIFY(t.startNow(id));
    const QJsonObject won = present->waitFor("tournament_won", 20000);
    QCOMPARE(won["prizeBaraa"].toInt(), 100);
    // The present player had 25, paid the fee down to 0 and won the pool of 100, so the balance is
    // 100.
    QCOMPARE(t.baraa(present->publicId), 100);
    const QJsonObject end = t.detailWhere(present, [](const QJsonObject& d) {
      return d["tournament"].toObject()["status"].toString() == "finished";
    });
    // Seed 4 beat the absent seed 1; seeds 2 and 3 were both absent: seed 2 went through, then lost too.
    QHash<int, int> winners;
    // The key is slot + 10 × round. Round 1, slot 1 gives 11; round 1, slot 2 gives 12; the final,
    // round 2, slot 1, gives 21.
    for (const QJsonValue& v : end["matches"].toArray())
      winners.insert(v.toObject()["slot"].toInt() + 10 * v.toObject()["round"].toInt(),
                     v.toObject()["winnerId"].toInt());
    QCOMPARE(winners.value(11), 4);
    QCOMPARE(winners.value(12), 2);
    QCOMPARE(winners.value(21), 4);
    // Every match the present player had ended by forfeit, so it was never put into a game.
    QVERIFY(!present->sees("match_found", 0));
    QCOMPARE(server.ledgerProblems(), QStringList());
  }

  // The server stops while the first games are being played; started again on the same database, it
  // plays those matches again once the players are back and carries the tournament to its end.
  void restartResumes() {
    // Two servers share one SQLite file in this folder. Fixed guest keys let the second server's
    // players log back in as the same accounts.
    QTemporaryDir dir;
    const QString db = "sqlite:" + dir.filePath("t.sqlite");
    const QStringList guests = {"g_rs1", "g_rs2", "g_rs3", "g_rs4"};
    qint64 id = 0;
    {
      // The first server is destroyed at the end of this block, while both semi-finals are still
      // being played.
      TestServer server(db);
      QVERIFY(server.start());
      TournamentPlayers t;
      t.server = &server;
      id = t.tournament("registering", 4, {{"prize_baraa", 300}});
      const QList<TestClient*> p = field(t, id, guests);
      QCOMPARE(p.size(), 4);
      QVERIFY(t.startNow(id));
      for (TestClient* c : p) QVERIFY(!c->waitFor("match_found").isEmpty());
      // Both first-round matches are in the playing state at the moment the server goes down.
      QCOMPARE(
          t.db()
              .scalar(
                  "SELECT COUNT(*) FROM tournament_matches WHERE tournament_id = ? AND status = 'playing'",
                  {id})
              .toInt(),
          2);
    }
    TestServer server(db);
    QVERIFY(server.start());
    TournamentPlayers t;
    t.server = &server;
    QList<TestClient*> p;
    // The accounts already joined under the first server, so no join is repeated; the guest keys
    // reconnect them.
    for (int i = 0; i < 4; ++i) p.append(t.player(QString("P%1").arg(i + 1), false, 0, guests[i]));
    QVERIFY(!p.contains(nullptr));
    QCOMPARE(t.status(id), QString("running"));
    // The two interrupted semi-finals and the final are played, three matches in all.
    QVERIFY(t.playOut(id, p, firstListedWins(p), 3));
    QCOMPARE(p[0]->waitFor("tournament_won")["prizeBaraa"].toInt(), 300);
    // The champion column holds the player's public id.
    QCOMPARE(t.db().scalar("SELECT champion FROM tournaments WHERE id = ?", {id}).toString(), p[0]->publicId);
    QCOMPARE(server.ledgerProblems(), QStringList());
  }

  // Double elimination of four: the winners' finalist loses the grand final once, so the reset decides.
  void doubleEliminationThroughTheGrandFinal() {
    // Four players in double elimination play seven matches: three in the winners' bracket, two in
    // the losers' bracket, the grand final and its reset.
    TestServer server;
    QVERIFY(server.start());
    TournamentPlayers t;
    t.server = &server;
    const qint64 id = t.tournament(
        "registering", 4,
        {{"format", "double_elim"}, {"prize_baraa", 400}, {"prize2_baraa", 200}, {"prize3_baraa", 100}});
    const QList<TestClient*> p = field(t, id);
    QCOMPARE(p.size(), 4);
    QVERIFY(t.startNow(id));
    const auto firstWins = firstListedWins(p);
    QVERIFY(t.playOut(
        id, p,
        [&](TestClient* a, TestClient* b, const QString& bracket) {
          TestClient* w = firstWins(a, b, bracket);
          // In bracket g the earlier-listed player loses, which forces the reset. In the reset,
          // bracket r, the earlier player wins again, so P1 is champion.
          return bracket == "g" ? (w == a ? b : a) : w;  // the losers' side takes the first grand final
        },
        7));
    QCOMPARE(p[0]->waitFor("tournament_won")["prizeBaraa"].toInt(), 400);
    QStringList brackets;
    QSqlQuery q;
    QVERIFY(t.db().exec("SELECT bracket, status FROM tournament_matches WHERE tournament_id = ? ORDER BY id",
                        {id}, &q));
    // Every match, in every bracket, must end as done.
    while (q.next()) {
      brackets << q.value(0).toString();
      QCOMPARE(q.value(1).toString(), QString("done"));
    }
    QVERIFY(brackets.contains("l"));
    // Exactly one grand final and one reset were played.
    QCOMPARE(brackets.count("g"), 1);
    QCOMPARE(brackets.count("r"), 1);
    const auto place = [&](TestClient* c) {
      return t.db()
          .scalar("SELECT place FROM tournament_players WHERE tournament_id = ? AND public_id = ?",
                  {id, c->publicId})
          .toInt();
    };
    QCOMPARE(place(p[0]), 1);
    QCOMPARE(place(p[1]), 2);
    QCOMPARE(place(p[2]), 3);
    QCOMPARE(server.ledgerProblems(), QStringList());
  }

  // A drawn game is played again; after the third draw the better seed goes through. The draws are handed
  // to the service as the games handler reports them; each game then really ends, too late to count.
  void drawsAreReplayed() {
    // A state tournament with only two players from nkc. D1 has 50 rank points to D2's 49, so D1
    // is the better seed.
    TestServer server;
    QVERIFY(server.start());
    TournamentPlayers t;
    t.server = &server;
    const qint64 id =
        t.tournament("registering", 4, {{"kind", "state"}, {"wilaya", "nkc"}, {"prize_baraa", 50}});
    QList<TestClient*> p;
    for (int i = 0; i < 2; ++i) {
      TestClient* c = t.player(QString("D%1").arg(i + 1));
      QVERIFY(c && t.db().exec("UPDATE players SET wilaya = 'nkc', rank_rp = ? WHERE public_id = ?",
                               {50 - i, c->publicId}));
      QCOMPARE(t.join(c, id), QString("ok"));
      p.append(c);
    }
    QVERIFY(t.startNow(id));
    // Each attempt is one drawn game. Before the last attempt the match goes back to ready; after
    // kMaxDrawnReplays draws it is done and D1 goes through.
    for (int attempt = 1; attempt <= TournamentService::kMaxDrawnReplays; ++attempt) {
      const QJsonObject found = TournamentPlayers::takeMatch(p[0], 5000);
      QVERIFY(!TournamentPlayers::takeMatch(p[1], 5000).isEmpty());
      // Two players make a single match, so this query picks that match.
      const qint64 match =
          t.db().scalar("SELECT id FROM tournament_matches WHERE tournament_id = ?", {id}).toLongLong();
      MatchResult draw;
      draw.gameId = found["gameId"].toString();
      draw.players = {p[0]->publicId, p[1]->publicId};
      draw.reason = "draw";
      // The draw is handed to the service directly, not through the game itself.
      server.hub().tournaments().gameFinished(match, draw);
      const QString expected = attempt < TournamentService::kMaxDrawnReplays ? "ready" : "done";
      QCOMPARE(t.db().scalar("SELECT status FROM tournament_matches WHERE id = ?", {match}).toString(),
               expected);
      // The resignation ends the real game, so both players are free for the next takeMatch. Its
      // result comes too late to change the match.
      p[1]->send({{"type", "resign"}});
      QVERIFY(!p[0]->waitFor("game_over").isEmpty() && !p[1]->waitFor("game_over").isEmpty());
    }
    // The better seed wins after the last draw and takes the 50 prize.
    QCOMPARE(p[0]->waitFor("tournament_won")["prizeBaraa"].toInt(), 50);
    QCOMPARE(t.status(id), QString("finished"));
    QCOMPARE(server.ledgerProblems(), QStringList());
  }

  // A national championship waits for its qualifiers: each one's champion joins its field, a qualifier
  // with too few players is cancelled, and the national starts once none is left running.
  void nationalFedByItsQualifiers() {
    // Three state qualifiers feed one national. nkc and adr have two players each; trz has one and
    // is cancelled. The national then plays only its two qualifier champions.
    TestServer server;
    QVERIFY(server.start());
    TournamentPlayers t;
    t.server = &server;
    const qint64 national = t.tournament(
        "upcoming", 16,
        {{"kind", "national"}, {"tier", "legendary"}, {"reg_opens_at", 1}, {"prize_baraa", 5000}});
    QList<qint64> states;
    QList<QList<TestClient*>> fields;
    for (const QString& w : {"nkc", "adr", "trz"}) {
      const qint64 id =
          t.tournament("registering", 16, {{"kind", "state"}, {"wilaya", w}, {"parent_id", national}});
      QList<TestClient*> f;
      // trz gets only one player, too few to be played.
      for (int i = 0; i < (w == "trz" ? 1 : 2); ++i) {
        TestClient* c = t.player(w + QString::number(i + 1));
        QVERIFY(c && t.db().exec("UPDATE players SET wilaya = ? WHERE public_id = ?", {w, c->publicId}));
        QCOMPARE(t.join(c, id), QString("ok"));
        f.append(c);
      }
      states.append(id);
      fields.append(f);
    }
    // nkc1 doubles as the watcher of the national.
    TestClient* watcher = fields[0][0];
    watcher->send({{"type", "get_tournament"}, {"id", national}});
    const QJsonObject qualifying = t.detailWhere(watcher, [](const QJsonObject& d) {
      return d["tournament"].toObject()["status"].toString() == "qualifying";
    });
    QCOMPARE(qualifying["children"].toArray().size(), 3);
    QCOMPARE(qualifying["children"].toArray()[0].toObject()["wilayaName"].toString(), QString("نواكشوط"));
    // Joining the national directly is refused while it is waiting for its qualifiers.
    QCOMPARE(t.join(fields[0][1], national), QString("closed"));

    for (qint64 id : states) QVERIFY(t.startNow(id));
    QVERIFY(t.playOut(states[0], fields[0], firstListedWins(fields[0]), 1));
    QVERIFY(t.playOut(states[1], fields[1], firstListedWins(fields[1]), 1));
    // startNow on trz succeeds, yet the qualifier ends cancelled.
    QCOMPARE(t.status(states[2]), QString("cancelled"));
    const QList<TestClient*> finalists = {fields[0][0], fields[1][0]};
    // Only the two qualifier champions are in the national, so a single match decides it.
    QVERIFY(t.playOut(national, finalists, firstListedWins(finalists), 1));
    QCOMPARE(fields[0][0]->waitFor("tournament_won")["prizeBaraa"].toInt(), 5000);
    const QJsonObject end = t.detailWhere(watcher, [](const QJsonObject& d) {
      return d["tournament"].toObject()["status"].toString() == "finished";
    });
    const QJsonArray children = end["children"].toArray();
    QCOMPARE(children[0].toObject()["championName"].toString(), QString("nkc1"));
    QCOMPARE(children[1].toObject()["championName"].toString(), QString("adr1"));
    // A cancelled qualifier has no championName field at all.
    QVERIFY(!children[2].toObject().contains("championName"));
    QCOMPARE(end["tournament"].toObject()["championName"].toString(), QString("nkc1"));
    QCOMPARE(server.ledgerProblems(), QStringList());
  }
};

// Builds the test main and runs every private slot in order.
QTEST_MAIN(TstServerTournamentPlay)
#include "tst_server_tournament_play.moc"
