/*
 * Paints a pill from a badge's text and colour. The rounded rim and the fill use the colour at the
 * two opacities given, and the text uses the full colour. The three subclasses only choose the
 * badge and its opacities. An empty text hides the widget, gives it a zero size hint and skips
 * painting.
 */
#include "screens/tournaments/tournament_badges.h"

#include <QFontMetrics>
#include <QPainter>

#include "theme.h"

namespace {
constexpr int kPadX = 9;
constexpr int kHeight = 24;
constexpr qreal kTextSize = 12;

QColor faded(const QColor& c, qreal opacity) {
  QColor out = c;
  // Multiplies rather than sets the alpha, so an already translucent colour becomes proportionally
  // fainter. Alpha 0.8 at 0.15 gives 0.12.
  out.setAlphaF(c.alphaF() * opacity);
  return out;
}
}  // namespace

TournamentBadge::TournamentBadge(const tournament_text::Badge& badge, qreal fillOpacity, qreal borderOpacity,
                                 QWidget* parent)
    : QWidget(parent), _badge(badge), _fill(fillOpacity), _border(borderOpacity) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(_badge.text);
  if (isEmpty()) hide();
}

QSize TournamentBadge::sizeHint() const {
  if (isEmpty()) return QSize(0, 0);
  const QFontMetrics fm(cairoFont(kTextSize, 700));
  // The width is the text advance, 9 px of padding on each side and 2 px more. A 40 px text gives
  // a 60 × 24 pill.
  return QSize(fm.horizontalAdvance(_badge.text) + 2 * kPadX + 2, kHeight);
}

void TournamentBadge::paintEvent(QPaintEvent*) {
  if (isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by half a pixel so the 1 px antialiased rim falls on whole pixels inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(faded(_badge.colour, _border), 1));
  p.setBrush(faded(_badge.colour, _fill));
  // A radius of half the height makes the ends fully round.
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  p.setFont(cairoFont(kTextSize, 700));
  p.setPen(_badge.colour);
  p.drawText(rect(), Qt::AlignCenter, _badge.text);
}

TournamentStatusChip::TournamentStatusChip(TournamentStatus state, QWidget* parent)
    : TournamentBadge(tournament_text::statusBadge(state), 0.15, 0.60, parent) {
  setObjectName(QStringLiteral("tournamentStatusChip"));
}

TournamentKindBadge::TournamentKindBadge(const Tournament& t, QWidget* parent)
    : TournamentBadge(tournament_text::kindBadge(t), 0.12, 0.45, parent) {
  setObjectName(QStringLiteral("tournamentKindBadge"));
}

TournamentTierBadge::TournamentTierBadge(const Tournament& t, QWidget* parent)
    : TournamentBadge(t.hasTier() ? tournament_text::tierBadge(t.tier) : tournament_text::Badge{}, 0.16, 0.55,
                      parent) {
  setObjectName(QStringLiteral("tournamentTierBadge"));
}
