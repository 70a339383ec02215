/*
 * Shows one gift at a time as a burst over the parent: the emoji with a gold glow and a caption
 * pill beneath, popping in, rising and fading. gift_burst::frameAt maps normalised time to
 * opacity, scale and rise, and gift_burst::paint draws one frame into an area; both are free of
 * state. GiftBurst holds the current sender, gift and start time, repaints on a 16 ms timer or an
 * injected clock, and hides once kLifeMs has passed. oudGiftItem builds a GiftItem for an oud
 * gift, whose tier, and so whose emoji size, grows with the amount.
 */
#include "gift_burst.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <cmath>

#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "fx_easing.h"
#include "fx_paint.h"
#include "theme.h"

namespace {

constexpr QRgb kGlowGold = 0xFFF5D58A;  // pale gold
constexpr double kGlowOpacity = 0.55;
constexpr double kCaptionGap = 12;
constexpr double kCaptionFont = 16;
constexpr double kCaptionPadH = 16, kCaptionPadV = 7;
const QString kYou = QStringLiteral("أنت");

}  // namespace

GiftBurstFrame gift_burst::frameAt(double t) {
  t = fx_easing::clamp01(t);
  GiftBurstFrame f;
  // Fades in over the first 18% and out over the last 25%. At t = 0.09 and at t = 0.875 the
  // opacity is 0.5.
  f.opacity = std::min(1.0, t / 0.18);
  if (t > 0.75) f.opacity *= 1 - (t - 0.75) / 0.25;
  // The pop takes the first 30%. outBack overshoots 1, so the scale passes slightly above 1 before
  // settling.
  f.scale = 0.4 + 0.6 * fx_easing::outBack(std::min(1.0, t / 0.3));
  f.rise = kRise * fx_easing::out(t);
  return f;
}

int gift_burst::emojiSize(GiftTier tier) {
  switch (tier) {
    case GiftTier::small:
      return 60;
    case GiftTier::medium:
      return 84;
    case GiftTier::large:
      return 108;
    case GiftTier::legendary:
      return 136;
  }
  // Reached only for a value outside the four enumerators.
  return 60;
}

QString gift_burst::caption(const QString& from, const GiftItem& item) {
  // The local player is recognised by the sender string alone, so a sender named exactly kYou also
  // gets this first form.
  if (from == kYou) return QStringLiteral("أهديت ") + item.name;
  return outside_text::isolated(from, outside_text::kNameChars) + QStringLiteral(" أهدى ") + item.name;
}

void gift_burst::paint(QPainter* p, const QRectF& area, const QString& from, const GiftItem& item,
                       const GiftBurstFrame& frame) {
  if (frame.opacity <= 0) return;
  const double size = emojiSize(item.tier);
  const QFont captionFont = cairoFont(kCaptionFont, 700);
  const QFontMetricsF fm(captionFont);
  // Example: an area 360 wide leaves 360 − 48 − 32 = 280 px of text. Narrow areas still keep 40.
  const double maxTextWidth = std::max(40.0, area.width() - 48 - 2 * kCaptionPadH);
  const QString text = fm.elidedText(caption(from, item), Qt::ElideRight, maxTextWidth);
  const QSizeF pill(fm.horizontalAdvance(text) + 2 * kCaptionPadH, fm.height() + 2 * kCaptionPadV);
  // The emoji's box is a square of its font size; the caption hangs below it, and the pair is centred.
  const double total = size + kCaptionGap + pill.height();

  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  p->setOpacity(p->opacity() * frame.opacity);
  // The translation and the scale are applied before drawing, so the emoji and the pill scale
  // together about the area's centre, lifted by the rise.
  p->translate(area.center() - QPointF(0, frame.rise));
  p->scale(frame.scale, frame.scale);

  const QRectF emojiBox(-size / 2, -total / 2, size, size);
  paintBoxShadows(p, emojiBox, size / 2,
                  {BoxShadow{withOpacity(kGlowGold, kGlowOpacity), {0, 0}, size / 2, 0.06 * size}});
  fx_paint::emoji(p, item.emoji, size, emojiBox.center());

  const QRectF pillBox(-pill.width() / 2, emojiBox.bottom() + kCaptionGap, pill.width(), pill.height());
  p->setPen(Qt::NoPen);
  p->setBrush(withOpacity(TazraPalette::night, 0.85));
  p->drawRoundedRect(pillBox, pill.height() / 2, pill.height() / 2);
  p->setFont(captionFont);
  p->setPen(argb(TazraPalette::lightGold));
  p->drawText(pillBox, Qt::AlignCenter, text);
  p->restore();
}

GiftItem oudGiftItem(qint64 amount) {
  GiftItem item;
  item.id = QStringLiteral("oud");
  item.name = QStringLiteral("عيدان ×") + QString::number(amount);
  item.emoji = QStringLiteral("🪵");
  item.oud = true;
  // Thresholds: 1–4 is small, 5–24 medium, 25–99 large, 100 and over legendary.
  item.tier = amount < 5     ? GiftTier::small
              : amount < 25  ? GiftTier::medium
              : amount < 100 ? GiftTier::large
                             : GiftTier::legendary;
  return item;
}

GiftBurst::GiftBurst(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // Right to left, so the Arabic caption is laid out in its own direction.
  setLayoutDirection(Qt::RightToLeft);
  _steady.start();
  _timer = new QTimer(this);
  _timer->setInterval(16);
  connect(_timer, &QTimer::timeout, this, &GiftBurst::tick);
  if (parent) {
    parent->installEventFilter(this);
    setGeometry(parent->rect());
  }
  hide();
}

void GiftBurst::setClock(Clock clock) {
  _clock = std::move(clock);
}

qint64 GiftBurst::_now() const {
  return _clock ? _clock() : _steady.elapsed();
}

// A new gift replaces any burst in progress and restarts its time. Only one burst shows at a time.
void GiftBurst::showGift(const QString& from, const GiftItem& item) {
  _from = from;
  _item = item;
  _start = _now();
  _showing = true;
  if (QWidget* host = parentWidget()) setGeometry(host->rect());
  raise();
  show();
  if (!_clock) _timer->start();
  update();
}

void GiftBurst::tick() {
  if (!_showing) return;
  if (_now() - _start >= gift_burst::kLifeMs) {
    _showing = false;
    _timer->stop();
    hide();
    return;
  }
  update();
}

void GiftBurst::paintEvent(QPaintEvent*) {
  if (!_showing) return;
  QPainter p(this);
  // Time is normalised by kDurationMs, while tick hides at kLifeMs. Past the duration, frameAt
  // clamps to t = 1, where opacity is 0.
  const double t = double(_now() - _start) / gift_burst::kDurationMs;
  gift_burst::paint(&p, rect(), _from, _item, gift_burst::frameAt(t));
}

bool GiftBurst::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}
