#pragma once
// Small drawing helpers shared by the board painter's two halves (board and pieces).

#include <QColor>
#include <QPainterPath>
#include <QPen>

namespace board_paint {

inline QColor faded(QColor c, double opacity) {
  c.setAlphaF(c.alphaF() * opacity);
  return c;
}

inline QPen roundPen(const QColor& c, double width) {
  QPen pen(c, width);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

inline QPainterPath disc(QPointF centre, double radius) {
  QPainterPath path;
  path.addEllipse(centre, radius, radius);
  return path;
}

}  // namespace board_paint
