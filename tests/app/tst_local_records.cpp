// The records of games played on this device: saving and reading back, newest first, only the newest 200
// kept, the unfinished game apart, ids that cannot reach outside the folder, and a failed write that
// loses nothing stored before.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "models/game_summary.h"
#include "move_generator.h"
#include "services/app_session.h"
#include "services/local_records.h"

namespace {

// A computer game with a few legal moves, started `minutes` after a fixed moment.
GameRecord localGame(const QString& id, int minutes, int plies = 3) {
  GameRecord r;
  r.id = id;
  r.mode = "computer";
  r.level = "hard";
  r.player1 = "أنا";
  r.player2 = "الحاسوب";
  r.started = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC).addSecs(60 * minutes);
  RecordedRound round;
  GameState s = GameState::initial();
  for (int i = 0; i < plies; ++i) {
    const auto moves = MoveGenerator::allLegalMoves(s, s.currentPlayer);
    round.moves.push_back(moves.front());
    MoveGenerator::applyMove(s, moves.front());
    s.currentPlayer = opponentOf(s.currentPlayer);
  }
  r.rounds.push_back(round);
  return r;
}

QStringList idsOf(const QList<GameRecord>& list) {
  QStringList ids;
  for (const GameRecord& r : list) ids << r.id;
  return ids;
}

}  // namespace

class TstLocalRecords : public QObject {
  Q_OBJECT

 private slots:
  void savedRecordsReadBackNewestFirst() {
    QTemporaryDir dir;
    LocalRecords store(dir.filePath("records"));  // made on the first save
    QString error;
    QVERIFY2(store.save(localGame("b", 2), &error), qPrintable(error));
    QVERIFY(store.save(localGame("a", 1)));
    QVERIFY(store.save(localGame("c", 3)));
    QCOMPARE(idsOf(store.list()), (QStringList{"c", "b", "a"}));

    const auto b = store.load("b");
    QVERIFY(b);
    QCOMPARE(b->toText(), localGame("b", 2).toText());
    // Saving the same id again replaces it.
    QVERIFY(store.save(localGame("b", 4, 5)));
    QCOMPARE(idsOf(store.list()), (QStringList{"b", "c", "a"}));
    QCOMPARE(store.load("b")->rounds[0].moves.size(), size_t(5));

    QVERIFY(store.remove("c"));
    QVERIFY(!store.load("c"));
    QVERIFY(!store.remove("c"));
    QCOMPARE(idsOf(store.list()), (QStringList{"b", "a"}));
  }

  // Saved in a shuffled order, so the oldest are not simply the first written.
  void keepsTheNewest200() {
    QTemporaryDir dir;
    LocalRecords store(dir.path());
    const int total = LocalRecords::kMaxRecords + 7;
    QList<int> order;
    for (int i = 0; i < total; ++i) order << (i * 37) % total;  // 37 is prime to 207: a permutation
    for (int minute : order)
      QVERIFY(store.save(localGame(QString("m%1").arg(minute, 3, 10, QChar('0')), minute, 1)));
    QStringList expected;
    for (int m = total - 1; m >= total - LocalRecords::kMaxRecords; --m)
      expected << QString("m%1").arg(m, 3, 10, QChar('0'));
    QCOMPARE(idsOf(store.list()), expected);
  }

  // The record file's place is taken by a folder, so the write cannot land: the save says so, and what
  // was stored before is all still there and readable.
  void failedWriteLosesNothing() {
    QTemporaryDir dir;
    LocalRecords store(dir.path());
    QVERIFY(store.save(localGame("kept", 1)));
    QVERIFY(QDir(dir.path()).mkpath(LocalRecords::fileNameFor("blocked") + "/inside"));
    QString error;
    QVERIFY(!store.save(localGame("blocked", 2), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(idsOf(store.list()), QStringList{"kept"});
    QCOMPARE(store.load("kept")->toText(), localGame("kept", 1).toText());

    // A folder that cannot be made (a file stands where it should be).
    QFile block(dir.filePath("file"));
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    LocalRecords nowhere(dir.filePath("file/records"));
    error.clear();
    QVERIFY(!nowhere.save(localGame("x", 1), &error));
    QVERIFY(error.contains("file/records"));
  }

  // A file that is not a record is skipped by the list and left on disk.
  void unreadableFileIsSkippedNotDeleted() {
    QTemporaryDir dir;
    LocalRecords store(dir.path());
    QVERIFY(store.save(localGame("good", 1)));
    QFile bad(dir.filePath("bad.tazra"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("[Tazra \"1\"]\n[Round \"1\"]\n1. a1-a2\n");
    bad.close();
    QCOMPARE(idsOf(store.list()), QStringList{"good"});
    QVERIFY(store.save(localGame("newer", 2)));
    QVERIFY(QFile::exists(dir.filePath("bad.tazra")));
  }

  void unfinishedGameIsKeptApart() {
    QTemporaryDir dir;
    LocalRecords store(dir.path());
    QVERIFY(!store.unfinished());
    GameRecord live = localGame("live", 1, 4);
    live.rounds[0].winner = -1;
    QVERIFY(store.saveUnfinished(live));
    QCOMPARE(store.unfinished()->toText(), live.toText());
    QVERIFY(store.list().isEmpty());
    // An id that would name the unfinished game's file is stored elsewhere.
    QVERIFY(store.save(localGame("unfinished", 2)));
    QCOMPARE(store.unfinished()->toText(), live.toText());
    QCOMPARE(idsOf(store.list()), QStringList{"unfinished"});
    store.clearUnfinished();
    QVERIFY(!store.unfinished());
    QCOMPARE(idsOf(store.list()), QStringList{"unfinished"});
  }

  void fileNamesStayInTheFolder_data() {
    QTest::addColumn<QString>("id");
    QTest::newRow("parent") << "../../etc/passwd";
    QTest::newRow("absolute") << "/tmp/x";
    QTest::newRow("windows") << "..\\..\\x:y";
    QTest::newRow("arabic") << "مباراة";
    QTest::newRow("empty") << "";
    QTest::newRow("unfinished") << "unfinished";
  }
  void fileNamesStayInTheFolder() {
    QFETCH(QString, id);
    const QString name = LocalRecords::fileNameFor(id);
    QVERIFY(name.endsWith(".tazra"));
    QVERIFY(!name.contains('/') && !name.contains('\\') && !name.contains(':') && !name.startsWith('.'));
    QVERIFY(name != "unfinished.tazra");
  }

  void sessionHoldsTheStore() {
    QTemporaryDir dir;
    AppSession session;
    session.setLocalRecordsDir(dir.path());
    QVERIFY(session.localRecords().save(localGame("s", 1)));
    QCOMPARE(idsOf(LocalRecords(dir.path()).list()), QStringList{"s"});
  }

  void summaryFromJson_data() {
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("valid");
    const QJsonObject full{{"id", "g1"},
                           {"mode", "ranked"},
                           {"player1", "أ"},
                           {"player2", "ب"},
                           {"player1Id", "TZ-A"},
                           {"player2Id", "TZ-B"},
                           {"started", 1765000000000LL},
                           {"rounds", 3},
                           {"score1", 2},
                           {"score2", 1},
                           {"winner", 1}};
    QTest::newRow("full") << full << true;
    QJsonObject noId = full;
    noId.remove("id");
    QTest::newRow("no id") << noId << false;
    QJsonObject textScore = full;
    textScore["score1"] = "2";
    QTest::newRow("score as text") << textScore << false;
    QJsonObject noNames = full;
    noNames.remove("player1");
    QTest::newRow("no name") << noNames << true;
  }
  void summaryFromJson() {
    QFETCH(QJsonObject, json);
    QFETCH(bool, valid);
    const auto g = GameSummary::fromJson(json);
    QCOMPARE(bool(g), valid);
    if (!g) return;
    QCOMPARE(g->id, json["id"].toString());
    QCOMPARE(g->started, json["started"].toInteger());
    QCOMPARE(g->score1, json["score1"].toInt());
    QCOMPARE(g->winner, json["winner"].toInt());
    QCOMPARE(g->player1, json.contains("player1") ? json["player1"].toString() : QString("لاعب"));
  }
};

QTEST_MAIN(TstLocalRecords)
#include "tst_local_records.moc"
