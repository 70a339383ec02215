/*
 * Paints the gold line ornament with plain QPainter calls, so the Ornament widget and any other
 * caller, such as LogoHeader, can draw it into a box.
 */
#include "ornament.h"

#include <QPainterPath>

void OrnamentPainter::paint(QPainter* canvas, QSizeF size) const {
  const double w = size.width(), c = size.height() / 2;
  QColor lineColor = color, fillColor = color;
  lineColor.setAlphaF(opacity);
  // Every shape is filled at a quarter of the line's opacity and then stroked at full opacity.
  fillColor.setAlphaF(opacity * 0.25);
  QPen line(lineColor, strokeWidth);
  line.setCapStyle(Qt::RoundCap);
  line.setJoinStyle(Qt::RoundJoin);

  canvas->save();
  canvas->setRenderHint(QPainter::Antialiasing);
  canvas->setPen(line);
  canvas->drawLine(QPointF(0.08 * w, c), QPointF(0.92 * w, c));

  // A 20 × 20 diamond at the centre; it keeps that size whatever the box.
  const QPointF diamond[] = {{w / 2, c - 10}, {w / 2 + 10, c}, {w / 2, c + 10}, {w / 2 - 10, c}};
  canvas->setPen(Qt::NoPen);
  canvas->setBrush(fillColor);
  canvas->drawPolygon(diamond, 4);
  canvas->setPen(line);
  canvas->setBrush(Qt::NoBrush);
  canvas->drawPolygon(diamond, 4);

  const QPointF dots[] = {{0.22 * w, c}, {0.78 * w, c}};
  canvas->setPen(Qt::NoPen);
  canvas->setBrush(fillColor);
  for (const QPointF& d : dots) canvas->drawEllipse(d, 4, 4);
  canvas->setPen(line);
  canvas->setBrush(Qt::NoBrush);
  for (const QPointF& d : dots) canvas->drawEllipse(d, 4, 4);

  // Each leaf starts at a line end and grows 30 px outward. At w = 200 it starts at x = 16, so the
  // tip is at x = −14, beyond the box.
  for (const auto& [x, d] : {std::pair{0.08 * w, -1.0}, std::pair{0.92 * w, 1.0}}) {
    QPainterPath leaf;
    leaf.moveTo(x, c);
    leaf.quadTo(x + 18 * d, c - 12, x + 30 * d, c);
    leaf.quadTo(x + 18 * d, c + 12, x, c);
    leaf.closeSubpath();
    canvas->setPen(line);
    canvas->setBrush(Qt::NoBrush);
    canvas->drawPath(leaf);
    canvas->setPen(Qt::NoPen);
    canvas->setBrush(fillColor);
    canvas->drawEllipse(QPointF(x + 30 * d, c), 3, 3);
    canvas->setPen(line);
    canvas->setBrush(Qt::NoBrush);
    canvas->drawEllipse(QPointF(x + 30 * d, c), 3, 3);
  }
  canvas->restore();
}

Ornament::Ornament(QWidget* parent) : QWidget(parent) {
  setFixedSize(sizeHint());
  setAttribute(Qt::WA_TranslucentBackground);
}

void Ornament::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The shift by kOverhang puts the outer leaf tips inside the widget instead of at negative x.
  p.translate(kOverhang, 0);
  OrnamentPainter().paint(&p, QSizeF(kWidth, kHeight));
}
