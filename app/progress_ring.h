#pragma once
// An indeterminate circular progress indicator: a gold arc turning and breathing on a 1.33 s cycle.

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class ProgressRing : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressRing(QWidget* parent = nullptr, int diameter = 36, qreal strokeWidth = 4);

  void setColor(const QColor& color);
  QSize sizeHint() const override { return {_diameter, _diameter}; }
  // The arc at a moment of the cycle, in milliseconds since it started (for pictures and tests).
  void setPhase(int ms);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int _diameter;
  qreal _stroke;
  QColor _color;
  QTimer _tick;
  QElapsedTimer _clock;
  int _phaseOffset = 0;
};
