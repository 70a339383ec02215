/*
 * Tests the move generator of the board game in three ways: fixed positions with hand-checked move
 * lists, agreement with the reference implementation of the rules on many sampled positions, and
 * perft leaf counts. Positions come from positionOf as (row, column, code) triples. In these tests
 * codes 1 and 3 are player 1's man and king, and code 2 is a player 2 man. The helpers describe,
 * sameList and samplePositions serve only the comparison tests. Those tests require the same moves
 * in the same order, so a change in generation order fails them even when the set of moves is
 * right.
 */
#include <QJsonDocument>
#include <QtTest>
#include <random>

#include "board_fixture.h"
#include "move_generator.h"
#include "reference_rules.h"

namespace {

// Prints each move as compact JSON, one per line; only the failure message of
// agreesWithReferenceRules uses it.
QString describe(const std::vector<Move>& moves) {
  QStringList out;
  for (const Move& m : moves)
    out << QString::fromUtf8(QJsonDocument(m.toJson()).toJson(QJsonDocument::Compact));
  return out.join('\n');
}

// The comparison depends on order: lists of equal length are matched element by element with
// reference::sameMove, so a reordering counts as a difference.
bool sameList(const std::vector<Move>& a, const std::vector<Move>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!reference::sameMove(a[i], b[i])) return false;
  }
  return true;
}

// Positions reached by seeded random play, plus sparse random boards rich in kings, where long chains
// and flying captures are common.
std::vector<GameState> samplePositions(unsigned seed, int count) {
  // The fixed seed makes the sample the same on every run, so a failing position can be
  // reproduced.
  std::mt19937 rng(seed);
  std::vector<GameState> out;
  MoveList list;
  // The first count / 2 positions (integer division) come from random play. For example, 400 gives
  // 200 played and 200 sparse, and 5 gives 2 and 3.
  while (int(out.size()) < count / 2) {
    GameState s = GameState::initial();
    // Between 0 and 89 plies, so the initial position itself can be in the sample.
    const int plies = int(rng() % 90);
    for (int i = 0; i < plies; ++i) {
      MoveGenerator::generate(s.cells, s.currentPlayer, list);
      // A side with no move ends the game early, and that terminal position is kept as it is.
      if (list.empty()) break;
      MoveGenerator::make(s.cells, list[rng() % list.size()]);
      // The turn flips after each move so the next generate call is for the right side; the stored
      // state keeps whoever is to move.
      s.currentPlayer = opponentOf(s.currentPlayer);
    }
    out.push_back(s);
  }
  while (int(out.size()) < count) {
    GameState s;
    s.currentPlayer = 1 + int(rng() % 2);
    // Between 4 and 23 placements. Random squares can repeat, and a repeat overwrites the earlier
    // code, so a board can end up with fewer pieces.
    const int pieces = 4 + int(rng() % 20);
    // Codes 1 to 4 cover both owners with and without the king flag, which makes kings common.
    for (int i = 0; i < pieces; ++i) s.cells[rng() % kNodeCount] = static_cast<uint8_t>(1 + rng() % 4);
    out.push_back(s);
  }
  return out;
}

}  // namespace

class TestMoveGenerator : public QObject {
  Q_OBJECT
 private slots:
  // Each side has exactly three opening moves, in a fixed order by origin column. The loop checks
  // origins for both sides but destination, captures and path only for player 1, whose moves all
  // step into (4,4).
  void openingMoves() {
    const GameState s = GameState::initial();
    const auto p1 = MoveGenerator::allLegalMoves(s, 1);
    QCOMPARE(p1.size(), size_t(3));
    const std::vector<std::pair<int, int>> from1{{5, 3}, {5, 4}, {5, 5}};
    const std::vector<std::pair<int, int>> from2{{3, 3}, {3, 4}, {3, 5}};
    const auto p2 = MoveGenerator::allLegalMoves(s, 2);
    for (size_t i = 0; i < 3; ++i) {
      QCOMPARE(std::make_pair(p1[i].fromR, p1[i].fromC), from1[i]);
      QCOMPARE(std::make_pair(p2[i].fromR, p2[i].fromC), from2[i]);
      QCOMPARE(Node(p1[i].toR, p1[i].toC), (Node{4, 4}));
      QVERIFY(p1[i].captured.empty());
      QCOMPARE(p1[i].path, nodes({{4, 4}}));
    }
  }

  // Each row makes one of player 1's openings and lists player 2's replies in generation order,
  // joined by ';'. The counts 1, 1 and 3 add up to the depth-2 perft of 5.
  void repliesToEachOpening_data() {
    QTest::addColumn<int>("fromC");
    QTest::addColumn<QString>("expected");
    QTest::newRow("(5,4)") << 4 << "(3,4)x(4,4)->(5,4)";
    QTest::newRow("(5,3)") << 3 << "(3,5)x(4,4)->(5,3)";
    QTest::newRow("(5,5)") << 5 << "(3,3)x(4,4)->(5,5);(3,5)x(4,5)->(5,5);(3,7)x(4,6)->(5,5)";
  }
  void repliesToEachOpening() {
    QFETCH(int, fromC);
    QFETCH(QString, expected);
    GameState s = GameState::initial();
    // Move fields in aggregate order are fromR, fromC, toR, toC, captured, path and promotes.
    MoveGenerator::applyMove(s, Move{5, fromC, 4, 4, {}, {{4, 4}}, false});
    QStringList got;
    for (const Move& m : MoveGenerator::allLegalMoves(s, 2)) {
      // Every reply here is a single capture, which is why only captured[0] is formatted.
      QCOMPARE(m.captured.size(), size_t(1));
      got << QStringLiteral("(%1,%2)x(%3,%4)->(%5,%6)")
                 .arg(m.fromR)
                 .arg(m.fromC)
                 .arg(m.captured[0].r)
                 .arg(m.captured[0].c)
                 .arg(m.toR)
                 .arg(m.toC);
    }
    QCOMPARE(got.join(';'), expected);
  }

  // Player 1 advances toward row 0, so jumping (5,3) to land on (6,3) is a backward capture. It is
  // the only legal move because a capture is available.
  void manCapturesBackwards() {
    const GameState s = positionOf({{4, 3, 1}, {5, 3, 2}, {0, 8, 2}});
    const auto moves = MoveGenerator::allLegalMoves(s, 1);
    QCOMPARE(moves.size(), size_t(1));
    QCOMPARE(Node(moves[0].toR, moves[0].toC), (Node{6, 3}));
    QCOMPARE(moves[0].captured, nodes({{5, 3}}));
  }

  // From (6,4) the man takes two pieces, landing on (4,4) and then (2,4). From (6,0) it can take
  // only (5,0). Because the longer chain exists, the single capture is not offered.
  void maximumCaptureOnly() {
    const GameState s = positionOf({{6, 4, 1}, {6, 0, 1}, {5, 4, 2}, {3, 4, 2}, {5, 0, 2}});
    const auto moves = MoveGenerator::allLegalMoves(s, 1);
    QCOMPARE(moves.size(), size_t(1));
    QCOMPARE(Node(moves[0].fromR, moves[0].fromC), (Node{6, 4}));
    QCOMPARE(moves[0].captured, nodes({{5, 4}, {3, 4}}));
    QCOMPARE(moves[0].path, nodes({{4, 4}, {2, 4}}));
  }

  // The man jumps (1,2) and lands on row 0, where it is crowned. It then continues as a king along
  // row 0, takes (0,4) and may stop on any of (0,5) to (0,8). That gives four moves ordered by
  // landing column, so moves[2] ends on (0,7).
  void crownedMidChainContinuesAsKing() {
    const GameState s = positionOf({{2, 2, 1}, {1, 2, 2}, {0, 4, 2}, {8, 8, 2}});
    const auto moves = MoveGenerator::allLegalMoves(s, 1);
    QCOMPARE(moves.size(), size_t(4));
    for (size_t i = 0; i < moves.size(); ++i) {
      QCOMPARE(moves[i].captured, nodes({{1, 2}, {0, 4}}));
      QCOMPARE(Node(moves[i].toR, moves[i].toC), (Node{0, int(5 + i)}));
      QVERIFY(moves[i].promotes);
    }
    GameState after = s;
    MoveGenerator::applyMove(after, moves[2]);
    QCOMPARE(*after.pieceAt(0, 7), (Piece{1, true}));
  }

  // The king flies along the diagonal from (8,0). After (5,3) it may land on (4,4) or (3,5), and
  // after (2,6) on (1,7) or (0,8), giving 2 × 2 = 4 paths. It is already a king, so none of them
  // promotes.
  void flyingKingAlongTheDiagonal() {
    const GameState s = positionOf({{8, 0, 3}, {5, 3, 2}, {2, 6, 2}, {0, 0, 2}});
    const auto moves = MoveGenerator::allLegalMoves(s, 1);
    QCOMPARE(moves.size(), size_t(4));
    const std::vector<std::vector<Node>> paths{nodes({{4, 4}, {1, 7}}), nodes({{4, 4}, {0, 8}}),
                                               nodes({{3, 5}, {1, 7}}), nodes({{3, 5}, {0, 8}})};
    for (size_t i = 0; i < 4; ++i) {
      QCOMPARE(moves[i].captured, nodes({{5, 3}, {2, 6}}));
      QCOMPARE(moves[i].path, paths[i]);
      QVERIFY(!moves[i].promotes);
    }
  }

  void kingBlockedLines_data() {
    QTest::addColumn<int>("blocker");  // what stands right behind the opponent piece on (4,6)
    QTest::newRow("own piece first on the line") << -1;
    QTest::newRow("occupied behind the opponent") << 2;
    QTest::newRow("opponent at the edge") << 0;
  }
  // Each case puts pieces on row 4 to the right of the king so that no horizontal jump has a free
  // landing: an own man in front, two opponents side by side, or an opponent on the edge column.
  // Row 4 to the left is empty, so any jump with toR == 4 would be along the blocked line.
  void kingBlockedLines() {
    QFETCH(int, blocker);
    GameState s = positionOf({{4, 4, 3}, {8, 8, 2}});
    if (blocker == -1) {
      s.setPiece(4, 5, Piece{1, false});
      s.setPiece(4, 6, Piece{2, false});
    } else if (blocker == 2) {
      s.setPiece(4, 6, Piece{2, false});
      s.setPiece(4, 7, Piece{2, false});
    } else {
      s.setPiece(4, 8, Piece{2, false});
    }
    for (const Jump& j : MoveGenerator::singleJumps(s, 4, 4)) QVERIFY(j.toR != 4);
  }

  // Every move must take all four pieces and match the reference in order. At least one move must
  // end on (2,2), which shows that the start node counts as free once the king leaves it.
  void chainMayCrossCapturedNodesAndItsOrigin() {
    // A king going round a square of four opponents: it lands back on and passes its own start node.
    const GameState s = positionOf({{2, 2, 3}, {2, 4, 2}, {4, 6, 2}, {6, 4, 2}, {4, 2, 2}});
    const auto moves = MoveGenerator::allLegalMoves(s, 1);
    QVERIFY(!moves.empty());
    for (const Move& m : moves) QCOMPARE(m.captured.size(), size_t(4));
    QVERIFY(sameList(moves, reference::allLegalMoves(s, 1)));
    bool endsAtOrigin = false;
    for (const Move& m : moves) endsAtOrigin = endsAtOrigin || (m.toR == 2 && m.toC == 2);
    QVERIFY(endsAtOrigin);
  }

  // The second argument of positionOf sets the side to move. After applyMove the origin, both
  // captured nodes and the intermediate landing (4,4) are empty, and the man stands unpromoted on
  // (2,4). The side to move is still 1, so callers flip the turn themselves.
  void applyMoveOfACapture() {
    GameState s = positionOf({{6, 4, 1}, {5, 4, 2}, {3, 4, 2}, {8, 8, 2}}, 1);
    const auto moves = MoveGenerator::allLegalMoves(s, 1);
    QCOMPARE(moves.size(), size_t(1));
    MoveGenerator::applyMove(s, moves[0]);
    QVERIFY(!s.pieceAt(6, 4) && !s.pieceAt(5, 4) && !s.pieceAt(4, 4) && !s.pieceAt(3, 4));
    QCOMPARE(*s.pieceAt(2, 4), (Piece{1, false}));
    QCOMPARE(s.currentPlayer, 1);
  }

  // An empty node gives no moves and no jumps. The flying king at (4,4) has 29 moves, listed
  // direction by direction from the nearest node outward, starting upward: (3,4), then (2,4).
  void simpleMovesFromEmptyAndKing() {
    const GameState s = positionOf({{4, 4, 3}, {4, 6, 1}});
    QVERIFY(MoveGenerator::simpleMovesFrom(s, 0, 0).empty());
    QVERIFY(MoveGenerator::singleJumps(s, 0, 0).empty());
    const auto moves = MoveGenerator::simpleMovesFrom(s, 4, 4);
    // 4 up, 4 down, 4 left, 1 right (own man on (4,6)), and 4 on each diagonal.
    QCOMPARE(moves.size(), size_t(4 + 4 + 4 + 1 + 16));
    QCOMPARE(Node(moves[0].toR, moves[0].toC), (Node{3, 4}));
    QCOMPARE(Node(moves[1].toR, moves[1].toC), (Node{2, 4}));
  }

  // Both men stand one step from their crowning row, row 0 for player 1 and row 8 for player 2, so
  // each side's only move promotes.
  void simplePromotion() {
    const GameState s = positionOf({{1, 2, 1}, {7, 4, 2}});  // odd nodes: one step straight ahead
    const auto p1 = MoveGenerator::allLegalMoves(s, 1);
    QCOMPARE(p1.size(), size_t(1));
    QVERIFY(p1[0].promotes);
    const auto p2 = MoveGenerator::allLegalMoves(s, 2);
    QCOMPARE(p2.size(), size_t(1));
    QVERIFY(p2[0].promotes);
  }

  // A capture needs an empty landing node behind the opponent. The same neighbour at (5,3) gives
  // true when (6,3) is free and false when (6,3) is occupied.
  void hasAnyCapture() {
    QVERIFY(!MoveGenerator::hasAnyCapture(GameState::initial(), 1));
    QVERIFY(MoveGenerator::hasAnyCapture(positionOf({{4, 3, 1}, {5, 3, 2}}), 1));
    QVERIFY(!MoveGenerator::hasAnyCapture(positionOf({{4, 3, 1}, {5, 3, 2}, {6, 3, 2}}), 1));
  }

  // A move must survive a round trip through JSON and serialise to exactly seven keys, one per
  // field. The two toString checks fix the text for a plain step and for a promoting two-capture
  // chain.
  void moveWireForm() {
    const Move m{6, 4, 2, 4, nodes({{5, 4}, {3, 4}}), nodes({{4, 4}, {2, 4}}), true};
    const auto back = Move::fromJson(m.toJson());
    QVERIFY(back);
    QVERIFY(reference::sameMove(*back, m));
    QCOMPARE(m.toJson().keys().size(), 7);
    QCOMPARE((Move{5, 4, 4, 4, {}, nodes({{4, 4}}), false}).toString(), QStringLiteral("(5,4)->(4,4) أكل=0"));
    QCOMPARE(m.toString(), QStringLiteral("(6,4)->(2,4) أكل=2 ↑ظايم"));
  }

  // The rules these rows pin down are as follows. Coordinates must be JSON integers on the board.
  // captured and path may be missing or null, and then they are empty. Only a JSON boolean sets
  // promotes, so the string "true" leaves it false while the move stays valid. Each path entry
  // must be an on-board [r,c] pair.
  void moveFromJsonCases_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("promotes");
    QTest::addColumn<int>("pathLength");
    QTest::newRow("bare coordinates")
        << QByteArray(R"({"fromR":5,"fromC":4,"toR":4,"toC":4})") << true << false << 0;
    QTest::newRow("nulls are empty")
        << QByteArray(R"({"fromR":5,"fromC":4,"toR":4,"toC":4,"captured":null,"path":null})") << true << false
        << 0;
    QTest::newRow("promotes as string")
        << QByteArray(R"({"fromR":1,"fromC":4,"toR":0,"toC":4,"promotes":"true"})") << true << false << 0;
    QTest::newRow("promotes true")
        << QByteArray(R"({"fromR":1,"fromC":4,"toR":0,"toC":4,"path":[[0,4]],"promotes":true})") << true
        << true << 1;
    QTest::newRow("missing toC") << QByteArray(R"({"fromR":5,"fromC":4,"toR":4})") << false << false << 0;
    QTest::newRow("string coordinate")
        << QByteArray(R"({"fromR":"5","fromC":4,"toR":4,"toC":4})") << false << false << 0;
    QTest::newRow("fractional coordinate")
        << QByteArray(R"({"fromR":5.5,"fromC":4,"toR":4,"toC":4})") << false << false << 0;
    QTest::newRow("off the board") << QByteArray(R"({"fromR":9,"fromC":4,"toR":4,"toC":4})") << false << false
                                   << 0;
    QTest::newRow("negative") << QByteArray(R"({"fromR":5,"fromC":-1,"toR":4,"toC":4})") << false << false
                              << 0;
    QTest::newRow("path element not a pair")
        << QByteArray(R"({"fromR":5,"fromC":4,"toR":4,"toC":4,"path":[4]})") << false << false << 0;
    QTest::newRow("path off the board")
        << QByteArray(R"({"fromR":5,"fromC":4,"toR":4,"toC":4,"path":[[4,40]]})") << false << false << 0;
    QTest::newRow("captured not an array")
        << QByteArray(R"({"fromR":5,"fromC":4,"toR":4,"toC":4,"captured":"x"})") << false << false << 0;
  }
  void moveFromJsonCases() {
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QFETCH(bool, promotes);
    QFETCH(int, pathLength);
    const auto m = Move::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(bool(m), valid);
    if (m) {
      QCOMPARE(m->promotes, promotes);
      QCOMPARE(int(m->path.size()), pathLength);
    }
  }

  // Depth 1 counts player 1's three openings, and depth 2 counts the five replies listed in
  // repliesToEachOpening.
  void perftFromTheInitialPosition_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<qulonglong>("leaves");
    QTest::newRow("1") << 1 << 3ull;
    QTest::newRow("2") << 2 << 5ull;
    QTest::newRow("12") << 12 << 814060ull;
  }
  void perftFromTheInitialPosition() {
    QFETCH(int, depth);
    QFETCH(qulonglong, leaves);
    Cells cells = GameState::initial().cells;
    // perft works on the cells in place and must leave them exactly as it found them, which the
    // next comparison checks.
    QCOMPARE(perft(cells, 1, depth), leaves);
    QCOMPARE(cells, GameState::initial().cells);
  }

  // The fast generator must agree, move for move and in order, with the plain reading of the rules.
  void agreesWithReferenceRules() {
    // Both players are tried on every sampled position regardless of whose turn it is, so 400
    // positions give 800 comparisons.
    for (const GameState& s : samplePositions(7, 400)) {
      for (int player = 1; player <= 2; ++player) {
        const auto fast = MoveGenerator::allLegalMoves(s, player);
        const auto slow = reference::allLegalMoves(s, player);
        // On a mismatch both full lists are printed with the position before the test fails, to
        // show where they first differ.
        if (!sameList(fast, slow)) {
          qWarning().noquote() << s.toString() << "player" << player << "\nfast:\n"
                               << describe(fast) << "\nreference:\n"
                               << describe(slow);
          QFAIL("move lists differ");
        }
      }
    }
  }

  // Depth-3 counts from the side to move on 60 fresh positions. The cells check catches a
  // make/unmake pair that does not restore the board.
  void perftAgreesWithReferenceRules() {
    for (const GameState& s : samplePositions(11, 60)) {
      Cells cells = s.cells;
      const uint64_t fast = perft(cells, s.currentPlayer, 3);
      QCOMPARE(cells, s.cells);
      QCOMPARE(fast, reference::perft(s, s.currentPlayer, 3));
    }
  }
};

QTEST_GUILESS_MAIN(TestMoveGenerator)
#include "tst_move_generator.moc"
