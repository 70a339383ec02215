/*
 * Checks BoardGeometry, which places the nine-by-nine grid of nodes on a square canvas and maps
 * canvas points back to nodes. forCanvas builds a geometry from a canvas size and a turned flag,
 * pointOf gives a node's canvas point, and nodeAt snaps a point to a node or to none. The tests
 * pin the layout numbers, the snapping reach, the mirrored mapping when turned, the round trip of
 * every node, and inputs that must give no node.
 */
#include <QtTest>

#include "elements/board_geometry.h"

// Registering the optional node type lets it be a QTest data column and be read back with QFETCH
// in nodeAt().
Q_DECLARE_METATYPE(std::optional<Node>)

namespace {
// As layout() shows for a 500 side, the margin is 36, so each cell here is (500 - 72) / 8 = 53.5.
const QSizeF kCanvas(500, 500);

// Optional nodes are compared as text, so a failing QCOMPARE prints both sides as "[r, c]" or
// "none".
QString show(const std::optional<Node>& n) {
  return n ? QStringLiteral("[%1, %2]").arg(n->r).arg(n->c) : "none";
}
}  // namespace

class TstBoardGeometry : public QObject {
  Q_OBJECT

 private slots:
  // A 640 by 500 canvas uses the shorter side, 500. Rows run down the y axis and columns across
  // the x axis, so (8, 8) sits at 36 + 8 * 53.5 = 464 on both axes.
  void layout() {
    const BoardGeometry g = BoardGeometry::forCanvas(QSizeF(640, 500), false);
    QCOMPARE(g.size, 500.0);  // the shorter side
    QCOMPARE(g.margin, 36.0);
    QCOMPARE(g.cell(), (500.0 - 72.0) / 8.0);
    QCOMPARE(g.pointOf(0, 0), QPointF(36, 36));
    QCOMPARE(g.pointOf(8, 8), QPointF(464, 464));
    QCOMPARE(g.pointOf(2, 7), QPointF(36 + 7 * g.cell(), 36 + 2 * g.cell()));
    // When turned, node (r, c) lands where (8 - r, 8 - c) lands unturned: (2, 7) takes the place
    // of (6, 1).
    const BoardGeometry f = BoardGeometry::forCanvas(QSizeF(640, 500), true);
    QCOMPARE(f.pointOf(8, 8), QPointF(36, 36));  // top-left corner when turned
    QCOMPARE(f.pointOf(2, 7), g.pointOf(6, 1));
  }

  // Offsets are in cells from the point of `from`.
  void nodeAt_data() {
    QTest::addColumn<bool>("flipped");
    QTest::addColumn<int>("fromR");
    QTest::addColumn<int>("fromC");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<std::optional<Node>>("expected");
    using N = std::optional<Node>;
    QTest::newRow("exact node") << false << 3 << 5 << 0.0 << 0.0 << N(Node{3, 5});
    QTest::newRow("0.45 cell right") << false << 3 << 5 << 0.45 << 0.0 << N(Node{3, 5});
    QTest::newRow("0.45 cell left") << false << 3 << 5 << -0.45 << 0.0 << N(Node{3, 5});
    QTest::newRow("0.45 cell up") << false << 3 << 5 << 0.0 << -0.45 << N(Node{3, 5});
    QTest::newRow("0.55 cell right is the next node") << false << 3 << 5 << 0.55 << 0.0 << N(Node{3, 6});
    // The reach is a distance, not a per-axis limit. At (0.5, 0.5) the four surrounding nodes are
    // each about 0.71 cells away, and at (0.4, 0.4) the nearest is about 0.57 away, so both give
    // none.
    QTest::newRow("equidistant from four") << false << 3 << 5 << 0.5 << 0.5 << N();
    QTest::newRow("diagonal gap 0.4/0.4") << false << 3 << 5 << 0.4 << 0.4 << N();
    QTest::newRow("corner node") << false << 0 << 0 << 0.0 << 0.0 << N(Node{0, 0});
    QTest::newRow("just outside, within half a cell") << false << 0 << 0 << -0.45 << 0.0 << N(Node{0, 0});
    // Points off the grid are not clamped to the edge node. A point 0.45 cell outside still snaps
    // to it, but 0.6 cell outside gives none.
    QTest::newRow("outside by more than half a cell") << false << 0 << 0 << -0.6 << 0.0 << N();
    QTest::newRow("below the last row") << false << 8 << 4 << 0.0 << 0.6 << N();
    QTest::newRow("right of the last column") << false << 4 << 8 << 0.7 << 0.0 << N();
    QTest::newRow("flipped: corner of (8, 8)") << true << 8 << 8 << 0.0 << 0.0 << N(Node{8, 8});
    QTest::newRow("flipped: exact node") << true << 2 << 6 << 0.0 << 0.0 << N(Node{2, 6});
    QTest::newRow("flipped: 0.45 right") << true << 2 << 6 << 0.45 << 0.0 << N(Node{2, 6});
    // Right on screen is towards column 0 when turned.
    QTest::newRow("flipped: 0.55 right") << true << 2 << 6 << 0.55 << 0.0 << N(Node{2, 5});
    QTest::newRow("flipped: equidistant") << true << 2 << 6 << 0.5 << 0.5 << N();
    // When turned, (8, 8) is the top-left node, so -0.6 on both axes lies above and left of the
    // board.
    QTest::newRow("flipped: outside") << true << 8 << 8 << -0.6 << -0.6 << N();
  }
  // Each row states its point as a cell offset from a node, so the expectations hold whatever cell
  // size the canvas gives.
  void nodeAt() {
    QFETCH(bool, flipped);
    QFETCH(int, fromR);
    QFETCH(int, fromC);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(std::optional<Node>, expected);
    const BoardGeometry g = BoardGeometry::forCanvas(kCanvas, flipped);
    const QPointF at = g.pointOf(fromR, fromC) + QPointF(dx * g.cell(), dy * g.cell());
    QCOMPARE(show(g.nodeAt(at)), show(expected));
  }

  // The margin is used directly as the corner, so the turned corners are checked without going
  // through pointOf.
  void flippedTopLeftCornerIsTheLastNode() {
    const BoardGeometry g = BoardGeometry::forCanvas(kCanvas, true);
    QCOMPARE(show(g.nodeAt(QPointF(g.margin, g.margin))), QStringLiteral("[8, 8]"));
    QCOMPARE(show(g.nodeAt(QPointF(g.size - g.margin, g.size - g.margin))), QStringLiteral("[0, 0]"));
  }

  // Every one of the 81 nodes, in both orientations, must come back from nodeAt(pointOf(r, c)) on
  // a canvas whose side gives fractional points.
  void everyNodeRoundTrips() {
    for (bool flipped : {false, true}) {
      const BoardGeometry g = BoardGeometry::forCanvas(QSizeF(333, 333), flipped);
      for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) QCOMPARE(show(g.nodeAt(g.pointOf(r, c))), show(Node{r, c}));
    }
  }

  // NaN, coordinates far beyond the board and a zero-size canvas must all give none.
  void hostileInput() {
    const BoardGeometry g = BoardGeometry::forCanvas(kCanvas, false);
    QVERIFY(!g.nodeAt(QPointF(qQNaN(), 100)));
    QVERIFY(!g.nodeAt(QPointF(1e300, -1e300)));
    QVERIFY(!g.nodeAt(QPointF(-1e9, 40)));
    const BoardGeometry empty = BoardGeometry::forCanvas(QSizeF(0, 0), false);
    QVERIFY(!empty.nodeAt(QPointF(0, 0)));
  }
};

// The geometry needs no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstBoardGeometry)
#include "tst_board_geometry.moc"
