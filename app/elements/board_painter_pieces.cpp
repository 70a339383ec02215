// The pieces of the board painter: dung pellets, sticks, their effects, king marks and crowns.
#include <QPainterPath>
#include <QtMath>
#include <cmath>

#include "blur.h"
#include "board_paint_util.h"
#include "board_painter.h"

namespace {

using board_paint::disc;
using board_paint::faded;
using board_paint::roundPen;

// A radial gradient over a box, centred at a position relative to it (-1 left/top, +1 right/bottom).
QRadialGradient boxRadial(const QRectF& box, double relX, double relY, double radius) {
  // Example: a 20-wide box from 0 with relX -0.4 puts the centre at x 10 - 4 = 6.
  const QPointF c(box.center().x() + relX * box.width() / 2, box.center().y() + relY * box.height() / 2);
  return QRadialGradient(c, radius);
}

// Ten points from straight above the centre, 36 degrees apart clockwise (y grows downwards), outer first.
QPainterPath starPath(QPointF centre, double outer, double inner) {
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    // i 0 is -90 degrees, straight above the centre. Because y grows downward, each further 36
    // degrees steps clockwise on screen.
    const double a = qDegreesToRadians(-90.0 + 36.0 * i);
    // Even indices are tips at the outer radius, and odd ones are notches at the inner radius.
    const double r = i % 2 == 0 ? outer : inner;
    const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
    if (i == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  path.closeSubpath();
  return path;
}

}  // namespace

void BoardPainter::drawPiece(QPainter* p, QPointF centre, int player, bool isKing, double R,
                             const PieceSkin& skin) {
  // Player 1 is drawn as a dung pellet and any other player as a stick. The glow goes down first
  // so the body covers it, and the emblem and king marks go last.
  if (player == 1) {
    const PieceFx& fx = skin.dungFx;
    _drawGlow(p, centre, fx, 1.05 * R);
    _drawDropping(p, centre, skin, R);
    if (fx.sheen) _drawMetalSheen(p, centre, R);
    _drawEmblem(p, centre, fx, 0.5 * R);
    if (isKing) _drawKingMark(p, centre, R);
  } else {
    const PieceFx& fx = skin.stickFx;
    // The stick rises to 1.5 R above the centre, so its glow is lifted 0.55 R to surround the
    // visible shaft.
    _drawGlow(p, centre - QPointF(0, 0.55 * R), fx, 1.15 * R);
    // The returned point is the middle of the shaft, where the sheen and the emblem are centred.
    const QPointF m = _drawStick(p, centre, skin, R);
    if (fx.sheen) _drawStickSheen(p, m, R);
    _drawEmblem(p, m, fx, 0.42 * R);
    if (isKing) _drawStickCrown(p, centre, R);
  }
}

void BoardPainter::_drawGlow(QPainter* p, QPointF centre, const PieceFx& fx, double s) {
  if (!fx.glow) return;
  // Example: R 10 gives s 10.5, a disc of radius 12.39 and sigma 3.675.
  drawBlurred(p, disc(centre, 1.18 * s), faded(*fx.glow, 0.55), 0.35 * s);
}

void BoardPainter::_drawDropping(QPainter* p, QPointF centre, const PieceSkin& skin, double R) {
  // A soft shadow 0.16 R below the centre peeks out under the lower edge of the pellet.
  drawBlurred(p, disc(centre + QPointF(0, 0.16 * R), R), faded(skin.dungDark, 0.35), 0.18 * R);

  const QRectF box(centre.x() - R, centre.y() - R, 2 * R, 2 * R);
  // The gradient centre sits up and to the left of the middle, and its radius of 2.1 R reaches
  // past the far edge, so the darkest stop is never reached.
  QRadialGradient body = boxRadial(box, -0.4, -0.5, 1.05 * box.width());
  body.setColorAt(0, skin.dungLight);
  body.setColorAt(0.55, skin.dungMid);
  body.setColorAt(1, skin.dungDark);
  p->setPen(Qt::NoPen);
  p->setBrush(body);
  p->drawEllipse(centre, R, R);

  p->setBrush(Qt::NoBrush);
  p->setPen(QPen(skin.dungDark, 0.08 * R));
  p->drawEllipse(centre, R, R);

  p->setPen(Qt::NoPen);
  // A faint white spot at the upper left reads as a highlight.
  p->setBrush(QColor(255, 255, 255, qRound(0.16 * 255)));
  p->drawEllipse(centre + QPointF(-0.32 * R, -0.36 * R), 0.26 * R, 0.26 * R);
}

void BoardPainter::_drawMetalSheen(QPainter* p, QPointF centre, double R) {
  p->save();
  // The clip keeps the diagonal band inside the pellet, and restore drops the clip again.
  p->setClipPath(disc(centre, R), Qt::IntersectClip);
  const QRectF sq(centre.x() - R, centre.y() - R, 2 * R, 2 * R);
  QLinearGradient g(sq.topLeft(), sq.bottomRight());
  // The band is brightest at the middle of the top-left to bottom-right diagonal and fades out by
  // 0.35 and 0.65.
  g.setColorAt(0.35, QColor(255, 255, 255, 0));
  g.setColorAt(0.5, QColor(255, 255, 255, qRound(0.28 * 255)));
  g.setColorAt(0.65, QColor(255, 255, 255, 0));
  p->fillRect(sq, g);
  p->restore();
}

QPointF BoardPainter::_drawStick(QPainter* p, QPointF centre, const PieceSkin& skin, double R) {
  const double cx = centre.x(), cy = centre.y();
  // Example: R 10 gives top at cy - 15, bottom at cy + 3.4, a half-width of 4 and an end-ellipse
  // half-height of 2.
  const double top = cy - 1.5 * R, bottom = cy + 0.34 * R, w = 0.4 * R, h = 0.2 * R;

  QPainterPath shadow;
  shadow.addEllipse(QPointF(cx, bottom + 0.1 * R), 1.3 * w, 0.7 * h);
  drawBlurred(p, shadow, faded(skin.stickDark, 0.3), 0.14 * R);

  QPainterPath body;
  body.moveTo(cx - w, top);
  body.lineTo(cx - w, bottom);
  // Lower half of the end ellipse: from its left end through its lowest point to its right end.
  body.arcTo(QRectF(cx - w, bottom - h, 2 * w, 2 * h), 180, 180);
  // closeSubpath closes the flat top, which the cap ellipse drawn later covers.
  body.lineTo(cx + w, top);
  body.closeSubpath();

  // The gradient runs across x only, light on the left and dark on the right, so the shaft looks
  // round.
  QLinearGradient fill(cx - w, 0, cx + w, 0);
  fill.setColorAt(0, skin.stickLight);
  fill.setColorAt(0.5, skin.stickMid);
  fill.setColorAt(1, skin.stickDark);
  p->fillPath(body, fill);

  p->setPen(roundPen(faded(skin.stickDark, 0.45), std::max(0.8, 0.04 * R)));
  // Two thin grain lines at slightly different heights, kept off the ends of the shaft.
  p->drawLine(QPointF(cx - 0.35 * w, top + 0.5 * h), QPointF(cx - 0.35 * w, bottom - 0.2 * h));
  p->drawLine(QPointF(cx + 0.4 * w, top + 0.7 * h), QPointF(cx + 0.4 * w, bottom - 0.3 * h));

  p->setBrush(Qt::NoBrush);
  p->setPen(QPen(skin.stickDark, 0.07 * R));
  p->drawPath(body);

  // The cap ellipse is centred on the top edge, which hides the flat closing line of the body.
  const QRectF capBox(cx - w, top - h, 2 * w, 2 * h);
  // The cap box is 0.8 R by 0.4 R, so the radius is 0.2 R.
  QRadialGradient cap = boxRadial(capBox, -0.3, -0.4, std::min(capBox.width(), capBox.height()) / 2);
  cap.setColorAt(0, skin.stickLight);
  cap.setColorAt(1, skin.stickMid);
  p->setBrush(cap);
  p->setPen(QPen(skin.stickDark, 0.055 * R));
  p->drawEllipse(capBox);
  // The midpoint of top and bottom, which is 0.58 R above the centre.
  return QPointF(cx, (top + bottom) / 2);
}

void BoardPainter::_drawStickSheen(QPainter* p, QPointF m, double R) {
  // A 0.8 R by 1.8 R rounded band centred on the shaft middle; it is not clipped to the stick.
  const QRectF r(m.x() - 0.4 * R, m.y() - 0.9 * R, 0.8 * R, 1.8 * R);
  QLinearGradient g(r.left(), 0, r.right(), 0);
  g.setColorAt(0.2, QColor(255, 255, 255, 0));
  g.setColorAt(0.4, QColor(255, 255, 255, qRound(0.3 * 255)));
  g.setColorAt(0.6, QColor(255, 255, 255, 0));
  p->setPen(Qt::NoPen);
  p->setBrush(g);
  p->drawRoundedRect(r, 0.3 * R, 0.3 * R);
}

void BoardPainter::_drawEmblem(QPainter* p, QPointF centre, const PieceFx& fx, double s) {
  if (fx.emblem == PieceEmblem::none) return;
  // The default is white at 70% alpha, and fading by 0.92 gives about 64%.
  const QColor colour = faded(fx.emblemColor.value_or(QColor(255, 255, 255, qRound(0.7 * 255))), 0.92);
  const double cx = centre.x(), cy = centre.y();
  // save and restore keep the emblem's pen and brush from leaking into later drawing.
  p->save();
  p->setPen(Qt::NoPen);
  p->setBrush(colour);
  switch (fx.emblem) {
    case PieceEmblem::none:
      break;
    case PieceEmblem::ring:
      p->setBrush(Qt::NoBrush);
      // The ring pen is at least 1 logical pixel wide.
      p->setPen(QPen(colour, std::max(1.0, 0.2 * s)));
      p->drawEllipse(centre, 0.9 * s, 0.9 * s);
      break;
    case PieceEmblem::diamond: {
      const QPointF pts[] = {{cx, cy - s}, {cx + 0.75 * s, cy}, {cx, cy + s}, {cx - 0.75 * s, cy}};
      p->drawPolygon(pts, 4);
      break;
    }
    case PieceEmblem::star:
      _drawStar(p, centre, colour, s, 0.45 * s);
      break;
    case PieceEmblem::crescent:
      // A disc minus a slightly smaller disc shifted right and up leaves a crescent opening to the
      // right.
      p->drawPath(disc(centre, s).subtracted(disc(QPointF(cx + 0.45 * s, cy - 0.1 * s), 0.82 * s)));
      break;
    case PieceEmblem::crown: {
      // Seven points: a flat base, two outer points, two notches and a taller middle point.
      const QPointF pts[] = {{cx - 0.75 * s, cy + 0.5 * s},   {cx - 0.75 * s, cy - 0.15 * s},
                             {cx - 0.375 * s, cy + 0.15 * s}, {cx, cy - 0.5 * s},
                             {cx + 0.375 * s, cy + 0.15 * s}, {cx + 0.75 * s, cy - 0.15 * s},
                             {cx + 0.75 * s, cy + 0.5 * s}};
      p->drawPolygon(pts, 7);
      break;
    }
  }
  p->restore();
}

void BoardPainter::_drawStar(QPainter* p, QPointF centre, const QBrush& brush, double outer, double inner) {
  p->fillPath(starPath(centre, outer, inner), brush);
}

void BoardPainter::_drawKingMark(QPainter* p, QPointF centre, double R) {
  p->setBrush(Qt::NoBrush);
  p->setPen(QPen(QColor::fromRgba(kGold), 0.1 * R));
  p->drawEllipse(centre, 0.62 * R, 0.62 * R);
  _drawStar(p, centre, QColor::fromRgba(kPaleGold), 0.42 * R, 0.18 * R);
  // The star is filled first and outlined after, so the thin dark outline stays on top.
  p->strokePath(starPath(centre, 0.42 * R, 0.18 * R), QPen(QColor::fromRgba(kDarkGold), 0.03 * R));
}

void BoardPainter::_drawStickCrown(QPainter* p, QPointF centre, double R) {
  const double cx = centre.x(), cy = centre.y();
  // The crown base sits 0.06 R below the stick top, so it rests on the cap. It is 1.15 R wide, and
  // its middle point rises 1.18 H, about 0.78 R, above the base.
  const double y0 = cy - 1.5 * R + 0.06 * R, W = 1.15 * R, H = 0.66 * R;
  const double xl = cx - W / 2, xr = cx + W / 2;
  const QPointF pts[] = {{xl, y0},
                         {xl, y0 - 0.42 * H},
                         {cx - 0.27 * W, y0 - H},
                         {cx - 0.13 * W, y0 - 0.48 * H},
                         {cx, y0 - 1.18 * H},
                         {cx + 0.13 * W, y0 - 0.48 * H},
                         {cx + 0.27 * W, y0 - H},
                         {xr, y0 - 0.42 * H},
                         {xr, y0}};
  QPainterPath crown;
  crown.addPolygon(QPolygonF(std::begin(pts), std::end(pts)));
  crown.closeSubpath();

  // A dark blurred copy 0.06 R lower gives the crown a drop shadow.
  drawBlurred(p, crown.translated(0, 0.06 * R), QColor::fromRgba(qRgba(0x29, 0x18, 0x13, qRound(0.3 * 255))),
              0.08 * R);

  // The gradient runs from the tallest point down to the base: pale at the top, dark at the
  // bottom.
  QLinearGradient fill(cx, y0 - 1.18 * H, cx, y0);
  fill.setColorAt(0, QColor::fromRgba(kPaleGold));
  fill.setColorAt(0.55, QColor::fromRgba(kGold));
  fill.setColorAt(1, QColor::fromRgba(kDarkGold));
  p->fillPath(crown, fill);
  QPen outline(QColor::fromRgba(kDarkGold), 0.06 * R);
  outline.setJoinStyle(Qt::RoundJoin);
  p->strokePath(crown, outline);

  p->setPen(roundPen(QColor::fromRgba(kDarkGold), 0.05 * R));
  // A band line just above the base, spanning the crown's full width.
  p->drawLine(QPointF(xl, y0 - 0.08 * H), QPointF(xr, y0 - 0.08 * H));

  p->setBrush(faded(QColor::fromRgba(kCaptureRed), 0.85));
  p->setPen(QPen(QColor::fromRgba(kPaleGold), 0.03 * R));
  // A red jewel with a pale-gold rim in the crown's lower middle.
  p->drawEllipse(QPointF(cx, y0 - 0.32 * H), 0.1 * R, 0.1 * R);
}
