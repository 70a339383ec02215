/*
 * A gold play tile painted entirely by hand from three values: _appear, driven by the entrance
 * animation from 0 to 1; _hover, driven between 1 and 1.04 by enter and leave events; and _breath,
 * set from outside. Each animation's handler stores its value and calls update(), and paintEvent
 * combines all three with the pressed state into one transform.
 */
#include "play_tile.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include "elements/kit_paint.h"
#include "theme.h"

PlayTile::PlayTile(const QString& title, const QString& subtitle, const QString& icon, int order,
                   QWidget* parent)
    : KitButton(parent), _subtitle(subtitle), _icon(icon) {
  setText(title);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(kWidth, kHeight);
  _appearAnim = new QVariantAnimation(this);
  _appearAnim->setStartValue(0.0);
  _appearAnim->setEndValue(1.0);
  // Tile 0 takes 450 ms and tile 3 takes 810 ms; all start together on construction, so the later
  // tiles settle one after another.
  _appearAnim->setDuration(450 + 120 * order);
  _appearAnim->setEasingCurve(QEasingCurve::OutCubic);
  connect(_appearAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _appear = v.toDouble();
    update();
  });
  _appearAnim->start();
  _hoverAnim = new QVariantAnimation(this);
  _hoverAnim->setDuration(160);
  connect(_hoverAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _hover = v.toDouble();
    update();
  });
}

void PlayTile::finishAppearance() {
  _appearAnim->stop();
  _appear = 1;
  update();
}

void PlayTile::setBreath(double value) {
  _breath = value;
  update();
}

void PlayTile::_hoverTo(double scale) {
  _hoverAnim->stop();
  // Starting from the current _hover means that leaving halfway through growing shrinks back from
  // where the tile is, with no jump.
  _hoverAnim->setStartValue(_hover);
  _hoverAnim->setEndValue(scale);
  _hoverAnim->start();
}

void PlayTile::enterEvent(QEnterEvent*) {
  _hoverTo(1.04);
}

void PlayTile::leaveEvent(QEvent*) {
  _hoverTo(1.0);
}

void PlayTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(_appear);
  // At _appear 0 the tile is drawn kSlide (18) pixels lower and fully transparent; it rises into
  // place as _appear reaches 1.
  p.translate(0, (1 - _appear) * kSlide);
  // Under the pointer, at the top of a breath and not pressed: 1.04 × 1.015 ≈ 1.0556; pressed as
  // well: × 0.98 ≈ 1.0345.
  const double scale = _hover * (1 + 0.015 * _breath) * (isDown() ? 0.98 : 1.0);
  // Room for the grown tile and its shadow inside the widget.
  const QRectF box = QRectF(rect()).adjusted(14, 12, -14, -16);
  p.translate(box.center());
  p.scale(scale, scale);
  p.translate(-box.center());

  // Maps _hover 1..1.04 onto 0..1, so the shadow darkens, drops and blurs as the tile grows.
  const double lift = (_hover - 1) / 0.04;  // 0 .. 1 under the pointer
  paintBoxShadows(&p, box, 22,
                  {{QColor(0, 0, 0, int(90 + 40 * lift)), QPointF(0, 6 + 4 * lift), 12 + 8 * lift, 0},
                   {withOpacity(TazraPalette::gold, 0.18 + 0.2 * lift), QPointF(0, 0), 16, 1}});
  QLinearGradient fill(box.topLeft(), box.bottomRight());
  fill.setColorAt(0, QColor::fromRgba(0xFFFFE7A6));
  fill.setColorAt(0.5, QColor::fromRgba(0xFFD6A64A));
  fill.setColorAt(1, QColor::fromRgba(0xFF9A6A1F));
  p.setBrush(fill);
  p.setPen(QPen(argb(TazraPalette::lightGold), 2));
  p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 22, 22);
  paintFocusMark(&p, box.adjusted(-4.5, -4.5, 4.5, 4.5), 26);

  const QColor ink = QColor::fromRgba(0xFF3B1F08);
  const QPointF disc(box.center().x(), box.top() + 62);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 60));
  p.drawEllipse(disc, 36, 36);
  paintIcon(&p, QRectF(disc.x() - 30, disc.y() - 30, 60, 60), _icon, ink, 40);

  // The title shrinks until it fits one line.
  const QRectF titleRect(box.left() + 12, box.top() + 110, box.width() - 24, 40);
  double size = 22;
  QFont font = cairoFont(size, 800);
  // Tries 22, 21, 20 … until the title fits the rect's width; it stops at 12 even if the title is
  // still too wide.
  while (size > 12 && QFontMetricsF(font).horizontalAdvance(text()) > titleRect.width()) {
    size -= 1;
    font = cairoFont(size, 800);
  }
  p.setFont(font);
  p.setPen(ink);
  p.drawText(titleRect, Qt::AlignCenter, text());
  p.setFont(cairoFont(13, 600));
  p.setPen(QColor::fromRgba(0xCC3B1F08));
  p.drawText(QRectF(box.left() + 12, titleRect.bottom(), box.width() - 24, 44),
             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, _subtitle);
}
