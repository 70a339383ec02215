/*
 * Paints a rank emblem: a shadow in the tier's colour, a shaded disc with a lighter rim, a white
 * medal icon and, for a division that has a numeral, a dark tag carrying it. The widget keeps the
 * tier, size and division and hands them to the static paint on each paint event; other painters
 * can call the same routine. Its fixed size is the circle plus kOverhang of the size on each side,
 * the room the shadow and the tag use.
 */
#include "elements/rank_badge.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "theme.h"

namespace {

// The colour moved `amount` (0..1) of the way towards `target`.
QColor mix(QColor c, QColor target, double amount) {
  // Alpha is kept. Mixing pure red 0.35 of the way to white gives (1, 0.35, 0.35).
  return QColor::fromRgbF(c.redF() + (target.redF() - c.redF()) * amount,
                          c.greenF() + (target.greenF() - c.greenF()) * amount,
                          c.blueF() + (target.blueF() - c.blueF()) * amount, c.alphaF());
}

}  // namespace

RankBadge::RankBadge(RankTier tier, double size, int division, QWidget* parent)
    : QWidget(parent), _tier(tier), _size(size), _division(division) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(sizeHint());
}

void RankBadge::setRank(RankTier tier, int division) {
  // An unchanged rank skips the repaint.
  if (tier == _tier && division == _division) return;
  _tier = tier;
  _division = division;
  update();
}

QSize RankBadge::sizeHint() const {
  // A size of 40 gives 40 × 1.12 = 44.8, rounded up to 45.
  const int side = static_cast<int>(std::ceil(_size * (1 + 2 * kOverhang)));
  return {side, side};
}

void RankBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(&p, QRectF(rect()).center(), _size, _tier, _division);
}

void RankBadge::paint(QPainter* p, const QPointF& center, double size, RankTier tier, int division) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->setRenderHint(QPainter::TextAntialiasing);
  const QColor base = QColor::fromRgba(tier.color());
  const double r = size / 2;

  // A soft shadow of the tier colour at half opacity, fading out just beyond the rim.
  const double shadowR = r * (1 + 2 * kOverhang);
  QRadialGradient shadow(center + QPointF(0, size * 0.02), shadowR);
  QColor half = base;
  half.setAlphaF(0.5);
  QColor clear = base;
  clear.setAlphaF(0);
  // At 0.85 of the disc's radius: 0.85 / 1.12 ≈ 0.76 of the shadow's radius. The half-opacity
  // colour holds up to there, mostly under the disc, and then fades to clear at the rim.
  shadow.setColorAt(r / shadowR * 0.85, half);
  shadow.setColorAt(1, clear);
  p->setPen(Qt::NoPen);
  p->setBrush(shadow);
  p->drawEllipse(center + QPointF(0, size * 0.02), shadowR, shadowR);

  QRadialGradient fill(center, r);
  fill.setColorAt(0, mix(base, Qt::white, 0.35));
  fill.setColorAt(0.55, base);
  fill.setColorAt(1, mix(base, Qt::black, 0.35));
  p->setBrush(fill);
  p->setPen(QPen(mix(base, Qt::white, 0.5), 1.5));
  // Drawn 0.75 inside the radius so the 1.5 pen ends at the circle's edge.
  p->drawEllipse(center, r - 0.75, r - 0.75);

  QColor iconColor(Qt::white);
  iconColor.setAlphaF(0.92);
  p->setPen(iconColor);
  p->setFont(iconFont(size * 0.62));
  const QRectF iconBox(center.x() - r, center.y() - r, size, size);
  p->drawText(iconBox, Qt::AlignCenter, materialIcon(u"military_tech"));

  const QString numeral = divisionLabelOf(division);
  // An empty numeral draws no tag.
  if (!numeral.isEmpty()) {
    QFont font = cairoFont(size * 0.26, 700);
    const QFontMetricsF fm(font);
    // The text's width plus 0.12 of the size as padding on each side.
    const double w = fm.horizontalAdvance(numeral) + 2 * size * 0.12;
    const double h = fm.height() * 0.8 + 2 * size * 0.02;
    const double border = size * 0.03;
    // The tag overlaps the circle's lower right, pushed beyond it.
    const QRectF tag(center.x() + r + size * kOverhang - w, center.y() + r + size * kOverhang - h, w, h);
    p->setPen(QPen(mix(base, Qt::white, 0.4), border));
    p->setBrush(mix(base, Qt::black, 0.55));
    // Inset by half the border so the stroke stays within the tag. A corner radius of h/2 makes
    // the ends fully round.
    p->drawRoundedRect(tag.adjusted(border / 2, border / 2, -border / 2, -border / 2), h / 2, h / 2);
    p->setFont(font);
    p->setPen(Qt::white);
    p->drawText(tag, Qt::AlignCenter, numeral);
  }
  p->restore();
}
