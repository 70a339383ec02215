#include "screens/profile/profile_cards.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "elements/flow_layout.h"
#include "elements/gold_text.h"
#include "elements/golden_frame.h"
#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "elements/rank_badge.h"
#include "models/json_read.h"
#include "screens/settings/settings_rows.h"
#include "services/profile_state.h"
#include "theme.h"

namespace profile_cards {

namespace {

constexpr QRgb kBaraaColor = 0xFF8A5C49;
constexpr QRgb kOudColor = 0xFFB5793B;

QVBoxLayout* column(QWidget* content, int spacing = 10) {
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(spacing);
  return col;
}

// A tappable box with an optional icon and a label, painted so that no character of the label is read as
// a mnemonic or markup.
class ChoiceButton : public QAbstractButton {
 public:
  enum class Look { choice, chip };

  ChoiceButton(const QString& icon, const QString& label, bool selected, Look look, QWidget* parent)
      : QAbstractButton(parent), _icon(icon), _selected(selected), _look(look) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(cairoFont(look == Look::choice ? 17 : 14, 700));
    setProperty("selected", selected);
  }

  QSize sizeHint() const override {
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int iconWidth = _icon.isEmpty() ? 0 : font().pixelSize() + 16;
    if (_look == Look::choice) return QSize(textWidth + iconWidth + 64, 56);
    return QSize(textWidth + iconWidth + 34, 38);
  }
  QSize minimumSizeHint() const override { return QSize(48, sizeHint().height()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    const double radius = _look == Look::choice ? 14 : box.height() / 2;
    QColor ink;
    if (_look == Look::choice) {
      ink = paintChoiceBox(&p, box, _selected || isDown());
      p.setPen(QPen(withOpacity(TazraPalette::gold, 0.45), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(box, radius, radius);
    } else if (_selected) {
      ink = paintChoiceBox(&p, box, true);
      ink = argb(TazraPalette::night);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(TazraPalette::bark, underMouse() ? 0.8 : 0.5));
      p.drawRoundedRect(box, radius, radius);
      ink = argb(TazraPalette::sand);
    }
    if (hasFocus()) paintFocusRing(&p, box, radius);
    QFont f = font();
    const QFontMetricsF fm(f);
    const double iconSize = _icon.isEmpty() ? 0 : f.pixelSize() + 8;
    const double gap = _icon.isEmpty() ? 0 : 8;
    const double textWidth = std::min(fm.horizontalAdvance(text()), box.width() - iconSize - gap - 16);
    const double total = iconSize + gap + textWidth;
    // The icon at the leading side of the centred pair.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double start = box.center().x() + (rtl ? total / 2 : -total / 2);
    const QRectF iconBox(rtl ? start - iconSize : start, box.top(), iconSize, box.height());
    const QRectF textBox(rtl ? start - total : start + iconSize + gap, box.top(), textWidth, box.height());
    if (!_icon.isEmpty()) paintIcon(&p, iconBox, _icon, ink, iconSize);
    p.setPen(ink);
    p.setFont(f);
    p.drawText(textBox, Qt::AlignCenter, fm.elidedText(text(), Qt::ElideRight, textBox.width() + 1));
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  QString _icon;
  bool _selected;
  Look _look;
};

// A chip on a faint gold box, its parts side by side from the leading edge.
QFrame* chipBox(const QString& objectName, double fillOpacity, double borderOpacity, QWidget* parent) {
  auto* chip = new QFrame(parent);
  chip->setObjectName(objectName);
  const QColor gold = argb(TazraPalette::gold);
  chip->setStyleSheet(
      QStringLiteral("QFrame#%1{background:rgba(%2,%3,%4,%5);border:1px solid rgba(%2,%3,%4,%6);"
                     "border-radius:15px;}")
          .arg(objectName)
          .arg(gold.red())
          .arg(gold.green())
          .arg(gold.blue())
          .arg(int(fillOpacity * 255))
          .arg(int(borderOpacity * 255)));
  auto* h = new QHBoxLayout(chip);
  h->setContentsMargins(12, 4, 12, 4);
  h->setSpacing(6);
  return chip;
}

QWidget* flow(QWidget* parent) {
  auto* holder = new QWidget(parent);
  new FlowLayout(holder, 8, 8);
  return holder;
}

// The way to the next step, filled in the tier's colour from the leading edge over night at 60 %.
class RankProgressBar : public QWidget {
 public:
  RankProgressBar(double fraction, QRgb color, QWidget* parent)
      : QWidget(parent), _fraction(std::clamp(fraction, 0.0, 1.0)), _color(color) {
    setFixedHeight(8);
    setObjectName(QStringLiteral("profileRankBar"));
    setProperty("fraction", _fraction);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = rect();
    const double r = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(TazraPalette::night, 0.6));
    p.drawRoundedRect(track, r, r);
    if (_fraction <= 0) return;
    QRectF fill = track;
    fill.setWidth(std::max(track.height(), track.width() * _fraction));
    if (layoutDirection() == Qt::RightToLeft) fill.moveRight(track.right());
    p.setBrush(argb(_color));
    p.drawRoundedRect(fill, r, r);
  }

 private:
  double _fraction;
  QRgb _color;
};

QWidget* walletColumn(const QString& icon, QRgb iconColor, const QString& label, qint64 value,
                      const QString& valueName, QWidget* parent) {
  auto* cell = new QWidget(parent);
  auto* col = column(cell, 2);
  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  head->addStretch(1);
  head->addWidget(iconLabel(icon, 20, iconColor, cell));
  head->addWidget(textLabel(label, 14, 700, TazraPalette::mutedSand, cell));
  head->addStretch(1);
  col->addLayout(head);
  auto* amount = textLabel(QString::number(value), 22, 800, TazraPalette::sand, cell);
  amount->setObjectName(valueName);
  amount->setAlignment(Qt::AlignCenter);
  col->addWidget(amount);
  return cell;
}

// The exchange button: gold while it can be pressed, bark otherwise.
class ConvertButton : public QAbstractButton {
 public:
  ConvertButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setObjectName(QStringLiteral("convertButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(cairoFont(16, 800));
    setFixedHeight(52);
  }
  QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(text()) + 80, 52); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QColor ink;
    if (isEnabled()) {
      ink = paintChoiceBox(&p, box, true);
      ink = argb(TazraPalette::night);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(argb(TazraPalette::bark));
      p.drawRoundedRect(box, 14, 14);
      ink = withOpacity(TazraPalette::sand, 0.55);
    }
    if (hasFocus()) paintFocusRing(&p, box, 14);
    const QFontMetricsF fm(font());
    const double textWidth = std::min(fm.horizontalAdvance(text()), box.width() - 48);
    const double total = 24 + 8 + textWidth;
    const double right = box.center().x() + total / 2;  // the icon first, at the right
    paintIcon(&p, QRectF(right - 24, box.top(), 24, box.height()), u"currency_exchange", ink, 22);
    p.setPen(ink);
    p.drawText(QRectF(right - total, box.top(), textWidth, box.height()), Qt::AlignCenter,
               fm.elidedText(text(), Qt::ElideRight, textWidth + 1));
  }
};

}  // namespace

QWidget* cardFrame(QWidget* content, const QString& objectName) {
  GoldenFrameStyle style;
  style.padding = QMargins(16, 14, 16, 14);
  auto* frame = new GoldenFrame(content, style, nullptr);
  frame->setObjectName(objectName);
  return frame;
}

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

QString conversionLabel(qint64 baraaPerOud) {
  return QStringLiteral("حوّل ") + QString::number(baraaPerOud) + QStringLiteral(" بعرة = ١ عود");
}

QString rankStatus(const RankProgress& rank) {
  if (rank.games == 0) return QStringLiteral("غير مصنّف — العب مباراة مصنّفة لتبدأ");
  if (rank.inPlacement)
    return QStringLiteral("مباريات التموضع: %1/%2").arg(rank.games).arg(rank.placementGames);
  return QStringLiteral("%1 RP • أعلى موسمي %2").arg(rank.rp).arg(rank.peakLadder);
}

QString rankNextLine(const RankProgress& rank) {
  if (!rank.tier.hasDivisions()) return QStringLiteral("رتبة القمّة — %1 RP تراكمية 👑").arg(rank.rp);
  return QStringLiteral("للترقية: %1 RP").arg(rank.rpToNext > 0 ? rank.rpToNext - rank.rp : 0);
}

QString rankWinsLine(const RankProgress& rank) {
  QString line = QStringLiteral("%1/%2 فوز مصنّف").arg(rank.wins).arg(rank.games);
  if (rank.streak >= 2) line += QStringLiteral(" • سلسلة %1 🔥").arg(rank.streak);
  return line;
}

QString seasonText(const QJsonObject& season) {
  const qint64 number = json_read::asInteger(season.value("season")).value_or(0);
  const RankTier tier = RankTier::byCode(json_read::text(season, "peakTier", QStringLiteral("bronze")));
  return QStringLiteral("الموسم %1 • ").arg(number) + tier.displayName();
}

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

QWidget* genderCard(const std::optional<QString>& gender, const std::function<void(QString)>& choose) {
  auto* content = new QWidget;
  auto* col = column(content);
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
      auto* b = new ChoiceButton(value, labelOf(value), false, ChoiceButton::Look::choice, content);
      b->setObjectName(value == QLatin1String("male") ? QStringLiteral("genderMale")
                                                      : QStringLiteral("genderFemale"));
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

QWidget* walletCard(const ProfileState& profile, const std::function<void()>& convert) {
  auto* content = new QWidget;
  auto* col = column(content, 12);
  auto* balances = new QHBoxLayout;
  balances->setSpacing(12);
  balances->addWidget(walletColumn(QStringLiteral("circle"), kBaraaColor, QStringLiteral("بعرة"),
                                   profile.baraa(), QStringLiteral("walletBaraa"), content),
                      1);
  auto* divider = new QFrame(content);
  divider->setFixedWidth(1);
  divider->setStyleSheet(QStringLiteral("background:rgba(245,213,138,0.3);"));
  balances->addWidget(divider);
  balances->addWidget(walletColumn(QStringLiteral("park"), kOudColor, QStringLiteral("عود"), profile.oud(),
                                   QStringLiteral("walletOud"), content),
                      1);
  col->addLayout(balances);
  auto* button = new ConvertButton(conversionLabel(profile.baraaPerOud()), content);
  button->setEnabled(profile.baraa() >= profile.baraaPerOud());
  QObject::connect(button, &QAbstractButton::clicked, button, [convert] { convert(); });
  col->addWidget(button);
  return cardFrame(content, QStringLiteral("walletCard"));
}

QWidget* rankedCard(const RankProgress& rank, const std::function<void()>& openLeaderboard) {
  auto* content = new QWidget;
  auto* col = column(content, 8);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(titleRow(QString(), QStringLiteral("الرتبة المصنّفة"), content), 1);
  auto* board = new ChoiceButton(QStringLiteral("leaderboard"), QStringLiteral("المتصدرون"), false,
                                 ChoiceButton::Look::chip, content);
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
    col->addWidget(new RankProgressBar(rank.fillFraction(), rank.tier.color(), content));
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
  auto* col = column(content);
  col->addWidget(titleRow(QStringLiteral("military_tech"), QStringLiteral("الأوسمة"), content));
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
    QWidget* wrap = flow(content);
    for (const HonourChip& c : chips) {
      QFrame* chip = chipBox(QStringLiteral("honourChip"), 0.12, 0.35, wrap);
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
  if (seasons.isEmpty()) return nullptr;
  auto* content = new QWidget;
  auto* col = column(content, 6);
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
    const qint64 baraa = json_read::asInteger(season.value("rewardBaraa")).value_or(0);
    const qint64 oud = json_read::asInteger(season.value("rewardOud")).value_or(0);
    if (baraa > 0)
      h->addWidget(textLabel(QStringLiteral("+%1 بعرة").arg(baraa), 13, 700, TazraPalette::lightGold, row));
    if (oud > 0) h->addWidget(textLabel(QStringLiteral("+%1 عود").arg(oud), 13, 700, kOudColor, row));
    col->addWidget(row);
  }
  return cardFrame(content, QStringLiteral("seasonHistoryCard"));
}

QWidget* statisticsCard(const PlayerStats& stats) {
  auto* content = new QWidget;
  auto* col = column(content);
  col->addWidget(titleRow(QString(), QStringLiteral("الإحصائيات"), content));
  auto* grid = new QGridLayout;
  grid->setSpacing(8);
  const QList<std::pair<QString, QString>> tiles{
      {QStringLiteral("مباريات"), QString::number(stats.games)},
      {QStringLiteral("فوز"), QString::number(stats.wins)},
      {QStringLiteral("خسارة"), QString::number(stats.losses)},
      {QStringLiteral("تعادل"), QString::number(stats.draws)},
      {QStringLiteral("نسبة الفوز"), QString::number(stats.winRate) + QStringLiteral("٪")},
      {QStringLiteral("أطول سلسلة"), QString::number(stats.bestStreak)}};
  for (int i = 0; i < tiles.size(); ++i) {
    auto* tile = new QFrame(content);
    tile->setObjectName(QStringLiteral("statTile"));
    tile->setStyleSheet(
        QStringLiteral("QFrame#statTile{background:rgba(41,24,19,0.45);border-radius:12px;}"));
    auto* t = column(tile, 0);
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
  auto* col = column(content);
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
    QWidget* wrap = flow(content);
    const auto add = [&](const QString& label, const std::optional<QString>& id) {
      auto* chip = new ChoiceButton(QString(), label, id == title, ChoiceButton::Look::chip, wrap);
      chip->setObjectName(QStringLiteral("titleChip"));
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
  auto* col = column(content);
  col->addWidget(titleRow(QString(), QStringLiteral("الإنجازات"), content));
  if (achievements.isEmpty()) {
    auto* empty = textLabel(QStringLiteral("لا إنجازات بعد — العب واربح لتفتحها."), 14, 500,
                            TazraPalette::mutedSand, content);
    empty->setObjectName(QStringLiteral("achievementsEmpty"));
    col->addWidget(empty);
  } else {
    QWidget* wrap = flow(content);
    for (const QString& id : achievements) {
      QFrame* chip = chipBox(QStringLiteral("achievementChip"), 0.15, 0.8, wrap);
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
