#pragma once
// The gold-rimmed card: shadows and glow, a gold rim, a brown card with a faint sheen, the child inside.

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "kit_paint.h"

class QVariantAnimation;
class ShadowEffect;

struct GoldenFrameStyle {
  QMargins padding{16, 16, 16, 16};  // inner padding around the child
  QMargins margin{0, 0, 0, 0};       // outer margin around the rim
  CornerRadii radius = CornerRadii::all(24);
  double rimWidth = 2.2;
  bool glow = true;
};

class GoldenFrame : public QWidget {
  Q_OBJECT
 public:
  explicit GoldenFrame(QWidget* child = nullptr, GoldenFrameStyle style = {}, QWidget* parent = nullptr);

  void setChild(QWidget* child);
  QWidget* child() const { return _child; }
  // With a tap action the whole frame is tappable, with an ink response clipped to its corners.
  void setTapAction(std::function<void()> action);
  const GoldenFrameStyle& style() const { return _style; }

  // The card's corner radius: the top-left radius minus the rim width, clamped to 0..100.
  static double cardRadius(double topLeftRadius, double rimWidth);
  // The rim's box (inside the outer margin) and the card's box (inside the rim).
  QRectF rimRect() const;
  QRectF cardRect() const;

 signals:
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // A tappable frame is reached with Tab and tapped with Space, Enter or Return.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  GoldenFrameStyle _style;
  QPointer<QWidget> _child;
  std::function<void()> _tapAction;
  ShadowEffect* _shadow = nullptr;
  QVariantAnimation* _ink = nullptr;
  QPointF _inkCentre;
  bool _pressed = false;
};
