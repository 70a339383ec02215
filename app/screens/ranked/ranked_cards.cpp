/*
 * Turns a rank progress, the profile mirror and past-season JSON into the ranked screen's cards
 * and the Arabic lines they show. The text helpers pick one wording per case and are what the card
 * builders call; each builder makes a fresh body widget without a parent, lays its rows out in it
 * and passes it to a GoldenFrame that shares the padding and margins from cardStyle. Repeated
 * calls therefore give new widgets each time. Object names and properties such as "fraction" and
 * "current" are set on the pieces so each one carries its state by name.
 */
#include "screens/ranked/ranked_cards.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "elements/golden_frame.h"
#include "elements/outside_text.h"
#include "elements/rank_badge.h"
#include "models/json_read.h"
#include "screens/settings/settings_rows.h"
#include "services/profile_state.h"
#include "theme.h"

namespace jr = json_read;

namespace ranked_cards {

namespace {

// The way to the next step, filled in the tier's colour from the start of the line.
class RankBar : public QWidget {
 public:
  // The fraction is kept as given and also exposed as the "fraction" property; only paintEvent
  // reads the stored value.
  RankBar(double fraction, QRgb color, QWidget* parent)
      : QWidget(parent), _fraction(fraction), _color(color) {
    setFixedHeight(10);
    setObjectName(QStringLiteral("rankBar"));
    setProperty("fraction", fraction);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track is inset half a pixel on each side, and a radius of half its height rounds the
    // ends fully: at a height of 10 the track is 9 tall with a radius of 4.5.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(TazraPalette::sand, 0.12));
    p.drawRoundedRect(track, r, r);
    // At zero or below, only the empty track is drawn.
    if (_fraction <= 0) return;
    QRectF fill = track;
    // The fill starts at the track's left edge. For example, at a widget width of 200 the track is
    // 199 wide, so a fraction of 0.25 fills 49.75.
    fill.setWidth(track.width() * _fraction);
    // Right to left, the bar grows from the right edge.
    if (layoutDirection() == Qt::RightToLeft) fill.moveRight(track.right());
    p.setBrush(argb(_color));
    p.drawRoundedRect(fill, r, r);
  }

 private:
  double _fraction;
  QRgb _color;
};

// Every card in this file uses this padding and vertical margin, so the cards line up when
// stacked.
GoldenFrameStyle cardStyle() {
  GoldenFrameStyle s;
  s.padding = QMargins(16, 14, 16, 14);
  s.margin = QMargins(0, 6, 0, 6);
  return s;
}

// The same label is returned, so a textLabel call can be wrapped inline.
QLabel* centred(QLabel* label) {
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  label->setWordWrap(true);
  return label;
}

// A large value sits over a small muted caption with no spacing between them.
QWidget* statCell(const QString& value, const QString& caption, QWidget* parent) {
  auto* cell = new QWidget(parent);
  auto* col = new QVBoxLayout(cell);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(centred(textLabel(value, 18, 800, TazraPalette::sand, cell)));
  col->addWidget(centred(textLabel(caption, 11, 400, TazraPalette::mutedSand, cell)));
  return cell;
}

// The stylesheet is keyed on this object name with a QFrame#name selector. QLabel derives from
// QFrame, so a bare QFrame rule would also box the row's labels.
QWidget* ladderRow(RankTier tier, bool here, QWidget* parent) {
  auto* row = new QFrame(parent);
  row->setObjectName(QStringLiteral("ladderRow_") + tier.code());
  row->setProperty("current", here);
  const QColor c = argb(tier.color());
  // The current tier's row gets its colour at alpha 40 of 255 behind it and a 2px border in the
  // full colour. Every other row gets a thin faint gold border.
  if (here)
    row->setStyleSheet(QStringLiteral("QFrame#%1{background:rgba(%2,%3,%4,40);border:2px solid %5;"
                                      "border-radius:12px;}")
                           .arg(row->objectName())
                           .arg(c.red())
                           .arg(c.green())
                           .arg(c.blue())
                           .arg(c.name()));
  else
    row->setStyleSheet(QStringLiteral("QFrame#%1{border:1px solid rgba(245,213,138,40);border-radius:12px;}")
                           .arg(row->objectName()));
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(10, 4, 10, 4);
  h->setSpacing(10);
  h->addWidget(new RankBadge(tier, 34, 0, row));
  h->addWidget(
      textLabel(tier.displayName(), 15, here ? 800 : 600, here ? tier.color() : TazraPalette::sand, row), 1);
  // The tag's background uses the tier colour and its text is dark, matching the highlighted row.
  if (here) {
    auto* tag = textLabel(QStringLiteral("أنت هنا"), 11, 700, TazraPalette::night, row);
    tag->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;padding:1px 8px;").arg(c.name()));
    tag->setObjectName(QStringLiteral("hereTag"));
    h->addWidget(tag);
  } else {
    // The numerals read left to right even on a right-to-left row.
    h->addWidget(
        textLabel(tier.isSummit() ? QStringLiteral("قمّة") : QStringLiteral("\u2066I · II · III\u2069"), 12,
                  400, TazraPalette::mutedSand, row));
  }
  return row;
}

}  // namespace

// The branches run in order: overdue, at least a day, under an hour, else hours, each with
// truncating division. A 90-minute gap gives 1 hour, 30 seconds gives 0 minutes, and 2 days 5
// hours gives 2 days.
QString countdownText(qint64 endsAtMs, qint64 nowMs) {
  const qint64 left = endsAtMs - nowMs;
  if (left <= 0) return QStringLiteral("ينتهي قريباً");
  constexpr qint64 kMinute = 60 * 1000, kHour = 60 * kMinute, kDay = 24 * kHour;
  if (left >= kDay) return QStringLiteral("يبقى %1 يوماً").arg(left / kDay);
  if (left < kHour) return QStringLiteral("يبقى %1 دقيقة").arg(left / kMinute);
  return QStringLiteral("يبقى %1 ساعة").arg(left / kHour);
}

QString titleText(const RankProgress& rank) {
  return rank.isUnranked() ? QStringLiteral("غير مصنّف") : rank.label();
}

// The first match wins: no games yet, then placement, then a summit tier's accumulated points,
// else points against the next threshold. For example, 3 games with 5 placement games gives
// "مباريات التموضع 3/5".
QString subtitleText(const RankProgress& rank) {
  if (rank.games == 0) return QStringLiteral("العب مباراة مصنّفة لتبدأ رحلتك");
  if (rank.inPlacement)
    return QStringLiteral("مباريات التموضع %1/%2").arg(rank.games).arg(rank.placementGames);
  if (rank.tier.isSummit()) return QStringLiteral("%1 RP تراكمية 👑").arg(rank.rp);
  return QStringLiteral("%1 / %2 RP").arg(rank.rp).arg(rank.rpToNext);
}

QString progressCaption(const RankProgress& rank) {
  if (rank.tier.isSummit()) return QStringLiteral("رتبة القمّة");
  // The shortfall is rpToNext minus rp, so 40 of 100 shows 60. A threshold of 0 or below shows 0.
  return QStringLiteral("للترقية: %1 RP").arg(rank.rpToNext > 0 ? rank.rpToNext - rank.rp : 0);
}

// An integer season number is printed as a number. Any other value that is present and not null is
// shown as isolated text. A missing or null value keeps "?".
QString seasonLine(const QJsonObject& season) {
  const QJsonValue number = season.value("season");
  QString shown = QStringLiteral("?");
  if (const auto n = jr::asInteger(number))
    shown = QString::number(*n);
  else if (!number.isUndefined() && !number.isNull())
    shown = outside_text::isolated(jr::textOf(number), 12);  // the server's text, whatever it holds
  // An absent peakTier falls back to the "bronze" code.
  const RankTier tier = RankTier::byCode(jr::text(season, "peakTier", QStringLiteral("bronze")));
  return QStringLiteral("الموسم ") + shown + QStringLiteral(" — أعلى رتبة: ") + tier.displayName();
}

QString seasonReward(const QJsonObject& season) {
  // Missing or non-integer amounts count as 0 and are left out. Rewards of 50 and 0 give "50
  // بعرة", and both 0 give an empty string, which historyCard takes as no reward line.
  const qint64 baraa = jr::asInteger(season.value("rewardBaraa")).value_or(0);
  const qint64 oud = jr::asInteger(season.value("rewardOud")).value_or(0);
  QStringList parts;
  if (baraa > 0) parts << QStringLiteral("%1 بعرة").arg(baraa);
  if (oud > 0) parts << QStringLiteral("%1 عود").arg(oud);
  return parts.join(QStringLiteral(" • "));
}

QWidget* mainCard(const ProfileState& profile, qint64 nowMs, QWidget* parent) {
  const RankProgress& rank = profile.rank();
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  // The countdown row appears only when an end time above 0 is known. The stretches on both sides
  // centre the icon and text.
  if (profile.seasonEndsAt() > 0) {
    auto* line = new QWidget(body);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addStretch(1);
    h->addWidget(iconLabel(QStringLiteral("hourglass_bottom"), 18, TazraPalette::lightGold, line));
    auto* text = textLabel(
        QStringLiteral("الموسم %1 — ").arg(rank.season) + countdownText(profile.seasonEndsAt(), nowMs), 13,
        600, TazraPalette::lightGold, line);
    text->setObjectName(QStringLiteral("seasonCountdown"));
    h->addWidget(text);
    h->addStretch(1);
    col->addWidget(line);
  }
  auto* badge = new RankBadge(rank.tier, 96, rank.division, body);
  badge->setObjectName(QStringLiteral("rankedBadge"));
  col->addWidget(badge, 0, Qt::AlignHCenter);
  auto* title = centred(
      textLabel(titleText(rank), 24, 800, rank.isUnranked() ? TazraPalette::sand : rank.tier.color(), body));
  title->setObjectName(QStringLiteral("rankTitle"));
  col->addWidget(title);
  // A right-to-left mark first: "12345 RP تراكمية 👑" would otherwise be laid out as a left-to-right line.
  auto* sub = centred(textLabel(QChar(0x200F) + subtitleText(rank), 14, 500, TazraPalette::mutedSand, body));
  sub->setObjectName(QStringLiteral("rankSubtitle"));
  col->addWidget(sub);
  // The bar and caption appear only after the first game and outside placement, which are the same
  // cases in which the subtitle shows points.
  if (rank.games > 0 && !rank.inPlacement) {
    col->addSpacing(4);
    col->addWidget(new RankBar(rank.fillFraction(), rank.tier.color(), body));
    auto* caption = centred(textLabel(progressCaption(rank), 12, 600, TazraPalette::lightGold, body));
    caption->setObjectName(QStringLiteral("progressCaption"));
    col->addWidget(caption);
  }
  auto* frame = new GoldenFrame(body, cardStyle(), parent);
  frame->setObjectName(QStringLiteral("rankedMainCard"));
  return frame;
}

// There are five cells with equal stretch. A streak or shield below 1 shows a dash instead of a
// number.
QWidget* statsCard(const RankProgress& rank, QWidget* parent) {
  auto* body = new QWidget;
  auto* h = new QHBoxLayout(body);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(4);
  h->addWidget(statCell(QString::number(rank.games), QStringLiteral("مباريات"), body), 1);
  h->addWidget(statCell(QString::number(rank.wins), QStringLiteral("انتصارات"), body), 1);
  h->addWidget(statCell(QStringLiteral("%1%").arg(rank.winRate()), QStringLiteral("نسبة الفوز"), body), 1);
  h->addWidget(statCell(rank.streak < 1 ? QStringLiteral("—") : QStringLiteral("🔥%1").arg(rank.streak),
                        QStringLiteral("سلسلة"), body),
               1);
  h->addWidget(statCell(rank.shield < 1 ? QStringLiteral("—") : QStringLiteral("🛡%1").arg(rank.shield),
                        QStringLiteral("حماية"), body),
               1);
  auto* frame = new GoldenFrame(body, cardStyle(), parent);
  frame->setObjectName(QStringLiteral("rankedStatsCard"));
  return frame;
}

QWidget* ladderCard(const RankProgress& rank, QWidget* parent) {
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  col->addWidget(sectionHeader(QStringLiteral("سلّم الرتب"), body));
  // The copy is walked backwards, so the last tier in all() is placed at the top.
  QList<RankTier> tiers = RankTier::all();
  for (auto it = tiers.crbegin(); it != tiers.crend(); ++it)
    col->addWidget(ladderRow(*it, !rank.isUnranked() && *it == rank.tier, body));
  auto* frame = new GoldenFrame(body, cardStyle(), parent);
  frame->setObjectName(QStringLiteral("ladderCard"));
  return frame;
}

// This returns null for an empty list, so the caller must check before adding it.
QWidget* historyCard(const QList<QJsonObject>& seasons, QWidget* parent) {
  if (seasons.isEmpty()) return nullptr;
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  col->addWidget(sectionHeader(QStringLiteral("سجلّ المواسم"), body));
  for (const QJsonObject& season : seasons) {
    auto* row = new QWidget(body);
    row->setObjectName(QStringLiteral("seasonRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(10);
    // Each row shows the season's peak tier as a small badge, then the season line and, when one
    // was paid, the reward line.
    h->addWidget(
        new RankBadge(RankTier::byCode(jr::text(season, "peakTier", QStringLiteral("bronze"))), 28, 0, row));
    auto* text = new QWidget(row);
    auto* lines = new QVBoxLayout(text);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    auto* line = textLabel(seasonLine(season), 14, 600, TazraPalette::sand, text);
    line->setObjectName(QStringLiteral("seasonLine"));
    lines->addWidget(line);
    const QString reward = seasonReward(season);
    if (!reward.isEmpty()) {
      auto* r = textLabel(reward, 12, 600, TazraPalette::lightGold, text);
      r->setObjectName(QStringLiteral("seasonReward"));
      lines->addWidget(r);
    }
    h->addWidget(text, 1);
    col->addWidget(row);
  }
  auto* frame = new GoldenFrame(body, cardStyle(), parent);
  frame->setObjectName(QStringLiteral("historyCard"));
  return frame;
}

}  // namespace ranked_cards
