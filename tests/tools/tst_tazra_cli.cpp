/*
 * Runs the tazra command-line tool as a child process and checks what each command prints: moves,
 * perft, ai, bench, replay, export and help. runTool feeds optional standard input, closes it,
 * waits, and hands back the exit status with both output streams; positions go in as compact board
 * JSON built from GameState. Successful runs must exit with 0, while every badInput row must exit
 * with 2, print nothing on stdout and put its error on stderr. writeFile places input files in a
 * temporary directory owned by the test object, and badInput swaps them into the arguments where a
 * row says FILE.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "game_state.h"

namespace {

struct Run {
  // Stays -1 when the process did not exit normally, so a crash can never pass for exit code 0 or
  // 2.
  int status = -1;
  QByteArray out;
  QByteArray err;
};

Run runTool(const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  p.start(TAZRA_TOOL_PATH, args);
  p.write(input);
  // Closing the write channel ends the child's standard input, so a command reading the board from
  // "-" sees end of input instead of waiting for more.
  p.closeWriteChannel();
  p.waitForFinished(60000);
  // A crash or a kill maps to -1; otherwise the tool's own exit code is kept.
  return Run{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
             p.readAllStandardError()};
}

QByteArray boardJson(const GameState& s) {
  // Compact output keeps the board on one line of standard input.
  return QJsonDocument(s.toBoardJson()).toJson(QJsonDocument::Compact);
}

}  // namespace

class TestTazraCli : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

  QString writeFile(const QString& name, const QByteArray& content) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(content);
    // The path is returned while the file is still open; QFile's destructor closes and flushes it
    // when the function returns, before the tool runs.
    return f.fileName();
  }

 private slots:
  void movesFromTheInitialPosition() {
    // With no board and no player the tool uses the initial position, and all three moves step
    // from row 5, columns 3 to 5, onto row 4, column 4.
    const Run r = runTool({"moves"});
    QCOMPARE(r.status, 0);
    const QJsonArray moves = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(moves.size(), 3);
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(moves[i]["fromR"].toInt(), 5);
      QCOMPARE(moves[i]["fromC"].toInt(), 3 + i);
      QCOMPARE(moves[i]["toR"].toInt(), 4);
      QCOMPARE(moves[i]["toC"].toInt(), 4);
    }
  }

  void movesForPlayerTwoFromStandardInput() {
    // "-" reads the board from standard input, here the initial position serialised by boardJson.
    const Run r = runTool({"moves", "--board", "-", "--player", "2"}, boardJson(GameState::initial()));
    QCOMPARE(r.status, 0);
    const QJsonArray moves = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(moves.size(), 3);
    QCOMPARE(moves[2]["fromC"].toInt(), 5);
    QCOMPARE(moves[2]["fromR"].toInt(), 3);
  }

  void perftCounts() {
    const Run r = runTool({"perft", "12"});
    QCOMPARE(r.status, 0);
    // The leaf count goes to stdout alone, while the speed line containing "leaves/s" goes to
    // stderr.
    QCOMPARE(r.out.trimmed(), QByteArray("814060"));
    QVERIFY(r.err.contains("leaves/s"));
  }

  void perftDivideSumsToTheTotal() {
    // --divide prints one line per root move ending in its count, then the total. The initial
    // position has three moves, so four lines are expected: the last fields of the first three are
    // summed and must equal the fourth, which must also equal plain "perft 4".
    const Run r = runTool({"perft", "4", "--divide"});
    QCOMPARE(r.status, 0);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 4);
    qulonglong sum = 0;
    for (int i = 0; i < 3; ++i) sum += lines[i].mid(lines[i].lastIndexOf(' ') + 1).toULongLong();
    QCOMPARE(QByteArray::number(sum), lines[3]);
    QCOMPARE(runTool({"perft", "4"}).out.trimmed(), lines[3]);
  }

  void aiAnswersFromTheBook() {
    // Each level must answer the initial position with the same move, row 3 column 5 to row 4
    // column 4.
    for (const QString level : {"easy", "medium", "hard"}) {
      const Run r = runTool({"ai", "--level", level});
      QCOMPARE(r.status, 0);
      const QJsonObject move = QJsonDocument::fromJson(r.out).object();
      QCOMPARE(move["fromR"].toInt(), 3);
      QCOMPARE(move["fromC"].toInt(), 5);
      QCOMPARE(move["toR"].toInt(), 4);
      QCOMPARE(move["toC"].toInt(), 4);
    }
  }

  void aiWithoutAMovePrintsNull() {
    // Player 2's only piece is a man on the last row: it has nowhere to step and nothing to take.
    GameState s;
    s.cells[squareOf(8, 4)] = 2;
    s.cells[squareOf(0, 0)] = 1;
    const Run r = runTool({"ai", "--level", "medium", "--board", "-"}, boardJson(s));
    QCOMPARE(r.status, 0);
    // With no legal move the tool prints the JSON literal null and still exits with 0.
    QCOMPARE(r.out.trimmed(), QByteArray("null"));
  }

  void aiTakesTheOnlyCapture() {
    GameState s;
    // Player 2 at row 3 and player 1 directly below at row 4, column 4; the only capture jumps it
    // and lands on row 5, with one square in "captured".
    s.cells[squareOf(3, 4)] = 2;
    s.cells[squareOf(4, 4)] = 1;
    s.cells[squareOf(8, 0)] = 1;
    const Run r = runTool({"ai", "--level", "hard", "--board", "-"}, boardJson(s));
    QCOMPARE(r.status, 0);
    const QJsonObject move = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(move["toR"].toInt(), 5);
    QCOMPARE(move["captured"].toArray().size(), 1);
  }

  void benchSignatureIsStable() {
    const Run a = runTool({"bench", "3"});
    const Run b = runTool({"bench", "3"});
    QCOMPARE(a.status, 0);
    // Reads N from the "nodes N" line; a missing line gives 0, which the greater-than-zero check
    // rejects.
    auto nodes = [](const QByteArray& out) {
      for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("nodes ")) return line.mid(6).toULongLong();
      }
      return 0ull;
    };
    QVERIFY(nodes(a.out) > 0);
    // Two separate runs at the same depth must search exactly the same number of nodes.
    QCOMPARE(nodes(a.out), nodes(b.out));
  }

  void badInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("fileContent");
    // A null array marks rows that need no file; badInput writes a file only when the content is
    // not null.
    const QByteArray noFile;
    QTest::newRow("unreadable file") << QStringList{"moves", "--board", "/nonexistent/board.json"}
                                     << QByteArray() << noFile;
    QTest::newRow("malformed JSON") << QStringList{"moves", "--board", "-"} << QByteArray("[[0,0") << noFile;
    QTest::newRow("eight rows") << QStringList{"moves", "--board", "FILE"} << QByteArray()
                                << QByteArray("[[0,0,0,0,0,0,0,0,0]]");
    QTest::newRow("cell outside 0..4")
        << QStringList{"perft", "2", "--board", "-"}
        << QByteArray("[[7,0,0,0,0,0,0,0,0]" + QByteArray(",[0,0,0,0,0,0,0,0,0]").repeated(8) + "]")
        << noFile;
    QTest::newRow("negative depth") << QStringList{"perft", "-3"} << QByteArray() << noFile;
    QTest::newRow("non-numeric depth") << QStringList{"perft", "deep"} << QByteArray() << noFile;
    QTest::newRow("missing depth") << QStringList{"perft"} << QByteArray() << noFile;
    QTest::newRow("unknown option") << QStringList{"moves", "--fast"} << QByteArray() << noFile;
    QTest::newRow("bad player") << QStringList{"moves", "--player", "3"} << QByteArray() << noFile;
    QTest::newRow("option without value") << QStringList{"moves", "--board"} << QByteArray() << noFile;
    QTest::newRow("unknown command") << QStringList{"fly"} << QByteArray() << noFile;
    QTest::newRow("ai without level") << QStringList{"ai"} << QByteArray() << noFile;
    QTest::newRow("ai unknown level") << QStringList{"ai", "--level", "expert"} << QByteArray() << noFile;
    QTest::newRow("ai malformed board")
        << QStringList{"ai", "--level", "easy", "--board", "-"} << QByteArray("[") << noFile;
    QTest::newRow("bench bad depth") << QStringList{"bench", "-1"} << QByteArray() << noFile;
    QTest::newRow("no command") << QStringList{} << QByteArray() << noFile;
    QTest::newRow("replay without file") << QStringList{"replay"} << QByteArray() << noFile;
    QTest::newRow("replay illegal move")
        << QStringList{"replay", "-"} << QByteArray("[Tazra \"1\"]\n[Round \"1\"]\n1. e4-e5 e6-e4\n")
        << noFile;
    QTest::newRow("replay not a record")
        << QStringList{"replay", "FILE"} << QByteArray() << QByteArray("[[0]]");
    QTest::newRow("export without game")
        << QStringList{"export", "--db", "sqlite:/nonexistent/x"} << QByteArray() << noFile;
  }
  void badInput() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, fileContent);
    // Every "FILE" argument becomes the path of the written board.json.
    if (!fileContent.isNull()) args.replaceInStrings("FILE", writeFile("board.json", fileContent));
    const Run r = runTool(args, input);
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    // Apart from the row with no arguments, the error must fit on one line: no newline remains
    // after trimming.
    if (!args.isEmpty()) QCOMPARE(r.err.trimmed().count('\n'), 0);
    QVERIFY(!r.err.isEmpty());
  }

  // Each position printed is the record's, in order, the capture chain's jumped piece gone.
  void replayPrintsEveryPosition() {
    // A record with one step, e4-e5, and one capture, e6xe4.
    const QByteArray record = "[Tazra \"1\"]\n[Round \"1\"]\n[First \"1\"]\n1. e4-e5 e6xe4\n";
    const Run r = runTool({"replay", "--json", writeFile("r.tazra", record)});
    QCOMPARE(r.status, 0);
    QList<QJsonArray> boards;
    QStringList moves;
    // With --json each output line is one object holding the board and the move that led to it.
    for (const QByteArray& line : r.out.trimmed().split('\n')) {
      boards << QJsonDocument::fromJson(line)["board"].toArray();
      moves << QJsonDocument::fromJson(line)["move"].toString();
    }
    GameState s = GameState::initial();
    // The first printed position is the initial one, and its move is empty.
    QList<QJsonArray> expected{s.toBoardJson()};
    s.cells[squareOf(5, 4)] = 0;
    // After e4-e5 player 1's man leaves row 5 for row 4 in column 4.
    s.cells[squareOf(4, 4)] = 1;
    expected << s.toBoardJson();
    s.cells[squareOf(3, 4)] = 0;
    s.cells[squareOf(4, 4)] = 0;
    // After e6xe4 player 2's man leaves row 3, the jumped man on row 4 is removed, and player 2
    // lands on row 5.
    s.cells[squareOf(5, 4)] = 2;
    expected << s.toBoardJson();
    QCOMPARE(boards, expected);
    QCOMPARE(moves, (QStringList{"", "e4-e5", "e6xe4"}));
  }

  void help() {
    const Run r = runTool({"--help"});
    QCOMPARE(r.status, 0);
    // Help goes to stdout with exit 0 and names the commands.
    QVERIFY(r.out.contains("perft DEPTH"));
    QVERIFY(r.out.contains("moves"));
  }
};

QTEST_GUILESS_MAIN(TestTazraCli)
#include "tst_tazra_cli.moc"
