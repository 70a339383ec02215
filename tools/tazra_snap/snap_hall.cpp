// `hall`: the hall of fame with a sample hall (the national champion, the most crowned players, the
// wilayas' champions, past national champions, the latest tournaments), empty, or waiting for the server.

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include "app.h"
#include "navigator.h"
#include "screens/hall/hall_of_fame_screen.h"
#include "snap_registry.h"

namespace {

// Builds sample hall-of-fame JSON and renders HallOfFameScreen inside a bare TazraApp. champion
// makes one tournament entry, and sampleHall nests such entries under the message's sections
// together with a top-champions list. renderHall first shows the app off screen and processes
// events, then pushes the screen. It then feeds one hall message straight to handleMessage: the
// sample, one with only its type for --empty, or none at all for --waiting.
QJsonObject champion(const QString& tournament, const char* kind, const QString& name,
                     const QString& wilaya = {}) {
  // Every entry shares tournamentId 12 and one fixed finishedAt in milliseconds since the epoch,
  // so the picture is the same on every run.
  QJsonObject o{{"tournamentId", 12},
                {"name", tournament},
                {"kind", kind},
                {"championName", name},
                {"finishedAt", qint64(1765000000000)}};
  // The key is left out, not left empty, when there is no wilaya. The third state champion uses
  // this to show an entry without one.
  if (!wilaya.isEmpty()) o.insert("wilayaName", wilaya);
  return o;
}

QJsonObject sampleHall() {
  QJsonArray top;
  const QList<QPair<QString, int>> leaders = {
      {QStringLiteral("سيدي محمد"), 7},
      {QStringLiteral("مريم بنت أحمد"), 5},
      {QStringLiteral("الشيخ ولد عبد الله ولد محمد الأمين ولد سيدي"), 4},
      {QStringLiteral("Fatimetou"), 2},
      {QStringLiteral("سالم"), 1}};
  // Each leader gets playerId 0 and a title count; the counts run 7, 5, 4, 2, 1, with a very long
  // name and a Latin handle among them.
  for (const auto& [name, titles] : leaders)
    top.append(QJsonObject{{"playerId", 0}, {"name", name}, {"titles", titles}});
  return QJsonObject{
      {"type", "hall"},
      {"nationalChampion", champion(QStringLiteral("بطولة موريتانيا"), "national",
                                    QStringLiteral("سيدي محمد"), QStringLiteral("نواكشوط الغربية"))},
      {"topChampions", top},
      {"stateChampions",
       QJsonArray{champion(QStringLiteral("تصفيات ولاية أدرار"), "state", QStringLiteral("أحمد"),
                           QStringLiteral("أدرار")),
                  champion(QStringLiteral("تصفيات ولاية الحوض الشرقي"), "state", QStringLiteral("خديجة"),
                           QStringLiteral("الحوض الشرقي")),
                  champion(QStringLiteral("تصفيات ولاية تيرس زمور"), "state", QStringLiteral("Ahmed_77"))}},
      {"pastNationals",
       QJsonArray{champion(QStringLiteral("بطولة موريتانيا"), "national", QStringLiteral("مريم بنت أحمد"))}},
      {"recent",
       QJsonArray{champion(QStringLiteral("بطولة الأسبوع"), "weekly", QStringLiteral("سالم")),
                  champion(QStringLiteral("كأس أصدقاء الحي — نسخة الشتاء الطويلة جداً"), "player",
                           QStringLiteral("عائشة")),
                  champion(QStringLiteral("تصفيات ولاية أدرار"), "state", QStringLiteral("أحمد"))}}};
}

QImage renderHall(const SnapRequest& req, QString*) {
  // The factory gives the app a plain empty widget as its first screen, and the hall is pushed
  // over it.
  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  // Processing events after an off-screen show lets the requested size take effect before the
  // screen is pushed.
  QCoreApplication::processEvents();
  auto* screen = new HallOfFameScreen(nullptr);
  app->navigator()->push(screen);
  if (!req.has(QStringLiteral("waiting")))
    screen->handleMessage(req.has(QStringLiteral("empty")) ? QJsonObject{{"type", "hall"}} : sampleHall());
  return snapWidget(app, req);
}

const bool registered = registerSnap({QStringLiteral("hall"),
                                      QStringLiteral("  --empty    no champions yet\n"
                                                     "  --waiting  the hall has not come yet\n"),
                                      renderHall});

}  // namespace
