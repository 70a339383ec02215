// `leaderboard`: the ranked leaderboard with sample answers: a full board with the player's own row, an
// empty scope, or the wait for the server.

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include "app.h"
#include "navigator.h"
#include "screens/leaderboard/leaderboard_screen.h"
#include "snap_registry.h"

namespace {

// Renders LeaderboardScreen inside a bare TazraApp, with one sample leaderboard answer given to it
// directly. renderLeaderboard checks the scope against the screen's own list and selects that
// scope. For --empty it then sends an answer with no entries, and with --waiting it sends nothing.
// sampleEntries numbers eight fixed rows by their order. The player's own row, TZ-48213 at rank 5,
// matches the answer's myRank and myProgress.
QJsonArray sampleEntries() {
  struct Row {
    const char* id;
    const char* name;
    const char* tier;
    int division, rp, games, wins;
  };
  static const Row rows[] = {
      {"TZ-10001", "سيدي محمد", "legend", 0, 2480, 210, 162},
      {"TZ-10002", "مريم بنت أحمد", "grand_master", 0, 1720, 180, 121},
      {"TZ-10003", "الشيخ ولد عبد الله ولد محمد الأمين ولد سيدي", "master", 0, 960, 150, 96},
      {"TZ-10004", "Fatimetou", "diamond", 1, 88, 120, 70},
      {"TZ-48213", "سالم", "gold", 2, 64, 42, 25},
      {"TZ-10006", "عائشة", "gold", 3, 12, 30, 16},
      {"TZ-10007", "Ahmed_77", "silver", 1, 95, 25, 12},
      {"TZ-10008", "خديجة", "bronze", 0, 40, 9, 4},
  };
  QJsonArray out;
  int rank = 0;
  // Ranks come from array order, starting at 1: the eighth row gets rank 8.
  for (const Row& r : rows)
    out.append(QJsonObject{{"rank", ++rank},
                           {"publicId", r.id},
                           {"name", QString::fromUtf8(r.name)},
                           {"tier", r.tier},
                           {"division", r.division},
                           {"rp", r.rp},
                           {"games", r.games},
                           {"wins", r.wins}});
  return out;
}

QImage renderLeaderboard(const SnapRequest& req, QString* error) {
  const QString scope = req.value(QStringLiteral("scope"), QStringLiteral("all"));
  // The check uses the screen's scopes(), so the error text names the scopes rather than reading
  // them from that list.
  if (!LeaderboardScreen::scopes().contains(scope)) {
    *error = QStringLiteral("--scope wants all, wilaya or friends");
    return {};
  }
  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  // The public id given here is the one on the fifth sample row, the player's own row.
  auto* screen = new LeaderboardScreen(nullptr, QStringLiteral("TZ-48213"));
  app->navigator()->push(screen);
  // The scope is selected before the answer arrives, and the answer names the same scope.
  screen->selectScope(scope);
  if (!req.has(QStringLiteral("waiting"))) {
    const bool empty = req.has(QStringLiteral("empty"));
    QJsonObject answer{
        {"type", "leaderboard"},
        {"scope", scope},
        {"entries", empty ? QJsonArray{} : sampleEntries()},
        {"myRank", empty ? 0 : 5},
        {"myWilayaName", QStringLiteral("نواكشوط")},
        {"myProgress",
         QJsonObject{{"tier", "gold"}, {"division", 2}, {"rp", 64}, {"games", 42}, {"wins", 25}}}};
    screen->handleMessage(answer);
  }
  return snapWidget(app, req);
}

const bool registered = registerSnap({QStringLiteral("leaderboard"),
                                      QStringLiteral("  --scope all|wilaya|friends   (all)\n"
                                                     "  --empty    nobody ranked in the scope\n"
                                                     "  --waiting  the answer has not come yet\n"),
                                      renderLeaderboard});

}  // namespace
