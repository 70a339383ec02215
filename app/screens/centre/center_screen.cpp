/*
 * Shows the server's centre noticeboard on one of three stacked pages: a progress ring until the
 * first well-formed "center" message, an empty state when that snapshot is empty, and otherwise a
 * scrolling column of a banner carousel, event cards and news cards. The constructor subscribes to
 * the online service's messages and asks for the centre once. handleMessage swaps in each parsed
 * snapshot, and _show rebuilds the column from it. While the snapshot has events, a one-second
 * timer calls refresh, which hands the clock's time to every EventCard kept in _eventCards.
 */
#include "screens/centre/center_screen.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "elements/desert_scaffold.h"
#include "elements/scroll_page.h"
#include "models/json_read.h"
#include "navigator.h"
#include "screens/centre/banner_carousel.h"
#include "screens/centre/center_cards.h"
#include "screens/centre/picture_loader.h"
#include "screens/common/empty_state.h"
#include "screens/settings/settings_rows.h"
#include "services/app_session.h"
#include "services/online_service.h"
#include "theme.h"

CenterScreen::CenterScreen(OnlineService* online, QWidget* parent)
    : QWidget(parent), _online(online), _clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {
  setObjectName(QStringLiteral("centerScreen"));
  // Pictures come from the game's own server: trusted as the connection to it is.
  _pictures = new PictureLoader(_online ? _online->extraCaCertificates() : QList<QSslCertificate>{}, this);
  // The timer is only configured here; handleMessage starts it once a snapshot with events
  // arrives.
  _tick.setInterval(1000);
  connect(&_tick, &QTimer::timeout, this, &CenterScreen::refresh);

  auto* holder = new QWidget;
  _area = new QStackedLayout(holder);

  // Page order is fixed: 0 is waiting, 1 is empty, 2 is the column. _show selects pages by these
  // indices.
  _area->addWidget(empty_state::waitingPage(QStringLiteral("centerWaiting")));

  _area->addWidget(empty_state::emptyPage(
      iconLabel(QStringLiteral("campaign"), 64, TazraPalette::mutedSand, nullptr),
      QStringLiteral("لا أخبار حالياً"), QStringLiteral("تابعنا — كل جديد عن البطولات والفعاليات سيظهر هنا."),
      QStringLiteral("centerEmpty"), QStringLiteral("centerEmptyHeading")));

  _column = new QWidget;
  _column->setObjectName(QStringLiteral("centerColumn"));
  // The column is capped at kContentWidth (440) and centred, so wide windows keep cards at a
  // readable width.
  _column->setMaximumWidth(kContentWidth);
  _columnLayout = new QVBoxLayout(_column);
  _columnLayout->setContentsMargins(0, 8, 0, 28);
  _columnLayout->setSpacing(6);
  _area->addWidget(transparentScrollArea(centredColumn(_column, QMargins(10, 0, 10, 0))));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(QStringLiteral("مركز تازرا"), holder, -1, true, {}, this));

  // Without a service no message ever arrives, and the screen stays on the waiting page unless
  // handleMessage is called directly.
  if (_online) {
    connect(_online, &OnlineService::messages, this, &CenterScreen::handleMessage);
    // With the line down the request is dropped and the indicator stays; reopening asks again.
    _online->getCenter();
  }
  // _snapshot is still empty here, so this selects the waiting page.
  _show();
}

CenterScreen* openCenterScreen(QWidget* from, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  AppSession* s = session ? session : &AppSession::instance();
  CenterScreen* screen = nullptr;
  // The factory fills `screen` only if the navigator runs it before push returns; otherwise the
  // function returns null.
  nav->push([&]() -> QWidget* { return screen = new CenterScreen(&s->online()); });
  return screen;
}

void CenterScreen::setClock(std::function<qint64()> clock) {
  _clock = std::move(clock);
  // Redraws at once so the cards show the new clock's time without waiting for the next tick.
  refresh();
}

void CenterScreen::handleMessage(const QJsonObject& message) {
  // The subscription delivers every server message, so any type other than "center" is skipped
  // here.
  if (json_read::text(message, QStringLiteral("type")) != QLatin1String("center")) return;
  std::optional<CenterSnapshot> snapshot = CenterSnapshot::fromJson(message);
  if (!snapshot) return;  // what is shown stays
  _snapshot = std::move(snapshot);
  // The timer is stopped first, so a snapshot without events leaves it off, and a snapshot with
  // events restarts its one-second interval.
  _tick.stop();
  if (!_snapshot->events.isEmpty()) _tick.start();
  _show();
}

void CenterScreen::refresh() {
  const qint64 now = _clock();
  // as_const keeps the loop from detaching the shared list. With no cards, only the widget is
  // repainted.
  for (EventCard* card : std::as_const(_eventCards)) card->refresh(now);
  update();
}

QWidget* CenterScreen::_heading(const QString& icon, const QString& text, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(6, 12, 6, 2);
  h->setSpacing(8);
  h->addWidget(iconLabel(icon, 20, TazraPalette::gold, row));
  auto* title = sectionHeader(text, row);
  title->setObjectName(QStringLiteral("centerHeading"));
  h->addWidget(title, 1);
  return row;
}

void CenterScreen::_show() {
  // The card pointers are dropped first because the widgets they point to are deleted just below,
  // and refresh must not reach them.
  _eventCards.clear();
  // takeAt(0) is repeated until the layout is empty. The stretch item has no widget and is only
  // deleted. Widgets are hidden so they vanish now, and they are deleted on the next turn of the
  // event loop.
  while (QLayoutItem* item = _columnLayout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (!_snapshot) {
    _area->setCurrentIndex(0);
    return;
  }
  if (_snapshot->isEmpty()) {
    _area->setCurrentIndex(1);
    return;
  }
  // The time is read once, so every new card starts from the same moment.
  const qint64 now = _clock();
  if (!_snapshot->banners.isEmpty())
    _columnLayout->addWidget(new BannerCarousel(_snapshot->banners, _pictures, _column));
  if (!_snapshot->events.isEmpty()) {
    _columnLayout->addWidget(
        _heading(QStringLiteral("local_fire_department"), QStringLiteral("الفعاليات"), _column));
    for (const LiveEvent& e : _snapshot->events) {
      auto* card = new EventCard(e, now, _column);
      _eventCards.append(card);
      _columnLayout->addWidget(card);
    }
  }
  if (!_snapshot->news.isEmpty()) {
    _columnLayout->addWidget(_heading(QStringLiteral("campaign"), QStringLiteral("أحدث الأخبار"), _column));
    for (const NewsItem& n : _snapshot->news) _columnLayout->addWidget(new NewsCard(n, _pictures, _column));
  }
  // The stretch pushes the cards to the top when they are shorter than the page.
  _columnLayout->addStretch(1);
  _area->setCurrentIndex(2);
}
