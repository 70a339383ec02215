#pragma once
// The desktop layout's side rail: logo, the game's name, the five main sections and a tagline.

#include <QImage>

#include "section_strip.h"

class DesktopRail : public SectionStrip {
  Q_OBJECT
 public:
  explicit DesktopRail(int currentIndex, QWidget* parent = nullptr);
  static constexpr int kWidth = 232;
  int currentIndex() const { return _current; }
  QRectF itemRect(int index) const override;
  QSize sizeHint() const override { return {kWidth, 600}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int _itemAt(QPointF point) const;

  int _current;
  int _hover = -1;
  QImage _logo;
};
