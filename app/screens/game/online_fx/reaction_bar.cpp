/*
 * Shows a translucent pill-shaped strip with one round chip per emoji from emojis(), laid out in a
 * row; clicking a chip emits picked with that chip's emoji. Each chip paints its own pointer
 * highlight, focus mark and emoji, while the strip paints only its dark fill and gold rim.
 */
#include "reaction_bar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "elements/kit_button.h"
#include "fx_paint.h"
#include "theme.h"

namespace {

constexpr int kChip = 48;
constexpr int kGap = 6;
constexpr int kPad = 8;

// One emoji of the strip: a round chip that lights up under the pointer and marks the keyboard's focus.
class EmojiChip : public KitButton {
 public:
  EmojiChip(const QString& emoji, QWidget* parent) : KitButton(parent), _emoji(emoji) {
    setFixedSize(kChip, kChip);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(emoji);
    // With WA_Hover the chip is repainted as the pointer enters and leaves, so the underMouse()
    // tint appears and clears.
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 3 px inset keeps the tint and focus mark inside the 48 px chip, and a radius of half the
    // height makes them round.
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    const double r = box.height() / 2;
    if (isDown() || underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(TazraPalette::gold, isDown() ? 0.3 : 0.16));
      p.drawRoundedRect(box, r, r);
    }
    paintFocusMark(&p, box, r);
    fx_paint::emoji(&p, _emoji, 26, box.center());
  }

 private:
  QString _emoji;
};

}  // namespace

QStringList ReactionBar::emojis() {
  return {QStringLiteral("👏"), QStringLiteral("🤝"), QStringLiteral("😅"),
          QStringLiteral("🔥"), QStringLiteral("🤔"), QStringLiteral("😄")};
}

ReactionBar::ReactionBar(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPad, kPad / 2, kPad, kPad / 2);
  row->setSpacing(kGap);
  for (const QString& emoji : emojis()) {
    auto* chip = new EmojiChip(emoji, this);
    connect(chip, &QAbstractButton::clicked, this, [this, emoji] { emit picked(emoji); });
    row->addWidget(chip);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ReactionBar::sizeHint() const {
  const int n = int(emojis().size());
  // With six emoji: 6 × 48 + 5 × 6 + 2 × 8 = 334 wide and 48 + 8 = 56 high, matching the half-pad
  // top and bottom margins; the fixed size policy holds the bar at this size.
  return {n * kChip + (n - 1) * kGap + 2 * kPad, kChip + kPad};
}

void ReactionBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 1 px inset keeps the 1.2 px rim from being clipped at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double r = box.height() / 2;
  p.setBrush(withOpacity(0xFF1B120C, 0.78));
  p.setPen(QPen(withOpacity(TazraPalette::gold, 0.45), 1.2));
  p.drawRoundedRect(box, r, r);
}
