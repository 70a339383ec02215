/*
 * Checks GameState and the board geometry it relies on. The tests cover the starting layout, which
 * directions each node links to and which of them count as forward, conversion to and from a JSON
 * board of rows of cell codes, independence of clones, and the text of pieces.
 */
#include <QJsonDocument>
#include <QtTest>

#include "board_rules.h"
#include "game_state.h"

class TestGameState : public QObject {
  Q_OBJECT
 private slots:
  // Player 2 fills rows 0 to 3 and the four nodes left of the centre, and player 1 the mirror
  // image. Each side thus has 4*9+4=40 men, and (4,4) starts empty.
  void initialLayout() {
    const GameState s = GameState::initial();
    QCOMPARE(s.count(1), 40);
    QCOMPARE(s.count(2), 40);
    QCOMPARE(s.currentPlayer, 1);
    QVERIFY(!s.pieceAt(4, 4));
    for (int r = 0; r < 9; ++r) {
      for (int c = 0; c < 9; ++c) {
        if (r == 4 && c == 4) continue;
        const auto p = s.pieceAt(r, c);
        QVERIFY(p);
        QVERIFY(!p->isKing);
        const int expected = (r < 4 || (r == 4 && c < 4)) ? 2 : 1;
        QCOMPARE(p->player, expected);
      }
    }
  }

  void directions_data() {
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("count");
    // In these rows, nodes whose row plus column is even, such as the corners and the centre, link
    // in eight directions, and odd ones such as (0,1) and (4,3) link in four.
    QTest::newRow("corner 0,0") << 0 << 0 << 8;
    QTest::newRow("corner 0,8") << 0 << 8 << 8;
    QTest::newRow("corner 8,0") << 8 << 0 << 8;
    QTest::newRow("corner 8,8") << 8 << 8 << 8;
    QTest::newRow("centre") << 4 << 4 << 8;
    QTest::newRow("edge 0,1") << 0 << 1 << 4;
    QTest::newRow("4,3") << 4 << 3 << 4;
  }
  // The four orthogonal directions come first in the order up, down, left, right; nodes with eight
  // directions add the diagonals after them.
  void directions() {
    QFETCH(int, r);
    QFETCH(int, c);
    QFETCH(int, count);
    const auto dirs = nodeDirections(r, c);
    QCOMPARE(int(dirs.size()), count);
    const std::vector<Dir> orth{{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    QVERIFY(std::equal(orth.begin(), orth.end(), dirs.begin()));
    if (count == 8) {
      const std::vector<Dir> diag{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
      QVERIFY(std::equal(diag.begin(), diag.end(), dirs.begin() + 4));
    }
  }

  // Player 1 moves towards row 0 and player 2 towards row 8. Forward keeps only the node's own
  // directions that point that way, so (5,5), which has diagonals, gets three and (5,4), which
  // lacks them, gets one.
  void forward() {
    QCOMPARE(forwardDirs(5, 5, 1), (std::vector<Dir>{{-1, 0}, {-1, -1}, {-1, 1}}));
    QCOMPARE(forwardDirs(5, 4, 1), (std::vector<Dir>{{-1, 0}}));
    QCOMPARE(forwardDirs(3, 5, 2), (std::vector<Dir>{{1, 0}, {1, -1}, {1, 1}}));
  }

  // Cell code 3 reads as player 1's king and 2 as player 2's man, and toBoardJson writes the same
  // rows back.
  void fromBoardJsonReadsKingsAndMen() {
    QJsonArray rows;
    for (int r = 0; r < 9; ++r) {
      QJsonArray row;
      for (int c = 0; c < 9; ++c) row.append(0);
      rows.append(row);
    }
    // QJsonArray holds rows by value, so a row is copied out, changed and stored back.
    QJsonArray first = rows[0].toArray();
    first[0] = 3;
    rows[0] = first;
    QJsonArray last = rows[8].toArray();
    last[8] = 2;
    rows[8] = last;
    const auto s = GameState::fromBoardJson(rows, 2);
    QVERIFY(s);
    QCOMPARE(s->currentPlayer, 2);
    QCOMPARE(*s->pieceAt(0, 0), (Piece{1, true}));
    QCOMPARE(*s->pieceAt(8, 8), (Piece{2, false}));
    QCOMPARE(s->count(1) + s->count(2), 2);
    QCOMPARE(s->toBoardJson(), rows);
  }

  // The rows cover each shape error and each wrong-typed or out-of-range cell, plus, on a valid
  // empty board, a side to move other than 1 or 2.
  void fromBoardJsonRejectsMalformed_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("player");
    const QByteArray row = "[0,0,0,0,0,0,0,0,0]";
    auto board = [&](const QByteArray& firstRow, int rows = 9) {
      QByteArray out = "[" + firstRow;
      for (int i = 1; i < rows; ++i) out += "," + row;
      return out + "]";
    };
    QTest::newRow("not an array") << QByteArray("{\"a\":1}") << 1;
    QTest::newRow("eight rows") << board(row, 8) << 1;
    QTest::newRow("ten rows") << board(row, 10) << 1;
    QTest::newRow("short row") << board("[0,0,0,0,0,0,0,0]") << 1;
    QTest::newRow("long row") << board("[0,0,0,0,0,0,0,0,0,0]") << 1;
    QTest::newRow("row not an array") << board("7") << 1;
    QTest::newRow("string cell") << board("[\"1\",0,0,0,0,0,0,0,0]") << 1;
    QTest::newRow("fractional cell") << board("[1.5,0,0,0,0,0,0,0,0]") << 1;
    QTest::newRow("value 5") << board("[5,0,0,0,0,0,0,0,0]") << 1;
    QTest::newRow("negative") << board("[-1,0,0,0,0,0,0,0,0]") << 1;
    QTest::newRow("null cell") << board("[null,0,0,0,0,0,0,0,0]") << 1;
    // A well-formed board with nobody, or a third player, to move.
    QTest::newRow("player 0") << board(row) << 0;
    QTest::newRow("player 3") << board(row) << 3;
    QTest::newRow("player -1") << board(row) << -1;
  }
  void fromBoardJsonRejectsMalformed() {
    QFETCH(QByteArray, json);
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    QFETCH(int, player);
    // Non-array JSON becomes its object, so the not-an-array row still reaches fromBoardJson.
    const QJsonValue v = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    QVERIFY(!GameState::fromBoardJson(v, player));
    // For the player rows the same board is accepted with player 1, which shows that the side to
    // move alone caused the refusal.
    if (player != 1) QVERIFY(GameState::fromBoardJson(v, 1));  // only the side to move is wrong
  }

  // Changing pieces and the side to move on the clone leaves the source equal to the initial
  // position.
  void cloneIsIndependent() {
    const GameState source = GameState::initial();
    GameState copy = source.clone();
    copy.setPiece(5, 4, Piece{1, true});
    copy.setPiece(5, 5, std::nullopt);
    copy.currentPlayer = 2;
    QCOMPARE(source, GameState::initial());
    QVERIFY(!source.pieceAt(5, 4)->isKing);
    QVERIFY(source.pieceAt(5, 5));
  }

  void pieceText() {
    QCOMPARE((Piece{1, false}).toString(), QStringLiteral("ع"));
    QCOMPARE((Piece{2, true}).toString(), QStringLiteral("حظ"));
  }
};

QTEST_GUILESS_MAIN(TestGameState)
#include "tst_game_state.moc"
