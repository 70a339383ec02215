/*
 * Builds a tournament card once, from its own copy of the tournament. The top row holds the name,
 * the tier badge when there is one and the status chip. A kind row follows for national or state
 * tournaments only, then the facts in a wrapping flow, and last a row with the schedule line and a
 * details label. Only the schedule line changes afterwards, through setNow, which the constructor
 * also calls once so the line starts filled. factsText and scheduleText read the labels back.
 */
#include "screens/tournaments/tournament_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "elements/flow_layout.h"
#include "elements/outside_text.h"
#include "screens/settings/settings_rows.h"
#include "screens/tournaments/tournament_badges.h"
#include "theme.h"

namespace {

GoldenFrameStyle cardStyle() {
  GoldenFrameStyle s;
  s.padding = QMargins(14, 12, 14, 12);
  s.margin = QMargins(6, 4, 6, 4);
  s.radius = CornerRadii::all(18);
  s.rimWidth = 1.6;
  return s;
}

// Adds an empty horizontal row with 8 px spacing to the column and returns it for filling, so rows
// appear in the order they are made.
QHBoxLayout* row(QVBoxLayout* col) {
  auto* h = new QHBoxLayout;
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(8);
  col->addLayout(h);
  return h;
}

}  // namespace

TournamentCard::TournamentCard(const Tournament& tournament, qint64 now, QWidget* parent)
    : GoldenFrame(nullptr, cardStyle(), parent), _tournament(tournament) {
  setObjectName(QStringLiteral("tournamentCard_%1").arg(tournament.id));
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(outside_text::cleaned(tournament.name, outside_text::kLineChars));
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);

  QHBoxLayout* top = row(col);
  auto* name = outsideLabel(17, 800, TazraPalette::lightGold, body, OutsideLabel::Fit::Line);
  name->setObjectName(QStringLiteral("tournamentName"));
  name->setOutsideText(tournament.name, outside_text::kLineChars);
  // The Ignored horizontal policy lets a long name give up width to the badges instead of widening
  // the card. Stretch 1 gives the name whatever is left.
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  top->addWidget(name, 1);
  // Checked here as well, so a tournament without a tier adds no widget at all rather than a
  // hidden empty badge.
  if (tournament.hasTier()) top->addWidget(new TournamentTierBadge(tournament, body));
  top->addWidget(new TournamentStatusChip(tournament.state(), body));

  // The kind badge gets its own row, with a stretch after it so the badge keeps its natural width
  // at the start.
  if (tournament.isNational() || tournament.isState()) {
    QHBoxLayout* kind = row(col);
    kind->addWidget(new TournamentKindBadge(tournament, body));
    kind->addStretch(1);
  }

  // The facts wrap onto a second line in a narrow column.
  auto* factsBox = new QWidget(body);
  auto* facts = new FlowLayout(factsBox, 14, 2);
  col->addWidget(factsBox);
  _players = textLabel(QString::number(tournament.capacity) + QStringLiteral(" لاعباً"), 14, 600,
                       TazraPalette::sand, body);
  _players->setObjectName(QStringLiteral("tournamentPlayers"));
  facts->addWidget(_players);
  // An empty money fact creates no label, and _money stays null for factsText.
  const QString money = moneyFact(tournament);
  if (!money.isEmpty()) {
    // A fee is gold; a prize reads as the other facts do.
    _money = textLabel(money, 14, 700, tournament.entryFee > 0 ? TazraPalette::lightGold : TazraPalette::sand,
                       body);
    _money->setObjectName(QStringLiteral("tournamentMoney"));
    facts->addWidget(_money);
  }
  if (tournament.hasItemPrize()) {
    _item = textLabel(QStringLiteral("🎁 جائزة حصرية"), 14, 600, TazraPalette::lightGold, body);
    _item->setObjectName(QStringLiteral("tournamentItemPrize"));
    facts->addWidget(_item);
  }

  QHBoxLayout* bottom = row(col);
  _schedule = outsideLabel(13, 600, TazraPalette::mutedSand, body, OutsideLabel::Fit::Line);
  _schedule->setObjectName(QStringLiteral("tournamentSchedule"));
  // Same Ignored policy as the name: a long schedule text yields to the details label.
  _schedule->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bottom->addWidget(_schedule, 1);
  auto* details = textLabel(QStringLiteral("التفاصيل ›"), 13, 700, TazraPalette::lightGold, body);
  bottom->addWidget(details);

  setChild(body);
  setNow(now);
}

QString TournamentCard::moneyFact(const Tournament& t) {
  // A fee wins over any prize. With entryFee 50 the fact is "50", a space and the fee unit,
  // whatever the prizes are.
  if (t.entryFee > 0) return QString::number(t.entryFee) + QLatin1Char(' ') + t.feeUnit();
  // Without a fee, reward() decides, and an empty result there leaves out the money label.
  return tournament_text::reward(t.prizeBaraa, t.prizeOud);
}

void TournamentCard::setNow(qint64 now) {
  // The finished line carries the champion's name: the server's text.
  _schedule->setOutsideText(tournament_text::scheduleLabel(_tournament, now));
}

QString TournamentCard::scheduleText() const {
  return _schedule->text();
}

QString TournamentCard::factsText() const {
  // The players label always exists; the money and item labels are added only when they were made.
  // For example: "16 لاعباً | 50 …".
  QStringList parts{_players->text()};
  if (_money) parts << _money->text();
  if (_item) parts << _item->text();
  return parts.join(QStringLiteral(" | "));
}
