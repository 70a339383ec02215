// `home`: the home screen with a sample guest (phone layout below 900 wide, desktop layout above).

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include "app.h"
#include "screens/home/home_screen.h"
#include "screens/home/live_panels.h"
#include "screens/home/play_tile.h"
#include "services/app_session.h"
#include "snap_registry.h"
#include "snap_session.h"

namespace {

// Renders HomeScreen inside TazraApp with the shared sample AppSession. Optional profile data,
// live panel data, a navigation tab and the finished tile appearance are applied in that order.
// The app is shown off screen and events are processed first. The size then reaches the home
// screen, which builds either its phone or desktop layout. Only after that are children such as
// LivePanels searched for. Panel data is given only when the desktop layout created LivePanels;
// otherwise --panels has no effect.
QImage renderHome(const SnapRequest& req, QString* error) {
  // The session is shared between renders, so a profile given by an earlier render is still there.
  AppSession& session = snapSampleSession();
  if (req.has(QStringLiteral("loaded"))) {
    session.profile().handle(QJsonObject{{"type", "profile"},
                                         {"publicId", "TZ-48213"},
                                         {"name", "سالم"},
                                         {"wallet", QJsonObject{{"baraa", 1250}, {"oud", 7}}}});
  }
  bool ok = true;
  // Default 0 and range 0..4; a value outside that range, or one that is not a number, sets ok to
  // false.
  const int tab = req.intValue(QStringLiteral("tab"), 0, 0, 4, &ok);
  if (!ok) {
    *error = QStringLiteral("--tab wants 0..4");
    return {};
  }
  // The factory captures the session by reference, so the home screen gets the same session that
  // holds the profile.
  auto* app = new TazraApp([&session] { return new HomeScreen(&session); });
  app->resize(req.size);
  // Shown off screen first so the size reaches the home screen and it settles on its layout.
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  if (req.has(QStringLiteral("panels"))) {
    // findChild returns null in the phone layout, which has no panels, and the block is then
    // skipped.
    if (auto* panels = app->findChild<LivePanels*>()) {
      QJsonArray entries;
      QStringList names{"الشيخ", "مريم", "أحمد", "فاطمة", "سيدي"};
      QString first = QStringLiteral("محمد"), second = QStringLiteral("عائشة");
      if (req.has(QStringLiteral("hostile"))) {
        // Names as a hostile player might choose them: they must stay plain text and in their place.
        names = QStringList{QStringLiteral("<b>Bob</b> <img src=/usr/share/pixmaps/debian-logo.png>"),
                            QStringLiteral("\u202Eevil name"), QStringLiteral("Bob!"), QString(300, u'W'),
                            QStringLiteral("سيدي\u2069\u2069 ١٢")};
        first = QStringLiteral("\u202Eevil");
        second = QStringLiteral("Bob!");
      }
      const char* tiers[] = {"legend", "master", "diamond", "platinum", "gold"};
      for (int i = 0; i < 5; ++i)
        entries.append(QJsonObject{{"rank", i + 1},
                                   {"name", names[i]},
                                   {"tier", tiers[i]},
                                   {"division", 1},
                                   {"rp", 2400 - 180 * i}});
      panels->handle(QJsonObject{{"type", "leaderboard"}, {"scope", "all"}, {"entries", entries}});
      panels->handle(QJsonObject{
          {"type", "matches_list"},
          {"matches",
           QJsonArray{QJsonObject{{"gameId", "g1"}, {"p1Name", first}, {"p2Name", second}, {"spectators", 3}},
                      QJsonObject{{"gameId", "g2"}, {"p1Name", "يحيى"}, {"p2Name", "خديجة"}}}}});
    }
  }
  if (tab > 0)
    if (auto* home = app->findChild<HomeScreen*>()) home->onTab(tab);
  // Brings each play tile to the end of its appearance, so the snapshot does not catch one partway
  // through.
  for (PlayTile* tile : app->findChildren<PlayTile*>()) tile->finishAppearance();
  return snapWidget(app, req);
}

const bool registered =
    registerSnap({QStringLiteral("home"),
                  QStringLiteral("  --loaded      the profile has arrived (public code and balances)\n"
                                 "  --panels      sample leaders and live games in the desktop panels\n"
                                 "  --hostile     with --panels: names trying markup, overrides and length\n"
                                 "  --tab N       tap navigation item N (4 opens settings)\n"),
                  renderHome});

}  // namespace
