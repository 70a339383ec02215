/*
 * Defines the game screen's tile and the title bar's round icon button, both KitButtons that paint
 * themselves entirely, plus a helper that draws a red count pill on either. ControlTile adds a
 * long press on top of the click. A single-shot timer starts on press and emits longPressed if the
 * button is still down when it fires. The release that follows is then swallowed, so no click is
 * emitted. The setters store their value and repaint; setLabel also updates the accessible name.
 */
#include "game_controls.h"

#include <QMouseEvent>
#include <QPainter>

#include "theme.h"

namespace {
void drawBadge(QPainter& p, QPointF centre, const QString& text) {
  const QFont f = cairoFont(10, 800);
  // At least 16 wide, so a one-digit count is a circle; longer texts grow to leave 4 pixels on
  // each side.
  const qreal w = std::max<qreal>(16, QFontMetricsF(f).horizontalAdvance(text) + 8);
  const QRectF r(centre.x() - w / 2, centre.y() - 8, w, 16);
  p.setPen(Qt::NoPen);
  p.setBrush(argb(TazraPalette::danger));
  p.drawRoundedRect(r, 8, 8);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(r, Qt::AlignCenter, text);
}
}  // namespace

ControlTile::ControlTile(const QString& iconName, const QString& label, QWidget* parent)
    : KitButton(parent), _icon(iconName), _label(label) {
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(label);
  _longPress.setSingleShot(true);
  _longPress.setInterval(kLongPressMs);
  connect(&_longPress, &QTimer::timeout, this, [this] {
    // Covers a press that ended without the timer being stopped in time.
    if (!isDown()) return;
    _longPressFired = true;
    emit longPressed();
  });
}

void ControlTile::setLongPressEnabled(bool enabled) {
  _longPressEnabled = enabled;
  if (!enabled) _longPress.stop();
}

void ControlTile::mousePressEvent(QMouseEvent* event) {
  // Reset on every press, so an earlier long press cannot swallow this release.
  _longPressFired = false;
  KitButton::mousePressEvent(event);
  // Checked after the base class has taken the press: if the press did not leave the button down,
  // no timer starts.
  if (_longPressEnabled && isDown()) _longPress.start();
}

void ControlTile::mouseReleaseEvent(QMouseEvent* event) {
  _longPress.stop();
  if (_longPressFired) {
    // The press was a long one: it already acted, the release is no tap.
    _longPressFired = false;
    // The button is released by hand, because the base handler that would emit clicked is skipped.
    setDown(false);
    event->accept();
    return;
  }
  KitButton::mouseReleaseEvent(event);
}

void ControlTile::setIconName(const QString& name) {
  _icon = name;
  update();
}

void ControlTile::setLabel(const QString& label) {
  _label = label;
  setAccessibleName(label);
  update();
}

void ControlTile::setActive(bool active) {
  _active = active;
  update();
}

void ControlTile::setBadge(int count) {
  _badge = count;
  update();
}

void ControlTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
  const QColor colour = _active ? argb(TazraPalette::gold) : argb(TazraPalette::mutedSand);
  p.setBrush(_active ? withOpacity(TazraPalette::gold, isDown() ? 0.24 : 0.14)
                     : withOpacity(0xFF1B120C, isDown() ? 0.6 : 0.4));
  p.setPen(QPen(_active ? withOpacity(TazraPalette::gold, 0.7) : QColor(255, 255, 255, 26), 1.2));
  p.drawRoundedRect(box, 14, 14);
  paintFocusMark(&p, box, 14);
  // Applied after the frame, so a disabled tile keeps a full-strength frame and only its icon and
  // label fade.
  if (!isEnabled()) p.setOpacity(0.45);

  const QRectF iconBox(box.left(), box.top() + 6, box.width(), box.height() * 0.5);
  p.setFont(iconFont(26));
  p.setPen(colour);
  p.drawText(iconBox, Qt::AlignCenter, materialIcon(_icon));
  // A row of many tiles makes them narrow: a long label ("الخصم 🔇") gets smaller rather than spill out.
  QFont labelFont = cairoFont(12, 700);
  // Steps down from 12 to at most 9 pixels, stopping at the first size that fits the box less 6.
  // At 9 the label is drawn even if it is still too wide.
  for (int px = 11; px >= 9 && QFontMetricsF(labelFont).horizontalAdvance(_label) > box.width() - 6; --px)
    labelFont = cairoFont(px, 700);
  p.setFont(labelFont);
  p.drawText(QRectF(box.left(), iconBox.bottom(), box.width(), box.bottom() - iconBox.bottom() - 2),
             Qt::AlignCenter, _label);
  if (_badge > 0)
    drawBadge(p, QPointF(iconBox.center().x() + 14, iconBox.top() + 4), QString::number(_badge));
}

BarIconButton::BarIconButton(const QString& iconName, const QString& tooltip, QWidget* parent)
    : KitButton(parent), _icon(iconName) {
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setCursor(Qt::PointingHandCursor);
}

void BarIconButton::setBadgeText(const QString& text) {
  _badge = text;
  update();
}

void BarIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
  // A faint round backdrop appears only while the button is pressed or hovered, and is stronger
  // while pressed.
  if (isDown() || underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, isDown() ? 40 : 20));
    p.drawEllipse(box);
  }
  paintFocusMark(&p, box, box.width() / 2);
  // Set after the backdrop and focus mark, so only the icon and badge fade when the button is
  // disabled.
  p.setOpacity(isEnabled() ? 1.0 : 0.35);
  p.setFont(iconFont(26));
  p.setPen(argb(TazraPalette::sand));
  p.drawText(box, Qt::AlignCenter, materialIcon(_icon));
  if (!_badge.isEmpty()) drawBadge(p, QPointF(box.center().x() + 10, box.top() + 8), _badge);
}
