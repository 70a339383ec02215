// `friends`: the friends screen with every section filled (a request, players met lately, friends online
// and not, a blocked player), optionally with the removal or block question open.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include "app.h"
#include "screens/friends/friends_screen.h"
#include "services/app_session.h"
#include "snap_registry.h"
#include "snap_session.h"

namespace {

// Accepts no dialog, remove or block; anything else fills *error and returns a null image.
QImage renderFriends(const SnapRequest& req, QString* error) {
  const QString dialog = req.value(QStringLiteral("dialog"));
  if (!dialog.isEmpty() && dialog != u"remove" && dialog != u"block") {
    *error = QStringLiteral("--dialog wants remove or block");
    return {};
  }
  AppSession& session = snapSampleSession();
  // The recent-opponents file is deleted first, so the list holds only the two players recorded
  // below.
  const QString path = QDir::temp().filePath(QStringLiteral("tazra_snap_recent.ini"));
  QFile::remove(path);
  const RecentOpponents recent(PreferenceStore::file(path));
  recent.record(QStringLiteral("TZ-R3C3NT"), QStringLiteral("عبد الرحمن ولد الشيخ سيديا"), 2);
  recent.record(QStringLiteral("TZ-0PP0NE"), QStringLiteral("فاطمة"), 1);
  // One friends message fills the lists: an online friend, a friend with a frame, one incoming
  // request and one blocked player.
  session.profile().handle(QJsonObject{
      {"type", "friends"},
      {"friends",
       QJsonArray{QJsonObject{{"publicId", "TZ-AAAAAA"}, {"name", "بدر الصحراء"}, {"online", true}},
                  QJsonObject{{"publicId", "TZ-BBBBBB"}, {"name", "Salem"}, {"frame", "frame_gold"}}}},
      {"incoming", QJsonArray{QJsonObject{{"publicId", "TZ-CCCCCC"}, {"name", "محمد الأمين"}}}},
      {"blocked", QJsonArray{QJsonObject{{"publicId", "TZ-DDDDDD"}, {"name", "مزعج"}}}}});
  FriendsScreen* screen = nullptr;
  auto* app = new TazraApp([&] {
    screen = new FriendsScreen(&session, recent);
    return screen;
  });
  // screen is set by the factory. If it is still null, the render stops with an error rather than
  // dereferencing it.
  if (!screen) {
    *error = QStringLiteral("the friends screen was not built");
    return {};
  }
  // The removal question is for the online friend, and the block question is for the player behind
  // the incoming request. Both use the same ids as the message.
  if (dialog == u"remove") {
    Friend f;
    f.publicId = QStringLiteral("TZ-AAAAAA");
    f.name = QStringLiteral("بدر الصحراء");
    screen->askRemove(f);
  } else if (dialog == u"block") {
    screen->askBlock(QStringLiteral("TZ-CCCCCC"), QStringLiteral("محمد الأمين"));
  }
  return snapWidget(app, req);
}

const bool registered = registerSnap(
    {QStringLiteral("friends"),
     QStringLiteral("  --dialog D   remove or block: the question over the list\n"), renderFriends});

}  // namespace
