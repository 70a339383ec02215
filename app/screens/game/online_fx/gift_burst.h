#pragma once
// The burst that shows a gift arriving in an online game: the gift's emoji on a pale-gold glow, growing
// and rising in the middle of the screen over a caption naming sender and gift, then fading.

#include <QElapsedTimer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>

#include "models/gifts.h"

class QPainter;
class QTimer;

// What the burst shows at one moment.
struct GiftBurstFrame {
  double opacity = 0;
  double scale = 1;
  double rise = 0;  // logical pixels upwards
};

namespace gift_burst {
inline constexpr int kDurationMs = 2400;
// The burst goes this long after it started (a little after the animation ends).
inline constexpr int kLifeMs = 2600;
inline constexpr double kRise = 70;

// The frame at `t` from 0 (start) to 1 (end of the animation), clamped.
GiftBurstFrame frameAt(double t);
// The emoji's font size for a tier.
int emojiSize(GiftTier tier);
// "أهديت " + name when the local player ("أنت") sent it, else the sender, " أهدى " and the name.
QString caption(const QString& from, const GiftItem& item);
// Draws the burst centred in `area`.
void paint(QPainter* p, const QRectF& area, const QString& from, const GiftItem& item,
           const GiftBurstFrame& frame);
}  // namespace gift_burst

// A gift of `amount` oud, shown as a gift item: its tier grows with the amount.
GiftItem oudGiftItem(qint64 amount);

class GiftBurst : public QWidget {
  Q_OBJECT
 public:
  // Milliseconds on a steady clock; the burst's own runs from its creation.
  using Clock = std::function<qint64()>;

  explicit GiftBurst(QWidget* parent);

  // Shows the gift from `from` ("أنت" for the local player); a burst already showing is replaced.
  void showGift(const QString& from, const GiftItem& item);
  bool isShowing() const { return _showing; }
  QString sender() const { return _from; }
  GiftItem item() const { return _item; }

  // Another clock (tests hold the time still); call tick() after moving it.
  void setClock(Clock clock);
  // Ends the burst when its time is over and repaints; the frame timer calls it.
  void tick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  qint64 _now() const;

  bool _showing = false;
  QString _from;
  GiftItem _item;
  qint64 _start = 0;
  QTimer* _timer = nullptr;
  QElapsedTimer _steady;
  Clock _clock;
};
