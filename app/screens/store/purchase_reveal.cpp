/*
 * Shows a newly bought cosmetic on a card that springs in over a dimmed cover, then closes on a
 * tap, on cancel() or when kShownMs has passed. The constructor wires a 0-to-1 elastic animation,
 * whose value is stored in _t before each repaint, and a single-shot timer that closes the dialog;
 * both start as soon as it is presented. paintEvent maps _t through opacityAt and scaleAt to fade
 * and grow the card about its centre, then draws the title, preview, name and, for non-common
 * items, the rarity. closeEvent stops both and schedules deletion, so each reveal is used once.
 */
#include "purchase_reveal.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "elements/blur.h"
#include "elements/outside_text.h"
#include "store_card.h"
#include "theme.h"

namespace {

constexpr double kCardWidth = 280;
constexpr double kPad = 24;
constexpr double kTitleHeight = 34;
constexpr double kNameHeight = 30;
constexpr double kRarityHeight = 22;
constexpr double kGap = 10;

}  // namespace

PurchaseReveal::PurchaseReveal(const CosmeticItem& item, const QImage& avatar, QWidget* screen)
    : OverlayDialog(screen), _item(item), _avatar(avatar) {
  setObjectName(QStringLiteral("purchaseReveal"));
  setAccessibleName(QStringLiteral("عنصر جديد"));
  _entry.setStartValue(0.0);
  _entry.setEndValue(1.0);
  _entry.setDuration(kEntryMs);
  _entry.setEasingCurve(QEasingCurve::OutElastic);
  // The eased value can pass 1 during the spring; it is stored as it comes and clamped only when
  // painting.
  connect(&_entry, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _t = v.toDouble();
    update();
  });
  _autoClose.setSingleShot(true);
  _autoClose.setInterval(kShownMs);
  connect(&_autoClose, &QTimer::timeout, this, [this] {
    // If the dialog has already been hidden, the timer does not close it a second time.
    if (isVisible()) close();
  });
  present();
  _entry.start();
  _autoClose.start();
}

double PurchaseReveal::opacityAt(double t) {
  // Overshoot is cut off: t = 1.2 gives opacity 1.
  return std::clamp(t, 0.0, 1.0);
}

double PurchaseReveal::scaleAt(double t) {
  // The card starts at 0.4 scale; t = 0.5 gives 0.7, and t = 1.2 would give 1.12 but is clamped to
  // 1, so the card never grows past full size.
  return std::clamp(0.4 + 0.6 * t, 0.0, 1.0);
}

void PurchaseReveal::cancel() {
  close();
}

void PurchaseReveal::mousePressEvent(QMouseEvent* event) {
  // Accepting the press keeps it from reaching the store underneath, and a press anywhere closes
  // the dialog.
  event->accept();
  close();
}

void PurchaseReveal::closeEvent(QCloseEvent* event) {
  _entry.stop();
  _autoClose.stop();
  QWidget::closeEvent(event);
  // The dialog deletes itself after any close, so no caller may keep a pointer to it once it has
  // closed.
  deleteLater();
}

QRectF PurchaseReveal::_cardRect() const {
  // 2×24+34+10+70+10+30 = 202 high, or 224 with the rarity row; the width is 280 unless the window
  // is narrower than 312.
  double h = 2 * kPad + kTitleHeight + kGap + kPreviewHeight + kGap + kNameHeight;
  if (_item.rarity != CosmeticRarity::common) h += kRarityHeight;
  const double w = std::min(kCardWidth, width() - 32.0);
  return {(width() - w) / 2, (height() - h) / 2, w, h};
}

void PurchaseReveal::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor(0, 0, 0, qRound(0.7 * 255)));

  const QRectF card = _cardRect();
  p.setOpacity(opacityAt(_t));
  // Translating to the centre, scaling, then translating back grows the card about its own centre
  // rather than its corner.
  p.translate(card.center());
  p.scale(scaleAt(_t), scaleAt(_t));
  p.translate(-card.center());

  QPainterPath shape;
  shape.addRoundedRect(card, 22, 22);
  // The blurred gold glow is drawn before the outlined fill, so it shows only around the card's
  // edge.
  drawBlurred(&p, shape, withOpacity(TazraPalette::gold, 0.45), 18);
  QLinearGradient fill(card.topLeft(), card.bottomLeft());
  fill.setColorAt(0, argb(0xFF3A2418));
  fill.setColorAt(1, argb(0xFF1E110C));
  p.setBrush(fill);
  p.setPen(QPen(argb(TazraPalette::gold), 2));
  p.drawPath(shape);

  double y = card.top() + kPad;
  const QRectF inner(card.left() + 12, y, card.width() - 24, kTitleHeight);
  p.setFont(cairoFont(20, 900));
  p.setPen(argb(TazraPalette::lightGold));
  p.drawText(inner, Qt::AlignCenter, QStringLiteral("✨ عنصر جديد ✨"));
  y += kTitleHeight + kGap;

  // The preview is centred in its 70-high slot.
  store_preview::paint(&p, QPointF(card.center().x(), y + kPreviewHeight / 2), _item, _avatar);
  y += kPreviewHeight + kGap;

  p.setFont(cairoFont(18, 800));
  p.setPen(argb(TazraPalette::sand));
  // The name is cleaned, then cut with an ellipsis to the card's inner width.
  const QString name = outside_text::cleaned(_item.name, outside_text::kNameChars);
  p.drawText(QRectF(card.left() + 12, y, card.width() - 24, kNameHeight), Qt::AlignCenter,
             p.fontMetrics().elidedText(name, Qt::ElideRight, int(card.width() - 24)));
  y += kNameHeight;

  if (_item.rarity != CosmeticRarity::common) {
    p.setFont(cairoFont(14, 800));
    p.setPen(argb(rarityColor(_item.rarity)));
    p.drawText(QRectF(card.left() + 12, y, card.width() - 24, kRarityHeight), Qt::AlignCenter,
               rarityLabel(_item.rarity));
  }
}
