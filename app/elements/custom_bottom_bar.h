#pragma once
// The phone layout's bottom bar: the five main sections, the current one highlighted.

#include "section_strip.h"

class QVariantAnimation;

class CustomBottomBar : public SectionStrip {
  Q_OBJECT
 public:
  explicit CustomBottomBar(int currentIndex, QWidget* parent = nullptr);
  int currentIndex() const { return _current; }
  // The item's box; index 0 sits at the leading side (the right, in Arabic).
  QRectF itemRect(int index) const override;
  QSize sizeHint() const override { return {400, 74}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int _current;
  double _underline = 0;  // grows to 24 when shown
  QVariantAnimation* _grow = nullptr;
};
