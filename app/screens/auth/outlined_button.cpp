/*
 * Paints a rounded button with a light gold outline and a gold fill that deepens on hover and
 * press. It places an icon glyph and the label together as one centred group. Hover comes from the
 * enter and leave handlers, and each of them asks for a repaint.
 */
#include "outlined_button.h"

#include <QPainter>

#include "theme.h"

OutlinedButton::OutlinedButton(const QString& label, const QString& icon, QWidget* parent)
    : KitButton(parent), _icon(icon) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(54);
}

void OutlinedButton::enterEvent(QEnterEvent*) {
  _hover = true;
  update();
}

void OutlinedButton::leaveEvent(QEvent*) {
  _hover = false;
  update();
}

void OutlinedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  // The fill opacity is 0.18 while pressed, 0.12 while hovered and 0.06 at rest.
  const double fill = isDown() ? 0.18 : _hover ? 0.12 : 0.06;
  p.setPen(QPen(argb(TazraPalette::lightGold), 1.6));
  p.setBrush(withOpacity(TazraPalette::gold, fill));
  p.drawRoundedRect(box, 18, 18);
  paintFocusMark(&p, box.adjusted(3, 3, -3, -3), 15);

  // Icon and label centred together; the icon leads (on the right in Arabic).
  const QFont label = cairoFont(17, 700);
  const QFontMetricsF fm(label);
  const double iconSize = 22, gap = 10;
  const double textW = fm.horizontalAdvance(text());
  const double total = iconSize + gap + textW;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // start is the leading edge of the group. With textW 100 the group is 22 + 10 + 100 = 132 wide;
  // right to left around a centre of 160, start is 226, the icon spans 204–226 and the text begins
  // at 94. Left to right mirrors this from start 94.
  const double start = box.center().x() + (rtl ? total / 2 : -total / 2);
  const QRectF iconRect(rtl ? start - iconSize : start, box.center().y() - iconSize / 2, iconSize, iconSize);
  const QRectF textRect(rtl ? start - total : start + iconSize + gap, box.top(), textW + 1, box.height());
  p.setPen(argb(TazraPalette::lightGold));
  p.setFont(iconFont(iconSize));
  p.drawText(iconRect, Qt::AlignCenter, materialIcon(_icon));
  p.setFont(label);
  p.drawText(textRect, Qt::AlignCenter, text());
}
