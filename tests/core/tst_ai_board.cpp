// The search's board: its quick questions and its move lists agree with the rules generator, and
// make/unmake leave the board exactly as it was, on positions from random play with and without kings.

#include <QTest>

#include "ai.h"

namespace {

// Random boards of every density, a share of the pieces crowned: odd positions included on purpose.
std::vector<Cells> randomBoards(int count, uint64_t seed) {
  // Each board draws a density of 1 to 9 tenths. Each node is then filled with that chance by
  // player 1 or 2, and one piece in five is crowned by adding 2, which turns code 1 into 3 and 2
  // into 4. The boards are never checked for reachability.
  std::vector<Cells> out;
  AiRandom random(seed);
  for (int i = 0; i < count; ++i) {
    Cells c{};
    const std::size_t density = 1 + aiRandomIndex(random, 9);
    for (uint8_t& v : c) {
      if (aiRandomIndex(random, 10) >= density) continue;
      v = static_cast<uint8_t>(1 + aiRandomIndex(random, 2));
      if (aiRandomIndex(random, 5) == 0) v = static_cast<uint8_t>(v + 2);
    }
    out.push_back(c);
  }
  return out;
}

// Only the first nCap and nPath entries are compared, so leftover data past the counts never makes
// two moves differ.
bool sameFast(const FastMove& a, const FastMove& b) {
  if (a.from != b.from || a.to != b.to || a.piece != b.piece || a.nCap != b.nCap || a.nPath != b.nPath ||
      a.promotes != b.promotes)
    return false;
  for (int i = 0; i < a.nCap; ++i) {
    if (a.cap[i] != b.cap[i] || a.capCode[i] != b.capCode[i]) return false;
  }
  for (int i = 0; i < a.nPath; ++i) {
    if (a.path[i] != b.path[i]) return false;
  }
  return true;
}

}  // namespace

class TestAiBoard : public QObject {
  Q_OBJECT

 private slots:
  // For 3000 boards and both players, AiBoard must match the generator on whether a capture
  // exists, on its capturer set, and on the exact move list in the same order.
  void agreesWithTheGenerator() {
    MoveList expected, mine;
    for (const Cells& start : randomBoards(3000, 21)) {
      for (int player = 1; player <= 2; ++player) {
        // The generator runs on a copy, so start stays untouched for the final cells check.
        Cells scratch = start;
        MoveGenerator::generate(scratch, player, expected);
        AiBoard board;
        board.load(start);
        const bool capture = MoveGenerator::hasAnyCapture(start, player);
        QCOMPARE(board.hasCapture(player), capture);
        QCOMPARE(board.capturers(player).any(), capture);
        std::size_t n = 0;
        // Capture moves are listed only when a capture exists, mirroring compulsory capture.
        // hasSimpleMove is checked only in the branch without captures.
        if (capture) {
          n = board.captureMoves(player, board.capturers(player), mine);
        } else {
          QCOMPARE(board.hasSimpleMove(player), !expected.empty());
          n = board.simpleMoves(player, mine);
        }
        QCOMPARE(n, expected.size());
        for (std::size_t i = 0; i < n; ++i) QVERIFY(sameFast(mine[i], expected[i]));
        // Listing moves must leave no trace in the board's cells.
        QVERIFY(board.cells == start);
      }
    }
  }

  // After each make, the incrementally kept piece and king sets must equal those rebuilt by load.
  // After each unmake, the cells must return to start.
  void makeAndUnmakeKeepTheSetsInStep() {
    MoveList moves;
    for (const Cells& start : randomBoards(1000, 22)) {
      AiBoard board;
      board.load(start);
      Cells scratch = start;
      MoveGenerator::generate(scratch, 2, moves);
      for (const FastMove& m : moves) {
        board.make(m);
        AiBoard fresh;
        fresh.load(board.cells);
        QVERIFY(fresh.own(1).lo == board.own(1).lo && fresh.own(1).hi == board.own(1).hi);
        QVERIFY(fresh.own(2).lo == board.own(2).lo && fresh.own(2).hi == board.own(2).hi);
        QVERIFY(fresh.kings().lo == board.kings().lo && fresh.kings().hi == board.kings().hi);
        board.unmake(m);
        QVERIFY(board.cells == start);
      }
      // A final fresh load catches drift that builds up over many make and unmake pairs even when
      // each single cells check passed.
      AiBoard again;
      again.load(start);
      QVERIFY(again.own(1).lo == board.own(1).lo && again.own(1).hi == board.own(1).hi);
      QVERIFY(again.own(2).lo == board.own(2).lo && again.own(2).hi == board.own(2).hi);
      QVERIFY(again.kings().lo == board.kings().lo && again.kings().hi == board.kings().hi);
    }
  }

  void bitsShiftAcrossTheWordBoundary_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("offset");
    QTest::newRow("up a row into the low word") << 70 << -9;
    QTest::newRow("down a row into the high word") << 60 << 9;
    QTest::newRow("diagonal across") << 55 << 10;
    QTest::newRow("last node back") << 80 << -10;
    QTest::newRow("first node forward") << 0 << 8;
  }
  // A single bit moved by the offset must stay a single bit at from + offset. For example, 60 + 9
  // gives 69 and 70 - 9 gives 61.
  void bitsShiftAcrossTheWordBoundary() {
    QFETCH(int, from);
    QFETCH(int, offset);
    AiBits b;
    b.set(from);
    const AiBits moved = b.shifted(offset);
    QCOMPARE(moved.count(), 1);
    QVERIFY(moved.has(from + offset));
  }

  // Bits shifted beyond node 80 are dropped, not wrapped. The complement of an empty set holds
  // exactly kNodeCount bits, so bits beyond the board stay clear.
  void nothingSurvivesPastTheLastNode() {
    AiBits last;
    last.set(80);
    QVERIFY(!last.shifted(9).any());
    QVERIFY(!last.shifted(1).any());
    QCOMPARE((~AiBits{}).count(), kNodeCount);
  }
};

QTEST_GUILESS_MAIN(TestAiBoard)
#include "tst_ai_board.moc"
