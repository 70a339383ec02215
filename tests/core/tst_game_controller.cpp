/*
 * Drives GameController through taps and full moves and checks what it selects, highlights, plays
 * and reports. A tap selects one of the mover's pieces, plays a highlighted landing or clears the
 * selection, and returns the sound to play. A capture chain is entered one landing per tap with
 * midChain set, and only the finished turn reaches onTurnComplete as a single Move. The
 * end-of-game paths covered are blockade, capture of the last piece and the quiet-ply draw; after
 * these, classifyWin and winMessage describe the win and further input is ignored. Positions are
 * installed with syncState through controllerAt, which keeps the controller's counters.
 */
#include <QtTest>

#include "board_fixture.h"
#include "game_controller.h"
#include "move_generator.h"

// Lets WinType serve as a QTest data column and be read with QFETCH in the classifyWin and
// last-piece tests.
Q_DECLARE_METATYPE(WinType)

namespace {

// Builds a controller on any position with syncState; plyCount starts at zero here only because
// the controller is new, since syncState keeps counters.
GameController controllerAt(const GameState& s) {
  GameController gc;
  gc.syncState(s);
  return gc;
}

}  // namespace

class TestGameController : public QObject {
  Q_OBJECT
 private slots:
  // From the initial position player 1 moves first. (3,4) belongs to player 2 and (4,4) is the
  // only empty node, so neither tap selects anything. The man at (5,4) has the single forward
  // direction up the file, hence the one target (4,4). Playing it passes the turn, records
  // lastMove, counts one ply and drops the selection.
  void openingTaps() {
    GameController gc;
    QCOMPARE(gc.tap(3, 4), GameSound::none);  // opponent piece
    QCOMPARE(gc.tap(4, 4), GameSound::none);  // empty node, nothing selected
    QVERIFY(!gc.selectedR);
    QCOMPARE(gc.tap(5, 4), GameSound::none);
    QCOMPARE(gc.selectedR, std::optional<int>(5));
    QCOMPARE(gc.highlightedTargets(), nodes({{4, 4}}));
    QVERIFY(!gc.targetsAreCaptures());
    QCOMPARE(gc.tap(4, 4), GameSound::move);
    QCOMPARE(gc.state.currentPlayer, 2);
    QVERIFY(gc.lastMove);
    QCOMPARE(Node(gc.lastMove->fromR, gc.lastMove->fromC), (Node{5, 4}));
    QCOMPARE(gc.plyCount, 1);
    QVERIFY(!gc.selectedR);
  }

  // A tap on a node that is neither the mover's piece nor a target, here player 2's corner piece,
  // clears the selection and the pending steps without a sound.
  void tapElsewhereDeselects() {
    GameController gc;
    gc.tap(5, 4);
    QCOMPARE(gc.tap(0, 0), GameSound::none);
    QVERIFY(!gc.selectedR);
    QVERIFY(gc.steps.empty());
  }

  void compulsoryCaptureRefusesOtherPieces() {
    // Player 1: (6,4) can take two, (6,0) only one, (8,8) none.
    GameController gc =
        controllerAt(positionOf({{6, 4, 1}, {6, 0, 1}, {8, 8, 1}, {5, 4, 2}, {3, 4, 2}, {5, 0, 2}}));
    gc.tap(6, 4);
    QCOMPARE(gc.selectedR, std::optional<int>(6));
    QVERIFY(gc.targetsAreCaptures());
    gc.tap(6, 0);  // shorter capture: refused, selection kept
    QCOMPARE(gc.selectedC, std::optional<int>(4));
    gc.tap(8, 8);  // no capture at all: refused
    QCOMPARE(gc.selectedR, std::optional<int>(6));
    // Only the first landing of the two-piece chain is offered, (4,4) past (5,4); the second,
    // (2,4) past (3,4), comes after that tap.
    QCOMPARE(gc.highlightedTargets(), nodes({{4, 4}}));
  }

  // Each landing of a chain is its own tap. After the first jump the captured man is already off
  // the board but the turn stays with player 1. onTurnComplete fires once, when the chain ends,
  // with captured pieces and landings in playing order.
  void twoJumpChain() {
    GameController gc = controllerAt(positionOf({{6, 4, 1}, {7, 0, 1}, {5, 4, 2}, {3, 4, 2}, {0, 0, 2}}));
    std::vector<Move> reported;
    gc.onTurnComplete = [&](const Move& m) { reported.push_back(m); };
    gc.tap(6, 4);
    QCOMPARE(gc.tap(4, 4), GameSound::capture);
    QVERIFY(gc.midChain);
    QVERIFY(!gc.state.pieceAt(5, 4));  // removed at once
    QCOMPARE(gc.state.currentPlayer, 1);
    // During the chain nothing but the offered landing reacts, own pieces included.
    QCOMPARE(gc.tap(7, 0), GameSound::none);
    QCOMPARE(gc.tap(8, 8), GameSound::none);
    // Deselecting mid-chain neither ends the turn nor moves the selection off the piece's current
    // landing.
    gc.deselect();
    QVERIFY(gc.midChain);
    QCOMPARE(gc.selectedR, std::optional<int>(4));
    QCOMPARE(gc.highlightedTargets(), nodes({{2, 4}}));
    QCOMPARE(gc.tap(2, 4), GameSound::capture);
    QVERIFY(!gc.midChain);
    QCOMPARE(reported.size(), size_t(1));
    QCOMPARE(reported[0].captured, nodes({{5, 4}, {3, 4}}));
    QCOMPARE(reported[0].path, nodes({{4, 4}, {2, 4}}));
    QCOMPARE(Node(reported[0].fromR, reported[0].fromC), (Node{6, 4}));
    QVERIFY(!reported[0].promotes);
    QCOMPARE(gc.state.currentPlayer, 2);
    // The capture resets the quiet-ply count used by the forty-ply draw.
    QCOMPARE(gc.quietPlies, 0);
  }

  // Both chains from (6,4) first jump (5,4) to (4,4) and then split towards (4,3) or (4,5). The
  // two candidates therefore share one highlighted landing, and the split is offered only after
  // that landing. Choosing (4,6) leaves the piece at (4,3) standing.
  void sharedFirstLandingOfferedOnce() {
    GameController gc = controllerAt(positionOf({{6, 4, 1}, {5, 4, 2}, {4, 3, 2}, {4, 5, 2}, {0, 8, 2}}));
    gc.tap(6, 4);
    QCOMPARE(gc.candidates.size(), size_t(2));
    QCOMPARE(gc.highlightedTargets(), nodes({{4, 4}}));
    gc.tap(4, 4);
    QCOMPARE(gc.highlightedTargets(), nodes({{4, 2}, {4, 6}}));
    QCOMPARE(gc.tap(4, 6), GameSound::capture);
    QVERIFY(gc.state.pieceAt(4, 3));
    QVERIFY(!gc.state.pieceAt(4, 5));
  }

  // The man jumps (1,2) to reach row 0 and is crowned at once, before the chain ends. Its next
  // jump over (0,4) already uses king range, so every empty node beyond the jumped piece, (0,5) to
  // (0,8), is offered. The reported Move carries promotes even though crowning happened mid-chain.
  void crownedMidChainReportsPromotion() {
    GameController gc = controllerAt(positionOf({{2, 2, 1}, {1, 2, 2}, {0, 4, 2}, {8, 8, 2}}));
    Move reported;
    gc.onTurnComplete = [&](const Move& m) { reported = m; };
    gc.tap(2, 2);
    gc.tap(0, 2);
    QVERIFY(gc.midChain);
    QCOMPARE(*gc.state.pieceAt(0, 2), (Piece{1, true}));
    QCOMPARE(gc.highlightedTargets(), nodes({{0, 5}, {0, 6}, {0, 7}, {0, 8}}));
    gc.tap(0, 7);
    QVERIFY(reported.promotes);
    QCOMPARE(reported.captured, nodes({{1, 2}, {0, 4}}));
    QCOMPARE(*gc.state.pieceAt(0, 7), (Piece{1, true}));
  }

  void fortyQuietTurnsDraw_data() {
    QTest::addColumn<bool>("promoteOnFortieth");
    QTest::newRow("all quiet") << false;
    QTest::newRow("promotion on the 40th") << true;
  }
  // Plays 39 quiet plies of sideways shuffling with no capture and no crowning, then a 40th that
  // is either quiet, which must draw, or the man at (7,3) stepping to row 8 with promotion, which
  // must not. After a draw a further move returns GameSound::none; after the promotion the game
  // goes on.
  void fortyQuietTurnsDraw() {
    QFETCH(bool, promoteOnFortieth);
    GameController gc = controllerAt(positionOf({{8, 0, 3}, {0, 8, 4}, {7, 3, 2}}));
    auto shuffle = [](int r, int c, int toC) { return Move{r, c, r, toC, {}, {{r, toC}}, false}; };
    for (int ply = 1; ply <= 39; ++ply) {
      // Odd plies are player 1's.
      const bool p1 = ply % 2 == 1;
      // step flips every two plies: plies 1 and 2 give 0, plies 3 and 4 give 1, so each side goes
      // out on one of its turns and back on the next.
      const int step = (ply - 1) / 2 % 2;
      if (p1)
        gc.playFullMove(step == 0 ? shuffle(8, 0, 1) : shuffle(8, 1, 0));
      else
        gc.playFullMove(step == 0 ? shuffle(0, 8, 7) : shuffle(0, 7, 8));
      // The ply number is printed if the game ends early.
      QVERIFY2(!gc.isOver(), qPrintable(QString::number(ply)));
    }
    QCOMPARE(gc.quietPlies, 39);
    const Move last = promoteOnFortieth ? Move{7, 3, 8, 3, {}, {{8, 3}}, true} : shuffle(0, 8, 7);
    QCOMPARE(gc.playFullMove(last), GameSound::move);
    QCOMPARE(gc.isDraw, !promoteOnFortieth);
    QCOMPARE(gc.winner, 0);
    QCOMPARE(gc.playFullMove(shuffle(8, 0, 1)), promoteOnFortieth ? GameSound::move : GameSound::none);
  }

  // Player 2's only man sits at (0,1), an edge node with four directions, with player 1's men at
  // (1,1) and (2,1) below it. Once player 1 plays a move that leaves this in place, player 2 has
  // no legal move, and player 1 wins by blockade rather than by capture.
  void blockadeWinsByFreeze() {
    GameController gc = controllerAt(positionOf({{1, 1, 1}, {2, 1, 1}, {6, 6, 1}, {0, 1, 2}}));
    gc.tap(6, 6);
    QCOMPARE(gc.tap(5, 6), GameSound::move);
    QCOMPARE(gc.winner, 1);
    QVERIFY(gc.wonByBlockade);
    QCOMPARE(gc.classifyWin(), WinType::freeze);
    QCOMPARE(gc.winMessage(), QStringLiteral("فوز استراتيجي! أحكمت الطوق"));
    // Over: taps and full moves do nothing.
    const GameState before = gc.state;
    // Once the game is over, taps and full moves are ignored and leave the state exactly as it
    // was.
    QCOMPARE(gc.tap(5, 6), GameSound::none);
    QCOMPARE(gc.playFullMove(Move{5, 6, 4, 6, {}, {{4, 6}}, false}), GameSound::none);
    QCOMPARE(gc.state, before);
  }

  void classifyWin_data() {
    QTest::addColumn<int>("men");
    QTest::addColumn<int>("kings");
    QTest::addColumn<int>("plies");
    QTest::addColumn<bool>("blockade");
    QTest::addColumn<WinType>("expected");
    QTest::newRow("blockade beats all") << 0 << 3 << 5 << true << WinType::freeze;
    QTest::newRow("all kings") << 0 << 2 << 60 << false << WinType::zaim;
    QTest::newRow("23rd turn") << 3 << 1 << 23 << false << WinType::fast;
    QTest::newRow("24 turns, 28 left") << 27 << 1 << 24 << false << WinType::crushing;
    QTest::newRow("24 turns, 27 left") << 26 << 1 << 24 << false << WinType::normal;
    QTest::newRow("fast before crushing") << 30 << 0 << 10 << false << WinType::fast;
  }
  // Fills player 1's pieces from cell 0 upward, men as 1 and kings as 3, and leaves one player 2
  // piece in cell 80, so only the winner's material, the ply count and the blockade flag vary. The
  // rows fix the precedence: blockade first, then an all-king army, then a ply count of 23 or 10
  // as fast while 24 is not, even with 30 pieces left. After that, 28 pieces left (27 men plus a
  // king) is crushing and 27 is normal.
  void classifyWin() {
    QFETCH(int, men);
    QFETCH(int, kings);
    QFETCH(int, plies);
    QFETCH(bool, blockade);
    QFETCH(WinType, expected);
    GameController gc;
    GameState s;
    int sq = 0;
    for (int i = 0; i < men; ++i) s.cells[sq++] = 1;
    for (int i = 0; i < kings; ++i) s.cells[sq++] = 3;
    s.cells[80] = 2;
    gc.state = s;
    gc.winner = 1;
    gc.plyCount = plies;
    gc.wonByBlockade = blockade;
    QCOMPARE(gc.classifyWin(), expected);
  }

  void winByCapturingTheLastPiece_data() {
    QTest::addColumn<uint8_t>("capturer");
    QTest::addColumn<WinType>("expected");
    QTest::newRow("man: fast") << uint8_t(1) << WinType::fast;
    QTest::newRow("king: zaim") << uint8_t(3) << WinType::zaim;
  }
  // The single capture from (4,3) over (5,3) to (6,3) removes player 2's last piece on the first
  // ply. A man's win is therefore fast, while a lone king counts as an all-king army, which
  // outranks fast.
  void winByCapturingTheLastPiece() {
    QFETCH(uint8_t, capturer);
    QFETCH(WinType, expected);
    GameController gc = controllerAt(positionOf({{4, 3, capturer}, {5, 3, 2}}));
    gc.tap(4, 3);
    QCOMPARE(gc.tap(6, 3), GameSound::capture);
    QCOMPARE(gc.winner, 1);
    QVERIFY(!gc.wonByBlockade);
    QCOMPARE(gc.classifyWin(), expected);
  }

  // preview shows a move as a selection and highlight only; the board stays at the initial
  // position.
  void previewDoesNotMove() {
    GameController gc;
    const Move m{5, 5, 4, 4, {}, {{4, 4}}, false};
    gc.preview(m);
    QCOMPARE(gc.selectedR, std::optional<int>(5));
    QCOMPARE(gc.highlightedTargets(), nodes({{4, 4}}));
    QCOMPARE(gc.state, GameState::initial());
  }

  // reset clears the finished game, the board, the ply count and lastMove, but keeps the
  // onTurnComplete listener. A later syncState replaces the board and drops lastMove, while
  // plyCount stays at the one ply already played.
  void resetAndSync() {
    GameController gc = controllerAt(positionOf({{4, 3, 1}, {5, 3, 2}}));
    gc.tap(4, 3);
    gc.tap(6, 3);
    QVERIFY(gc.isOver());
    int calls = 0;
    gc.onTurnComplete = [&](const Move&) { ++calls; };
    gc.reset();
    QVERIFY(!gc.isOver());
    QCOMPARE(gc.state, GameState::initial());
    QCOMPARE(gc.plyCount, 0);
    QVERIFY(!gc.lastMove);
    gc.tap(5, 4);
    gc.tap(4, 4);
    QCOMPARE(calls, 1);  // the listener survives reset
    // syncState keeps the counters.
    gc.syncState(GameState::initial());
    QCOMPARE(gc.plyCount, 1);
    QVERIFY(!gc.lastMove);
  }
};

QTEST_GUILESS_MAIN(TestGameController)
#include "tst_game_controller.moc"
