#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "game_state.h"

namespace {

struct Run {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

Run runTool(const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  p.start(TAZRA_TOOL_PATH, args);
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(60000);
  return Run{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
             p.readAllStandardError()};
}

QByteArray boardJson(const GameState& s) {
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
    return f.fileName();
  }

 private slots:
  void movesFromTheInitialPosition() {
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
    QCOMPARE(r.out.trimmed(), QByteArray("814060"));
    QVERIFY(r.err.contains("leaves/s"));
  }

  void perftDivideSumsToTheTotal() {
    const Run r = runTool({"perft", "4", "--divide"});
    QCOMPARE(r.status, 0);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 4);
    qulonglong sum = 0;
    for (int i = 0; i < 3; ++i) sum += lines[i].mid(lines[i].lastIndexOf(' ') + 1).toULongLong();
    QCOMPARE(QByteArray::number(sum), lines[3]);
    QCOMPARE(runTool({"perft", "4"}).out.trimmed(), lines[3]);
  }

  void badInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("fileContent");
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
    QTest::newRow("no command") << QStringList{} << QByteArray() << noFile;
  }
  void badInput() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, fileContent);
    if (!fileContent.isNull()) args.replaceInStrings("FILE", writeFile("board.json", fileContent));
    const Run r = runTool(args, input);
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    if (!args.isEmpty()) QCOMPARE(r.err.trimmed().count('\n'), 0);
    QVERIFY(!r.err.isEmpty());
  }

  void help() {
    const Run r = runTool({"--help"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains("perft DEPTH"));
    QVERIFY(r.out.contains("moves"));
  }
};

QTEST_GUILESS_MAIN(TestTazraCli)
#include "tst_tazra_cli.moc"
