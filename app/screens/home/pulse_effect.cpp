#include "pulse_effect.h"

#include <QEasingCurve>
#include <QPainter>

void ScaleEffect::setScale(double scale) {
  if (qFuzzyCompare(scale, _scale)) return;
  _scale = scale;
  update();
}

void ScaleEffect::draw(QPainter* painter) {
  // Always through the source picture: drawSource() paints nothing when the page is rendered into an image
  // from inside a scroll area.
  QPoint offset;
  const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
  const QRectF box(offset, picture.deviceIndependentSize());
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->translate(box.center());
  painter->scale(_scale, _scale);
  painter->translate(-box.center());
  painter->drawPixmap(box.topLeft(), picture);
  painter->restore();
}

double pulseValue(double progress) {
  const double p = qBound(0.0, progress, 1.0);
  const double half = p < 0.5 ? p * 2 : 2 - p * 2;
  return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(half);
}
