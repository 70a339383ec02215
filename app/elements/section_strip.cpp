/*
 * Gives a strip of several items one keyboard focus: a single index into mainSections() moves with
 * Tab, Shift+Tab and the arrow keys, and Space, Enter or Return emits tapped with it. Subclasses
 * supply itemRect and call paintFocusedItem while painting, which marks an item only while the
 * widget has focus.
 */
#include "section_strip.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "kit_paint.h"
#include "main_sections.h"

SectionStrip::SectionStrip(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), _orientation(orientation) {
  setFocusPolicy(Qt::TabFocus);
}

void SectionStrip::focusInEvent(QFocusEvent* event) {
  // Coming back with Shift+Tab lands on the last item, as the reader left it.
  const int last = int(mainSections().size()) - 1;
  // Any other focus reason, such as a click, keeps the item used last.
  if (event->reason() == Qt::TabFocusReason) _focusItem = 0;
  if (event->reason() == Qt::BacktabFocusReason) _focusItem = last;
  QWidget::focusInEvent(event);
  update();
}

void SectionStrip::_moveTo(int index) {
  // Clamped so that stepping past either end stays put: with five sections, 5 gives 4 and -1 gives
  // 0.
  _focusItem = std::clamp(index, 0, int(mainSections().size()) - 1);
  update();
}

bool SectionStrip::focusNextPrevChild(bool next) {
  const int to = _focusItem + (next ? 1 : -1);
  // Tab falls through to the base class and leaves the widget only from the first or last item.
  if (hasFocus() && to >= 0 && to < mainSections().size()) {
    _moveTo(to);
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

void SectionStrip::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  int step = 0;
  if (_orientation == Qt::Vertical) {
    if (key == Qt::Key_Down) step = 1;
    if (key == Qt::Key_Up) step = -1;
  } else {
    // Index 0 is at the leading side: the right, right to left.
    if (key == Qt::Key_Left) step = rtl ? 1 : -1;
    if (key == Qt::Key_Right) step = rtl ? -1 : 1;
  }
  if (step != 0) {
    _moveTo(_focusItem + step);
    event->accept();
    return;
  }
  const bool press = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
  // Only the keypad modifier is allowed, so keypad Enter taps but Shift+Space does not, and a held
  // key taps once.
  if (press && !event->isAutoRepeat() && !(event->modifiers() & ~Qt::KeypadModifier)) {
    event->accept();
    emit tapped(_focusItem);
    return;
  }
  QWidget::keyPressEvent(event);
}

void SectionStrip::paintFocusedItem(QPainter* p, double radius) const {
  const int item = focusedItem();
  if (item < 0) return;
  paintFocusRing(p, itemRect(item).adjusted(1.5, 1.5, -1.5, -1.5), radius);
}
