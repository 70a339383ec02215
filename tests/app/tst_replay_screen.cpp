// The replay of a recorded series without a server: capture chains stepped landing by landing, the
// bounds of the steps and the ways to move between them, the record saved to a file and opened again,
// malformed files refused without losing the record shown, and the copy on the clipboard.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtTest>

#include "replay_test_support.h"
#include "screens/game/framed_board.h"
#include "screens/game/game_controls.h"
#include "screens/history/replay_moves.h"
#include "screens/history/replay_screen.h"
#include "services/identity_service.h"
#include "theme.h"

namespace {

// The first move of `record`'s round 0 that is a chain of at least two landings.
int chainMove(const GameRecord& record) {
  const auto& moves = record.rounds.front().moves;
  for (int m = 0; m < int(moves.size()); ++m)
    if (moves[size_t(m)].isCapture() && moves[size_t(m)].path.size() >= 2) return m;
  return -1;
}

bool occupied(const GameState& s, const Node& n) {
  return s.code(n.r, n.c) != 0;
}

}  // namespace

class TstReplayScreen : public QObject {
  Q_OBJECT
  QTemporaryDir _dir;

  static ControlTile* tile(ReplayScreen& screen, const char* name) {
    return screen.findChild<ControlTile*>(QString::fromLatin1(name));
  }

 private slots:
  void initTestCase() {
    QVERIFY(_dir.isValid());
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("shared.ini"))));
    registerTazraFonts();
  }

  // A chain stops on each landing: the piece stands there, the pieces jumped so far are gone and the
  // others still stand; the last landing is the position the rules give after the whole move. Going back
  // retraces the same pictures.
  void captureChainJumpByJump() {
    const std::optional<GameRecord> record = replay_test::recordWithChain(1, 3);
    QVERIFY(record);
    ReplayScreen screen(*record);
    const int m = chainMove(*record);
    QVERIFY(m >= 0);
    const Move& move = record->rounds.front().moves[size_t(m)];
    const std::vector<GameState> positions = record->positions(0);
    screen.goToMove(0, m - 1 < 0 ? 0 : m - 1);
    if (m == 0) screen.toStart();
    QCOMPARE(screen.currentStep().state, positions[size_t(m)]);
    const uint8_t mover = positions[size_t(m)].code(move.fromR, move.fromC);
    QVERIFY(mover != 0);

    std::vector<GameState> seen;
    for (int j = 0; j < int(move.path.size()); ++j) {
      tile(screen, "replayForward")->click();
      const ReplayStep& step = screen.currentStep();
      QCOMPARE(step.move, m);
      QCOMPARE(step.jump, j);
      const GameState& s = step.state;
      const Node at = move.path[size_t(j)];
      QVERIFY2(occupied(s, at), qPrintable(QStringLiteral("landing %1 is empty").arg(j)));
      QCOMPARE(ownerOfCode(s.code(at.r, at.c)), ownerOfCode(mover));
      const Node from{move.fromR, move.fromC};
      QVERIFY(!occupied(s, from) || at == from);
      for (int k = 0; k < int(move.captured.size()); ++k)
        QCOMPARE(occupied(s, move.captured[size_t(k)]), k > j);
      // The board marks the chain as far as it went; the list marks the move all along.
      QCOMPARE(int(screen.boardArea()->board()->painter().lastMove->path.size()), j + 1);
      QCOMPARE(screen.moveList()->currentText(), moveText(move));
      if (j + 1 < int(move.path.size())) QVERIFY(screen.stepText().contains(QStringLiteral("القفزة")));
      seen.push_back(s);
    }
    QCOMPARE(seen.back(), positions[size_t(m) + 1]);
    for (int j = int(move.path.size()) - 2; j >= 0; --j) {
      tile(screen, "replayBack")->click();
      QCOMPARE(screen.currentStep().state, seen[size_t(j)]);
    }
    tile(screen, "replayBack")->click();
    QCOMPARE(screen.currentStep().state, positions[size_t(m)]);
  }

  // Every whole move of every round shows exactly the position the rules give, and each round opens on
  // its own starting position.
  void wholeMovesMatchTheRecordedPositions() {
    const std::optional<GameRecord> record = replay_test::recordWithChain(2);
    QVERIFY(record);
    ReplayScreen screen(*record);
    for (int r = 0; r < 2; ++r) {
      const std::vector<GameState> positions = record->positions(r);
      const int opening = replayStepOf(screen.steps(), r, -1);
      QVERIFY(opening >= 0);
      screen.goTo(opening);
      QCOMPARE(screen.currentStep().state, positions.front());
      for (int m = 0; m + 1 < int(positions.size()); ++m) {
        screen.goToMove(r, m);
        QCOMPARE(screen.currentStep().state, positions[size_t(m) + 1]);
      }
    }
  }

  // The ends: start and end jump there, nothing goes past them and their buttons are off there; the keys
  // and a tap on a listed move move too.
  void startEndAndTheWaysToMove() {
    const std::optional<GameRecord> record = replay_test::recordWithChain(2);
    QVERIFY(record);
    ReplayScreen screen(*record);
    screen.resize(1280, 720);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    const int last = int(screen.steps().size()) - 1;
    QCOMPARE(screen.stepIndex(), 0);
    QVERIFY(!tile(screen, "replayBack")->isEnabled());
    QVERIFY(!tile(screen, "replayStart")->isEnabled());
    screen.stepBack();
    QCOMPARE(screen.stepIndex(), 0);

    tile(screen, "replayEnd")->click();
    QCOMPARE(screen.stepIndex(), last);
    QCOMPARE(screen.currentStep().state, record->positions(1).back());
    QVERIFY(!tile(screen, "replayForward")->isEnabled());
    screen.stepForward();
    QCOMPARE(screen.stepIndex(), last);
    tile(screen, "replayStart")->click();
    QCOMPARE(screen.stepIndex(), 0);

    // Right to left: the left arrow goes on, the right arrow back, Home and End to the ends.
    QTest::keyClick(&screen, Qt::Key_Left);
    QCOMPARE(screen.stepIndex(), 1);
    QTest::keyClick(&screen, Qt::Key_Right);
    QCOMPARE(screen.stepIndex(), 0);
    QTest::keyClick(&screen, Qt::Key_End);
    QCOMPARE(screen.stepIndex(), last);
    QTest::keyClick(&screen, Qt::Key_Home);
    QCOMPARE(screen.stepIndex(), 0);

    // A tap on the third move of the second round shows the position after it.
    MoveListView* list = screen.moveList();
    const QRect cell = list->cellRect(1, 2);
    QVERIFY(!cell.isEmpty());
    QTest::mouseClick(list, Qt::LeftButton, {}, cell.center());
    QCOMPARE(screen.currentStep().round, 1);
    QCOMPARE(screen.currentStep().move, 2);
    QCOMPARE(screen.currentStep().state, record->positions(1)[3]);
    QCOMPARE(list->currentText(), moveText(record->rounds[1].moves[2]));
  }

  // Saved and opened again, the record is the same series: same text, same pictures.
  void exportAndImportRoundTrip() {
    const std::optional<GameRecord> record =
        replay_test::recordWithChain(2, 2, QStringLiteral("سالم \"الكبير\""), QStringLiteral("Bob\\"));
    QVERIFY(record);
    ReplayScreen source(*record);
    const QString path = _dir.filePath(QStringLiteral("series.tazra"));
    QString error;
    QVERIFY2(source.exportTo(path, &error), qPrintable(error));

    const std::optional<GameRecord> other = replay_test::recordWithChain(1);
    QVERIFY(other);
    ReplayScreen target(*other);
    QVERIFY2(target.importFrom(path, &error), qPrintable(error));
    QCOMPARE(target.record()->toText(), record->toText());
    QCOMPARE(target.record()->player1, record->player1);
    QCOMPARE(target.record()->player2, record->player2);
    QCOMPARE(target.steps().size(), source.steps().size());
    for (size_t i = 0; i < source.steps().size(); ++i)
      QCOMPARE(target.steps()[i].state, source.steps()[i].state);
    QCOMPARE(target.stepIndex(), 0);

    // Through the buttons, with the picker answering.
    const QString viaButtons = _dir.filePath(QStringLiteral("buttons.tazra"));
    source.setFilePicker([&](QWidget*, bool save, const QString& suggested) {
      if (save) return suggested.endsWith(QStringLiteral(".tazra")) ? viaButtons : QString();
      return viaButtons;
    });
    tile(source, "replayExport")->click();
    QVERIFY(QFile::exists(viaButtons));
    target.setFilePicker([&](QWidget*, bool, const QString&) { return viaButtons; });
    target.goTo(3);
    tile(target, "replayImport")->click();
    QCOMPARE(target.record()->toText(), record->toText());
    QCOMPARE(target.stepIndex(), 0);
  }

  // A file that is not a record is refused with a reason; the series shown and the step stay as they were.
  void importRefusesBadFiles_data() {
    QTest::addColumn<QByteArray>("content");
    const std::optional<GameRecord> record = replay_test::recordWithChain(1);
    QVERIFY(record);
    const QString good = record->toText();
    QString illegal = good;
    // The first move played backwards: no such move in the opening.
    const QString first = moveText(record->rounds.front().moves.front());
    const QStringList ends = first.split(QLatin1Char('-'));
    illegal.replace(first, ends.value(1) + QLatin1Char('-') + ends.value(0));
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not a record") << QByteArray("hello, world\n");
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01\x02", 5);
    QTest::newRow("illegal move") << illegal.toUtf8();
    QTest::newRow("bad node") << QString(good).replace(first, QStringLiteral("z9-z8")).toUtf8();
    QTest::newRow("cut in the middle of a tag")
        << good.left(good.indexOf(QLatin1String("[Player1")) + 12).toUtf8();
    QTest::newRow("too large") << QByteArray(ReplayScreen::kMaxFileBytes + 1, ' ');
  }
  void importRefusesBadFiles() {
    QFETCH(QByteArray, content);
    const std::optional<GameRecord> shown = replay_test::recordWithChain(1);
    QVERIFY(shown);
    ReplayScreen screen(*shown);
    screen.goTo(2);
    const QString path = _dir.filePath(QStringLiteral("bad.tazra"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    QString error;
    QVERIFY(!screen.importFrom(path, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(screen.record()->toText(), shown->toText());
    QCOMPARE(screen.stepIndex(), 2);
  }

  // A missing file and an unwritable place fail with a reason, and leave what was there.
  void filesThatCannotBeReachedOrWritten() {
    const std::optional<GameRecord> record = replay_test::recordWithChain(1);
    QVERIFY(record);
    ReplayScreen screen(*record);
    QString error;
    QVERIFY(!screen.importFrom(_dir.filePath(QStringLiteral("none/missing.tazra")), &error));
    QVERIFY(!error.isEmpty());
    error.clear();
    QVERIFY(!screen.exportTo(_dir.filePath(QStringLiteral("none/out.tazra")), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QDir(_dir.filePath(QStringLiteral("none"))).exists());
  }

  // The copy is the record's text, which reads back as the same series.
  void copyPutsTheRecordOnTheClipboard() {
    const std::optional<GameRecord> record = replay_test::recordWithChain(1);
    QVERIFY(record);
    ReplayScreen screen(*record);
    tile(screen, "replayCopy")->click();
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, record->toText());
    QString error;
    const std::optional<GameRecord> back = GameRecord::fromText(copied, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->positions(0), record->positions(0));
  }
};

QTEST_MAIN(TstReplayScreen)
#include "tst_replay_screen.moc"
