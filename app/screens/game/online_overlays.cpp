/*
 * Three overlay widgets let every mouse event through and paint themselves by hand, with
 * antialiased rounded shapes and right-to-left text. FloatBubble and RoomBanner each pair a
 * single-shot QTimer with a QVariantAnimation that writes an opacity field and repaints: the timer
 * decides when a message ends, and the animation carries the fade. FloatBubble fades from whatever
 * opacity it has, so a new text arriving mid-fade turns the fade around. RoomBanner always fades
 * from full to nothing and then hides. StatusBanner has no timing: its text alone decides whether
 * it is shown.
 */
#include "online_overlays.h"

#include <QPainter>
#include <QPainterPath>

#include "models/cosmetics.h"
#include "theme.h"

namespace {
constexpr int kBubbleHeight = 40;
// Built once on first use and shared by placeAt for sizing and by paintEvent for drawing, so the
// measured width matches the drawn text.
const QFont& bubbleFont() {
  static const QFont f = cairoFont(15, 700);
  return f;
}
}  // namespace

FloatBubble::FloatBubble(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("floatBubble"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  hide();
  _fade.setDuration(kFadeMs);
  connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _opacity = v.toReal();
    update();
  });
  connect(&_fade, &QVariantAnimation::finished, this, [this] {
    // Hides only after a fade out; a finished fade in leaves the opacity near 1, so the bubble
    // stays up.
    if (_opacity <= 0.01) hide();
  });
  _life.setSingleShot(true);
  connect(&_life, &QTimer::timeout, this, [this] {
    // Clearing first makes isShowing() false at once, while the bubble is still fading out.
    _text.clear();
    _fadeTo(0);
  });
}

void FloatBubble::showText(const QString& text) {
  _text = text;
  // Restarting the timer gives each new text its full lifetime, however long the previous text had
  // left.
  _life.start(kLifeMs);
  // Placed again at the stored anchor so the width follows the new text.
  placeAt(_anchor.x(), _anchor.y(), _maxWidth);
  show();
  raise();
  _fadeTo(1);
  update();
}

void FloatBubble::_fadeTo(qreal target) {
  // Starts from the current opacity, so a fade reversed halfway continues from where it stands
  // instead of jumping.
  _fade.stop();
  _fade.setStartValue(_opacity);
  _fade.setEndValue(target);
  _fade.start();
}

void FloatBubble::placeAt(int centreX, int top, int maxWidth) {
  _anchor = QPoint(centreX, top);
  _maxWidth = maxWidth;
  // The text's width plus 40 for padding, capped at maxWidth: a 100 px text gives 140 px, with the
  // left edge at centreX - 70. The box is then made at least 60 wide.
  const int w = std::min(maxWidth, int(QFontMetricsF(bubbleFont()).horizontalAdvance(_text)) + 40);
  setGeometry(centreX - w / 2, top, std::max(w, 60), kBubbleHeight);
}

void FloatBubble::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(_opacity);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(QPen(withOpacity(TazraPalette::lightGold, 0.35), 1));
  p.setBrush(withOpacity(0xFF120B07, 0.86));
  // A radius of half the height makes both ends fully round.
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  p.setFont(bubbleFont());
  p.setPen(argb(TazraPalette::sand));
  p.setLayoutDirection(Qt::RightToLeft);
  const QRectF textBox = box.adjusted(16, 0, -16, 0);
  // Text longer than the box minus 16 px on each side is cut with an ellipsis.
  p.drawText(textBox, Qt::AlignCenter,
             QFontMetricsF(bubbleFont()).elidedText(_text, Qt::ElideRight, textBox.width()));
}

RoomBanner::RoomBanner(const RoomStyle& style, const QString& roomName, QWidget* parent)
    : QWidget(parent), _style(style), _name(roomName) {
  setObjectName(QStringLiteral("roomBanner"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  hide();
  _fade.setDuration(kFadeMs);
  _fade.setStartValue(1.0);
  _fade.setEndValue(0.0);
  connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _opacity = v.toReal();
    update();
  });
  connect(&_fade, &QVariantAnimation::finished, this, &QWidget::hide);
  _hold.setSingleShot(true);
  // Each start() restarts this hold, so the fade begins kShowMs after the most recent start.
  connect(&_hold, &QTimer::timeout, &_fade, [this] { _fade.start(); });
}

QString RoomBanner::nameFor(const QString& roomId) {
  const auto item = cosmeticById(roomId);
  // Falls back when the catalogue has no item for the id, or when the item's name is empty.
  return item && !item->name.isEmpty() ? item->name : QStringLiteral("غرفة فاخرة");
}

void RoomBanner::start() {
  _opacity = 1;
  // Stopping any fade in progress and resetting the opacity lets a repeated start bring the banner
  // back to full at once.
  _fade.stop();
  show();
  raise();
  _hold.start(kShowMs);
}

QSize RoomBanner::sizeHint() const {
  const QString line = _style.emoji + QStringLiteral("  ") + _name + QStringLiteral("  ") + _style.emoji;
  // The extra 64 covers the 8 px inset on each side plus room around the text; a height of 52
  // leaves a 36 px pill.
  return {int(QFontMetricsF(cairoFont(17, 800)).horizontalAdvance(line)) + 64, 52};
}

void RoomBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(_opacity);
  const QRectF pill = QRectF(rect()).adjusted(8, 8, -8, -8);
  const qreal r = pill.height() / 2;
  // The glow: a few widening strokes of the accent, fainter outwards.
  for (int i = 3; i >= 1; --i) {
    // The loop runs i = 3, 2, 1, giving pens 8, 6 and 4 px wide at alpha 0.1, 0.2 and 0.3. The
    // widest and faintest stroke is drawn first, and each narrower, stronger one is drawn over it.
    QColor glow = _style.accent;
    glow.setAlphaF(0.10 * (4 - i));
    p.setPen(QPen(glow, 2.0 * i + 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(pill, r, r);
  }
  QColor fill = _style.bottom;
  fill.setAlphaF(0.9);
  p.setBrush(fill);
  p.setPen(QPen(_style.accent, 1.5));
  p.drawRoundedRect(pill, r, r);
  p.setFont(cairoFont(17, 800));
  p.setPen(_style.accent);
  p.setLayoutDirection(Qt::RightToLeft);
  p.drawText(pill, Qt::AlignCenter,
             _style.emoji + QStringLiteral("  ") + _name + QStringLiteral("  ") + _style.emoji);
}

StatusBanner::StatusBanner(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("statusBanner"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  hide();
}

void StatusBanner::setText(const QString& text) {
  // An unchanged text does nothing, so repeated calls don't raise the banner again.
  if (_text == text) return;
  _text = text;
  // An empty text hides the banner; any other text shows it and raises it above its siblings.
  setVisible(!text.isEmpty());
  if (!text.isEmpty()) raise();
  update();
}

QSize StatusBanner::sizeHint() const {
  return {int(QFontMetricsF(cairoFont(14, 700)).horizontalAdvance(_text)) + 48, 40};
}

void StatusBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setBrush(withOpacity(0xFF7F1D1D, 0.92));
  p.setPen(QPen(withOpacity(TazraPalette::danger, 0.9), 1.2));
  p.drawRoundedRect(box, 12, 12);
  p.setFont(cairoFont(14, 700));
  p.setPen(argb(TazraPalette::sand));
  p.setLayoutDirection(Qt::RightToLeft);
  const QRectF textBox = box.adjusted(12, 0, -12, 0);
  p.drawText(textBox, Qt::AlignCenter,
             QFontMetricsF(cairoFont(14, 700)).elidedText(_text, Qt::ElideRight, textBox.width()));
}
