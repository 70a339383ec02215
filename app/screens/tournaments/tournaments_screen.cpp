/*
 * Builds the hub page with a ranked card and buttons to the tournament list, hall of fame, news
 * centre, daily and weekly missions and leaderboard. A static initialiser registers this screen as
 * its section's factory with DesertScaffold. Each profile change may show a season notice and then
 * rebuilds the whole page, keeping the scroll position. On creation it asks the server for
 * missions and the profile.
 */
#include "screens/tournaments/tournaments_screen.h"

#include <QDateTime>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>

#include "elements/desert_scaffold.h"
#include "elements/scroll_page.h"
#include "messenger.h"
#include "navigator.h"
#include "screens/centre/center_screen.h"
#include "screens/common/profile_notice.h"
#include "screens/hall/hall_of_fame_screen.h"
#include "screens/leaderboard/leaderboard_screen.h"
#include "screens/lobby/lobby_menu_button.h"
#include "screens/missions/mission_card.h"
#include "screens/missions/missions_screen.h"
#include "screens/ranked/ranked_screen.h"
#include "screens/tournaments/hub_ranked_card.h"
#include "screens/tournaments/tournaments_list_screen.h"
#include "services/app_session.h"

namespace {

// Counts the missions MissionCard deems claimable; e.g. three missions with two claimable give 2.
int claimableCount(const QList<Mission>& missions) {
  int n = 0;
  for (const Mission& m : missions) n += MissionCard::claimable(m) ? 1 : 0;
  return n;
}

// Runs during static initialisation; the bool exists only to make the lambda run.
const bool sectionRegistered = [] {
  DesertScaffold::setSectionScreen(TournamentsScreen::kSection, [] { return new TournamentsScreen; });
  return true;
}();

}  // namespace

TournamentsScreen::TournamentsScreen(AppSession* session, QWidget* parent)
    : QWidget(parent), _session(session ? session : &AppSession::instance()) {
  setObjectName(QStringLiteral("tournamentsScreen"));
  _scroll = transparentScrollArea(new QWidget);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(QStringLiteral("البطولات"), _scroll, kSection, false, {}, this));

  // On every profile change, any season event is shown first, then the page is rebuilt.
  connect(&_session->profile(), &ProfileState::changed, this, [this] {
    _showEvent();
    _rebuild();
  });
  _rebuild();
  _session->online().getMissions();
  _session->online().getProfile();
}

// A ready count below 1 leaves the title bare; e.g. 3 appends " • 3 جاهزة".
QString TournamentsScreen::missionsRowText(bool weekly, int ready) {
  const QString title = MissionsScreen::titleFor(weekly);
  if (ready < 1) return title;
  return title + QStringLiteral(" • %1 جاهزة").arg(ready);
}

void TournamentsScreen::_rebuild() {
  const ProfileState& profile = _session->profile();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("hubContent"));
  content->setMaximumWidth(kContentWidth);
  auto* col = new QVBoxLayout(content);
  // Room at the sides and the top for the cards' glow, which the column would cut.
  col->setContentsMargins(14, 10, 14, 24);
  col->setSpacing(4);
  // The ranked card is built against the current time.
  col->addWidget(hub_ranked_card::build(
      profile, QDateTime::currentMSecsSinceEpoch(), [this] { openRanked(); }, content));

  struct Row {
    const char* name;
    QString icon, title, subtitle;
    std::function<void()> tap;
  };
  const QList<Row> rows{
      {"hubTournaments", QStringLiteral("emoji_events"), QStringLiteral("البطولات"),
       QStringLiteral("بطولات بجوائز من البعرة والعود"), [this] { openTournaments(); }},
      {"hubHallOfFame", QStringLiteral("workspace_premium"), QStringLiteral("قاعة المشاهير"),
       QStringLiteral("أبطال البطولات السابقة"), [this] { openHallOfFame(); }},
      {"hubCentre", QStringLiteral("campaign"), QStringLiteral("مركز تازرا"),
       QStringLiteral("الأخبار والفعاليات"), [this] { openCentre(); }},
      {"hubDailyMissions", QStringLiteral("wb_sunny"),
       missionsRowText(false, claimableCount(profile.dailyMissions())), QStringLiteral("تتجدّد كل يوم"),
       [this] { openMissions(false); }},
      {"hubWeeklyMissions", QStringLiteral("calendar_month"),
       missionsRowText(true, claimableCount(profile.weeklyMissions())), QStringLiteral("تتجدّد كل أسبوع"),
       [this] { openMissions(true); }},
      {"hubLeaderboard", QStringLiteral("leaderboard"), QStringLiteral("لوحة المتصدرين"),
       QStringLiteral("أعلى اللاعبين تصنيفاً"), [this] { openLeaderboard(); }},
  };
  // Each row becomes a menu button, named after the row's name and wired to its tap.
  for (const Row& r : rows) {
    auto* button = new LobbyMenuButton(r.icon, r.title, r.subtitle, content);
    button->setObjectName(QString::fromLatin1(r.name));
    connect(button, &QAbstractButton::clicked, this, r.tap);
    col->addWidget(button);
  }
  col->addStretch(1);

  // The scroll position is read before the page is swapped and set again afterwards, so a rebuild
  // keeps the view in place; the old page is deleted later.
  const int scrolled = _scroll->verticalScrollBar()->value();
  if (QWidget* old = _scroll->takeWidget()) old->deleteLater();
  QWidget* page = centredColumn(content, QMargins(0, 0, 0, 0));
  page->setAutoFillBackground(false);
  _scroll->setWidget(page);
  page->setAutoFillBackground(false);
  _scroll->verticalScrollBar()->setValue(scrolled);
}

// Only "season" events are shown, for kSeasonNoticeMs; _lastNotice keeps the last one shown.
void TournamentsScreen::_showEvent() {
  if (auto shown = showProfileEvent(this, _session->profile(), {QStringLiteral("season")}, kSeasonNoticeMs))
    _lastNotice = *shown;
}

void TournamentsScreen::openRanked() {
  openRankedScreen(this, _session);
}

void TournamentsScreen::openTournaments() {
  openTournamentsListScreen(this, _session);
}

void TournamentsScreen::openHallOfFame() {
  openHallOfFameScreen(this, _session);
}

void TournamentsScreen::openCentre() {
  openCenterScreen(this, _session);
}

void TournamentsScreen::openMissions(bool weekly) {
  openMissionsScreen(this, weekly, _session);
}

void TournamentsScreen::openLeaderboard() {
  openLeaderboardScreen(this, _session);
}

// The lambda keeps the created screen so it can be returned; it stays null outside the app shell.
TournamentsScreen* openTournamentsScreen(QWidget* from, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  TournamentsScreen* screen = nullptr;
  nav->push([&]() -> QWidget* { return screen = new TournamentsScreen(session); });
  return screen;
}
