#include <QtTest>

#include "elements/board_cache.h"
#include "elements/board_painter.h"
#include "elements/board_view.h"

namespace {

constexpr int kSide = 540;

BoardPainter emptyBoard() {
  BoardPainter bp;
  bp.state = GameState();  // no pieces
  bp.skin1 = combinedSkin("stick_default", "dung_default");
  bp.skin2 = bp.skin1;
  return bp;
}

QImage render(const BoardPainter& bp, qreal dpr = 1.0, int side = kSide) {
  QImage img(QSize(side, side) * dpr, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  img.fill(Qt::black);
  QPainter p(&img);
  bp.paint(&p, QSizeF(side, side));
  p.end();
  return img;
}

BoardGeometry geometry(bool flipped = false) {
  return BoardGeometry::forCanvas(QSizeF(kSide, kSide), flipped);
}

QColor pixel(const QImage& img, QPointF logical) {
  const qreal dpr = img.devicePixelRatio();
  return img.pixelColor(qRound(logical.x() * dpr), qRound(logical.y() * dpr));
}

bool near(const QColor& a, QRgb b, int tolerance = 12) {
  const QColor e = QColor::fromRgb(b);
  return std::abs(a.red() - e.red()) <= tolerance && std::abs(a.green() - e.green()) <= tolerance &&
         std::abs(a.blue() - e.blue()) <= tolerance;
}

QString describe(const QColor& c) {
  return c.name(QColor::HexRgb);
}

int distance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

}  // namespace

class TstBoardPainter : public QObject {
  Q_OBJECT

 private slots:
  void targetsAreRedForCapturesAndGreenForMoves_data() {
    QTest::addColumn<bool>("captures");
    QTest::addColumn<uint>("colour");
    QTest::newRow("capture") << true << uint(BoardPainter::kCaptureRed);
    QTest::newRow("simple move") << false << uint(BoardPainter::kMoveGreen);
  }
  void targetsAreRedForCapturesAndGreenForMoves() {
    QFETCH(bool, captures);
    QFETCH(uint, colour);
    BoardPainter bp = emptyBoard();
    bp.targets = {{4, 4}, {2, 7}};
    bp.targetsAreCaptures = captures;
    for (qreal dpr : {1.0, 2.0}) {
      const QImage img = render(bp, dpr);
      for (const Node& n : bp.targets) {
        const QColor got = pixel(img, geometry().pointOf(n.r, n.c));
        QVERIFY2(near(got, colour), qPrintable(describe(got)));
      }
      // A node that is no target keeps the board's own look.
      QVERIFY(!near(pixel(img, geometry().pointOf(6, 1)), colour, 60));
    }
  }

  void captureTargetHasARedRingAndMoveTargetAWhiteOne() {
    BoardPainter bp = emptyBoard();
    bp.targets = {{4, 4}};
    const double D = 0.34 * geometry().cell();
    bp.targetsAreCaptures = true;
    QVERIFY(near(pixel(render(bp), geometry().pointOf(4, 4) + QPointF(0.7 * D, 0)), BoardPainter::kCaptureRed,
                 20));
    bp.targetsAreCaptures = false;
    // The white ring lies on the rim of the green dot, half over it: sample its outer half at 2x.
    const QColor rim = pixel(render(bp, 2.0), geometry().pointOf(4, 4) + QPointF(0, 0.4 * D + 0.25));
    QVERIFY2(rim.green() > 200 && rim.red() > 170 && rim.blue() > 170, qPrintable(describe(rim)));
  }

  void selectionRingIsPaleGoldAroundThePiece() {
    BoardPainter bp = emptyBoard();
    bp.state.setPiece(5, 3, Piece{1, false});
    bp.selectedR = 5;
    bp.selectedC = 3;
    const double ring = 0.34 * geometry().cell() + 0.08 * geometry().cell();
    const QImage img = render(bp);
    for (const QPointF off : {QPointF(ring, 0), QPointF(-ring, 0), QPointF(0, -ring)}) {
      const QColor got = pixel(img, geometry().pointOf(5, 3) + off);
      QVERIFY2(near(got, BoardPainter::kPaleGold, 16), qPrintable(describe(got)));
    }
    bp.selectedR.reset();
    QVERIFY(
        !near(pixel(render(bp), geometry().pointOf(5, 3) + QPointF(ring, 0)), BoardPainter::kPaleGold, 16));
  }

  void lastMoveCrossesTheCapturedNodes() {
    BoardPainter bp = emptyBoard();
    bp.state.setPiece(2, 4, Piece{1, false});
    Move m;
    m.fromR = 6, m.fromC = 4, m.toR = 2, m.toC = 4;
    m.captured = {{5, 4}, {3, 4}};
    m.path = {{4, 4}, {2, 4}};
    bp.lastMove = m;
    const QImage with = render(bp);
    bp.lastMove.reset();
    const QImage without = render(bp);
    const double arm = 0.08 * geometry().cell();
    for (const Node& n : m.captured) {
      for (const QPointF off : {QPointF(arm, arm), QPointF(-arm, arm), QPointF(arm, -arm), QPointF(0, 0)}) {
        const QColor got = pixel(with, geometry().pointOf(n.r, n.c) + off);
        QVERIFY2(got.red() > got.green() + 60 && got.red() > got.blue() + 60, qPrintable(describe(got)));
      }
      // Between the arms of the cross the trail shows, not red.
      const QColor between = pixel(with, geometry().pointOf(n.r, n.c) + QPointF(arm, 0));
      QVERIFY2(!(between.red() > between.green() + 60), qPrintable(describe(between)));
    }
    // The origin ring is drawn; without a last move the same point is plain board.
    const QPointF originRing = geometry().pointOf(6, 4) + QPointF(0.15 * geometry().cell(), 0);
    QVERIFY(distance(pixel(with, originRing), pixel(without, originRing)) > 30);
  }

  void kingMarksShow_data() {
    QTest::addColumn<bool>("flipped");
    QTest::newRow("unturned") << false;
    QTest::newRow("turned") << true;
  }
  void kingMarksShow() {
    QFETCH(bool, flipped);
    const BoardGeometry g = geometry(flipped);
    const double R = 0.36 * g.cell();
    BoardPainter bp = emptyBoard();
    bp.flipped = flipped;
    bp.skin2 = stickSkinOf("stick_azure");  // blue sticks: nothing red or gold of their own
    bp.state.setPiece(4, 2, Piece{1, true});
    bp.state.setPiece(4, 6, Piece{2, true});
    const QImage kings = render(bp);
    bp.state.setPiece(4, 2, Piece{1, false});
    bp.state.setPiece(4, 6, Piece{2, false});
    const QImage men = render(bp);

    // Dung king: pale-gold star in the middle, gold ring at 0.62 R.
    const QPointF dung = g.pointOf(4, 2);
    QVERIFY2(near(pixel(kings, dung), BoardPainter::kPaleGold, 20), qPrintable(describe(pixel(kings, dung))));
    QVERIFY2(near(pixel(kings, dung + QPointF(0.62 * R, 0)), BoardPainter::kGold, 20),
             qPrintable(describe(pixel(kings, dung + QPointF(0.62 * R, 0)))));
    QVERIFY(!near(pixel(men, dung), BoardPainter::kPaleGold, 40));

    // Stick king: the crown sits above the cap on screen whatever the turning, its red jewel upright.
    const QPointF stick = g.pointOf(4, 6);
    const double y0 = stick.y() - 1.44 * R, H = 0.66 * R;
    const QPointF jewel(stick.x(), y0 - 0.32 * H);
    const QColor j = pixel(kings, jewel);
    QVERIFY2(j.red() > 150 && j.red() - j.green() > 80, qPrintable(describe(j)));
    QVERIFY(distance(pixel(men, jewel), j) > 80);
    // The crown's gold body stands above the stick's cap, left of the jewel; nothing of it below the node.
    const QColor body = pixel(kings, QPointF(stick.x() - 0.3 * 1.15 * R, y0 - 0.2 * H));
    QVERIFY2(body.red() > 120 && body.red() - body.blue() > 60 && body.green() > body.blue(),
             qPrintable(describe(body)));
    QVERIFY(distance(pixel(men, QPointF(stick.x() - 0.3 * 1.15 * R, y0 - 0.2 * H)), body) > 40);
    const QPointF mirrored(stick.x(), stick.y() + 1.44 * R + 0.32 * H);
    QCOMPARE(pixel(kings, mirrored), pixel(men, mirrored));
  }

  void turnedBoardDrawsRowEightAtTheTop() {
    BoardPainter bp = emptyBoard();
    bp.state.setPiece(8, 8, Piece{1, false});
    bp.flipped = true;
    const QImage img = render(bp);
    const QColor topLeft = pixel(img, geometry().pointOf(0, 0));  // (0, 0) of the unturned board
    const QColor dungMid = QColor::fromRgba(0xFF4A2F26);
    QVERIFY2(distance(topLeft, dungMid) < 120, qPrintable(describe(topLeft)));
    QVERIFY(distance(pixel(img, geometry().pointOf(8, 8)), dungMid) > 120);
  }

  // Turning the board moves the pieces, not the way they stand: a turned board must look exactly like the
  // unturned board of the turned position, crowns and overlapping sticks included.
  void turnedBoardLooksLikeTheTurnedPosition_data() {
    QTest::addColumn<QString>("skins");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("plain, drawn") << "stick_default+dung_default" << false << 1.0;
    QTest::newRow("plain, cached") << "stick_default+dung_default" << true << 1.0;
    QTest::newRow("glowing, cached, hidpi") << "stick_fire+dung_moon" << true << 2.0;
  }
  void turnedBoardLooksLikeTheTurnedPosition() {
    QFETCH(QString, skins);
    QFETCH(bool, cached);
    QFETCH(qreal, dpr);
    BoardPainter bp = emptyBoard();
    bp.skin1 = skinFromWire(skins);
    bp.skin2 = bp.skin1;
    bp.cacheLayers = cached;
    // Stick kings with pieces of both kinds right above them on screen, on rows and columns of both ends.
    bp.state = GameState::initial();
    for (const Node n : {Node{3, 2}, Node{2, 6}, Node{1, 1}, Node{6, 4}, Node{7, 7}})
      bp.state.setPiece(n.r, n.c, Piece{2, true});
    bp.state.setPiece(5, 4, Piece{1, true});
    GameState turned;
    turned.currentPlayer = bp.state.currentPlayer;
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 9; ++c) turned.setPiece(8 - r, 8 - c, bp.state.pieceAt(r, c));

    BoardPainter flipped = bp;
    flipped.flipped = true;
    BoardPainter upright = bp;
    upright.state = turned;
    const QImage a = render(flipped, dpr), b = render(upright, dpr);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
  }

  void emblemAndGlowOnlyWhereTheSkinHasThem() {
    const BoardGeometry g = geometry();
    const double R = 0.36 * g.cell();
    BoardPainter bp = emptyBoard();
    bp.state.setPiece(4, 4, Piece{1, false});
    const QImage plain = render(bp);
    bp.skin1 = combinedSkin("stick_default", "dung_moon");
    const QImage moon = render(bp);
    bp.state.setPiece(4, 4, std::nullopt);
    const QImage none = render(bp);
    // Above the pellet, beyond its shadow: only a glow changes the board there.
    const QPointF above = g.pointOf(4, 4) - QPointF(0, 1.45 * R);
    QVERIFY(distance(pixel(plain, above), pixel(none, above)) < 6);
    QVERIFY(distance(pixel(moon, above), pixel(none, above)) > 30);
    // The crescent's horn: white emblem on the moon pellet, body colour on the plain one.
    const QPointF horn = g.pointOf(4, 4) + QPointF(-0.42 * R, 0);
    QVERIFY2(near(pixel(moon, horn), 0xFFFFFFFF, 40), qPrintable(describe(pixel(moon, horn))));
    QVERIFY(!near(pixel(plain, horn), 0xFFFFFFFF, 120));
  }

  void cachedFrameMatchesAFrameDrawnFromScratch() {
    BoardPainter bp = emptyBoard();
    bp.state = GameState::initial();
    bp.state.setPiece(3, 3, Piece{2, true});
    bp.state.setPiece(5, 5, Piece{1, true});
    bp.skin1 = skinFromWire("stick_fire+dung_inferno");
    bp.skin2 = skinFromWire("stick_moon+dung_sapphire");
    bp.targets = {{4, 4}};
    bp.selectedR = 5;
    bp.selectedC = 5;
    for (qreal dpr : {1.0, 1.5}) {
      bp.cacheLayers = true;
      const QImage cached = render(bp, dpr);
      bp.cacheLayers = false;
      const QImage direct = render(bp, dpr);
      qint64 total = 0;
      int worst = 0;
      for (int y = 0; y < cached.height(); ++y) {
        for (int x = 0; x < cached.width(); ++x) {
          const int d = distance(cached.pixelColor(x, y), direct.pixelColor(x, y));
          total += d;
          worst = std::max(worst, d);
        }
      }
      const double mean = double(total) / (cached.width() * cached.height());
      // Pieces are placed to a quarter of a device pixel: only antialiased rims may differ a little.
      QVERIFY2(mean < 3.0, qPrintable(QStringLiteral("mean %1 at dpr %2").arg(mean).arg(dpr)));
      QVERIFY2(worst < 160, qPrintable(QStringLiteral("worst %1 at dpr %2").arg(worst).arg(dpr)));
    }
  }

  // A window being resized passes the board through many sizes: the cache keeps what the last two need
  // and nothing of the others, at every pixel ratio.
  void cacheHoldsTwoBoardSizes_data() {
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("2x") << 2.0;
  }
  void cacheHoldsTwoBoardSizes() {
    QFETCH(qreal, dpr);
    BoardPainter bp = emptyBoard();
    bp.state = GameState::initial();
    bp.state.setPiece(3, 3, Piece{2, true});
    bp.skin1 = skinFromWire("stick_fire+dung_moon");
    bp.skin2 = bp.skin1;
    bp.targets = {{4, 4}};
    bp.targetsAreCaptures = true;
    bp.selectedR = 5;
    bp.selectedC = 4;
    BoardCache& cache = BoardCache::instance();
    cache.clear();
    QCOMPARE(cache.bytes(), qsizetype(0));
    for (int side = 200; side <= 400; side += 10) {
      render(bp, dpr, side);
      QVERIFY(cache.sizesHeld() <= BoardCache::kSizes);
    }
    const qsizetype afterResizing = cache.bytes();
    cache.clear();
    render(bp, dpr, 390);
    render(bp, dpr, 400);
    QCOMPARE(afterResizing, cache.bytes());
    // Going back to the older of the two keeps both.
    render(bp, dpr, 390);
    QCOMPARE(cache.sizesHeld(), 2);
    QCOMPARE(cache.bytes(), afterResizing);
    cache.clear();
    QCOMPARE(cache.sizesHeld(), 0);
    QCOMPARE(cache.bytes(), qsizetype(0));
  }

  // Inside a window the widget's own place shifts the device: cached layers must land where drawn ones do.
  void viewAtAnOffsetMatchesAFrameDrawnFromScratch() {
    QWidget parent;
    parent.resize(420, 360);
    auto* view = new BoardView(&parent);
    view->setGeometry(37, 21, 300, 300);
    BoardPainter bp = emptyBoard();
    bp.state = GameState::initial();
    bp.skin1 = skinFromWire("stick_fire+dung_moon");
    bp.skin2 = bp.skin1;
    view->setPainter(bp);
    const QImage cached = parent.grab().toImage();
    bp.cacheLayers = false;
    view->setPainter(bp);
    const QImage direct = parent.grab().toImage();
    qint64 total = 0;
    for (int y = 21; y < 321; ++y)
      for (int x = 37; x < 337; ++x) total += distance(cached.pixelColor(x, y), direct.pixelColor(x, y));
    const double mean = double(total) / (300 * 300);
    QVERIFY2(mean < 5.0, qPrintable(QString::number(mean)));
  }

  void themeChangesSurfaceAndLines() {
    BoardPainter bp = emptyBoard();
    bp.theme = boardThemeOf("board_night");
    const QImage night = render(bp);
    const QColor corner = pixel(night, QPointF(3, 3));
    QVERIFY2(distance(corner, QColor::fromRgba(0xFF3B4252)) < 40, qPrintable(describe(corner)));
    // A plain node is drawn in the line colour.
    const QColor node = pixel(night, geometry().pointOf(0, 1));
    QVERIFY2(distance(node, QColor::fromRgba(0xFF8A93A6)) < 70, qPrintable(describe(node)));
  }

  void themeLinesPreview() {
    QImage img(120, 80, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    ThemeLinesPainter(QColor(Qt::white)).paint(&p, QSizeF(120, 80));
    p.end();
    QVERIFY(img.pixelColor(30, 40).red() > 100);  // vertical line at w / 4
    QVERIFY(img.pixelColor(60, 20).red() > 100);  // horizontal line at h / 4
    QCOMPARE(img.pixelColor(30, 2).red(), 0);     // lines stop 4 short of the edges
    QCOMPARE(img.pixelColor(10, 10).red(), 0);
    QVERIFY(ThemeLinesPainter(Qt::red).shouldRepaint(ThemeLinesPainter(Qt::blue)));
    QVERIFY(!ThemeLinesPainter(Qt::red).shouldRepaint(ThemeLinesPainter(Qt::red)));
  }

  void viewAnswersTapsWithoutMirroring_data() {
    QTest::addColumn<bool>("flipped");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("c");
    QTest::newRow("unturned") << false << 1 << 7;
    QTest::newRow("turned") << true << 1 << 7;
  }
  void viewAnswersTapsWithoutMirroring() {
    QFETCH(bool, flipped);
    QFETCH(int, r);
    QFETCH(int, c);
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);  // the app's direction must not move the columns
    BoardView view(&host);
    view.setGeometry(0, 0, 600, 450);  // wider than high: the board is centred horizontally
    BoardPainter bp = emptyBoard();
    bp.flipped = flipped;
    view.setPainter(bp);
    QSignalSpy spy(&view, &BoardView::nodeTapped);
    const QRectF board = view.boardRect();
    QCOMPARE(board, QRectF(75, 0, 450, 450));
    const QPointF at = board.topLeft() + BoardGeometry::forCanvas(board.size(), flipped).pointOf(r, c);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at.toPoint());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), r);
    QCOMPARE(spy.at(0).at(1).toInt(), c);
    // Unturned, column 0 is at the left; turned, at the right.
    const QPointF left = board.topLeft() + QPointF(board.width() * 0.072, board.height() / 2);
    QTest::mouseClick(&view, Qt::LeftButton, {}, left.toPoint());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(1).toInt(), flipped ? 8 : 0);
    // Between nodes nothing is answered.
    const BoardGeometry g = BoardGeometry::forCanvas(board.size(), flipped);
    QTest::mouseClick(&view, Qt::LeftButton, {},
                      (board.topLeft() + g.pointOf(4, 4) + QPointF(0.5, 0.5) * g.cell()).toPoint());
    QCOMPARE(spy.count(), 2);
  }
};

QTEST_MAIN(TstBoardPainter)
#include "tst_board_painter.moc"
