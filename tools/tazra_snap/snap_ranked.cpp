// `ranked`: the ranked screen for a few standings, scrolled to any part of it, with the promotion notice.

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>

#include "app.h"
#include "navigator.h"
#include "screens/ranked/ranked_screen.h"
#include "services/app_session.h"
#include "snap_registry.h"
#include "snap_session.h"

namespace {

// Validates the options first, setting `error` and returning a null image before anything is
// built. It then fills the shared sample session's profile and opens the ranked screen over a
// blank home page. Last, it can send a promoting result and scroll.
QImage renderRanked(const SnapRequest& req, QString* error) {
  // Rank objects keyed by the --standing value; the lookup below both validates the option and
  // supplies the profile's `rank`.
  static const QMap<QString, QJsonObject> standings{
      {QStringLiteral("new"), QJsonObject{{"games", 0}, {"inPlacement", true}}},
      {QStringLiteral("placement"), QJsonObject{{"games", 3}, {"wins", 2}, {"inPlacement", true}}},
      {QStringLiteral("divided"), QJsonObject{{"tier", "gold"},
                                              {"division", 2},
                                              {"rp", 64},
                                              {"games", 24},
                                              {"wins", 15},
                                              {"streak", 3},
                                              {"shield", 2},
                                              {"season", 4}}},
      {QStringLiteral("summit"), QJsonObject{{"tier", "grand_master"},
                                             {"division", 0},
                                             {"rp", 420},
                                             {"rpToNext", 600},
                                             {"games", 140},
                                             {"wins", 101},
                                             {"season", 4}}},
  };
  const QString standing = req.value(QStringLiteral("standing"), QStringLiteral("divided"));
  bool ok = true;
  // Anything that is not an integer in 0..5000, e.g. 6000, turns `ok` false and returns the
  // fallback 0, so the check below reports it.
  const int scroll = req.intValue(QStringLiteral("scroll"), 0, 0, 5000, &ok);
  if (!standings.contains(standing) || !ok) {
    *error = QStringLiteral("--standing wants new, placement, divided or summit; --scroll 0..5000");
    return {};
  }
  AppSession& session = snapSampleSession();
  QJsonObject profile{{"type", "profile"},
                      {"publicId", "TZ-48213"},
                      {"name", "سالم"},
                      {"rank", standings.value(standing)},
                      {"seasonEndsAt", QDateTime::currentMSecsSinceEpoch() + 9 * 86400000LL + 3600000}};
  if (req.has(QStringLiteral("history")))
    profile.insert(
        "seasonHistory",
        QJsonArray{
            QJsonObject{{"season", 3}, {"peakTier", "platinum"}, {"rewardBaraa", 700}, {"rewardOud", 2}},
            QJsonObject{{"season", 2}, {"peakTier", "silver"}, {"rewardBaraa", 200}},
            QJsonObject{{"season", 1}}});
  session.profile().handle(profile);

  // Shown offscreen at the picture's size and given one event pass before the ranked screen is
  // opened on the navigator's current page.
  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  RankedScreen* screen = openRankedScreen(app->navigator()->current(), &session);
  if (req.has(QStringLiteral("notice")))
    session.profile().handle(QJsonObject{
        {"type", "profile_update"},
        {"reason", "match"},
        {"ranked", true},
        {"baraaAwarded", 60},
        {"rank",
         QJsonObject{
             {"tier", "gold"}, {"division", 1}, {"rp", 4}, {"games", 25}, {"wins", 16}, {"season", 4}}}});
  // setValue is clamped to the scroll bar's range, so a value past the page's end stops at the
  // bottom; with no scroll area nothing scrolls.
  if (scroll > 0)
    if (auto* area = screen->findChild<QScrollArea*>()) {
      // The scroll range is known once the page is laid out.
      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
      area->verticalScrollBar()->setValue(scroll);
    }
  return snapWidget(app, req);
}

const bool registered =
    registerSnap({QStringLiteral("ranked"),
                  QStringLiteral("  --standing new|placement|divided|summit   (divided: gold II)\n"
                                 "  --history  three past seasons\n"
                                 "  --notice   a ranked win that promotes, with its notice\n"
                                 "  --scroll N scrolled down by N pixels\n"),
                  renderRanked});

}  // namespace
