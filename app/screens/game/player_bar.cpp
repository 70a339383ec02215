/*
 * Paints one player's bar entirely by hand. Its look is driven by _t, which the animation moves
 * between 0 (idle) and 1 (to move) and which blends the fill, the border, the name colour and the
 * arrow's opacity. The bar is laid out right to left by coordinates: the arrow and leading slot
 * sit at the right edge, then the name, gender sign and speaking wave run leftwards, with the
 * badge and count at the left end. _countRect, _badgeRect and _leadingRect are shared by
 * paintEvent and by the placement of the child widgets. A resize, a count change or a child's
 * layout request places the children again.
 */
#include "player_bar.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "elements/outside_text.h"
#include "theme.h"

namespace {
constexpr QRgb kBrightText = 0xFFFFFFFF;
constexpr QRgb kDarkBrown = 0xFF1B120C;
constexpr QRgb kMale = 0xFF64B5F6;
constexpr QRgb kFemale = 0xFFF06292;

// A straight per-channel blend, alpha included: t 0 gives a, t 1 gives b, and t 0.5 gives the
// midpoint.
QColor mix(const QColor& a, const QColor& b, qreal t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t,
                          a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// The side's colours: dung pellets for player 1, sticks for player 2.
std::pair<QColor, QColor> sideColours(int player) {
  // Player 1 gets the first light/dark pair; every other value gets the second.
  if (player == 1) return {argb(0xFF8A5C49), argb(0xFF4A2F26)};
  return {argb(0xFFB5793B), argb(0xFF6E4518)};
}
}  // namespace

PlayerBar::PlayerBar(int player, QWidget* parent) : QWidget(parent), _player(player) {
  setObjectName(QStringLiteral("playerBar%1").arg(player));
  setAttribute(Qt::WA_TranslucentBackground);
  _animation.setDuration(kAnimationMs);
  _animation.setEasingCurve(QEasingCurve::InOutQuad);
  connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _t = v.toReal();
    update();
  });
}

void PlayerBar::setName(const QString& name) {
  if (_name == name) return;
  _name = name;
  update();
}

QString PlayerBar::shownName() const {
  return outside_text::isolated(_name);
}

void PlayerBar::setGender(const std::optional<QString>& gender) {
  _gender = gender;
  update();
}

void PlayerBar::setCount(int count) {
  if (_count == count) return;
  _count = count;
  // The badge sits just right of the count, whose width depends on its digits, so the badge moves
  // with each change of count.
  if (_badge) _badge->setGeometry(_badgeRect());
  update();
}

void PlayerBar::setActive(bool active, bool instantly) {
  // Returns when nothing changes. The exception is an instant call while an animation runs: it
  // still goes through, so it can cut the animation short.
  if (_active == active && (!instantly || _animation.state() != QAbstractAnimation::Running)) return;
  _active = active;
  _animation.stop();
  const qreal target = active ? 1.0 : 0.0;
  // A hidden bar snaps straight to its look, since an animation there would not be seen.
  if (instantly || !isVisible()) {
    _t = target;
    update();
    return;
  }
  // Starting from the current _t lets a reversed change run back from where it stands.
  _animation.setStartValue(_t);
  _animation.setEndValue(target);
  _animation.start();
}

void PlayerBar::setLeadingWidget(QWidget* widget) {
  // The previous leading widget is deleted before the new one takes the slot; passing nullptr
  // brings back the painted disc.
  delete _leading;
  _leading = widget;
  if (_leading) {
    _leading->setParent(this);
    _leading->setGeometry(_leadingRect().toRect());
    _leading->show();
  }
  update();
}

void PlayerBar::setSubtitleIcon(const QString& icon) {
  _subtitleIcon = icon;
  update();
}

void PlayerBar::setSubtitle(const QString& subtitle) {
  // Titles come from the server's records: plain text, bounded.
  _subtitle = outside_text::cleaned(subtitle, outside_text::kNameChars);
  update();
}

void PlayerBar::setSpeaking(bool speaking) {
  if (_speaking == speaking) return;
  _speaking = speaking;
  update();
}

void PlayerBar::setBadgeWidget(QWidget* widget) {
  // The previous badge is deleted before the new one takes its place; passing nullptr leaves none.
  delete _badge;
  _badge = widget;
  if (_badge) {
    _badge->setParent(this);
    _badge->setGeometry(_badgeRect());
    _badge->show();
  }
  update();
}

QRectF PlayerBar::_countRect() const {
  const QString countText = QString::number(_count);
  // The width of the digits in the count font plus 8; the count box starts 12 px from the left
  // edge.
  const qreal countW = QFontMetricsF(cairoFont(18, 800)).horizontalAdvance(countText) + 8;
  return QRectF(12, 0, countW, height());
}

QRect PlayerBar::_badgeRect() const {
  if (!_badge) return {};
  const QSize hint = _badge->sizeHint();
  // The badge keeps its hinted height, at most the bar height minus 8, and is centred vertically:
  // a bar of 50 and a hint of 24 give y 13. It starts 6 px right of the count.
  const int h = std::min(hint.height(), height() - 8);
  return QRect(int(_countRect().right()) + 6, (height() - h) / 2, hint.width(), h);
}

QRectF PlayerBar::_leadingRect() const {
  // Right to left: the arrow mark stands at the right edge, the leading mark just inside it.
  const qreal h = height();
  // A square of at most 30 px, and 14 px less than the bar's height when the bar is lower. At
  // width 320 and height 50 it is 30 px at x 256, y 10, leaving 34 px at the right for the arrow.
  const qreal d = std::min<qreal>(30, h - 14);
  return QRectF(width() - 34 - d, (h - d) / 2, d, d);
}

bool PlayerBar::event(QEvent* event) {
  // The badge changed its size hint: place it again and make room for it.
  if (event->type() == QEvent::LayoutRequest && _badge) {
    _badge->setGeometry(_badgeRect());
    update();
  }
  return QWidget::event(event);
}

void PlayerBar::resizeEvent(QResizeEvent*) {
  if (_leading) _leading->setGeometry(_leadingRect().toRect());
  if (_badge) _badge->setGeometry(_badgeRect());
}

void PlayerBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  const qreal radius = std::min<qreal>(16, box.height() / 2);

  const QColor idleFill = withOpacity(kDarkBrown, 0.4);
  const QColor activeFill = withOpacity(TazraPalette::gold, 0.22);
  const QColor idleBorder = QColor(255, 255, 255, 20);
  const QColor activeBorder = argb(TazraPalette::lightGold);
  p.setBrush(mix(idleFill, activeFill, _t));
  p.setPen(QPen(mix(idleBorder, activeBorder, _t), 1 + 0.5 * _t));
  p.drawRoundedRect(box, radius, radius);

  // The play-arrow mark of the side to move, pointing into the bar.
  if (_t > 0.01) {
    p.save();
    p.setOpacity(_t);
    p.setFont(iconFont(18));
    p.setPen(argb(TazraPalette::lightGold));
    const QRectF arrow(width() - 30, 0, 22, height());
    p.translate(arrow.center());
    // The flip mirrors the glyph around the arrow's centre: translate there, flip, then translate
    // back.
    p.scale(-1, 1);  // the glyph points right; in this right-to-left bar it must point left
    p.translate(-arrow.center());
    p.drawText(arrow, Qt::AlignCenter, materialIcon(u"play_arrow"));
    p.restore();
  }

  const QRectF lead = _leadingRect();
  // The disc is drawn only when there is no leading widget; otherwise the widget covers this slot.
  if (!_leading) {
    const auto [light, dark] = sideColours(_player);
    // The gradient's centre is moved up and left of the slot's centre, so the disc reads as lit
    // from the top left.
    QRadialGradient g(lead.center() + QPointF(-lead.width() * 0.15, -lead.height() * 0.2),
                      lead.width() * 0.7);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    const QRectF disc = lead.adjusted(4, 4, -4, -4);
    p.setBrush(g);
    p.setPen(QPen(withOpacity(TazraPalette::lightGold, 0.5), 1));
    p.drawEllipse(disc);
  }

  // The count at the far (left) end, in gold.
  const QFont countFont = cairoFont(18, 800);
  const QString countText = QString::number(_count);
  const QRectF countRect = _countRect();
  p.setFont(countFont);
  p.setPen(argb(TazraPalette::gold));
  p.drawText(countRect, Qt::AlignCenter, countText);

  // The name, cut with an ellipsis, then the gender sign after it (to its left).
  const bool bold = _t >= 0.5;
  const QFont nameFont = cairoFont(16, bold ? 700 : 500);
  const QFontMetricsF fm(nameFont);
  const bool hasGender = _gender && (*_gender == u"male" || *_gender == u"female");
  const qreal genderW = hasGender ? 22 : 0;
  const qreal speakW = _speaking ? 24 : 0;
  const qreal nameRight = lead.left() - 10;
  // The name stops 10 px short of the badge's right edge when a visible badge is there, and of the
  // count's right edge otherwise.
  const qreal endX = _badge && !_badge->isHidden() ? _badgeRect().right() : countRect.right();
  // The room left for the name after the gender sign and the wave, never below 0. With nameRight
  // 246 and endX 40 this gives 196, or 150 with both signs.
  const qreal nameMax = std::max<qreal>(0, nameRight - endX - 10 - genderW - speakW);
  const QString shown = fm.elidedText(shownName(), Qt::ElideRight, nameMax);
  // The box is the drawn width, so the gender sign and wave follow right after the name rather
  // than after all the room it could take.
  const qreal nameW = std::min(nameMax, fm.horizontalAdvance(shown) + 2);
  // With a subtitle the name takes the upper line.
  const bool twoLines = !_subtitle.isEmpty();
  const QRectF nameLine = twoLines ? QRectF(0, 2, width(), height() * 0.55) : QRectF(0, 0, width(), height());
  p.setFont(nameFont);
  p.setPen(mix(argb(TazraPalette::mutedSand), argb(kBrightText), _t));
  p.setLayoutDirection(Qt::RightToLeft);
  p.drawText(QRectF(nameRight - nameW, nameLine.top(), nameW, nameLine.height()),
             Qt::AlignVCenter | Qt::AlignRight, shown);
  if (hasGender) {
    const bool male = *_gender == u"male";
    p.setFont(iconFont(18));
    p.setPen(argb(male ? kMale : kFemale));
    p.drawText(QRectF(nameRight - nameW - genderW, nameLine.top(), genderW, nameLine.height()),
               Qt::AlignCenter, materialIcon(male ? u"male" : u"female"));
  }
  if (_speaking) {
    // After the name and its sign, in the reading order: to their left.
    p.setFont(iconFont(20));
    p.setPen(argb(TazraPalette::gold));
    p.drawText(QRectF(nameRight - nameW - genderW - speakW, nameLine.top(), speakW, nameLine.height()),
               Qt::AlignCenter, materialIcon(u"graphic_eq"));
  }
  if (twoLines) {
    // The lower line runs from 4 px above the end of the name line to 2 px above the bar's bottom.
    const QRectF line(0, nameLine.bottom() - 4, width(), height() - nameLine.bottom() + 2);
    const qreal trophyW = 16;
    p.setFont(iconFont(13));
    p.setPen(argb(TazraPalette::gold));
    p.drawText(QRectF(nameRight - trophyW, line.top(), trophyW, line.height()), Qt::AlignCenter,
               materialIcon(_subtitleIcon));
    const QFont subFont = cairoFont(11, 600);
    // The room for the subtitle after the trophy, its 4 px gap, and the same 10 px margin before
    // the badge or count.
    const qreal subMax = std::max<qreal>(0, nameRight - trophyW - 4 - endX - 10);
    const QString sub = QFontMetricsF(subFont).elidedText(_subtitle, Qt::ElideRight, subMax);
    const qreal subW = std::min(subMax, QFontMetricsF(subFont).horizontalAdvance(sub) + 2);
    // AlignAbsolute in the drawText below keeps AlignRight at the physical right under the
    // right-to-left direction, so the subtitle sits against the trophy.
    p.setFont(subFont);
    p.setPen(argb(TazraPalette::mutedSand));
    // Just after the trophy, at the physical right.
    p.drawText(QRectF(nameRight - trophyW - 4 - subW, line.top(), subW, line.height()),
               Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute, sub);
  }
}
