#pragma once
// Soft box shadows behind a container widget, painted outside its bounds (on its parent) the way a
// designer's shadow spills over whatever lies around the card.

#include <QGraphicsEffect>
#include <functional>

#include "kit_paint.h"

class ShadowEffect : public QGraphicsEffect {
  Q_OBJECT
 public:
  // `box` gives the shadowed box and its corner radius in the widget's own coordinates.
  ShadowEffect(QList<BoxShadow> shadows, std::function<QRectF()> box, std::function<double()> radius,
               QObject* parent = nullptr);
  void setShadows(QList<BoxShadow> shadows);
  QRectF boundingRectFor(const QRectF& rect) const override;

 protected:
  void draw(QPainter* painter) override;

 private:
  QList<BoxShadow> _shadows;
  std::function<QRectF()> _box;
  std::function<double()> _radius;
};
