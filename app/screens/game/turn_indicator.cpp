/*
 * Shows one centred line that crossfades from the old text to the new, with an optional spinner
 * standing to the text's right. setText drives both. The spinner is a child widget placed by
 * _placeSpinner, while the text is painted shifted so that spinner and text together stay centred.
 */
#include "turn_indicator.h"

#include <QPainter>

#include "progress_ring.h"
#include "theme.h"

namespace {
QFont indicatorFont() {
  return cairoFont(17, 700);
}
constexpr int kSpinner = 18;
constexpr int kGap = 8;
}  // namespace

TurnIndicator::TurnIndicator(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("turnIndicator"));
  _spinner = new ProgressRing(this, kSpinner, 2.5);
  _spinner->hide();
  _animation.setDuration(kFadeMs);
  connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _fade = v.toReal();
    update();
  });
}

void TurnIndicator::setText(const QString& text, bool spinner) {
  // Nothing has changed, so there is no animation and no placing.
  if (text == _text && spinner == _spinnerOn) return;
  if (text != _text) {
    _previous = _text;
    _text = text;
    _animation.stop();
    // Only a visible indicator that already had a text crossfades; a first text, or one set while
    // hidden, appears at full strength.
    if (isVisible() && !_previous.isEmpty()) {
      _fade = 0;
      _animation.setStartValue(0.0);
      _animation.setEndValue(1.0);
      _animation.start();
    } else {
      _fade = 1;
    }
  }
  _spinnerOn = spinner;
  _spinner->setVisible(spinner);
  // Placed after _spinnerOn is set, since the position depends on that flag and on the new text's
  // width.
  _placeSpinner();
  update();
}

void TurnIndicator::resizeEvent(QResizeEvent*) {
  _placeSpinner();
}

void TurnIndicator::_placeSpinner() {
  // Right to left: the spinner comes first, at the right of the centred text.
  const qreal textW = QFontMetricsF(indicatorFont()).horizontalAdvance(_text);
  const qreal total = textW + (_spinnerOn ? kSpinner + kGap : 0);
  // The right edge of the centred group of text and spinner: a width of 300 and a 100 px text give
  // a total of 126, a right edge of 213 and the spinner at x 195.
  const int right = int((width() + total) / 2);
  _spinner->setGeometry(right - kSpinner, (height() - kSpinner) / 2, kSpinner, kSpinner);
}

void TurnIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(indicatorFont());
  p.setLayoutDirection(Qt::RightToLeft);
  // Moves the text left by half of the spinner plus gap, 13 px, so the pair is centred together.
  const qreal shift = _spinnerOn ? (kSpinner + kGap) / 2.0 : 0;
  const QRectF box = QRectF(rect()).translated(-shift, 0);
  p.setPen(argb(TazraPalette::lightGold));
  if (_fade < 1 && !_previous.isEmpty()) {
    p.setOpacity(1 - _fade);
    p.drawText(QRectF(rect()), Qt::AlignCenter, _previous);
  }
  p.setOpacity(_fade);
  p.drawText(box, Qt::AlignCenter, _text);
}
