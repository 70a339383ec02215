/*
 * Paints a list of box shadows around a box that the owner describes through two callbacks, then
 * draws the widget itself on top. The bounding rect is grown by the shadows' reach so that the
 * painting can spill outside the widget.
 */
#include "shadow_effect.h"

#include <QPainter>

ShadowEffect::ShadowEffect(QList<BoxShadow> shadows, std::function<QRectF()> box,
                           std::function<double()> radius, QObject* parent)
    : QGraphicsEffect(parent),
      _shadows(std::move(shadows)),
      _box(std::move(box)),
      _radius(std::move(radius)) {}

void ShadowEffect::setShadows(QList<BoxShadow> shadows) {
  _shadows = std::move(shadows);
  // The reach can change with the shadows, so the bounding rect is recomputed before the repaint.
  updateBoundingRect();
  update();
}

QRectF ShadowEffect::boundingRectFor(const QRectF& rect) const {
  return rect + shadowReach(_shadows);
}

void ShadowEffect::draw(QPainter* painter) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  paintBoxShadows(painter, _box(), _radius(), _shadows);
  painter->restore();
  // Through a pixmap: drawing the source directly is lost when the widget is rendered into an image.
  QPoint offset;
  const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
  painter->drawPixmap(offset, source);
}
