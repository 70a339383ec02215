/*
 * Builds the profile screen's cards as free functions. Each creates a parentless content widget,
 * fills a column with a title row and its own rows, and wraps it in a golden frame given an object
 * name. Small text helpers turn rank progress, season records and honours into display strings,
 * and the card builders use them. User actions come in as callbacks that button clicks invoke; the
 * cards keep no state of their own and show only the values passed in when they are built.
 */
#include "screens/profile/profile_cards.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "elements/gold_text.h"
#include "elements/golden_frame.h"
#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "elements/rank_badge.h"
#include "models/json_read.h"
#include "screens/profile/profile_parts.h"
#include "screens/settings/settings_rows.h"
#include "services/profile_state.h"
#include "theme.h"

namespace profile_cards {

namespace parts = profile_parts;

namespace {

// The oud colour is shared by the wallet's oud balance and season oud rewards; the baraa colour is
// used by the wallet's baraa balance.
constexpr QRgb kOudColor = 0xFFB5793B;
constexpr QRgb kBaraaColor = 0xFF8A5C49;

}  // namespace

// Returned without a parent, so the caller is expected to add it to a layout, which then gives it
// one.
QWidget* cardFrame(QWidget* content, const QString& objectName) {
  GoldenFrameStyle style;
  style.padding = QMargins(16, 14, 16, 14);
  auto* frame = new GoldenFrame(content, style, nullptr);
  frame->setObjectName(objectName);
  return frame;
}

// An empty icon name leaves the icon out; the trailing stretch keeps icon and title together at
// the row's start.
QWidget* titleRow(const QString& icon, const QString& title, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(10);
  if (!icon.isEmpty()) h->addWidget(iconLabel(icon, 26, TazraPalette::lightGold, row));
  GoldTextStyle style;
  style.fontSize = 19;
  style.weight = 800;
  h->addWidget(new GoldText(title, style, row));
  h->addStretch(1);
  return row;
}

// The rate is formatted by QString::number in Western digits, while the other side of the equation
// is fixed text.
QString conversionLabel(qint64 baraaPerOud) {
  return QStringLiteral("حوّل ") + QString::number(baraaPerOud) + QStringLiteral(" بعرة = ١ عود");
}

// Three cases, checked in order: no games yet, still in placement, then placed, which shows RP and
// the season peak. A player with 3 of 10 placement games sees 3/10.
QString rankStatus(const RankProgress& rank) {
  if (rank.games == 0) return QStringLiteral("غير مصنّف — العب مباراة مصنّفة لتبدأ");
  if (rank.inPlacement)
    return QStringLiteral("مباريات التموضع: %1/%2").arg(rank.games).arg(rank.placementGames);
  return QStringLiteral("%1 RP • أعلى موسمي %2").arg(rank.rp).arg(rank.peakLadder);
}

// Tiers without divisions show the accumulated RP instead of a target. Otherwise the remaining RP
// is rpToNext − rp, or 0 when rpToNext is 0 or less; rp 340 with rpToNext 400 shows 60.
QString rankNextLine(const RankProgress& rank) {
  if (!rank.tier.hasDivisions()) return QStringLiteral("رتبة القمّة — %1 RP تراكمية 👑").arg(rank.rp);
  return QStringLiteral("للترقية: %1 RP").arg(rank.rpToNext > 0 ? rank.rpToNext - rank.rp : 0);
}

// Always shows wins out of games; the streak suffix is added only when the streak is at least 2,
// so a streak of 1 shows no suffix.
QString rankWinsLine(const RankProgress& rank) {
  QString line = QStringLiteral("%1/%2 فوز مصنّف").arg(rank.wins).arg(rank.games);
  if (rank.streak >= 2) line += QStringLiteral(" • سلسلة %1 🔥").arg(rank.streak);
  return line;
}

// A season number that asInteger cannot read becomes 0, and a missing peak tier reads as bronze.
QString seasonText(const QJsonObject& season) {
  const qint64 number = json_read::asInteger(season.value("season")).value_or(0);
  const RankTier tier = RankTier::byCode(json_read::text(season, "peakTier", QStringLiteral("bronze")));
  return QStringLiteral("الموسم %1 • ").arg(number) + tier.displayName();
}

// Chips come in a fixed order: national, state, then titles. The state chip carries the wilaya as
// a separate name only when it is present and not empty, otherwise it uses a generic label. Titles
// take the singular for exactly 1 and the plural otherwise; 0 or fewer adds no chip, so all false
// with 0 titles gives an empty list.
QList<HonourChip> honourChips(bool nationalChampion, bool stateChampion,
                              const std::optional<QString>& wilayaName, int tournamentTitles) {
  QList<HonourChip> chips;
  if (nationalChampion) chips.append({QStringLiteral("🇲🇷"), QStringLiteral("بطل موريتانيا"), std::nullopt});
  if (stateChampion) {
    if (wilayaName && !wilayaName->isEmpty())
      chips.append({QStringLiteral("🏆"), QStringLiteral("بطل"), *wilayaName});
    else
      chips.append({QStringLiteral("🏆"), QStringLiteral("بطل الولاية"), std::nullopt});
  }
  if (tournamentTitles > 0)
    chips.append({QStringLiteral("🥇"),
                  QString::number(tournamentTitles) +
                      (tournamentTitles == 1 ? QStringLiteral(" لقب") : QStringLiteral(" ألقاب")),
                  std::nullopt});
  return chips;
}

// A known gender is shown locked, with its icon and a lock, and nothing calls choose. With none,
// two buttons call choose with "male" or "female". Any stored value other than "female" is shown
// as male.
QWidget* genderCard(const std::optional<QString>& gender, const std::function<void(QString)>& choose) {
  auto* content = new QWidget;
  auto* col = parts::column(content);
  col->addWidget(titleRow(QString(), QStringLiteral("الجنس"), content));
  const auto labelOf = [](const QString& g) {
    return g == QLatin1String("female") ? QStringLiteral("أنثى") : QStringLiteral("ذكر");
  };
  if (gender) {
    auto* row = new QFrame(content);
    row->setObjectName(QStringLiteral("genderLocked"));
    row->setStyleSheet(
        QStringLiteral("QFrame#genderLocked{background:rgba(214,166,74,0.12);border-radius:14px;}"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(14, 8, 14, 8);
    h->setSpacing(10);
    h->addWidget(
        iconLabel(*gender == QLatin1String("female") ? QStringLiteral("female") : QStringLiteral("male"), 24,
                  TazraPalette::lightGold, row));
    auto* label = textLabel(labelOf(*gender), 16, 800, TazraPalette::sand, row);
    label->setObjectName(QStringLiteral("genderLabel"));
    h->addWidget(label, 1);
    h->addWidget(iconLabel(QStringLiteral("lock"), 20, TazraPalette::mutedSand, row));
    col->addWidget(row);
  } else {
    auto* choices = new QHBoxLayout;
    choices->setSpacing(10);
    for (const QString& value : {QStringLiteral("male"), QStringLiteral("female")}) {
      auto* b = parts::choiceButton(value, labelOf(value), false, parts::Look::choice, content);
      b->setObjectName(value == QLatin1String("male") ? QStringLiteral("genderMale")
                                                      : QStringLiteral("genderFemale"));
      // The button is the connection's context, so the connection ends with the button; choose is
      // copied into the lambda and must stay callable for as long as the button lives.
      QObject::connect(b, &QAbstractButton::clicked, b, [choose, value] { choose(value); });
      choices->addWidget(b, 1);
    }
    col->addLayout(choices);
    auto* note = textLabel(QStringLiteral("يُختار مرة واحدة ولا يمكن تغييره بعدها."), 13, 500,
                           TazraPalette::mutedSand, content);
    note->setWordWrap(true);
    col->addWidget(note);
  }
  return cardFrame(content, QStringLiteral("genderCard"));
}

// Baraa stands first in the row and oud second, with a one-pixel divider between them.
QWidget* walletCard(const ProfileState& profile, const std::function<void()>& convert) {
  auto* content = new QWidget;
  auto* col = parts::column(content, 12);
  auto* balances = new QHBoxLayout;
  balances->setSpacing(12);
  balances->addWidget(parts::walletBalance(QStringLiteral("circle"), kBaraaColor, QStringLiteral("بعرة"),
                                           profile.baraa(), QStringLiteral("walletBaraa"), content),
                      1);
  auto* divider = new QFrame(content);
  divider->setFixedWidth(1);
  divider->setStyleSheet(QStringLiteral("background:rgba(245,213,138,0.3);"));
  balances->addWidget(divider);
  balances->addWidget(parts::walletBalance(QStringLiteral("park"), kOudColor, QStringLiteral("عود"),
                                           profile.oud(), QStringLiteral("walletOud"), content),
                      1);
  col->addLayout(balances);
  auto* button = parts::convertButton(conversionLabel(profile.baraaPerOud()), content);
  // Enabled only when the baraa balance covers at least one conversion: 250 at 100 per oud enables
  // it, 99 does not.
  button->setEnabled(profile.baraa() >= profile.baraaPerOud());
  QObject::connect(button, &QAbstractButton::clicked, button, [convert] { convert(); });
  col->addWidget(button);
  return cardFrame(content, QStringLiteral("walletCard"));
}

// The progress bar, the next-tier line and the wins line appear only after at least one game;
// before that the card shows the badge, label and status alone.
QWidget* rankedCard(const RankProgress& rank, const std::function<void()>& openLeaderboard) {
  auto* content = new QWidget;
  auto* col = parts::column(content, 8);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(titleRow(QString(), QStringLiteral("الرتبة المصنّفة"), content), 1);
  auto* board = parts::choiceButton(QStringLiteral("leaderboard"), QStringLiteral("المتصدرون"), false,
                                    parts::Look::chip, content);
  board->setObjectName(QStringLiteral("leaderboardButton"));
  QObject::connect(board, &QAbstractButton::clicked, board, [openLeaderboard] { openLeaderboard(); });
  head->addWidget(board);
  col->addLayout(head);

  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  auto* badge = new RankBadge(rank.tier, 52, rank.division, content);
  badge->setObjectName(QStringLiteral("profileRankBadge"));
  row->addWidget(badge);
  auto* text = new QVBoxLayout;
  text->setSpacing(0);
  auto* label = textLabel(rank.label(), 20, 800, rank.tier.color(), content);
  label->setObjectName(QStringLiteral("profileRankLabel"));
  text->addWidget(label);
  // A right-to-left mark first: a line that starts with digits would otherwise be laid out left to right.
  auto* status = textLabel(QChar(0x200F) + rankStatus(rank), 13, 600, TazraPalette::mutedSand, content);
  status->setObjectName(QStringLiteral("profileRankStatus"));
  status->setWordWrap(true);
  text->addWidget(status);
  row->addLayout(text, 1);
  col->addLayout(row);

  if (rank.games > 0) {
    col->addWidget(parts::rankProgressBar(rank.fillFraction(), rank.tier.color(), content));
    auto* next = textLabel(QChar(0x200F) + rankNextLine(rank), 13, 700, TazraPalette::lightGold, content);
    next->setObjectName(QStringLiteral("profileRankNext"));
    col->addWidget(next);
    auto* wins = textLabel(QChar(0x200F) + rankWinsLine(rank), 13, 500, TazraPalette::sand, content);
    wins->setObjectName(QStringLiteral("profileRankWins"));
    col->addWidget(wins);
  }
  return cardFrame(content, QStringLiteral("rankedCard"));
}

QWidget* honoursCard(const ProfileState& profile) {
  auto* content = new QWidget;
  auto* col = parts::column(content);
  col->addWidget(titleRow(QStringLiteral("military_tech"), QStringLiteral("الأوسمة"), content));
  // The same wilaya value feeds both this row, shown only when it is not empty, and the state
  // champion chip below.
  const std::optional<QString>& wilaya = profile.wilayaName();
  if (wilaya && !wilaya->isEmpty()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(iconLabel(QStringLiteral("location_on"), 18, TazraPalette::lightGold, content));
    row->addWidget(textLabel(QStringLiteral("الولاية:"), 14, 600, TazraPalette::mutedSand, content));
    auto* name = outsideLabel(14, 700, TazraPalette::sand, content);
    name->setObjectName(QStringLiteral("honoursWilaya"));
    name->setName(*wilaya);
    row->addWidget(name, 1);
    col->addLayout(row);
  }
  const QList<HonourChip> chips =
      honourChips(profile.nationalChampion(), profile.stateChampion(), wilaya, profile.tournamentTitles());
  if (chips.isEmpty()) {
    auto* empty = textLabel(QStringLiteral("لا أوسمة بعد — افز ببطولة لتنال لقبك الأول! 🏆"), 14, 500,
                            TazraPalette::mutedSand, content);
    empty->setObjectName(QStringLiteral("honoursEmpty"));
    empty->setWordWrap(true);
    col->addWidget(empty);
  } else {
    QWidget* wrap = parts::wrap(content);
    for (const HonourChip& c : chips) {
      // Each chip holds its emoji and text, plus, for the state chip with a wilaya, the name in an
      // outside label.
      QFrame* chip = parts::chip(QStringLiteral("honourChip"), 0.12, 0.35, wrap);
      chip->layout()->addWidget(textLabel(c.emoji, 15, 400, TazraPalette::sand, chip));
      auto* text = textLabel(c.text, 14, 700, TazraPalette::sand, chip);
      text->setObjectName(QStringLiteral("honourText"));
      chip->layout()->addWidget(text);
      if (c.name) {
        auto* name = outsideLabel(14, 700, TazraPalette::sand, chip);
        name->setObjectName(QStringLiteral("honourName"));
        name->setName(*c.name);
        chip->layout()->addWidget(name);
      }
      wrap->layout()->addWidget(chip);
    }
    col->addWidget(wrap);
  }
  return cardFrame(content, QStringLiteral("honoursCard"));
}

QWidget* seasonHistoryCard(const QList<QJsonObject>& seasons) {
  // Returns null when there are no seasons, so callers must handle the card being absent.
  if (seasons.isEmpty()) return nullptr;
  auto* content = new QWidget;
  auto* col = parts::column(content, 6);
  col->addWidget(titleRow(QString(), QStringLiteral("سجلّ المواسم"), content));
  for (const QJsonObject& season : seasons) {
    auto* row = new QWidget(content);
    row->setObjectName(QStringLiteral("seasonRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new RankBadge(
        RankTier::byCode(json_read::text(season, "peakTier", QStringLiteral("bronze"))), 28, 0, row));
    auto* text = textLabel(seasonText(season), 14, 600, TazraPalette::sand, row);
    text->setObjectName(QStringLiteral("seasonText"));
    h->addWidget(text, 1);
    // Rewards that cannot be read count as 0, and only positive ones are shown.
    const qint64 baraa = json_read::asInteger(season.value("rewardBaraa")).value_or(0);
    const qint64 oud = json_read::asInteger(season.value("rewardOud")).value_or(0);
    if (baraa > 0)
      h->addWidget(textLabel(QStringLiteral("+%1 بعرة").arg(baraa), 13, 700, TazraPalette::lightGold, row));
    if (oud > 0) h->addWidget(textLabel(QStringLiteral("+%1 عود").arg(oud), 13, 700, kOudColor, row));
    col->addWidget(row);
  }
  return cardFrame(content, QStringLiteral("seasonHistoryCard"));
}

QWidget* statisticsCard(const PlayerStats& stats, const std::function<void()>& openHistory) {
  auto* content = new QWidget;
  auto* col = parts::column(content);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(titleRow(QString(), QStringLiteral("الإحصائيات"), content), 1);
  // The history button is added only for a non-empty callback.
  if (openHistory) {
    auto* history = parts::choiceButton(QStringLiteral("history"), QStringLiteral("سجل المباريات"), false,
                                        parts::Look::chip, content);
    history->setObjectName(QStringLiteral("historyButton"));
    QObject::connect(history, &QAbstractButton::clicked, history, [openHistory] { openHistory(); });
    head->addWidget(history);
  }
  col->addLayout(head);
  auto* grid = new QGridLayout;
  grid->setSpacing(8);
  const QList<std::pair<QString, QString>> tiles{
      {QStringLiteral("مباريات"), QString::number(stats.games)},
      {QStringLiteral("فوز"), QString::number(stats.wins)},
      {QStringLiteral("خسارة"), QString::number(stats.losses)},
      {QStringLiteral("تعادل"), QString::number(stats.draws)},
      {QStringLiteral("نسبة الفوز"), QString::number(stats.winRate) + QStringLiteral("٪")},
      {QStringLiteral("أطول سلسلة"), QString::number(stats.bestStreak)}};
  // Six tiles in two rows of three: index i goes to row i / 3, column i % 3, so the fifth tile (i
  // = 4) lands in row 1, column 1.
  for (int i = 0; i < tiles.size(); ++i) {
    auto* tile = new QFrame(content);
    tile->setObjectName(QStringLiteral("statTile"));
    tile->setStyleSheet(
        QStringLiteral("QFrame#statTile{background:rgba(41,24,19,0.45);border-radius:12px;}"));
    auto* t = parts::column(tile, 0);
    t->setContentsMargins(6, 8, 6, 8);
    auto* value = textLabel(tiles[i].second, 20, 800, TazraPalette::lightGold, tile);
    value->setObjectName(QStringLiteral("statValue"));
    value->setAlignment(Qt::AlignCenter);
    t->addWidget(value);
    auto* label = textLabel(tiles[i].first, 12, 500, TazraPalette::mutedSand, tile);
    label->setAlignment(Qt::AlignCenter);
    t->addWidget(label);
    grid->addWidget(tile, i / 3, i % 3);
  }
  col->addLayout(grid);
  return cardFrame(content, QStringLiteral("statisticsCard"));
}

QWidget* titleCard(const QList<QString>& achievements, const std::optional<QString>& title,
                   const std::function<void(std::optional<QString>)>& choose) {
  auto* content = new QWidget;
  auto* col = parts::column(content);
  col->addWidget(titleRow(QString(), QStringLiteral("اللقب"), content));
  auto* note = textLabel(QStringLiteral("اختر لقباً من إنجازاتك ليراه خصومك أثناء المباراة."), 13, 500,
                         TazraPalette::mutedSand, content);
  note->setWordWrap(true);
  col->addWidget(note);
  if (achievements.isEmpty()) {
    auto* empty =
        textLabel(QStringLiteral("افتح إنجازاً أولاً لتحصل على لقب."), 14, 600, TazraPalette::sand, content);
    empty->setObjectName(QStringLiteral("titleEmpty"));
    col->addWidget(empty);
  } else {
    QWidget* wrap = parts::wrap(content);
    const auto add = [&](const QString& label, const std::optional<QString>& id) {
      // A chip is marked selected when its id equals the current title; the no-title chip's id is
      // nullopt, so a null title selects it.
      auto* chip = parts::choiceButton(QString(), label, id == title, parts::Look::chip, wrap);
      chip->setObjectName(QStringLiteral("titleChip"));
      // The id is stored as a property, empty for the no-title chip.
      chip->setProperty("titleId", id.value_or(QString()));
      QObject::connect(chip, &QAbstractButton::clicked, chip, [choose, id] { choose(id); });
      wrap->layout()->addWidget(chip);
    };
    add(QStringLiteral("بلا لقب"), std::nullopt);
    // An id the client does not know is shown as the server sent it: cleaned and isolated.
    for (const QString& id : achievements)
      add(outside_text::isolated(ProfileState::achievementLabel(id), outside_text::kNameChars), id);
    col->addWidget(wrap);
  }
  return cardFrame(content, QStringLiteral("titleCard"));
}

QWidget* achievementsCard(const QList<QString>& achievements) {
  auto* content = new QWidget;
  auto* col = parts::column(content);
  col->addWidget(titleRow(QString(), QStringLiteral("الإنجازات"), content));
  if (achievements.isEmpty()) {
    auto* empty = textLabel(QStringLiteral("لا إنجازات بعد — العب واربح لتفتحها."), 14, 500,
                            TazraPalette::mutedSand, content);
    empty->setObjectName(QStringLiteral("achievementsEmpty"));
    col->addWidget(empty);
  } else {
    QWidget* wrap = parts::wrap(content);
    // Each id becomes a chip with a trophy icon and the client's label for that id, passed through
    // setOutsideText with the name limit.
    for (const QString& id : achievements) {
      QFrame* chip = parts::chip(QStringLiteral("achievementChip"), 0.15, 0.8, wrap);
      chip->layout()->addWidget(iconLabel(QStringLiteral("emoji_events"), 18, TazraPalette::lightGold, chip));
      auto* label = outsideLabel(14, 700, TazraPalette::sand, chip);
      label->setOutsideText(ProfileState::achievementLabel(id), outside_text::kNameChars);
      chip->layout()->addWidget(label);
      wrap->layout()->addWidget(chip);
    }
    col->addWidget(wrap);
  }
  return cardFrame(content, QStringLiteral("achievementsCard"));
}

}  // namespace profile_cards
