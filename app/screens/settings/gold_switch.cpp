/*
 * Draws a checkable button as a switch whose whole look follows one number, _position, from 0
 * (off) to 1 (on). A checked state set from code goes through checkStateSet, which moves _position
 * straight to its end. A click goes through nextCheckState and then _slide, which runs a 140 ms
 * animation toward the new end. Each animation step stores its value in _position and repaints.
 * paintEvent takes the track colour, the thumb's place and the thumb's size from _position.
 */
#include "gold_switch.h"

#include <QPainter>
#include <QVariantAnimation>

#include "theme.h"

GoldSwitch::GoldSwitch(QWidget* parent) : KitButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  _anim = new QVariantAnimation(this);
  _anim->setDuration(140);
  connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _position = v.toDouble();
    update();
  });
}

void GoldSwitch::checkStateSet() {
  // Set from code (the screen's initial state): no slide.
  _anim->stop();
  // The stop above keeps a slide that is still running from overwriting this value on its next
  // step.
  _position = isChecked() ? 1 : 0;
  update();
}

void GoldSwitch::nextCheckState() {
  QAbstractButton::nextCheckState();
  _slide();
}

void GoldSwitch::_slide() {
  _anim->stop();
  // The slide starts from wherever _position is now, and its end follows the checked state.
  _anim->setStartValue(_position);
  _anim->setEndValue(isChecked() ? 1.0 : 0.0);
  _anim->start();
}

void GoldSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect()).adjusted(2, 5, -2, -5);
  const double r = track.height() / 2;
  QColor on = argb(TazraPalette::gold);
  QColor off = withOpacity(TazraPalette::mutedSand, 0.25);
  QColor fill;
  // This is a linear blend per channel; at _position 0.5 each channel lies halfway between the off
  // and on colours.
  fill.setRgbF(off.redF() + (on.redF() - off.redF()) * _position,
               off.greenF() + (on.greenF() - off.greenF()) * _position,
               off.blueF() + (on.blueF() - off.blueF()) * _position,
               off.alphaF() + (on.alphaF() - off.alphaF()) * _position);
  p.setPen(QPen(_position > 0.5 ? argb(TazraPalette::gold) : argb(TazraPalette::mutedSand), 1.5));
  p.setBrush(fill);
  p.drawRoundedRect(track, r, r);
  // Off sits at the start of the row: on the right in a right-to-left layout.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // The thumb grows from r-3 when off to r-1 when on. At the hinted 32 px height the track is 22
  // px high, so r is 11 and the thumb radius runs from 8 to 10.
  const double thumbR = r - 3 + 2 * _position;
  const double left = track.left() + r, right = track.right() - r;
  const double t = rtl ? 1 - _position : _position;
  const QPointF centre(left + (right - left) * t, track.center().y());
  p.setPen(Qt::NoPen);
  p.setBrush(_position > 0.5 ? argb(TazraPalette::night) : argb(TazraPalette::mutedSand));
  p.drawEllipse(centre, thumbR, thumbR);
  const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  paintFocusMark(&p, ring, ring.height() / 2);
}
