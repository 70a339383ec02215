/*
 * Shows the hall of fame as a stacked layout of three pages: a waiting indicator, an empty state
 * and a scrolling column, chosen by _show from `_hall`. The constructor subscribes to the online
 * service's messages and asks for the hall once. handleMessage keeps only well-formed messages of
 * type "hall", stores the parsed HallOfFame and calls _show. _show clears the column and rebuilds
 * it: the national champion's card, then up to four sections whose framed cards are built by
 * _section from rows made by _row.
 */
#include "screens/hall/hall_of_fame_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "elements/desert_scaffold.h"
#include "elements/gold_text.h"
#include "elements/golden_frame.h"
#include "elements/scroll_page.h"
#include "models/json_read.h"
#include "navigator.h"
#include "screens/common/empty_state.h"
#include "screens/settings/settings_rows.h"
#include "services/app_session.h"
#include "services/online_service.h"
#include "theme.h"

namespace {

// The framed card holding a section's rows.
class SectionCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Inset by one pixel so the 1.2-wide pen is not clipped at the widget's edges.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(withOpacity(TazraPalette::earth, 0.78));
    p.setPen(QPen(withOpacity(TazraPalette::gold, 0.35), 1.2));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
  }
};

// A thin line between two rows of a card.
class RowDivider : public QWidget {
 public:
  explicit RowDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The line leaves a 12 px gap at each end of the row.
    QPainter(this).fillRect(rect().adjusted(12, 0, -12, 0), withOpacity(TazraPalette::gold, 0.14));
  }
};

}  // namespace

HallOfFameScreen::HallOfFameScreen(OnlineService* online, QWidget* parent)
    : QWidget(parent), _online(online) {
  setObjectName(QStringLiteral("hallOfFameScreen"));
  auto* holder = new QWidget;
  // Page order matters: _show selects 0 for waiting, 1 for the empty state and 2 for the column.
  _area = new QStackedLayout(holder);

  // Page 0, current while no well-formed hall has arrived.
  _area->addWidget(empty_state::waitingPage(QStringLiteral("hallWaiting")));

  // Page 1, for a hall that arrived but has nothing in it.
  _area->addWidget(empty_state::emptyPage(
      empty_state::centred(textLabel(QStringLiteral("🏆"), 56, 400, TazraPalette::gold, nullptr)),
      QStringLiteral("لا أبطال بعد"), QStringLiteral("كن أوّل بطل — سجّل في بطولة وتوّج اسمك هنا!"),
      QStringLiteral("hallEmpty"), QStringLiteral("hallEmptyHeading")));

  // Page 2: the column _show fills, capped at kContentWidth and centred with 12 px side margins
  // inside a transparent scroll area.
  _column = new QWidget;
  _column->setObjectName(QStringLiteral("hallColumn"));
  _column->setMaximumWidth(kContentWidth);
  _columnLayout = new QVBoxLayout(_column);
  _columnLayout->setContentsMargins(0, 8, 0, 28);
  _columnLayout->setSpacing(10);
  _area->addWidget(transparentScrollArea(centredColumn(_column, QMargins(12, 0, 12, 0))));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(QStringLiteral("قاعة المشاهير"), holder, -1, true, {}, this));

  // Without a service nothing ever sets `_hall`, so the waiting page stays.
  if (_online) {
    connect(_online, &OnlineService::messages, this, &HallOfFameScreen::handleMessage);
    // With the line down the request is dropped and the indicator stays; reopening asks again.
    _online->getHall();
  }
  // Selects the page for the current `_hall`; with no answer yet that is the waiting page.
  _show();
}

// A null `session` falls back to the process's AppSession.
HallOfFameScreen* openHallOfFameScreen(QWidget* from, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  AppSession* s = session ? session : &AppSession::instance();
  HallOfFameScreen* screen = nullptr;
  // The factory captures by reference and sets `screen`; if push does not call it before
  // returning, null is returned.
  nav->push([&]() -> QWidget* { return screen = new HallOfFameScreen(&s->online()); });
  return screen;
}

void HallOfFameScreen::handleMessage(const QJsonObject& message) {
  // Every other message type is left to the service's other subscribers.
  if (json_read::text(message, QStringLiteral("type")) != QLatin1String("hall")) return;
  std::optional<HallOfFame> hall = HallOfFame::fromJson(message);
  if (!hall) return;  // what is shown stays
  // Each well-formed answer replaces the previous hall wholesale; nothing is merged.
  _hall = std::move(hall);
  _show();
}

void HallOfFameScreen::_show() {
  // Empties the column, including the stretch added last time, which has no widget and is only
  // deleted. Widgets are hidden at once and deleted later, because they may still be handling the
  // event that led here.
  while (QLayoutItem* item = _columnLayout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (!_hall) {
    _area->setCurrentIndex(0);
    return;
  }
  if (_hall->isEmpty()) {
    _area->setCurrentIndex(1);
    return;
  }
  const HallOfFame& h = *_hall;
  // The national champion's card comes first, and only when there is one.
  if (h.nationalChampion) _columnLayout->addWidget(_nationalCard(*h.nationalChampion));
  if (!h.topChampions.isEmpty()) {
    QList<QWidget*> rows;
    // Places are 1-based: index 0 gets placeMark(1). The trailing text is the title count followed
    // by a fixed word, so 3 titles give "3 لقب".
    for (int i = 0; i < h.topChampions.size(); ++i) {
      const TopChampion& c = h.topChampions.at(i);
      rows << _row(HallOfFame::placeMark(i + 1), c.name,
                   QString::number(c.titles) + QLatin1Char(' ') + QStringLiteral("لقب"));
    }
    _columnLayout->addWidget(
        _section(QStringLiteral("👑 أكثر اللاعبين تتويجاً"), QStringLiteral("hallTop"), rows));
  }
  if (!h.stateChampions.isEmpty()) {
    QList<QWidget*> rows;
    for (const ChampionEntry& e : h.stateChampions)
      rows << _row(QString(), e.championName, e.wilayaName.value_or(QString()));
    _columnLayout->addWidget(
        _section(QStringLiteral("🏳 أبطال الولايات"), QStringLiteral("hallStates"), rows));
  }
  // Shared by the past nationals and the recent tournaments: the mark comes from the entry's kind,
  // and the trailing text is the entry's `name`, the same field the national card shows as its
  // tournament.
  const auto byKind = [this](const QList<ChampionEntry>& entries) {
    QList<QWidget*> rows;
    for (const ChampionEntry& e : entries) rows << _row(HallOfFame::kindMark(e.kind), e.championName, e.name);
    return rows;
  };
  if (!h.pastNationals.isEmpty())
    _columnLayout->addWidget(_section(QStringLiteral("🇲🇷 الأبطال الوطنيون"),
                                      QStringLiteral("hallPastNationals"), byKind(h.pastNationals)));
  if (!h.recent.isEmpty())
    _columnLayout->addWidget(
        _section(QStringLiteral("📜 آخر البطولات"), QStringLiteral("hallRecent"), byKind(h.recent)));
  // The stretch keeps the cards at the top when they are shorter than the viewport.
  _columnLayout->addStretch(1);
  _area->setCurrentIndex(2);
}

// Stacks a crown, a gold title, the champion's name, an optional wilaya line and the tournament
// into `inside`, then wraps it in a GoldenFrame parented to the column.
QWidget* HallOfFameScreen::_nationalCard(const ChampionEntry& champion) {
  auto* inside = new QWidget;
  auto* v = new QVBoxLayout(inside);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(2);
  v->addWidget(empty_state::centred(textLabel(QStringLiteral("👑"), 40, 400, TazraPalette::gold, inside)));
  auto* title =
      new GoldText(QStringLiteral("بطل موريتانيا"), GoldTextStyle{18, 800, Qt::AlignCenter}, inside);
  v->addWidget(title);
  auto* name = outsideLabel(26, 900, TazraPalette::sand, inside);
  name->setObjectName(QStringLiteral("hallNationalName"));
  name->setAlignment(Qt::AlignCenter);
  name->setName(champion.championName);
  v->addWidget(name);
  // The wilaya line is left out when the name is absent or empty.
  if (champion.wilayaName && !champion.wilayaName->isEmpty()) {
    // The wilaya's name is cleaned and isolated inside our own words.
    auto* wilaya = textLabel(QStringLiteral("ولاية ") + outside_text::isolated(*champion.wilayaName), 15, 600,
                             TazraPalette::lightGold, inside);
    wilaya->setObjectName(QStringLiteral("hallNationalWilaya"));
    wilaya->setAlignment(Qt::AlignCenter);
    wilaya->setWordWrap(true);
    v->addWidget(wilaya);
  }
  auto* tournament = outsideLabel(12, 500, TazraPalette::mutedSand, inside);
  tournament->setObjectName(QStringLiteral("hallNationalTournament"));
  tournament->setAlignment(Qt::AlignCenter);
  tournament->setOutsideText(champion.name);
  v->addWidget(tournament);
  GoldenFrameStyle style;
  style.padding = QMargins(18, 14, 18, 16);
  style.margin = QMargins(6, 6, 6, 10);
  // Parented to `_column` here, so the card has an owner even before _show adds it to the layout.
  auto* card = new GoldenFrame(inside, style, _column);
  card->setObjectName(QStringLiteral("hallNational"));
  return card;
}

QWidget* HallOfFameScreen::_section(const QString& heading, const QString& name,
                                    const QList<QWidget*>& rows) {
  // Heading above, framed card below; the object name (for example "hallTop") tells the sections
  // apart.
  auto* section = new QWidget(_column);
  section->setObjectName(name);
  auto* v = new QVBoxLayout(section);
  v->setContentsMargins(0, 6, 0, 0);
  v->setSpacing(6);
  auto* title = sectionHeader(heading, section);
  title->setObjectName(QStringLiteral("hallSectionHeading"));
  v->addWidget(title);
  auto* card = new SectionCard(section);
  auto* inner = new QVBoxLayout(card);
  inner->setContentsMargins(4, 4, 4, 4);
  inner->setSpacing(0);
  // Dividers go only between rows: 3 rows get 2 dividers, and a single row gets none.
  for (int i = 0; i < rows.size(); ++i) {
    if (i > 0) inner->addWidget(new RowDivider(card));
    // The rows come from _row without a parent and are owned by the card from here on.
    rows.at(i)->setParent(card);
    inner->addWidget(rows.at(i));
  }
  v->addWidget(card);
  return section;
}

QWidget* HallOfFameScreen::_row(const QString& mark, const QString& name, const QString& trailing) {
  // Created without a parent; _section reparents it into its card.
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("hallRow"));
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(10, 8, 12, 8);
  h->setSpacing(10);
  QLabel* markLabel = nullptr;
  if (mark.isEmpty()) {
    // The wilayas' champions: a flag in place of a mark.
    markLabel = iconLabel(QStringLiteral("flag"), 20, TazraPalette::lightGold, row);
  } else {
    // The mark is not empty here, so front() is valid. A mark starting with a digit is a place
    // number, drawn at 15 and muted. Any other mark, such as a medal, is drawn at 20 in gold.
    const bool number = mark.front().isDigit();
    markLabel =
        textLabel(mark, number ? 15 : 20, 800, number ? TazraPalette::mutedSand : TazraPalette::gold, row);
  }
  markLabel->setObjectName(QStringLiteral("hallMark"));
  markLabel->setAlignment(Qt::AlignCenter);
  // Medals, numbers and the flag all take the same room, so every row is as tall as the next.
  markLabel->setFixedSize(30, 30);
  h->addWidget(markLabel);
  auto* nameLabel = outsideLabel(15, 700, TazraPalette::sand, row);
  nameLabel->setObjectName(QStringLiteral("hallName"));
  nameLabel->setName(name);
  // Stretch 3 against the trailing text's 2: the name gets the larger share of the spare width.
  h->addWidget(nameLabel, 3);
  auto* end = outsideLabel(12, 500, TazraPalette::mutedSand, row);
  end->setObjectName(QStringLiteral("hallTrailing"));
  // The end of the line: the left under right-to-left.
  end->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
  end->setOutsideText(trailing);
  h->addWidget(end, 2);
  return row;
}
