/*
 * Builds the hub's ranked-mode card from the player's rank progress. It has a header with an icon
 * and, when the season has an end time, a countdown. Below is a row of rank badge, title, subtitle
 * and, for a ranked player, a fill bar and caption, all wrapped in a tappable golden frame. The
 * free text functions each return one line's wording and are used by build for the labels.
 */
#include "screens/tournaments/hub_ranked_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "elements/golden_frame.h"
#include "elements/rank_badge.h"
#include "screens/missions/mission_card.h"
#include "screens/ranked/ranked_cards.h"
#include "screens/settings/settings_rows.h"
#include "services/profile_state.h"
#include "theme.h"

namespace hub_ranked_card {

namespace {

// Numbers kept in their own left-to-right order inside an Arabic line.
QString ltr(const QString& text) {
  // Wraps the text in the Unicode left-to-right isolate and pop directional isolate, so "7/12" or
  // "1250 RP" keeps its order inside right-to-left text.
  return QChar(0x2066) + text + QChar(0x2069);
}

}  // namespace

QString seasonText(qint64 endsAtMs, qint64 nowMs) {
  return QStringLiteral("الموسم — ") + ranked_cards::countdownText(endsAtMs, nowMs);
}

QString subtitleText(const RankProgress& rank) {
  // No games yet takes precedence over placement and the ranked figures.
  if (rank.games == 0) return QStringLiteral("العب مباراة مصنّفة لتبدأ رحلتك");
  // During placement it shows games played out of placement games, for example 3/10.
  if (rank.inPlacement)
    return QStringLiteral("تموضع ") + ltr(QStringLiteral("%1/%2").arg(rank.games).arg(rank.placementGames)) +
           QStringLiteral(" — العب لتُصنَّف");
  // For example, rp 1250 with 7 wins in 12 games reads "1250 RP • 7/12" followed by the win word.
  QString text = ltr(QStringLiteral("%1 RP").arg(rank.rp)) + QStringLiteral(" • ") +
                 ltr(QStringLiteral("%1/%2").arg(rank.wins).arg(rank.games)) + QStringLiteral(" فوز");
  // The streak is added only from two in a row.
  if (rank.streak >= 2) text += QStringLiteral(" • 🔥") + QString::number(rank.streak);
  return text;
}

QString captionText(const RankProgress& rank) {
  // The summit tier shows its accumulated RP instead of a distance to the next rank.
  if (rank.tier.isSummit())
    return QStringLiteral("رتبة القمّة — ") + ltr(QStringLiteral("%1 RP").arg(rank.rp)) +
           QStringLiteral(" تراكمية 👑");
  // A non-positive rpToNext shows 0. Otherwise the distance is rpToNext - rp: 1500 and 1250 give
  // 250 RP.
  return QStringLiteral("للترقية: ") +
         ltr(QStringLiteral("%1 RP").arg(rank.rpToNext > 0 ? rank.rpToNext - rank.rp : 0));
}

QWidget* build(const ProfileState& profile, qint64 nowMs, std::function<void()> onTap, QWidget* parent) {
  const RankProgress& rank = profile.rank();
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);

  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  head->addWidget(iconLabel(QStringLiteral("military_tech"), 20, TazraPalette::lightGold, body));
  head->addWidget(sectionHeader(QStringLiteral("الوضع المصنّف"), body), 1);
  // The season countdown appears only when the profile has a positive end time.
  if (profile.seasonEndsAt() > 0) {
    auto* season =
        textLabel(seasonText(profile.seasonEndsAt(), nowMs), 12, 600, TazraPalette::lightGold, body);
    season->setObjectName(QStringLiteral("hubSeason"));
    head->addWidget(season);
  }
  col->addLayout(head);

  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  auto* badge = new RankBadge(rank.tier, 64, rank.division, body);
  badge->setObjectName(QStringLiteral("hubRankBadge"));
  row->addWidget(badge, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = textLabel(ranked_cards::titleText(rank), 20, 800,
                          rank.isUnranked() ? TazraPalette::sand : rank.tier.color(), body);
  title->setObjectName(QStringLiteral("hubRankTitle"));
  texts->addWidget(title);
  auto* sub = textLabel(subtitleText(rank), 13, 500, TazraPalette::mutedSand, body);
  sub->setObjectName(QStringLiteral("hubRankSubtitle"));
  sub->setWordWrap(true);
  texts->addWidget(sub);
  // The bar and caption are only shown once the player has a rank.
  if (!rank.isUnranked()) {
    texts->addSpacing(4);
    auto* bar = new FillBar(rank.fillFraction(), rank.tier.color(), body);
    bar->setObjectName(QStringLiteral("hubRankBar"));
    texts->addWidget(bar);
    auto* caption = textLabel(captionText(rank), 12, 600, TazraPalette::lightGold, body);
    caption->setObjectName(QStringLiteral("hubRankCaption"));
    texts->addWidget(caption);
  }
  row->addLayout(texts, 1);
  auto* chevron = iconLabel(QStringLiteral("chevron_left"), 26, TazraPalette::lightGold, body);
  row->addWidget(chevron, 0, Qt::AlignVCenter);
  col->addLayout(row);

  GoldenFrameStyle style;
  style.padding = QMargins(16, 12, 16, 14);
  style.margin = QMargins(0, 6, 0, 6);
  // The frame is parented to parent and holds body, and it runs onTap when tapped.
  auto* frame = new GoldenFrame(body, style, parent);
  frame->setObjectName(QStringLiteral("hubRankedCard"));
  frame->setTapAction(std::move(onTap));
  return frame;
}

}  // namespace hub_ranked_card
