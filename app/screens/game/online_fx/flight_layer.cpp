/*
 * Draws emoji that fly in an arc between two points of the parent, land with a fading ring and are
 * then dropped. The pure functions flight::frameAt and flight::paint turn a flight's elapsed time
 * into a frame and draw it; FlightLayer keeps the list of flights. A 16 ms timer (or tick() under
 * an injected clock) drives the layer: tick() marks arrivals and runs their callbacks, removes
 * finished flights and repaints, and paintEvent recomputes each frame from the clock. The layer
 * follows its parent's size through an event filter and stays on top of its siblings while flights
 * remain.
 */
#include "flight_layer.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <utility>

#include "fx_easing.h"
#include "fx_paint.h"
#include "theme.h"

namespace {

constexpr QRgb kRingGold = 0xFFF5D58A;  // pale gold
constexpr double kRingWidth = 3;
constexpr double kTrailLag[3] = {0.05, 0.10, 0.15};
constexpr double kTrailOpacity[3] = {0.18, 0.09, 0.06};

// The lift is a parabola in e: 0 at both ends and kArcHeight at e = 0.5 (at e = 0.25 it is 90 ×
// 0.75 = 67.5). It is subtracted because y grows downward, so the arc bows upward.
QPointF arcPoint(QPointF from, QPointF to, double e) {
  const double lift = flight::kArcHeight * (1 - std::pow(2 * e - 1, 2));
  return from + (to - from) * e - QPointF(0, lift);
}

void paintEmoji(QPainter* p, const QString& emoji, double size, QPointF centre, double scale,
                double opacity) {
  // A trail whose lag clamps it to opacity 0, or a finished landing, draws nothing. The opacity
  // multiplies the painter's own, so nested fades compound.
  if (opacity <= 0 || scale <= 0) return;
  p->save();
  p->setOpacity(p->opacity() * opacity);
  p->translate(centre);
  p->scale(scale, scale);
  fx_paint::emoji(p, emoji, size, QPointF(0, 0));
  p->restore();
}

}  // namespace

FlightFrame flight::frameAt(QPointF from, QPointF to, double size, double elapsedMs) {
  const double elapsed = std::clamp(elapsedMs, 0.0, double(kDurationMs));
  FlightFrame f;
  if (elapsed < kTravelMs) {
    const double e = fx_easing::inOutCubic(elapsed / kTravelMs);
    f.centre = arcPoint(from, to, e);
    // The scale runs 0.7 at take-off, 1.3 at mid-flight and back to 0.7 on arrival.
    f.scale = 0.7 + 0.6 * (1 - std::abs(2 * e - 1));
    f.opacity = 1;
    // Each trail point uses the eased progress minus its lag, clamped at 0. Near take-off all
    // three trails therefore sit on `from`.
    for (int i = 0; i < 3; ++i)
      f.trails.append({arcPoint(from, to, fx_easing::clamp01(e - kTrailLag[i])), kTrailOpacity[i]});
    return f;
  }
  // q runs 0..1 over the 600 ms after travel. The ring grows from one to 3.2 emoji sizes while its
  // opacity falls from 0.7 to 0. The emoji swells to 1.35 at q = 0.5 and fades out.
  const double q = (elapsed - kTravelMs) / (kDurationMs - kTravelMs);
  f.landed = true;
  f.centre = to;
  f.opacity = 1 - q;
  f.scale = 1 + 0.35 * (1 - std::abs(2 * q - 1));
  f.ringDiameter = (1 + 2.2 * q) * size;
  f.ringOpacity = 0.7 * (1 - q);
  return f;
}

void flight::paint(QPainter* p, const QString& emoji, double size, const FlightFrame& frame) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  if (frame.landed) {
    if (frame.ringOpacity > 0) {
      p->save();
      p->setOpacity(p->opacity() * frame.ringOpacity);
      p->setPen(QPen(argb(kRingGold), kRingWidth));
      p->setBrush(Qt::NoBrush);
      const double r = frame.ringDiameter / 2;
      p->drawEllipse(frame.centre, r, r);
      p->restore();
    }
  } else {
    // Farthest copy first, so the nearer ones lie over it.
    for (qsizetype i = frame.trails.size() - 1; i >= 0; --i)
      paintEmoji(p, emoji, size, frame.trails[i].centre, 1, frame.trails[i].opacity);
  }
  paintEmoji(p, emoji, size, frame.centre, frame.scale, frame.opacity);
  p->restore();
}

FlightLayer::FlightLayer(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  _steady.start();
  _timer = new QTimer(this);
  _timer->setInterval(16);
  connect(_timer, &QTimer::timeout, this, &FlightLayer::tick);
  if (parent) {
    parent->installEventFilter(this);
    setGeometry(parent->rect());
  }
  raise();
  hide();
}

void FlightLayer::setClock(Clock clock) {
  _clock = std::move(clock);
}

qint64 FlightLayer::_now() const {
  return _clock ? _clock() : _steady.elapsed();
}

int FlightLayer::fly(const QString& emoji, QPointF from, QPointF to, double size,
                     std::function<void()> onArrive) {
  Flight f;
  // Ids only grow, starting at 1. They are never reused while the layer lives.
  f.id = ++_lastId;
  f.emoji = emoji;
  f.from = from;
  f.to = to;
  f.size = size;
  f.onArrive = std::move(onArrive);
  f.start = _now();
  _flights.append(std::move(f));
  // The layer is resized and raised here, not only in the constructor, because the parent may have
  // grown or gained covering children since.
  if (QWidget* host = parentWidget()) setGeometry(host->rect());
  raise();
  show();
  // Under an injected clock the timer stays off, and the caller drives the layer with tick().
  if (!_clock) _timer->start();
  update();
  return _lastId;
}

void FlightLayer::tick() {
  const qint64 now = _now();
  // Actions may start new flights or delete the layer: run them after the list is settled.
  QList<std::function<void()>> arrivals;
  for (Flight& f : _flights) {
    if (!f.arrived && now - f.start >= flight::kTravelMs) {
      f.arrived = true;
      // std::exchange empties onArrive, and the arrived flag is set, so a callback runs at most
      // once even across later ticks.
      if (f.onArrive) arrivals.append(std::exchange(f.onArrive, {}));
    }
  }
  // Flights are removed at 1800 ms, after the 1700 ms animation. frameAt clamps at 1700, so the
  // last 100 ms draw nothing.
  _flights.removeIf(
      [now](const Flight& f) { return now - f.start >= flight::kTravelMs + flight::kLingerMs; });
  if (_flights.isEmpty()) {
    _timer->stop();
    hide();
  } else if (QWidget* host = parentWidget(); host && host->children().last() != this) {
    raise();  // a dialog or sheet shown since must not cover the flights
  }
  update();
  // A callback may delete this layer; the guard stops the loop before it touches freed members.
  QPointer<FlightLayer> alive(this);
  for (auto& action : arrivals) {
    action();
    if (!alive) return;
  }
}

void FlightLayer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const qint64 now = _now();
  for (const Flight& f : _flights)
    flight::paint(&p, f.emoji, f.size, flight::frameAt(f.from, f.to, f.size, double(now - f.start)));
}

bool FlightLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent()) {
    if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  }
  return QWidget::eventFilter(watched, event);
}
