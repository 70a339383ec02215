/*
 * Lists one period's missions, read from the session's profile. The constructor wraps a scroll
 * area in the scaffold, rebuilds its content on every profile change and asks the server for the
 * missions. Claims only send requests. The screen shows results when the profile changes, first as
 * a notice filtered to mission events and then as a full redraw. openMissionsScreen builds the
 * screen through the navigator's push.
 */
#include "screens/missions/missions_screen.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "elements/desert_scaffold.h"
#include "elements/gold_button.h"
#include "elements/gold_text.h"
#include "elements/scroll_page.h"
#include "messenger.h"
#include "navigator.h"
#include "progress_ring.h"
#include "screens/common/coming_soon.h"
#include "screens/common/profile_notice.h"
#include "screens/missions/mission_card.h"
#include "screens/settings/settings_rows.h"
#include "services/app_session.h"
#include "theme.h"

// A null session falls back to AppSession::instance(), so _session is never null afterwards.
MissionsScreen::MissionsScreen(bool weekly, AppSession* session, QWidget* parent)
    : QWidget(parent), _weekly(weekly), _session(session ? session : &AppSession::instance()) {
  setObjectName(weekly ? QStringLiteral("weeklyMissionsScreen") : QStringLiteral("dailyMissionsScreen"));
  // The scroll area outlives the rebuilds; only the widget inside it is replaced.
  _scroll = transparentScrollArea(new QWidget);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(titleFor(weekly), _scroll, -1, true, {}, this));

  // Each profile change shows any pending mission notice before the content is redrawn.
  connect(&_session->profile(), &ProfileState::changed, this, [this] {
    _showEvent();
    _rebuild();
  });
  // The first build happens before the request, so the waiting ring shows at once while the list
  // is still empty.
  _rebuild();
  _session->online().getMissions();
}

QString MissionsScreen::titleFor(bool weekly) {
  return weekly ? QStringLiteral("المهام الأسبوعية") : QStringLiteral("المهام اليومية");
}

QString MissionsScreen::claimAllText(int ready) {
  return QStringLiteral("استلام كل الجاهز (%1)").arg(ready);
}

QList<Mission> MissionsScreen::shown() const {
  const ProfileState& profile = _session->profile();
  return _weekly ? profile.weeklyMissions() : profile.dailyMissions();
}

int MissionsScreen::readyCount() const {
  int n = 0;
  // Only the shown period counts: 2 claimable of 5 daily missions gives 2.
  for (const Mission& m : shown()) n += MissionCard::claimable(m) ? 1 : 0;
  return n;
}

void MissionsScreen::claim(const QString& missionId) {
  // Nothing changes locally; the card updates only when the profile reports the result.
  _session->online().claimMission(missionId);
}

void MissionsScreen::claimAll() {
  // The server decides which ready missions it pays, of either period.
  _session->online().claimAllMissions();
}

void MissionsScreen::_rebuild() {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("missionsContent"));
  content->setMaximumWidth(kContentWidth);
  auto* col = new QVBoxLayout(content);
  // Room at the sides for the ready cards' glow, which the column would cut.
  col->setContentsMargins(14, 8, 14, 24);
  col->setSpacing(6);

  // This tests the missions of both periods, not shown(). When only the other period has entries,
  // no ring is shown, and no heading or cards either.
  if (_session->profile().missions().isEmpty()) {
    // Nothing from the server yet: only the wait.
    col->addSpacing(48);
    auto* ring = new ProgressRing(content);
    ring->setObjectName(QStringLiteral("missionsWaiting"));
    col->addWidget(ring, 0, Qt::AlignHCenter);
  } else {
    const QList<Mission> missions = shown();
    // The button appears only with at least one ready mission, and the count goes into both its
    // text and its accessible name.
    if (const int ready = readyCount(); ready >= 1) {
      auto* all = new GoldButton(
          claimAllText(ready), QStringLiteral("redeem"), [this] { claimAll(); }, 58, content);
      all->setObjectName(QStringLiteral("claimAllButton"));
      all->setAccessibleName(claimAllText(ready));
      col->addWidget(all);
    }
    if (!missions.isEmpty()) {
      auto* heading = new QWidget(content);
      heading->setObjectName(QStringLiteral("missionsHeading"));
      auto* h = new QHBoxLayout(heading);
      h->setContentsMargins(4, 6, 4, 2);
      h->setSpacing(6);
      h->addWidget(iconLabel(_weekly ? QStringLiteral("calendar_month") : QStringLiteral("wb_sunny"), 20,
                             TazraPalette::lightGold, heading));
      h->addWidget(sectionHeader(titleFor(_weekly), heading), 1);
      col->addWidget(heading);
      for (const Mission& m : missions) {
        const QString id = m.id;
        // The id is copied out of the loop variable so that each card's lambda holds its own
        // value.
        col->addWidget(new MissionCard(
            m, [this, id] { claim(id); }, content));
      }
    }
  }
  col->addStretch(1);

  // The scroll position survives a redraw.
  const int scrolled = _scroll->verticalScrollBar()->value();
  // deleteLater puts off deleting the old content until control returns to the event loop, so
  // those widgets stay valid for the rest of the current call chain.
  if (QWidget* old = _scroll->takeWidget()) old->deleteLater();
  QWidget* page = centredColumn(content, QMargins(0, 0, 0, 0));
  page->setAutoFillBackground(false);
  _scroll->setWidget(page);
  // QScrollArea::setWidget turns on the widget's autoFillBackground, so it is switched off again
  // here to keep the page transparent.
  page->setAutoFillBackground(false);
  _scroll->verticalScrollBar()->setValue(scrolled);
}

void MissionsScreen::_showEvent() {
  // Only "mission" events are shown; _lastNotice changes only when a notice was actually shown.
  if (auto shown = showProfileEvent(this, _session->profile(), {QStringLiteral("mission")}, kNoticeMs))
    _lastNotice = *shown;
}

MissionsScreen* openMissionsScreen(QWidget* from, bool weekly, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  // Without a navigator, nothing is built.
  if (!nav) return nullptr;
  MissionsScreen* screen = nullptr;
  // The factory writes into `screen` by reference, so the result is non-null only if push calls
  // the factory before returning.
  nav->push([&]() -> QWidget* { return screen = new MissionsScreen(weekly, session); });
  return screen;
}
