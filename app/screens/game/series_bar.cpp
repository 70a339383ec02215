/*
 * Paints the series bar by hand, using a cursor that moves left from the right edge for the round
 * and score, and a fixed left position for the countdown. The two setters only store values and
 * repaint. roundText and scoreText derive from the same fields the painter uses, and both are
 * empty for a single round.
 */
#include "series_bar.h"

#include <QPainter>

#include "online_texts.h"
#include "theme.h"

SeriesBar::SeriesBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("seriesBar"));
  setAttribute(Qt::WA_TranslucentBackground);
}

void SeriesBar::setSeries(int round, int rounds, int myScore, int opponentScore) {
  _round = round;
  _rounds = rounds;
  _my = myScore;
  _opponent = opponentScore;
  // Always repaints, with no check for unchanged values.
  update();
}

void SeriesBar::setSecondsLeft(std::optional<int> seconds) {
  // An unchanged value, including staying at none, skips the repaint.
  if (_seconds == seconds) return;
  _seconds = seconds;
  update();
}

QString SeriesBar::roundText() const {
  return _rounds > 1 ? seriesRoundText(_round, _rounds) : QString();
}

QString SeriesBar::scoreText() const {
  return _rounds > 1 ? QString::number(_my) + QStringLiteral(" - ") + QString::number(_opponent) : QString();
}

void SeriesBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 2, -1, -2);
  p.setPen(QPen(QColor(255, 255, 255, 22), 1));
  p.setBrush(withOpacity(0xFF1B120C, 0.45));
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);

  // Right to left, laid out by hand: the round at the right edge, the score to its left.
  qreal right = box.right() - 14;
  if (_rounds > 1) {
    const QFont roundFont = cairoFont(14, 700);
    const QString round = roundText();
    const qreal roundW = QFontMetricsF(roundFont).horizontalAdvance(round) + 4;
    p.setFont(roundFont);
    p.setPen(argb(TazraPalette::sand));
    p.drawText(QRectF(right - roundW, box.top(), roundW, box.height()), Qt::AlignCenter, round);
    // A 16 px gap separates the round from the score.
    right -= roundW + 16;
    // Mine first (at the right), in bold gold; then " - " and the opponent's.
    const QFont mineFont = cairoFont(16, 900);
    const QFont otherFont = cairoFont(15, 700);
    const QString mine = QString::number(_my);
    const QString dash = QStringLiteral(" - ");
    const QString other = QString::number(_opponent);
    const qreal mineW = QFontMetricsF(mineFont).horizontalAdvance(mine) + 2;
    const qreal dashW = QFontMetricsF(otherFont).horizontalAdvance(dash);
    // The width of the opponent's digits plus 2; the dash gets no extra.
    const qreal otherW = QFontMetricsF(otherFont).horizontalAdvance(other) + 2;
    p.setFont(mineFont);
    p.setPen(argb(TazraPalette::gold));
    p.drawText(QRectF(right - mineW, box.top(), mineW, box.height()), Qt::AlignCenter, mine);
    right -= mineW;
    p.setFont(otherFont);
    p.setPen(argb(TazraPalette::mutedSand));
    p.drawText(QRectF(right - dashW, box.top(), dashW, box.height()), Qt::AlignCenter, dash);
    right -= dashW;
    p.setPen(argb(TazraPalette::sand));
    p.drawText(QRectF(right - otherW, box.top(), otherW, box.height()), Qt::AlignCenter, other);
  }

  if (_seconds) {
    // Red from kUrgentFrom seconds down, which includes 0.
    const QColor colour = isUrgent() ? argb(kUrgent) : argb(TazraPalette::lightGold);
    const QFont numberFont = cairoFont(16, 800);
    const QString number = QString::number(*_seconds);
    const qreal numberW = QFontMetricsF(numberFont).horizontalAdvance(number) + 4;
    // The icon takes the first 20 px from 14 px inside the left end, and the number starts 24 px
    // after that.
    const qreal left = box.left() + 14;
    p.setFont(iconFont(18));
    p.setPen(colour);
    p.drawText(QRectF(left, box.top(), 20, box.height()), Qt::AlignCenter, materialIcon(u"timer"));
    p.setFont(numberFont);
    p.drawText(QRectF(left + 24, box.top(), numberW, box.height()), Qt::AlignCenter, number);
  }
}
