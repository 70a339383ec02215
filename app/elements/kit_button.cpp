#include "kit_button.h"

#include <QKeyEvent>

#include "kit_paint.h"

KitButton::KitButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::TabFocus);
}

void KitButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
    // Space is the base's own; Enter presses too, as a player expects of a focused button.
    if (isEnabled()) animateClick();
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void KitButton::paintFocusMark(QPainter* p, const QRectF& box, double radius) const {
  if (hasFocus()) paintFocusRing(p, box, radius);
}
