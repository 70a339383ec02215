/*
 * Repaints about every 16 ms while visible and derives the whole arc from elapsed time, so the
 * only stored state is a phase offset.
 */
#include "progress_ring.h"

#include <QPainter>
#include <cmath>

#include "theme.h"

ProgressRing::ProgressRing(QWidget* parent, int diameter, qreal strokeWidth)
    : QWidget(parent), _diameter(diameter), _stroke(strokeWidth), _color(argb(TazraPalette::gold)) {
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TranslucentBackground);
  _tick.setInterval(16);
  connect(&_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
  _clock.start();
}

void ProgressRing::setColor(const QColor& color) {
  _color = color;
  update();
}

void ProgressRing::setPhase(int ms) {
  // Keeps the gap between the wanted moment and the clock, so later frames continue from it: at
  // 200 ms elapsed, setPhase(500) stores 300.
  _phaseOffset = ms - int(_clock.elapsed());
  update();
}

void ProgressRing::showEvent(QShowEvent*) {
  _tick.start();
}
void ProgressRing::hideEvent(QHideEvent*) {
  _tick.stop();
}

void ProgressRing::paintEvent(QPaintEvent*) {
  constexpr qreal kCycle = 1333.0;
  // t spans four cycles (5332 ms) before wrapping, so the turn of 270° per cycle comes back to a
  // whole 1080°, three full turns, with no jump.
  const qreal t = std::fmod(qreal(_clock.elapsed() + _phaseOffset), kCycle * 4) / kCycle;  // 0..4
  const qreal cycle = std::fmod(t, 1.0);
  // The arc grows during the first half of a cycle and shrinks in the second, while the whole turns.
  const auto ease = [](qreal x) { return x * x * (3 - 2 * x); };
  const qreal head = cycle < 0.5 ? ease(cycle * 2) : 1.0;
  const qreal tail = cycle < 0.5 ? 0.0 : ease((cycle - 0.5) * 2);
  // The sweep stays between 10° and 270°; drawArc counts sixteenths of a degree counter-clockwise,
  // hence the negated, scaled angles.
  const qreal sweep = 10 + 260 * (head - tail);
  const qreal start = -90 - t * 360 * 0.75 - tail * 260;

  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(_color, _stroke);
  pen.setCapStyle(Qt::SquareCap);
  p.setPen(pen);
  const qreal m = _stroke / 2 + 1;
  const QRectF box = QRectF(rect()).adjusted(m, m, -m, -m);
  p.drawArc(box, int(-start * 16), int(-sweep * 16));
}
