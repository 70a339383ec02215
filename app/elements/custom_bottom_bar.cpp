/*
 * Draws the phone layout's bottom strip of main sections, one equal slot each, with the current
 * section outlined in gold. A short underline under that section grows in over 220 ms after
 * construction. itemRect is shared by painting and hit-testing and mirrors the slot order in a
 * right-to-left layout. A release inside a slot emits tapped with that section's index, leaving
 * the response to the listener.
 */
#include "custom_bottom_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "kit_paint.h"
#include "main_sections.h"
#include "theme.h"

CustomBottomBar::CustomBottomBar(int currentIndex, QWidget* parent)
    : SectionStrip(Qt::Horizontal, parent), _current(currentIndex) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The height is pinned to the size hint's 74, so the bar never stretches vertically.
  setFixedHeight(sizeHint().height());
  _grow = new QVariantAnimation(this);
  _grow->setStartValue(0.0);
  _grow->setEndValue(24.0);
  _grow->setDuration(220);
  _grow->setEasingCurve(QEasingCurve::OutCubic);
  connect(_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _underline = v.toDouble();
    update();
  });
  _grow->start();
}

QRectF CustomBottomBar::itemRect(int index) const {
  // Five equal slots span the width less 8 pixels of margin on each side. A 416-wide bar gives
  // slots of 80, and in right-to-left index 0 takes slot 4, at x = 8 + 4·80 = 328.
  const double w = (width() - 16) / 5.0;
  const int slot = layoutDirection() == Qt::RightToLeft ? 4 - index : index;
  return QRectF(8 + slot * w, 8, w, height() - 16);
}

void CustomBottomBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, 0, height());
  bg.setColorAt(0, QColor::fromRgba(0xF23E2723));
  bg.setColorAt(1, QColor::fromRgba(0xFA291813));
  p.fillRect(rect(), bg);
  p.setPen(QPen(withOpacity(TazraPalette::gold, 0.35), 1));
  p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));

  const auto& sections = mainSections();
  for (int i = 0; i < sections.size(); ++i) {
    const QRectF r = itemRect(i).adjusted(3, 0, -3, 0);
    const bool selected = i == _current;
    const QColor colour = selected ? argb(TazraPalette::gold) : QColor(255, 255, 255, qRound(0.7 * 255));
    if (selected) {
      p.setBrush(withOpacity(TazraPalette::gold, 0.14));
      p.setPen(QPen(withOpacity(TazraPalette::gold, 0.6), 1));
      p.drawRoundedRect(r, 14, 14);
      p.setPen(Qt::NoPen);
      p.setBrush(argb(TazraPalette::gold));
      p.drawRoundedRect(QRectF(r.center().x() - _underline / 2, r.bottom() - 5, _underline, 3), 1.5, 1.5);
    }
    paintIcon(&p, QRectF(r.left(), r.top() + 4, r.width(), 28), sections.at(i).icon, colour, 24);
    p.setFont(cairoFont(11, selected ? 700 : 400));
    p.setPen(colour);
    p.drawText(QRectF(r.left(), r.top() + 32, r.width(), 20), Qt::AlignCenter | Qt::TextSingleLine,
               sections.at(i).label);
  }
  paintFocusedItem(&p, 16);
}

void CustomBottomBar::mouseReleaseEvent(QMouseEvent* event) {
  for (int i = 0; i < mainSections().size(); ++i) {
    if (itemRect(i).contains(event->position())) {
      emit tapped(i);
      return;
    }
  }
  QWidget::mouseReleaseEvent(event);
}
