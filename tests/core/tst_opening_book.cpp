// The opening book: answers only in the untouched initial position, with the very move from the list.

#include <QTest>

#include "move_generator.h"
#include "opening_book.h"

namespace {

// Builds a book-style move whose destination is the last node of path, so path must not be empty;
// promotes keeps its default.
Move move(int fromR, int fromC, std::vector<Node> path, std::vector<Node> captured = {}) {
  Move m;
  m.fromR = fromR;
  m.fromC = fromC;
  m.toR = path.back().r;
  m.toC = path.back().c;
  m.path = std::move(path);
  m.captured = std::move(captured);
  return m;
}

}  // namespace

class TestOpeningBook : public QObject {
  Q_OBJECT

 private slots:
  // pick returns a pointer into the list it was given, not a copy, so the comparison is by
  // address. Player 2's book answer is the third generated move, from (3,5).
  void picksTheVeryMoveFromTheList() {
    GameState s = GameState::initial();
    s.currentPlayer = 2;
    const std::vector<Move> moves = MoveGenerator::allLegalMoves(s, 2);
    QCOMPARE(moves.size(), size_t{3});
    QCOMPARE(OpeningBook::pick(s, moves), &moves[2]);
    QCOMPARE(moves[2].fromR, 3);
    QCOMPARE(moves[2].fromC, 5);
    // The side to move is not part of the comparison.
    s.currentPlayer = 1;
    QCOMPARE(OpeningBook::pick(s, moves), &moves[2]);
  }

  // Player 1's list does not contain the book move, so there is no answer, and an empty list gives
  // none either.
  void noAnswerWhenTheBookMoveIsNotLegal() {
    const GameState s = GameState::initial();
    const std::vector<Move> moves = MoveGenerator::allLegalMoves(s, 1);
    QCOMPARE(OpeningBook::pick(s, moves), nullptr);
    QCOMPARE(OpeningBook::pick(s, {}), nullptr);
  }

  // Each row writes one cell code into the initial position: empty, a filled centre, a changed
  // owner, or a king code. Any single change makes isInitial false and pick return nullptr.
  void noAnswerAwayFromTheInitialPosition_data() {
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("code");
    QTest::newRow("a piece removed") << 0 << 0 << 0;
    QTest::newRow("the centre filled") << 4 << 4 << 1;
    QTest::newRow("an owner changed") << 8 << 8 << 2;
    QTest::newRow("a king flag") << 0 << 4 << 4;
    QTest::newRow("a far king of the other side") << 8 << 0 << 3;
  }
  void noAnswerAwayFromTheInitialPosition() {
    QFETCH(int, r);
    QFETCH(int, c);
    QFETCH(int, code);
    GameState s = GameState::initial();
    // squareOf turns a (row, column) pair into the index of that cell in cells.
    s.cells[squareOf(r, c)] = static_cast<uint8_t>(code);
    QVERIFY(!OpeningBook::isInitial(s));
    const std::vector<Move> moves = MoveGenerator::allLegalMoves(s, 2);
    QCOMPARE(OpeningBook::pick(s, moves), nullptr);
  }

  // _mirrored reflects every node through the centre, so (r, c) becomes (8 − r, 8 − c). For
  // example, (3,5) becomes (5,3), (4,4) stays put, and (2,4) becomes (6,4). Captured and path keep
  // their order, promotes is kept, mirroring twice gives the original back, and nullopt stays
  // nullopt.
  void mirroringTurnsEveryNode() {
    const Move book = move(3, 5, {{4, 4}});
    const std::optional<Move> m = OpeningBook::_mirrored(book);
    QVERIFY(m);
    QCOMPARE(m->fromR, 5);
    QCOMPARE(m->fromC, 3);
    QCOMPARE(m->toR, 4);
    QCOMPARE(m->toC, 4);
    QCOMPARE(m->path, (std::vector<Node>{Node{4, 4}}));

    Move chain = move(6, 4, {{4, 4}, {2, 4}}, {{5, 4}, {3, 4}});
    chain.promotes = true;
    const std::optional<Move> turned = OpeningBook::_mirrored(chain);
    QCOMPARE(turned->captured, (std::vector<Node>{{3, 4}, {5, 4}}));
    QCOMPARE(turned->path, (std::vector<Node>{{4, 4}, {6, 4}}));
    QVERIFY(turned->promotes);
    const std::optional<Move> back = OpeningBook::_mirrored(turned);
    QCOMPARE(back->fromR, chain.fromR);
    QCOMPARE(back->fromC, chain.fromC);
    QCOMPARE(back->captured, chain.captured);
    QCOMPARE(back->path, chain.path);
    QVERIFY(!OpeningBook::_mirrored(std::nullopt));
  }

  // _same compares only the origin and the full path. A different intermediate landing or a
  // shorter path is a different move, while differing captured nodes or promotes still count as
  // the same. Both argument orders are checked, so the comparison must be symmetric.
  void sameComparesOriginAndPathOnly_data() {
    QTest::addColumn<Move>("a");
    QTest::addColumn<Move>("b");
    QTest::addColumn<bool>("same");
    const Move viaLeft = move(8, 0, {{4, 4}, {1, 7}}, {{5, 3}, {2, 6}});
    const Move viaRight = move(8, 0, {{3, 5}, {1, 7}}, {{5, 3}, {2, 6}});
    Move otherCaptured = viaLeft;
    otherCaptured.captured = {{6, 2}, {2, 6}};
    otherCaptured.promotes = true;
    QTest::newRow("same origin and end, other landings") << viaLeft << viaRight << false;
    QTest::newRow("captured and promotion ignored") << viaLeft << otherCaptured << true;
    QTest::newRow("other origin") << move(3, 5, {{4, 4}}) << move(3, 3, {{4, 4}}) << false;
    QTest::newRow("path prefix") << move(8, 0, {{4, 4}}) << viaLeft << false;
  }
  void sameComparesOriginAndPathOnly() {
    QFETCH(Move, a);
    QFETCH(Move, b);
    QFETCH(bool, same);
    QCOMPARE(OpeningBook::_same(a, b), same);
    QCOMPARE(OpeningBook::_same(b, a), same);
  }
};

QTEST_GUILESS_MAIN(TestOpeningBook)
#include "tst_opening_book.moc"
