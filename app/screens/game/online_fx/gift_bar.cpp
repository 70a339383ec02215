/*
 * A sideways-scrolling strip of gift chips. The first chip is the oud gift; the others follow
 * giftCatalog() in order. Each chip is a KitButton that paints its emoji over a price line and
 * carries its gift id in a dynamic property, which chipId reads back. The constructor lays the
 * chips in a row inside a QScrollArea that keeps the row at its natural width. One event filter,
 * installed on every chip and on the viewport, turns wheel turns into horizontal scrolling and
 * scrolls a chip focused by Tab into view. Clicks become picked(id) for catalogue gifts and
 * oudPicked() for the first chip.
 */
#include "gift_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>
#include <optional>

#include "elements/kit_button.h"
#include "elements/kit_paint.h"
#include "fx_paint.h"
#include "theme.h"

namespace {

constexpr int kChipW = 58;
constexpr int kChipH = 66;
constexpr int kGap = 4;
constexpr int kPad = 8;
constexpr int kScrollBar = 6;
// The marks of the two currencies, as the wallet shows them.
constexpr QRgb kBaraaMark = 0xFF8A5C49;
constexpr QRgb kOudMark = 0xFFB5793B;
const char* const kIdProperty = "giftId";

// One gift of the strip: its emoji over its price (or its label), lit under the pointer.
class GiftChip : public KitButton {
 public:
  GiftChip(const QString& emoji, const QString& line, std::optional<bool> oudMark, QWidget* parent)
      : KitButton(parent), _emoji(emoji), _line(line), _oudMark(oudMark) {
    setFixedSize(kChipW, kChipH);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 3 px inset leaves room for the hover fill and the focus mark inside the chip's 58×66
    // box.
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    if (isDown() || underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(TazraPalette::gold, isDown() ? 0.3 : 0.16));
      p.drawRoundedRect(box, 14, 14);
    }
    paintFocusMark(&p, box, 14);
    fx_paint::emoji(&p, _emoji, 26, QPointF(box.center().x(), box.top() + 20));
    const QFont font = cairoFont(11, 700);
    const QFontMetricsF fm(font);
    // Tests only whether a price is shown, not which currency. A priced chip reserves 13 px for
    // the mark, and the mark and text are centred together as one run.
    const double markW = _oudMark ? 13 : 0;
    const double textW = fm.horizontalAdvance(_line);
    const double left = box.center().x() - (textW + markW) / 2;
    const QRectF lineBox(box.left(), box.bottom() - 22, box.width(), 20);
    p.setFont(font);
    // Again has_value, not the bool: every priced chip gets the first colour, and label or free
    // chips get lightGold.
    p.setPen(argb(_oudMark ? 0xFFFFD700 : TazraPalette::lightGold));
    // Physical order, whatever the direction: the digits, then the currency's mark on their left.
    if (_oudMark) {
      // true selects the "park" icon in kOudMark, false the "circle" icon in kBaraaMark.
      paintIcon(&p, QRectF(left, lineBox.top(), markW, lineBox.height()),
                *_oudMark ? QStringView(u"park") : QStringView(u"circle"),
                QColor::fromRgba(*_oudMark ? kOudMark : kBaraaMark), 12);
    }
    // AlignAbsolute keeps AlignLeft literal under a right-to-left direction, so the text starts
    // right after the mark. The 2 px slack guards against clipping the last glyph.
    p.drawText(QRectF(left + markW, lineBox.top(), textW + 2, lineBox.height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, _line);
  }

 private:
  QString _emoji;
  QString _line;
  std::optional<bool> _oudMark;  // none: a label, no price
};

}  // namespace

QString GiftBar::priceText(const GiftItem& item) {
  return item.isFree() ? QStringLiteral("مجاناً") : QString::number(item.price);
}

QString GiftBar::chipId(const QAbstractButton* chip) {
  // A null chip, or a button that never received the property, yields an empty string.
  return chip ? chip->property(kIdProperty).toString() : QString();
}

GiftBar::GiftBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("giftBar"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* strip = new QWidget;
  strip->setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kGap);
  // Each chip gets the event filter so that wheel and FocusIn events on it reach
  // GiftBar::eventFilter.
  const auto add = [&](GiftChip* chip, const QString& id, const QString& name) {
    chip->setProperty(kIdProperty, id);
    chip->setAccessibleName(name);
    chip->setToolTip(name);
    row->addWidget(chip);
    _chips.append(chip);
    chip->installEventFilter(this);
    return chip;
  };
  auto* oud = add(new GiftChip(QStringLiteral("🪵"), QStringLiteral("عيدان"), std::nullopt, strip),
                  QStringLiteral("oud"), QStringLiteral("إهداء عيدان"));
  connect(oud, &QAbstractButton::clicked, this, &GiftBar::oudPicked);
  for (const GiftItem& gift : giftCatalog()) {
    std::optional<bool> mark;
    // Free gifts keep no mark, so their chip shows the label without a currency icon.
    if (!gift.isFree()) mark = gift.oud;
    auto* chip = add(new GiftChip(gift.emoji, priceText(gift), mark, strip), gift.id, gift.name);
    connect(chip, &QAbstractButton::clicked, this, [this, id = gift.id] { emit picked(id); });
  }

  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("giftBarScroll"));
  _scroll->setFrameShape(QFrame::NoFrame);
  // Not resizable, so the strip keeps the width adjustSize gives it and scrolls when wider than
  // the viewport.
  _scroll->setWidgetResizable(false);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setFocusPolicy(Qt::NoFocus);
  _scroll->setWidget(strip);
  _scroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                     "QScrollBar:horizontal { height: %1px; background: transparent; margin: 0 14px; }"
                     "QScrollBar::handle:horizontal { background: rgba(212,175,55,0.45); border-radius: 3px;"
                     " min-width: 30px; }"
                     "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }"
                     "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
          .arg(kScrollBar));
  _scroll->viewport()->setAutoFillBackground(false);
  // The viewport is filtered too, so wheel turns over the gaps between chips also scroll.
  _scroll->viewport()->installEventFilter(this);
  strip->adjustSize();
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(kPad + 6, kPad / 2, kPad + 6, kPad / 2);
  outer->addWidget(_scroll);
  // Maximum lets the bar shrink below sizeHint, down to three chips, but never grow past all its
  // chips.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize GiftBar::sizeHint() const {
  const int n = int(_chips.size());
  // The width is the chips, their gaps and 14 px of padding each side. With 5 chips: 5×58 + 4×4 +
  // 28 = 334. The height is 66 + 8 + 6 = 80, which includes the scroll bar's strip.
  return {n * kChipW + (n - 1) * kGap + 2 * (kPad + 6), kChipH + kPad + kScrollBar};
}

QSize GiftBar::minimumSizeHint() const {
  // Three chips: 174 + 8 + 28 = 210 px.
  return {3 * kChipW + 2 * kGap + 2 * (kPad + 6), sizeHint().height()};
}

bool GiftBar::eventFilter(QObject* watched, QEvent* event) {
  // An ordinary wheel turns the strip sideways: it has no other way to go.
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint d = wheel->angleDelta();
    // The larger axis wins, so a vertical wheel or a horizontal swipe both scroll. One 120-unit
    // notch moves 58 px, one chip.
    const int delta = std::abs(d.y()) > std::abs(d.x()) ? d.y() : d.x();
    QScrollBar* bar = _scroll->horizontalScrollBar();
    bar->setValue(bar->value() - delta * kChipW / 120);
    // Consumed, so neither the scroll area nor the parent also scrolls.
    return true;
  }
  // A chip reached with Tab comes into view (QScrollArea's own ensureWidgetVisible ignores the direction).
  if (event->type() == QEvent::FocusIn)
    if (auto* chip = qobject_cast<QAbstractButton*>(watched); chip && _chips.contains(chip)) {
      const int margin = kChipW / 2;
      const int view = _scroll->viewport()->width();
      // This is the chip's left edge in viewport coordinates, since the strip's x is its scroll
      // offset.
      const int left = chip->x() + _scroll->widget()->x();
      int shift = 0;  // how far the strip moves to the right
      // Example: view 200, chip at 170. 170 + 58 > 171, so shift = 200 − 29 − 170 − 58 = −57, and
      // the chip ends at 113..171, a half chip from the edge.
      if (left < margin)
        shift = margin - left;
      else if (left + chip->width() > view - margin)
        shift = view - margin - left - chip->width();
      // Right to left the strip moves right as the value grows.
      QScrollBar* bar = _scroll->horizontalScrollBar();
      bar->setValue(bar->value() + (isRightToLeft() ? shift : -shift));
    }
  return QWidget::eventFilter(watched, event);
}

void GiftBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  // The radius is capped at half the height, so a short bar becomes a pill. At the 80 px hint it
  // is 24.
  const double r = std::min(24.0, box.height() / 2);
  p.setBrush(withOpacity(0xFF1B120C, 0.78));
  p.setPen(QPen(withOpacity(TazraPalette::gold, 0.45), 1.2));
  p.drawRoundedRect(box, r, r);
}
