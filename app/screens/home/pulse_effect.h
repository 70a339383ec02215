#pragma once
// Scales a widget's picture about its centre (the breathing "اللعب أونلاين" button) without touching its
// layout. The widget keeps its own room around the drawing (the gold button's shadow bleed).

#include <QGraphicsEffect>

class ScaleEffect : public QGraphicsEffect {
  Q_OBJECT
 public:
  explicit ScaleEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}
  void setScale(double scale);
  double scale() const { return _scale; }

 protected:
  void draw(QPainter* painter) override;

 private:
  double _scale = 1.0;
};

// The pulse's 0..1 value at `progress` 0..1 of a full back-and-forth cycle: up in the first half, down
// in the second, eased in and out at each end.
double pulseValue(double progress);
