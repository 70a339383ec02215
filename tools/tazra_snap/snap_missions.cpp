// `missions`: the daily or weekly missions screen with a sample list (ready, under way, past the target,
// claimed), while waiting for the list, or with a claim's notice. `competitions`: the competitions hub for a
// few standings, with missions ready in both periods.

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>

#include "app.h"
#include "navigator.h"
#include "screens/missions/missions_screen.h"
#include "screens/tournaments/tournaments_screen.h"
#include "services/app_session.h"
#include "snap_registry.h"
#include "snap_session.h"

namespace {

// Builds one mission as the JSON object that the profile's "missions" message carries. claimed
// defaults to false, so only an entry that passes true is marked claimed.
QJsonObject mission(const char* id, const char* period, const QString& title, const QString& desc, int target,
                    int progress, const char* state, int baraa, int oud, bool claimed = false) {
  return QJsonObject{{"id", id},         {"period", period},     {"title", title}, {"desc", desc},
                     {"target", target}, {"progress", progress}, {"state", state}, {"baraa", baraa},
                     {"oud", oud},       {"claimed", claimed}};
}

// Daily and weekly missions share one array, and the --weekly flag opens the screen on one period.
// The entries cover ready, active, claimed (daily_ranked) and progress past the target
// (daily_moves: 57 of 40 while still "active"). Two entries have an empty desc.
QJsonArray sampleMissions() {
  return QJsonArray{
      mission("daily_play3", "daily", QStringLiteral("العب 3 مباريات"),
              QStringLiteral("العب ثلاث مباريات أونلاين اليوم"), 3, 3, "ready", 60, 0),
      mission("daily_win2", "daily", QStringLiteral("اربح مباراتين"), QStringLiteral("اربح مباراتين أونلاين"),
              2, 1, "active", 100, 0),
      mission("daily_gift", "daily", QStringLiteral("أرسل هدية"), QStringLiteral("أرسل هدية لخصمك في مباراة"),
              1, 1, "ready", 0, 1),
      mission("daily_ranked", "daily", QStringLiteral("اربح مباراة مصنّفة"),
              QStringLiteral("فوز واحد في اللعب المصنّف"), 1, 1, "ready", 80, 1, true),
      mission("daily_moves", "daily", QStringLiteral("حرّك 40 قطعة"), QString(), 40, 57, "active", 30, 0),
      mission("weekly_play20", "weekly", QStringLiteral("العب 20 مباراة"),
              QStringLiteral("عشرون مباراة أونلاين هذا الأسبوع"), 20, 13, "active", 400, 2),
      mission("weekly_win10", "weekly", QStringLiteral("اربح 10 مباريات"), QStringLiteral("عشرة انتصارات"),
              10, 10, "ready", 600, 5),
      mission("weekly_ranked5", "weekly", QStringLiteral("اربح 5 مباريات مصنّفة"), QString(), 5, 0, "active",
              300, 3),
  };
}

QImage renderMissions(const SnapRequest& req, QString* error) {
  bool ok = true;
  // --scroll defaults to 0 and must lie in 0..5000. When intValue clears ok, the request fails
  // with a message in error and an empty image.
  const int scroll = req.intValue(QStringLiteral("scroll"), 0, 0, 5000, &ok);
  if (!ok) {
    *error = QStringLiteral("--scroll wants 0..5000");
    return {};
  }
  // The profile is filled before the app exists, so the screen finds a named player as soon as it
  // opens.
  AppSession& session = snapSampleSession();
  session.profile().handle(QJsonObject{{"type", "profile"}, {"publicId", "TZ-48213"}, {"name", "سالم"}});
  // With --waiting, no missions message is delivered at all, which leaves the profile without a
  // list when the screen opens.
  if (!req.has(QStringLiteral("waiting")))
    session.profile().handle(QJsonObject{{"type", "missions"}, {"missions", sampleMissions()}});

  // The app's root content is a bare widget, and the missions screen is opened on top of it
  // through the navigator. The app is shown with WA_DontShowOnScreen and given one event pass, so
  // it takes its size and lays out without a window appearing.
  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  MissionsScreen* screen =
      openMissionsScreen(app->navigator()->current(), req.has(QStringLiteral("weekly")), &session);
  // The claim result arrives after the screen is open, so the screen is already there to receive
  // it. The result reports a claim of all missions, two of them, for 60 baraa and 1 oud.
  if (req.has(QStringLiteral("notice")))
    session.profile().handle(QJsonObject{{"type", "mission_result"},
                                         {"status", "ok"},
                                         {"all", true},
                                         {"count", 2},
                                         {"baraa", 60},
                                         {"oud", 1}});
  // Scrolling is tried only for a positive value and only when the screen holds a scroll area.
  // Otherwise the picture shows the top.
  if (scroll > 0)
    if (auto* area = screen->findChild<QScrollArea*>()) {
      // The extra event passes let the area's content lay out first. QScrollBar clamps setValue to
      // its current range, so a value set before layout could be cut short.
      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
      area->verticalScrollBar()->setValue(scroll);
    }
  return snapWidget(app, req);
}

QImage renderCompetitions(const SnapRequest& req, QString* error) {
  // Sample rank records keyed by the --standing value. new and placement carry inPlacement and no
  // tier, while divided and summit carry a tier, a division and rank points.
  static const QMap<QString, QJsonObject> standings{
      {QStringLiteral("new"), QJsonObject{{"games", 0}, {"inPlacement", true}}},
      {QStringLiteral("placement"), QJsonObject{{"games", 3}, {"wins", 2}, {"inPlacement", true}}},
      {QStringLiteral("divided"), QJsonObject{{"tier", "gold"},
                                              {"division", 2},
                                              {"rp", 64},
                                              {"games", 24},
                                              {"wins", 15},
                                              {"streak", 3},
                                              {"season", 4}}},
      {QStringLiteral("summit"), QJsonObject{{"tier", "grand_master"},
                                             {"division", 0},
                                             {"rp", 12345},
                                             {"rpToNext", 600},
                                             {"games", 9876},
                                             {"wins", 5432},
                                             {"streak", 123},
                                             {"season", 4}}},
  };
  // The standing defaults to divided, and any key outside the map is refused with the list of
  // accepted values.
  const QString standing = req.value(QStringLiteral("standing"), QStringLiteral("divided"));
  if (!standings.contains(standing)) {
    *error = QStringLiteral("--standing wants new, placement, divided or summit");
    return {};
  }
  AppSession& session = snapSampleSession();
  // The chosen rank goes into the profile with a season end set relative to now. With --hours it
  // is 5 × 3,600,000 + 1,800,000 ms, five and a half hours ahead. Otherwise it is 216 × 3,600,000
  // + 1,800,000 ms, nine days and half an hour ahead.
  session.profile().handle(QJsonObject{
      {"type", "profile"},
      {"publicId", "TZ-48213"},
      {"name", "سالم"},
      {"rank", standings.value(standing)},
      {"seasonEndsAt", QDateTime::currentMSecsSinceEpoch() +
                           (req.has(QStringLiteral("hours")) ? 5 : 9 * 24) * 3600000LL + 1800000}});
  // Missions are delivered here too, in both periods, so the hub has ready missions to show.
  session.profile().handle(QJsonObject{{"type", "missions"}, {"missions", sampleMissions()}});
  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  openTournamentsScreen(app->navigator()->current(), &session);
  // The season reward comes in a later profile message, after the hub is open. It carries 400
  // baraa, 1 oud and gold as the peak tier.
  if (req.has(QStringLiteral("notice")))
    session.profile().handle(
        QJsonObject{{"type", "profile"},
                    {"seasonReward", QJsonObject{{"baraa", 400}, {"oud", 1}, {"peakTier", "gold"}}}});
  return snapWidget(app, req);
}

// Registration runs while this file's statics are initialised. Each entry pairs a snap name, its
// option help and the function that draws it.
const bool registered =
    registerSnap({QStringLiteral("missions"),
                  QStringLiteral("  --weekly   the weekly list (else the daily one)\n"
                                 "  --waiting  no list from the server yet\n"
                                 "  --notice   a claim-all's notice\n"
                                 "  --scroll N scrolled down by N pixels\n"),
                  renderMissions}) &&
    registerSnap({QStringLiteral("competitions"),
                  QStringLiteral("  --standing new|placement|divided|summit   (divided: gold II)\n"
                                 "  --hours    the season ends within hours\n"
                                 "  --notice   the season's end with its reward\n"),
                  renderCompetitions});

}  // namespace
