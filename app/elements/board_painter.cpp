/*
 * Paints one board frame in fixed layers: surface, lines and nodes, then last move, highlights,
 * pieces, and the sliding piece with its marks. With cacheLayers on, the surface, piece sprites
 * and highlight halos are rendered once per board size and device scale into BoardCache. They are
 * then blitted in device pixels, but only when the painter's transform is a uniform scale plus a
 * whole-pixel shift. Whenever that cannot be ensured, the same layers are drawn as vectors
 * instead.
 */
#include "board_painter.h"

#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "blur.h"
#include "board_cache.h"
#include "board_paint_util.h"

namespace {

using board_paint::disc;
using board_paint::faded;
using board_paint::roundPen;

QString colourKey(const QColor& c) {
  // The hex of the 32-bit ARGB value, so two colours share a key only when they round to the same
  // 8-bit channels.
  return QString::number(c.rgba(), 16);
}

QString fxKey(const PieceFx& fx) {
  // An unset glow or emblem colour becomes an empty field, which keeps it distinct from any set
  // colour.
  return QStringLiteral("%1/%2/%3/%4")
      .arg(int(fx.emblem))
      .arg(fx.glow ? colourKey(*fx.glow) : QString())
      .arg(fx.sheen)
      .arg(fx.emblemColor ? colourKey(*fx.emblemColor) : QString());
}

// Puts the painter in device pixels (world and high-dpi scaling undone) and returns where the device's
// origin then lies; none when what remains is more than a whole-pixel shift (a widget's place in its
// window is one), and the caller must draw directly instead.
std::optional<QPoint> enterDevicePixels(QPainter* p) {
  // Without a paint device the ratio counts as 1.
  const double dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
  p->resetTransform();
  // resetTransform drops the world transform, and scaling by 1/dpr cancels high-dpi scaling, so
  // one painter unit becomes one device pixel.
  p->scale(1.0 / dpr, 1.0 / dpr);
  const QTransform t = p->deviceTransform();
  if (t.type() > QTransform::TxTranslate) return std::nullopt;
  const QPoint shift(qRound(t.dx()), qRound(t.dy()));
  // Example: dx 10.0004 gives shift 10, while dx 10.5 fails, since an image blitted there would be
  // resampled.
  if (std::abs(t.dx() - shift.x()) > 1e-3 || std::abs(t.dy() - shift.y()) > 1e-3) return std::nullopt;
  return shift;
}

// A device transform the cached pictures can be blitted under: a uniform scale and a translation.
bool blittable(const QTransform& t) {
  // No rotation or shear, the same factor on both axes, and no mirroring; otherwise a cached image
  // would be drawn distorted.
  return t.type() <= QTransform::TxScale && qFuzzyCompare(t.m11(), t.m22()) && t.m11() > 0;
}

using Sprite = BoardCache::Sprite;

const Sprite* pieceSprite(const QString& lookKey, int player, bool isKing, double R, const PieceSkin& skin,
                          double scale, int qx, int qy) {
  // The key holds the radius in device pixels to three decimals, the scale and the quarter-pixel
  // offsets, so each look holds up to 16 sprites, one per sub-pixel position.
  const QString key =
      lookKey + QStringLiteral("|%1|%2|%3|%4").arg(R * scale, 0, 'f', 3).arg(scale).arg(qx).arg(qy);
  if (const Sprite* s = BoardCache::instance().sprite(key)) return s;
  // Example: R * scale = 20 gives pad 78 and a 156x156 canvas before cropping.
  const int pad = qCeil(3.8 * R * scale) + 2;  // the glow and the crown reach about 3.3 R from the centre
  QImage img(2 * pad, 2 * pad, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The piece centre sits at pad plus the quarter-pixel fraction in device pixels, and scaling
    // afterwards lets drawPiece work in logical units.
    p.translate(pad + qx / 4.0, pad + qy / 4.0);
    p.scale(scale, scale);
    BoardPainter::drawPiece(&p, QPointF(0, 0), player, isKing, R, skin);
  }
  // Keep only the painted part: fewer pixels to blend on every frame.
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  // Finds the bounding box of every pixel with non-zero alpha.
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if (qAlpha(line[x]) == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  Sprite sprite;
  // A fully transparent result leaves a null image and is still cached, so the scan is not
  // repeated; callers skip null images.
  if (x1 >= 0) {
    sprite.image = img.copy(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    // Offset from the whole device pixel of the centre to the crop corner; for example, x0 40 with
    // pad 78 gives -38.
    sprite.offset = QPoint(x0 - pad, y0 - pad);
  }
  return BoardCache::instance().insertSprite(key, std::move(sprite));
}

// A soft disc under a highlight: blurred once per look at this board size, then moved where it is needed.
void drawHalo(QPainter* p, const QPainterPath& shape, const QColor& colour, double sigma,
              const QString& look) {
  // An empty look means caching is off, so the shape is blurred on every call.
  if (look.isEmpty()) return drawBlurred(p, shape, colour, sigma);
  const double scale = deviceScaleOf(p);
  const QRectF bounds = shape.boundingRect();
  // The key holds the size of the shape but not its position, so one blurred image serves every
  // place the shape is drawn.
  const QString key =
      look + QStringLiteral("|%1|%2|%3x%4").arg(scale).arg(sigma).arg(bounds.width()).arg(bounds.height());
  const BoardCache::Halo* halo = BoardCache::instance().halo(key);
  if (!halo) {
    QPointF offset;
    // The shape is moved to the origin before blurring so the image does not depend on where it
    // was first needed.
    QImage img = blurredShape(shape.translated(-bounds.topLeft()), colour, sigma, scale, &offset);
    halo = BoardCache::instance().insertHalo(key, {std::move(img), offset});
  }
  // The stored offset is relative to the shape's bounding-box corner, so adding the current corner
  // places the image.
  p->drawImage(bounds.topLeft() + halo->offset, halo->image);
}

}  // namespace

void BoardPainter::paint(QPainter* canvas, QSizeF size) const {
  const BoardGeometry g = BoardGeometry::forCanvas(size, flipped);
  canvas->save();
  canvas->setRenderHint(QPainter::Antialiasing);
  const QTransform device = canvas->deviceTransform();
  const QPointF origin = device.map(QPointF(0, 0));
  // The background is cached only when its image would land on whole device pixels: a blittable
  // transform and an origin within 1e-3 of a pixel.
  const bool cacheBackground = cacheLayers && blittable(device) &&
                               std::abs(origin.x() - std::round(origin.x())) < 1e-3 &&
                               std::abs(origin.y() - std::round(origin.y())) < 1e-3;
  if (cacheLayers) {
    // Everything cached below is for this size of the board on this device.
    const double scale = deviceScaleOf(canvas);
    // For example, size 400 on a 2x screen gives the key "400@2". This runs even when the
    // background is not cached, because sprites and halos read the same current size.
    BoardCache::instance().useSize(QStringLiteral("%1@%2").arg(g.size).arg(scale));
  }
  if (cacheBackground) {
    // blittable guarantees m22 equals m11, so one factor serves both axes.
    const double scale = device.m11();
    const QString key = QStringLiteral("%1 %2 %3 %4|%5|%6")
                            .arg(colourKey(theme.surface1), colourKey(theme.surface2),
                                 colourKey(theme.surface3), colourKey(theme.lineColor))
                            .arg(g.size)
                            .arg(scale);
    const QImage* bg = BoardCache::instance().background(key);
    if (!bg) {
      // For example, size 400 at scale 1.5 gives a 600x600 image; qCeil keeps a fractional size
      // from cutting off the last row.
      QImage img(qCeil(g.size * scale), qCeil(g.size * scale), QImage::Format_ARGB32_Premultiplied);
      img.fill(Qt::transparent);
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(scale, scale);
      _drawBackground(&p, g);
      _drawLines(&p, g);
      _drawNodes(&p, g);
      p.end();
      bg = BoardCache::instance().insertBackground(key, std::move(img));
    }
    canvas->save();
    // enterDevicePixels can still refuse; the painter is then restored to logical units before the
    // layers are drawn directly.
    const auto shift = bg ? enterDevicePixels(canvas) : std::nullopt;
    if (shift) {
      // The origin in device pixels, less the remaining shift, is where the image's corner goes in
      // the painter's device-pixel coordinates.
      canvas->drawImage(QPoint(qRound(origin.x()), qRound(origin.y())) - *shift, *bg);
      canvas->restore();
    } else {
      canvas->restore();
      _drawBackground(canvas, g);
      _drawLines(canvas, g);
      _drawNodes(canvas, g);
    }
  } else {
    _drawBackground(canvas, g);
    _drawLines(canvas, g);
    _drawNodes(canvas, g);
  }
  // Later layers cover earlier ones, so highlights lie under the pieces, and the sliding piece and
  // marks lie above all standing pieces.
  _drawLastMove(canvas, g);
  _drawHighlights(canvas, g);
  _drawPieces(canvas, g);
  _drawSlideAndMarks(canvas, g);
  canvas->restore();
}

void BoardPainter::_drawSlideAndMarks(QPainter* p, const BoardGeometry& g) const {
  const double cell = g.cell();
  if (slide) {
    // The state already holds the piece at its destination, so it is read there; if no piece
    // stands on `to`, nothing is drawn.
    if (const auto piece = state.pieceAt(slide->to.r, slide->to.c)) {
      const double t = std::clamp(slide->t, 0.0, 1.0);
      const QPointF a = g.pointOf(slide->from.r, slide->from.c), b = g.pointOf(slide->to.r, slide->to.c);
      // The radius 0.36 cell matches the standing pieces drawn by _drawPieces.
      drawPiece(p, a + (b - a) * t, piece->player, piece->isKing, 0.36 * cell,
                piece->player == 1 ? skin1 : skin2);
    }
  }
  const QColor red = QColor::fromRgba(kCaptureRed);
  // A wide pale-gold ring with a thinner red ring on the same circle, so gold edges show on both
  // sides of the red.
  for (const Node& m : marked) {
    const QPointF c = g.pointOf(m.r, m.c);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(QColor::fromRgba(kPaleGold), 0.09 * cell));
    p->drawEllipse(c, 0.45 * cell, 0.45 * cell);
    p->setPen(QPen(red, 0.05 * cell));
    p->drawEllipse(c, 0.45 * cell, 0.45 * cell);
  }
}

void BoardPainter::_drawBackground(QPainter* p, const BoardGeometry& g) const {
  const QRectF rect(0, 0, g.size, g.size);
  QLinearGradient surface(rect.topLeft(), rect.bottomRight());
  surface.setColorAt(0, theme.surface1);
  surface.setColorAt(0.55, theme.surface2);
  surface.setColorAt(1, theme.surface3);
  p->fillRect(rect, surface);

  // Transparent out to 70% of the radius, then darkening to 18% alpha. The corners are 0.707 size
  // from the centre, about 83% of the radius, so they are only partly darkened.
  QRadialGradient vignette(rect.center(), 0.85 * g.size);
  vignette.setColorAt(0.7, QColor(0x3E, 0x27, 0x23, 0));
  vignette.setColorAt(1, QColor(0x3E, 0x27, 0x23, qRound(0.18 * 255)));
  p->fillRect(rect, vignette);
}

void BoardPainter::_drawLines(QPainter* p, const BoardGeometry& g) const {
  const double cell = g.cell();
  // The width never drops below 1.4 logical pixels, so lines stay visible on small boards.
  p->setPen(roundPen(faded(theme.lineColor, 0.85), std::max(1.4, 0.04 * cell)));
  // Nine horizontal and nine vertical lines, from edge node to edge node.
  for (int i = 0; i <= 8; ++i) {
    p->drawLine(g.pointOf(i, 0), g.pointOf(i, 8));
    p->drawLine(g.pointOf(0, i), g.pointOf(8, i));
  }
  p->setPen(roundPen(faded(theme.lineColor, 0.45), std::max(1.0, 0.028 * cell)));
  for (int i = 0; i <= 7; ++i) {
    for (int j = 0; j <= 8; ++j) {
      // Only nodes with an even row plus column start diagonals, and each cell gets one diagonal
      // per node it starts from. Example: from (0,0) to (1,1), and from (0,2) to both (1,3) and
      // (1,1).
      if ((i + j) % 2 != 0) continue;
      if (j < 8) p->drawLine(g.pointOf(i, j), g.pointOf(i + 1, j + 1));
      // Edge columns have no neighbour on one side, so j 8 skips down-right and j 0 skips
      // down-left.
      if (j > 0) p->drawLine(g.pointOf(i, j), g.pointOf(i + 1, j - 1));
    }
  }
}

void BoardPainter::_drawNodes(QPainter* p, const BoardGeometry& g) const {
  const double cell = g.cell();
  p->setPen(Qt::NoPen);
  for (int r = 0; r <= 8; ++r) {
    for (int c = 0; c <= 8; ++c) {
      const bool diagonal = isDiagonalNode(r, c);
      // Nodes that isDiagonalNode reports get larger gold dots; the others get smaller dots in the
      // line colour.
      p->setBrush(diagonal ? faded(QColor::fromRgba(kGold), 0.9) : faded(theme.lineColor, 0.7));
      const double radius = (diagonal ? 0.07 : 0.05) * cell;
      p->drawEllipse(g.pointOf(r, c), radius, radius);
    }
  }
}

void BoardPainter::_drawLastMove(QPainter* p, const BoardGeometry& g) const {
  if (!lastMove) return;
  const double cell = g.cell();
  const QColor pale = QColor::fromRgba(kPaleGold);
  QPainterPath trail;
  trail.moveTo(g.pointOf(lastMove->fromR, lastMove->fromC));
  // The trail runs through each node of the path in order.
  for (const Node& n : lastMove->path) trail.lineTo(g.pointOf(n.r, n.c));
  QPen trailPen = roundPen(faded(pale, 0.55), 0.05 * cell);
  trailPen.setJoinStyle(Qt::RoundJoin);
  p->strokePath(trail, trailPen);

  p->setBrush(Qt::NoBrush);
  p->setPen(QPen(faded(pale, 0.55), 0.04 * cell));
  p->drawEllipse(g.pointOf(lastMove->fromR, lastMove->fromC), 0.15 * cell, 0.15 * cell);
  // With an empty path, the destination ring goes on toR and toC.
  const Node end = lastMove->path.empty() ? Node{lastMove->toR, lastMove->toC} : lastMove->path.back();
  p->setPen(QPen(faded(pale, 0.9), 0.05 * cell));
  p->drawEllipse(g.pointOf(end.r, end.c), 0.45 * cell, 0.45 * cell);

  p->setPen(roundPen(faded(QColor::fromRgba(kCaptureRed), 0.75), 0.045 * cell));
  const double d = 0.12 * cell;
  // Each captured node gets an X drawn with two crossing strokes.
  for (const Node& n : lastMove->captured) {
    const QPointF c = g.pointOf(n.r, n.c);
    p->drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
    p->drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
  }
}

void BoardPainter::_drawHighlights(QPainter* p, const BoardGeometry& g) const {
  const double cell = g.cell();
  const double D = 0.34 * cell;
  const QColor red = QColor::fromRgba(kCaptureRed), green = QColor::fromRgba(kMoveGreen);
  // An empty key makes drawHalo blur uncached, so with cacheLayers off every layer is drawn from
  // scratch.
  const auto key = [this](const char* what) { return cacheLayers ? QString::fromLatin1(what) : QString(); };
  for (const Node& t : targets) {
    const QPointF c = g.pointOf(t.r, t.c);
    p->setBrush(Qt::NoBrush);
    // A capture target gets a halo, a ring and a centre dot; a plain move gets a halo and a filled
    // dot with a white outline.
    if (targetsAreCaptures) {
      QColor halo = red;
      halo.setAlpha(56);
      drawHalo(p, disc(c, 0.78 * D), halo, 0.08 * cell, key("capture-halo"));
      p->setPen(QPen(red, 0.07 * cell));
      p->drawEllipse(c, 0.7 * D, 0.7 * D);
      p->setPen(Qt::NoPen);
      p->setBrush(red);
      p->drawEllipse(c, 0.24 * D, 0.24 * D);
    } else {
      QColor halo = green;
      halo.setAlpha(64);
      drawHalo(p, disc(c, 0.58 * D), halo, 0.07 * cell, key("move-halo"));
      p->setPen(Qt::NoPen);
      p->setBrush(green);
      p->drawEllipse(c, 0.4 * D, 0.4 * D);
      p->setBrush(Qt::NoBrush);
      p->setPen(QPen(QColor(255, 255, 255, 230), 0.035 * cell));
      p->drawEllipse(c, 0.4 * D, 0.4 * D);
    }
  }
  // A selection needs both the row and the column to be set.
  if (selectedR && selectedC) {
    const QPointF c = g.pointOf(*selectedR, *selectedC);
    const QColor pale = QColor::fromRgba(kPaleGold);
    // The sigma is a fixed 6 logical pixels rather than a share of the cell; the halo key includes
    // sigma, so caching still works.
    drawHalo(p, disc(c, 0.16 * cell + D), faded(pale, 0.3), 6.0, key("selection-halo"));
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(pale, 0.05 * cell));
    p->drawEllipse(c, D + 0.08 * cell, D + 0.08 * cell);
  }
}

void BoardPainter::_drawPieces(QPainter* p, const BoardGeometry& g) const {
  const double R = 0.36 * g.cell();
  const QTransform device = p->deviceTransform();
  // Sprites need a blittable device transform, the same condition the cached background relies on.
  const bool sprites = cacheLayers && blittable(device);
  QString looks[2];
  if (sprites) {
    // Each player's look is keyed by the colours and effects that drawPiece uses: dung colours
    // from skin1 for player 1, and stick colours from skin2 for player 2.
    looks[0] = QStringLiteral("1 %1 %2 %3 %4")
                   .arg(colourKey(skin1.dungLight), colourKey(skin1.dungMid), colourKey(skin1.dungDark),
                        fxKey(skin1.dungFx));
    looks[1] = QStringLiteral("2 %1 %2 %3 %4")
                   .arg(colourKey(skin2.stickLight), colourKey(skin2.stickMid), colourKey(skin2.stickDark),
                        fxKey(skin2.stickFx));
  }
  struct Placed {
    QImage image;  // shared copy: later look-ups may evict the cache entry
    QPoint at;
  };
  std::vector<Placed> placed;
  for (int i = 0; i < kNodeCount; ++i) {
    const auto [r, c] = _screenOrder(i);
    const uint8_t code = state.code(r, c);
    // A sliding piece is skipped here and drawn by _drawSlideAndMarks at its interpolated
    // position.
    if (code == 0 || _sliding(r, c)) continue;
    const int player = ownerOfCode(code);
    const bool king = isKingCode(code);
    const PieceSkin& skin = player == 1 ? skin1 : skin2;
    const QPointF centre = g.pointOf(r, c);
    if (!sprites) {
      drawPiece(p, centre, player, king, R, skin);
      continue;
    }
    const QPointF d = device.map(centre);
    int ix = static_cast<int>(std::floor(d.x())), iy = static_cast<int>(std::floor(d.y()));
    // The device position is split into a whole pixel and a quarter-pixel fraction. Example: x
    // 123.9 gives ix 123 and qx qRound(3.6) = 4, which the next line turns into ix 124 and qx 0.
    int qx = qRound((d.x() - ix) * 4), qy = qRound((d.y() - iy) * 4);
    if (qx == 4) ++ix, qx = 0;
    if (qy == 4) ++iy, qy = 0;
    // Kings are keyed apart because they add a crown or king mark.
    const QString look = looks[player - 1] + (king ? QStringLiteral("K") : QString());
    const Sprite* s = pieceSprite(look, player, king, R, skin, device.m11(), qx, qy);
    // Sprites are only collected here and blitted afterwards, so if device-pixel mode fails,
    // nothing has been half-drawn.
    if (s && !s->image.isNull()) placed.push_back({s->image, QPoint(ix, iy) + s->offset});
  }
  if (placed.empty()) return;
  p->save();
  if (const auto shift = enterDevicePixels(p)) {
    for (const Placed& pl : placed) p->drawImage(pl.at - *shift, pl.image);
    p->restore();
    return;
  }
  // Fallback: every piece is drawn as vectors in the same screen order.
  p->restore();
  for (int i = 0; i < kNodeCount; ++i) {
    const auto [r, c] = _screenOrder(i);
    if (const auto piece = state.pieceAt(r, c); piece && !_sliding(r, c))
      drawPiece(p, g.pointOf(r, c), piece->player, piece->isKing, R, piece->player == 1 ? skin1 : skin2);
  }
}

Node BoardPainter::_screenOrder(int i) const {
  // From the top of the screen down, so a stick's top and crown are covered only by the pieces below it on
  // screen: on a turned board that is row 8 first.
  const int r = i / kBoardSize, c = i % kBoardSize;
  // On a turned board i 0 maps to (8,8), the node that appears at the top left.
  return flipped ? Node{8 - r, 8 - c} : Node{r, c};
}

void ThemeLinesPainter::paint(QPainter* canvas, QSizeF size) const {
  const double w = size.width(), h = size.height();
  canvas->save();
  canvas->setRenderHint(QPainter::Antialiasing);
  canvas->setPen(QPen(faded(colour, 0.7), 1.0));
  // Three lines each way at the quarter marks, inset 4 pixels from the edges.
  for (int i = 1; i <= 3; ++i) {
    canvas->drawLine(QPointF(w * i / 4, 4), QPointF(w * i / 4, h - 4));
    canvas->drawLine(QPointF(4, h * i / 4), QPointF(w - 4, h * i / 4));
  }
  canvas->restore();
}
