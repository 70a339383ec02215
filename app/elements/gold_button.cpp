/*
 * A tappable gold pill with an icon disc at the leading side and a centred label. It is drawn
 * inside a kBleed margin so its shadows are not clipped. Mouse press, leave, release and keys all
 * drive one scale animation between 1.0 and 0.97, and _down marks a mouse press in progress. A
 * tap, by a release inside the widget or by Space or Enter, emits tapped and then calls the
 * optional callback.
 */
#include "gold_button.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include "kit_paint.h"
#include "theme.h"

GoldButton::GoldButton(const QString& label, const QString& icon, std::function<void()> onTap, int height,
                       QWidget* parent)
    : QWidget(parent), _label(label), _icon(icon), _onTap(std::move(onTap)), _height(height) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  // The keyboard's only: a click leaves no focus mark behind.
  setFocusPolicy(Qt::TabFocus);
  _anim = new QVariantAnimation(this);
  _anim->setDuration(120);
  connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _scale = v.toDouble();
    update();
  });
}

QSize GoldButton::sizeHint() const {
  return QSize(360 + 2 * kBleed, _height + 2 * kBleed);
}
QSize GoldButton::minimumSizeHint() const {
  return QSize(200 + 2 * kBleed, _height + 2 * kBleed);
}

void GoldButton::_animateTo(double scale) {
  // The one animation is restarted from the current scale, so a release mid-shrink grows back from
  // wherever the shrink stopped.
  _anim->stop();
  _anim->setStartValue(_scale);
  _anim->setEndValue(scale);
  _anim->start();
}

void GoldButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  _down = true;
  _animateTo(0.97);
  event->accept();
}

void GoldButton::mouseReleaseEvent(QMouseEvent* event) {
  // Only a press this widget saw counts; a release after leaveEvent cancelled the press goes to
  // the base class.
  if (!_down) return QWidget::mouseReleaseEvent(event);
  _down = false;
  _animateTo(1.0);
  // Releasing outside the widget restores the scale without tapping.
  if (rect().contains(event->position().toPoint())) _tap();
  event->accept();
}

void GoldButton::_tap() {
  emit tapped();
  if (_onTap) _onTap();
}

void GoldButton::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool press = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
  // Auto-repeat and any modifier other than the keypad one go to the base class, so holding a key
  // taps once and shortcuts pass through.
  if (!press || event->isAutoRepeat() || (event->modifiers() & ~Qt::KeypadModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  // The same little shrink as a tap, then back.
  _animateTo(0.97);
  QPointer<GoldButton> self(this);
  // After one animation length the scale returns to 1.0, unless a mouse press has started in the
  // meantime.
  QTimer::singleShot(_anim->duration(), this, [self] {
    if (self && !self->_down) self->_animateTo(1.0);
  });
  _tap();
}

void GoldButton::leaveEvent(QEvent* event) {
  // Dragging off the button cancels the press.
  if (_down) {
    _down = false;
    _animateTo(1.0);
  }
  QWidget::leaveEvent(event);
}

void GoldButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Scaling about the box centre shrinks the pill in place: at 0.97 a 360-wide box loses about 5
  // pixels on each side.
  const QRectF box = QRectF(rect()).adjusted(kBleed, kBleed, -kBleed, -kBleed);
  p.translate(box.center());
  p.scale(_scale, _scale);
  p.translate(-box.center());

  paintBoxShadows(&p, box, 18,
                  {{QColor(0, 0, 0, qRound(0.35 * 255)), QPointF(0, 6), 12, 0},
                   {QColor(0xFF, 0xC1, 0x07, qRound(0.18 * 255)), QPointF(0, 0), 18, 1}});
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  fill.setColorAt(0.0, QColor::fromRgba(0xFFFFE7A6));
  fill.setColorAt(1.0 / 3, QColor::fromRgba(0xFFE1B95E));
  fill.setColorAt(2.0 / 3, QColor::fromRgba(0xFFC88928));
  fill.setColorAt(1.0, QColor::fromRgba(0xFF9B6218));
  p.setBrush(fill);
  p.setPen(QPen(argb(TazraPalette::lightGold), 2));
  p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 17, 17);
  if (hasFocus()) paintFocusRing(&p, box.adjusted(-4.5, -4.5, 4.5, 4.5), 22);

  // Icon disc at the leading side, label centred, a gap of the disc's width at the trailing side.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QRectF inner = box.adjusted(22, 0, -22, 0);
  const QRectF discRect(rtl ? inner.right() - 42 : inner.left(), box.center().y() - 21, 42, 42);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, qRound(0.22 * 255)));
  p.drawEllipse(discRect);
  const QColor ink = QColor::fromRgba(0xFF3B1F08);
  paintIcon(&p, discRect, _icon, ink, 24);
  QRectF labelRect = inner.adjusted(42 + 18, 0, -(42 + 18), 0);
  // On a narrow phone the balancing gap gives way first, then the type shrinks a little; only a label
  // that still does not fit is elided.
  QFont font = cairoFont(21, 800, 0.3);
  // Example: a 300-wide box gives an inner width of 256 and a labelRect of 136. A longer label
  // first gains back the 60-pixel balancing gap (196), then steps down from 21 to at most 16
  // points before elision.
  if (QFontMetricsF(font).horizontalAdvance(_label) > labelRect.width()) {
    // The gap is taken back on the trailing side, away from the disc.
    labelRect = rtl ? labelRect.adjusted(-(42 + 18), 0, 0, 0) : labelRect.adjusted(0, 0, 42 + 18, 0);
    for (int size = 21; size > 16 && QFontMetricsF(font).horizontalAdvance(_label) > labelRect.width();
         --size)
      font = cairoFont(size - 1, 800, 0.3);
  }
  p.setFont(font);
  p.setPen(ink);
  p.drawText(labelRect, Qt::AlignCenter | Qt::TextSingleLine,
             p.fontMetrics().elidedText(_label, Qt::ElideRight, int(labelRect.width())));
}
