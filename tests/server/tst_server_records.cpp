// The records of finished series through the real server over TLS on loopback: a whole three-round series
// read back from "get_game_record" rebuilds every position the server sent, "get_games" pages through a
// player's own games, and a record is stored once.
#include <QProcess>
#include <QtTest>

#include "game_record.h"
#include "game_records.h"
#include "move_generator.h"
#include "pg_cluster.h"
#include "server_fixture.h"

class TstServerRecords : public QObject {
  Q_OBJECT

  std::unique_ptr<TestServer> _server;
  int _guest = 0;
  PgCluster _pg;
  bool _pgUp = false;
  QString _pgWhy;

  bool startServer(const QString& db = {}) {
    _server = std::make_unique<TestServer>(db);
    // A whole series is played as fast as the loopback carries it, a state request after every move.
    _server->cfg.rateBurst = 100000;
    _server->cfg.ratePerSecond = 100000;
    return _server->start();
  }

  std::unique_ptr<TestClient> player(const QString& name) {
    auto c = std::make_unique<TestClient>();
    if (!c->open(_server->port())) return nullptr;
    c->hello(QString("g_records_%1_%2").arg(QCoreApplication::applicationPid()).arg(++_guest), name);
    return c->publicId.isEmpty() ? nullptr : std::move(c);
  }

  // A friendly game both clients play two plies of, then `loser` resigns. Returns the game id.
  QString resignedGame(TestClient& a, TestClient& b, TestClient& loser, quint32 seed) {
    Seat sa, sb;
    if (!meetFriendly(a, b, sa, sb)) return {};
    QRandomGenerator rng(seed);
    if (!playOpening(sa, sb, rng)) return {};
    loser.send({{"type", "resign"}});
    const QJsonObject end = a.waitFor("game_over");
    b.waitFor("game_over");
    // Let the result's profile messages pass, so the next game starts on a quiet line.
    a.waitFor("profile");
    b.waitFor("profile");
    a.clear();
    b.clear();
    return end.value("gameId").toString();
  }

  std::optional<GameRecord> fetchRecord(TestClient& c, const QString& id) {
    c.send({{"type", "get_game_record"}, {"id", id}});
    const QJsonObject m = c.waitFor("game_record");
    if (m.value("status").toString() != "ok" || m.value("id").toString() != id) return std::nullopt;
    QString error;
    auto rec = GameRecord::fromText(m.value("record").toString(), &error);
    if (!rec) qWarning("record does not read back: %s", qPrintable(error));
    return rec;
  }

 private slots:
  void initTestCase() {
    QVERIFY(TestPki::instance().ok);
    _pgUp = _pg.start(&_pgWhy);
  }
  void init() { QVERIFY(startServer()); }
  void cleanup() { _server.reset(); }

  // After every move the server is asked for its position; the record, read back through the rules, must
  // hold each of those positions at the same place, and each round's last position must be the one the
  // players saw before the round ended.
  void seriesRecordRebuildsEveryServerPosition() {
    auto a = player("Amina"), b = player("Bilal");
    QVERIFY(a && b);
    a->send({{"type", "create_room"},
             {"password", "p"},
             {"config", QJsonObject{{"rounds", 3}, {"secondsPerMove", 0}}}});
    const QString code = a->waitFor("room_created")["code"].toString();
    b->send({{"type", "join_room"}, {"code", code}, {"password", "p"}});
    Seat sa{a.get()}, sb{b.get()};
    QVERIFY(sa.matched() && sb.matched());

    // (round, moves played in it) -> the position the server sent there.
    std::map<std::pair<int, int>, GameState> sent;
    std::map<int, GameState> lastSeen;  // each round's final position as the players mirrored it
    int movesInRound = 0;
    a->send({{"type", "get_state"}});
    sent[{1, 0}] = *GameState::fromBoardJson(a->waitFor("state").value("board"), sa.ctl.state.currentPlayer);
    QRandomGenerator rng(11);
    for (int ply = 0; ply < 3000 && sa.gameOver.isEmpty(); ++ply) {
      Seat& mover = sa.ctl.state.currentPlayer == sa.me ? sa : sb;
      const QJsonObject mv = randomLegalMove(mover.ctl.state, rng);
      QVERIFY(!mv.isEmpty());
      const int round = sa.round;
      mover.client->send({{"type", "move"}, {"move", mv}});
      QVERIFY(readTurn(sa) && readTurn(sb));
      ++movesInRound;
      if (sa.round != round || !sa.gameOver.isEmpty()) {
        // The round ended with this move; the mirror was reset, so the final position is rebuilt from
        // the last one the server sent plus this move.
        GameState last =
            sent.count({round, movesInRound - 1}) ? sent[{round, movesInRound - 1}] : GameState{};
        MoveGenerator::applyMove(last, *Move::fromJson(mv));
        last.currentPlayer = opponentOf(last.currentPlayer);
        lastSeen[round] = last;
        movesInRound = 0;
      }
      if (!sa.gameOver.isEmpty()) break;
      a->send({{"type", "get_state"}});
      const QJsonObject st = a->waitFor("state");
      const auto s = GameState::fromBoardJson(st.value("board"), st.value("currentPlayer").toInt());
      QVERIFY(s);
      QCOMPARE(st.value("round").toInt(), sa.round);
      sent[{sa.round, movesInRound}] = *s;
    }
    QVERIFY(!sa.gameOver.isEmpty());
    QVERIFY2(lastSeen.size() >= 2, "the series ended in its first round; pick another seed");

    const auto rec = fetchRecord(*a, sa.gameOver.value("gameId").toString());
    QVERIFY(rec);
    QCOMPARE(rec->mode, QString("room"));
    QCOMPARE(rec->seriesLength, 3);
    QCOMPARE(rec->player1Id, sa.me == 1 ? a->publicId : b->publicId);
    QCOMPARE(rec->player1, sa.me == 1 ? QString("Amina") : QString("Bilal"));
    QCOMPARE(int(rec->rounds.size()), int(lastSeen.size()));
    QCOMPARE(rec->score(), std::make_pair(sa.gameOver["scoreP1"].toInt(), sa.gameOver["scoreP2"].toInt()));
    for (const auto& [key, state] : sent) {
      const auto positions = rec->positions(key.first - 1);
      QVERIFY2(key.second < int(positions.size()),
               qPrintable(QString("round %1 move %2").arg(key.first).arg(key.second)));
      QVERIFY2(positions[key.second] == state,
               qPrintable(QString("round %1 after move %2").arg(key.first).arg(key.second)));
    }
    for (const auto& [round, state] : lastSeen) {
      const RecordedRound& r = rec->rounds[round - 1];
      QCOMPARE(r.firstPlayer, round % 2 == 1 ? 1 : 2);
      QVERIFY(r.winner >= 0);
      QCOMPARE(r.moveMs.size(), r.moves.size());
      QVERIFY(rec->positions(round - 1).back() == state);
    }
  }

  // Paging by the row's key and storing once are SQL of their own on each database.
  void historyPagesThroughOwnGames_data() {
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgres") << "postgres";
  }
  void historyPagesThroughOwnGames() {
    QFETCH(QString, backend);
    if (backend == "postgres") {
      if (!_pgUp) QSKIP(qPrintable("PostgreSQL unavailable: " + _pgWhy));
      QVERIFY(startServer(_pg.newDatabase("tazra_records")));
    }
    auto a = player("A"), b = player("B"), c = player("C");
    QVERIFY(a && b && c);
    QStringList played;  // oldest first
    for (quint32 i = 0; i < 3; ++i) {
      const QString id = resignedGame(*a, *b, i % 2 ? *a : *b, 20 + i);
      QVERIFY(!id.isEmpty());
      played << id;
    }
    const QString other = resignedGame(*b, *c, *c, 30);
    QVERIFY(!other.isEmpty());

    a->send({{"type", "get_games"}, {"limit", 2}});
    QJsonObject page = a->waitFor("games");
    QJsonArray games = page["games"].toArray();
    QCOMPARE(games.size(), 2);
    QCOMPARE(games[0].toObject()["id"].toString(), played[2]);
    QCOMPARE(games[1].toObject()["id"].toString(), played[1]);
    const QString next = page["next"].toString();
    QVERIFY(!next.isEmpty());
    a->send({{"type", "get_games"}, {"limit", 2}, {"before", next}});
    page = a->waitFor("games");
    games = page["games"].toArray();
    QCOMPARE(games.size(), 1);
    QCOMPARE(page["next"].toString(), QString());
    const QJsonObject first = games[0].toObject();
    QCOMPARE(first["id"].toString(), played[0]);
    // The first game was resigned by B: A won it.
    const int aIs = first["player1Id"].toString() == a->publicId ? 1 : 2;
    QCOMPARE(first["winner"].toInt(), aIs);
    QCOMPARE(first["mode"].toString(), QString("friendly"));
    QCOMPARE(first["rounds"].toInt(), 1);
    QVERIFY(first["started"].toInteger() > 0);

    // The resigned round carries the resignation, and anyone may read a record.
    const auto rec = fetchRecord(*c, played[0]);
    QVERIFY(rec);
    QCOMPARE(rec->rounds.back().reason, QString("resign"));
    QCOMPARE(rec->rounds.back().winner, aIs);

    // C sees only its own game; a forged cursor reads nothing.
    c->send({{"type", "get_games"}});
    games = c->waitFor("games")["games"].toArray();
    QCOMPARE(games.size(), 1);
    QCOMPARE(games[0].toObject()["id"].toString(), other);
    c->send({{"type", "get_games"}, {"before", "1 OR 1=1"}});
    QVERIFY(c->waitFor("games")["games"].toArray().isEmpty());

    c->send({{"type", "get_game_record"}, {"id", "gnothere"}});
    const QJsonObject missing = c->waitFor("game_record");
    QCOMPARE(missing["status"].toString(), QString("not_found"));
    QCOMPARE(missing["id"].toString(), QString("gnothere"));
    QVERIFY(!missing.contains("record"));
  }

#ifdef TAZRA_TOOL_PATH
  // `tazra export` writes what the server answers for the game; `tazra replay` reads it back; a game the
  // database does not hold is an error, not an empty file.
  void exportFromTheDatabase() {
    auto a = player("A"), b = player("B");
    QVERIFY(a && b);
    const QString id = resignedGame(*a, *b, *a, 40);
    QVERIFY(!id.isEmpty());
    a->send({{"type", "get_game_record"}, {"id", id}});
    const QString served = a->waitFor("game_record")["record"].toString();
    QVERIFY(!served.isEmpty());

    QTemporaryDir dir;
    const QString out = dir.filePath("game.tazra");
    const QString db = "sqlite:" + QDir(_server->cfg.dataDir).filePath("tazra.sqlite");
    auto run = [](const QStringList& args, QByteArray* err = nullptr) {
      QProcess p;
      p.start(TAZRA_TOOL_PATH, args);
      p.waitForFinished(60000);
      if (err) *err = p.readAllStandardError();
      return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QCOMPARE(run({"export", "--db", db, "--game", id, "--out", out}), 0);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), served);
    QCOMPARE(run({"replay", out}), 0);

    QByteArray err;
    QCOMPARE(run({"export", "--db", db, "--game", "gmissing", "--out", dir.filePath("none.tazra")}, &err), 2);
    QVERIFY2(err.contains("no finished game 'gmissing'"), err.constData());
    QVERIFY(!QFile::exists(dir.filePath("none.tazra")));
  }
#endif

  // A second write of the same series (a retried end) keeps the first.
  void storedOnce() {
    GameRecordsStore store(_server->hub().db());
    StoredGame g;
    g.gameId = "gsame";
    g.mode = "friendly";
    g.p1 = "TZ-AAAAAA";
    g.p2 = "TZ-BBBBBB";
    g.record = "[Tazra \"1\"]\n[Id \"first\"]\n";
    QVERIFY(store.save(g));
    g.record = "[Tazra \"1\"]\n[Id \"second\"]\n";
    QVERIFY(store.save(g));
    QCOMPARE(store.load("gsame")->record, QString("[Tazra \"1\"]\n[Id \"first\"]\n"));
  }
};

QTEST_MAIN(TstServerRecords)
#include "tst_server_records.moc"
