/*
 * Paints a gold-rimmed rounded card around one child widget and can make the whole frame a tap
 * target. The layout insets the child by margin, padding and the rounded-up rim width. A
 * ShadowEffect draws the shadows from live lambdas for the rim box and radius. A 320 ms animation
 * drives the ink circle shown on press. Mouse release and Space/Enter/Return both emit tapped and
 * then run the tap action.
 */
#include "golden_frame.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "shadow_effect.h"

namespace {
QList<BoxShadow> frameShadows(bool glow) {
  // A dark drop shadow 8 px below with an 18 px blur; with glow, a centred gold halo of the same
  // blur and 1 px spread is added.
  QList<BoxShadow> s{{QColor(0, 0, 0, qRound(0.35 * 255)), QPointF(0, 8), 18, 0}};
  if (glow) s.append({QColor::fromRgba(0x55D6A64A), QPointF(0, 0), 18, 1});
  return s;
}
}  // namespace

GoldenFrame::GoldenFrame(QWidget* child, GoldenFrameStyle style, QWidget* parent)
    : QWidget(parent), _style(style) {
  auto* layout = new QVBoxLayout(this);
  const int rim = qCeil(_style.rimWidth);
  // With the defaults (no margin, 16 padding, rim 2.2 rounded up to 3), the child sits 19 px in
  // from every edge.
  layout->setContentsMargins(_style.margin + _style.padding + QMargins(rim, rim, rim, rim));
  layout->setSpacing(0);
  // Lambdas rather than values, so the shadow follows the rim after every resize.
  _shadow = new ShadowEffect(
      frameShadows(_style.glow), [this] { return rimRect(); }, [this] { return _style.radius.topLeft; },
      this);
  setGraphicsEffect(_shadow);
  _ink = new QVariantAnimation(this);
  _ink->setStartValue(0.0);
  _ink->setEndValue(1.0);
  _ink->setDuration(320);
  // Each animation step repaints the frame, which is what moves the ink.
  connect(_ink, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  setChild(child);
}

void GoldenFrame::setChild(QWidget* child) {
  if (_child == child) return;
  // The previous child is deleted later, not at once. The QPointer becomes null if a child is
  // destroyed elsewhere.
  if (_child) _child->deleteLater();
  _child = child;
  if (child) layout()->addWidget(child);
}

void GoldenFrame::setTapAction(std::function<void()> action) {
  _tapAction = std::move(action);
  // An empty action makes the frame inert again: arrow cursor and no Tab focus.
  setCursor(_tapAction ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(_tapAction ? Qt::TabFocus : Qt::NoFocus);
}

double GoldenFrame::cardRadius(double topLeftRadius, double rimWidth) {
  // Example: radius 24 and rim 2.2 give 21.8, so the card's corner runs parallel to the rim's.
  return std::clamp(topLeftRadius - rimWidth, 0.0, 100.0);
}

QRectF GoldenFrame::rimRect() const {
  return QRectF(rect()).marginsRemoved(QMarginsF(_style.margin));
}

QRectF GoldenFrame::cardRect() const {
  const double w = _style.rimWidth;
  return rimRect().adjusted(w, w, -w, -w);
}

void GoldenFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF rim = rimRect();
  // The rim runs diagonally from light to dark gold; the card painted over it leaves only a
  // rimWidth band showing.
  QLinearGradient rimFill(rim.topLeft(), rim.bottomRight());
  rimFill.setColorAt(0.0, QColor::fromRgba(0xFFFFF4C7));
  rimFill.setColorAt(1.0 / 3, QColor::fromRgba(0xFFF5D37B));
  rimFill.setColorAt(2.0 / 3, QColor::fromRgba(0xFFD8A645));
  rimFill.setColorAt(1.0, QColor::fromRgba(0xFF8D5F1D));
  p.fillPath(roundedBox(rim, _style.radius), rimFill);

  const QRectF card = cardRect();
  // The card uses one uniform radius derived from the top-left corner, even if the rim's corners
  // differ.
  const double r = cardRadius(_style.radius.topLeft, _style.rimWidth);
  QPainterPath cardPath;
  cardPath.addRoundedRect(card, r, r);
  QLinearGradient body(card.topLeft(), card.bottomLeft());
  body.setColorAt(0.0, QColor::fromRgba(0xFF7A512C));
  body.setColorAt(0.5, QColor::fromRgba(0xFF5C391D));
  body.setColorAt(1.0, QColor::fromRgba(0xFF422714));
  p.fillPath(cardPath, body);
  QLinearGradient sheen(card.topLeft(), card.bottomLeft());
  sheen.setColorAt(0.0, QColor(255, 255, 255, qRound(0.06 * 255)));
  sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.fillPath(cardPath, sheen);
  // The ring is inset 1.25 px inside the rim.
  if (hasFocus()) paintFocusRing(&p, rim.adjusted(1.25, 1.25, -1.25, -1.25), _style.radius.topLeft);

  // While held, the ink keeps a fixed 10% white. After release it fades as t nears 1. If the 320
  // ms had already run out before the release, it vanishes at once.
  if (_ink->state() == QAbstractAnimation::Running || _pressed) {
    const double t = _ink->currentValue().toDouble();
    // The rim's diagonal, so a circle grown to t = 1 covers the whole card from any press point;
    // the radius never drops below 10% of it.
    const double reach = std::hypot(rim.width(), rim.height());
    p.setClipPath(roundedBox(rim, _style.radius));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, qRound(0.10 * 255 * (_pressed ? 1.0 : 1.0 - t))));
    p.drawEllipse(_inkCentre, reach * std::max(t, 0.1), reach * std::max(t, 0.1));
  }
}

void GoldenFrame::mousePressEvent(QMouseEvent* event) {
  if (!_tapAction || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Presses in the transparent corners outside the rounded rim go to the base class instead.
  if (!roundedBox(rimRect(), _style.radius).contains(event->position()))
    return QWidget::mousePressEvent(event);
  _pressed = true;
  _inkCentre = event->position();
  _ink->stop();
  _ink->start();
  event->accept();
}

void GoldenFrame::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool press = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
  // Auto-repeat and any modifier other than the keypad flag leave the key to the base class, so
  // held or chorded keys do not tap.
  if (!_tapAction || !press || event->isAutoRepeat() || (event->modifiers() & ~Qt::KeypadModifier))
    return QWidget::keyPressEvent(event);
  event->accept();
  emit tapped();
  _tapAction();
}

void GoldenFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (!_pressed) return QWidget::mouseReleaseEvent(event);
  _pressed = false;
  update();
  // The tap counts only when the release lands inside the widget's full rectangle; a release
  // outside cancels it.
  if (rect().contains(event->position().toPoint())) {
    emit tapped();
    if (_tapAction) _tapAction();
  }
  event->accept();
}
