/*
 * Shows the server's tournament list in a stacked area that starts on a progress ring and switches
 * to the scrolling list on the first "tournaments" message. handleMessage is the one entry for
 * server replies: it rebuilds the cards, greets a champion, or ends a code search flagged by
 * _searchPending. A timer started with the first list pushes the current time into every card.
 * Opening a child page sets _awaitingReturn, and the navigator's routesChanged then asks for a
 * fresh list once this screen is current again.
 */
#include "screens/tournaments/tournaments_list_screen.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "elements/desert_scaffold.h"
#include "elements/gold_button.h"
#include "elements/scroll_page.h"
#include "models/json_read.h"
#include "navigator.h"
#include "progress_ring.h"
#include "screens/common/coming_soon.h"
#include "screens/settings/settings_rows.h"
#include "screens/tournaments/create_tournament_screen.h"
#include "screens/tournaments/tournament_card.h"
#include "screens/tournaments/tournament_dialogs.h"
#include "screens/tournaments/tournament_nav.h"
#include "services/app_session.h"
#include "services/online_service.h"
#include "theme.h"

namespace {
qint64 nowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}
}  // namespace

TournamentsListScreen::TournamentsListScreen(AppSession* session, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tournamentsListScreen"));
  // A null session falls back to the shared instance; _online is a QPointer, so later uses still
  // check it.
  _session = session ? session : &AppSession::instance();
  _online = &_session->online();

  auto* holder = new QWidget;
  // Index 0 is the waiting page, index 1 the list; _show switches to 1.
  _area = new QStackedLayout(holder);
  auto* waiting = new QWidget;
  waiting->setObjectName(QStringLiteral("tournamentsWaiting"));
  auto* waitCol = new QVBoxLayout(waiting);
  waitCol->addSpacing(60);
  waitCol->addWidget(new ProgressRing(waiting), 0, Qt::AlignHCenter);
  waitCol->addStretch(1);
  _area->addWidget(waiting);

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("tournamentsContent"));
  content->setMaximumWidth(kContentWidth);
  auto* col = new QVBoxLayout(content);
  // Room at the sides for the cards' glow, which the column would cut.
  col->setContentsMargins(10, 8, 10, 24);
  col->setSpacing(6);
  auto* buttons = new QBoxLayout(QBoxLayout::LeftToRight);
  _buttons = buttons;
  buttons->setSpacing(10);
  auto* create = new GoldButton(
      QStringLiteral("أنشئ بطولة"), QStringLiteral("add"), [this] { openCreate(); }, 56, content);
  create->setObjectName(QStringLiteral("createTournamentButton"));
  auto* code = new GoldButton(
      QStringLiteral("انضمّ بكود"), QStringLiteral("vpn_key"), [this] { openCodeDialog(); }, 56, content);
  code->setObjectName(QStringLiteral("joinByCodeButton"));
  buttons->addWidget(create, 1);
  buttons->addWidget(code, 1);
  // Both buttons' minimum widths plus the 10 px spacing; resizeEvent compares the screen width
  // against this.
  _buttonsWidth = create->minimumSizeHint().width() + code->minimumSizeHint().width() + 10;
  col->addLayout(buttons);
  _cards = new QVBoxLayout;
  _cards->setSpacing(6);
  col->addLayout(_cards);
  col->addStretch(1);
  _area->addWidget(transparentScrollArea(centredColumn(content)));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(QStringLiteral("البطولات"), holder, -1, true, {}, this));

  // Configured here but not started; the first list starts it.
  _refresh.setInterval(kRefreshMs);
  connect(&_refresh, &QTimer::timeout, this, &TournamentsListScreen::_tick);
  connect(_online, &OnlineService::messages, this, &TournamentsListScreen::handleMessage);
  _request();
}

QList<TournamentCard*> TournamentsListScreen::cards() const {
  QList<TournamentCard*> out;
  for (int i = 0; i < _cards->count(); ++i)
    if (auto* c = qobject_cast<TournamentCard*>(_cards->itemAt(i)->widget())) out << c;
  return out;
}

// A phone's narrowest column has no room for the two buttons side by side: they go one above the other.
void TournamentsListScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Side by side needs 40 px beyond the buttons' width; e.g. 300 px of buttons needs a screen at
  // least 340 px wide, or they stack.
  const bool side = width() >= _buttonsWidth + 40;
  // Side by side as a QHBoxLayout lays them, mirrored right to left: the first at the right.
  _buttons->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void TournamentsListScreen::_request() {
  if (_online) _online->getTournaments();
}

void TournamentsListScreen::handleMessage(const QJsonObject& message) {
  const QString type = json_read::text(message, QStringLiteral("type"));
  // Replaces the whole list; the clock is started only if it is not already running.
  if (type == QLatin1String("tournaments")) {
    QList<Tournament> list;
    for (const QJsonObject& o :
         json_read::objects(json_read::array(message, QStringLiteral("tournaments")))) {
      // A malformed record drops the whole message: the list shown stays as it was.
      const auto t = Tournament::fromJson(o);
      if (!t) return;
      list << *t;
    }
    _tournaments = list;
    _show();
    if (!_refresh.isActive()) _refresh.start();
  } else if (type == QLatin1String("tournament_won")) {
    // Missing prize fields count as zero.
    const auto baraa = json_read::integer(message, QStringLiteral("prizeBaraa"));
    const auto oud = json_read::integer(message, QStringLiteral("prizeOud"));
    // The dialog is parented to this screen; the list is then asked for again.
    new TournamentWonDialog(json_read::text(message, QStringLiteral("name")), baraa.value_or(0),
                            oud.value_or(0), this);
    _request();
  } else if (type == QLatin1String("tournament") && _searchPending) {
    _searchPending = false;
    const QJsonValue id =
        json_read::object(message, QStringLiteral("tournament")).value(QStringLiteral("id"));
    // JSON numbers read as doubles. A missing or non-numeric id opens nothing, but the search is
    // still cleared.
    if (id.isDouble()) openDetail(static_cast<qint64>(id.toDouble()));
  } else if (type == QLatin1String("tournament_result") && _searchPending &&
             json_read::text(message, QStringLiteral("status")) == QLatin1String("no_code")) {
    // Only the no_code status ends the search; other results leave it pending.
    _searchPending = false;
    showNotice(this, QStringLiteral("لا بطولة بهذا الكود"), 4000);
  }
}

void TournamentsListScreen::_show() {
  // Each old card is hidden at once and released through deleteLater, while its layout item is
  // deleted directly.
  while (QLayoutItem* item = _cards->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  QWidget* parent = _cards->parentWidget();
  // Only reached after a list was stored, so the optional holds a value.
  if (_tournaments->isEmpty()) {
    _cards->addWidget(_empty(parent));
  } else {
    // One timestamp for every card, so they all start from the same time.
    const qint64 now = nowMs();
    for (const Tournament& t : *_tournaments) {
      auto* card = new TournamentCard(t, now, parent);
      const qint64 id = t.id;
      // Only the id is captured for the tap.
      card->setTapAction([this, id] { openDetail(id); });
      _cards->addWidget(card);
    }
  }
  _area->setCurrentIndex(1);
}

QWidget* TournamentsListScreen::_empty(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("tournamentsEmpty"));
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 40, 0, 0);
  col->setSpacing(6);
  col->addWidget(iconLabel(QStringLiteral("emoji_events"), 64, TazraPalette::mutedSand, box), 0,
                 Qt::AlignHCenter);
  for (const QString& line :
       {QStringLiteral("لا بطولات مجدولة حالياً."), QStringLiteral("ترقّب البطولات الأسبوعية بجوائز 🏆")}) {
    auto* l = textLabel(line, 15, 600, TazraPalette::mutedSand, box);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    col->addWidget(l);
  }
  return box;
}

// Each tick gives every card the same current time.
void TournamentsListScreen::_tick() {
  const qint64 now = nowMs();
  for (TournamentCard* c : cards()) c->setNow(now);
}

void TournamentsListScreen::openCreate() {
  _childOpened(openCreateTournamentScreen(this, _session));
}

void TournamentsListScreen::openCodeDialog() {
  auto* dialog = new TournamentCodeDialog(this);
  connect(dialog, &TournamentCodeDialog::searched, this, &TournamentsListScreen::search);
}

// Trims and drops an empty code, then sends it in capitals; e.g. " ab12 " goes out as "AB12".
void TournamentsListScreen::search(const QString& code) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return;
  _searchPending = true;
  if (_online) _online->findTournament(trimmed.toUpper());
}

void TournamentsListScreen::openDetail(qint64 id) {
  _childOpened(openTournamentDetail(this, id));
}

// Nothing is awaited if the child did not open; UniqueConnection keeps repeated openings from
// connecting twice.
void TournamentsListScreen::_childOpened(QWidget* child) {
  Navigator* nav = Navigator::of(this);
  if (!child || !nav) return;
  _awaitingReturn = true;
  connect(nav, &Navigator::routesChanged, this, &TournamentsListScreen::_routesChanged, Qt::UniqueConnection);
}

// Whatever the child did there (registered, created, withdrew), the list may have changed.
void TournamentsListScreen::_routesChanged() {
  Navigator* nav = Navigator::of(this);
  // Route changes while another page is on top are ignored; the first time this screen is current
  // after a child, it asks for the list once.
  if (!_awaitingReturn || !nav || nav->current() != this) return;
  _awaitingReturn = false;
  _request();
}

// The lambda keeps the created screen so it can be returned; it stays null if the factory never
// runs.
TournamentsListScreen* openTournamentsListScreen(QWidget* from, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  TournamentsListScreen* screen = nullptr;
  nav->push([&]() -> QWidget* { return screen = new TournamentsListScreen(session); });
  return screen;
}
