// `lobby`: the online lobby in each of its views, and its dialogs over the menu.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>

#include "app.h"
#include "navigator.h"
#include "screens/lobby/join_room_dialog.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/lobby/name_dialog.h"
#include "screens/lobby/private_room_chooser.h"
#include "screens/lobby/room_settings_dialog.h"
#include "services/app_session.h"
#include "snap_registry.h"
#include "snap_session.h"

namespace {

// Renders LobbyScreen in a chosen view, with an optional dialog over it. Arguments are checked
// first, then the sample profile is given to the shared AppSession before the app is built. The
// lobby is opened from the navigator's current screen. Since there is no server, events run until
// the lobby leaves connecting, or for 3 seconds. showSample then forces the view asked for. Every
// dialog is created with the lobby as its parent, so it shows over the lobby and is owned by it.
QImage renderLobby(const SnapRequest& req, QString* error) {
  static const QMap<QString, LobbyScreen::View> views{
      {QStringLiteral("connecting"), LobbyScreen::View::connecting},
      {QStringLiteral("menu"), LobbyScreen::View::menu},
      {QStringLiteral("searching"), LobbyScreen::View::searching},
      {QStringLiteral("ranked"), LobbyScreen::View::searching},
      {QStringLiteral("waiting"), LobbyScreen::View::waitingRoom},
      {QStringLiteral("failed"), LobbyScreen::View::failed},
  };
  const QString viewName = req.value(QStringLiteral("view"), QStringLiteral("menu"));
  const QString dialog = req.value(QStringLiteral("dialog"));
  if (!views.contains(viewName)) {
    *error = QStringLiteral("--view wants connecting, menu, searching, ranked, waiting or failed");
    return {};
  }
  // An empty dialog value means no dialog; any other value must be one of the four names.
  if (!dialog.isEmpty() && dialog != u"name" && dialog != u"join" && dialog != u"room" &&
      dialog != u"chooser") {
    *error = QStringLiteral("--dialog wants name, join, room or chooser");
    return {};
  }
  AppSession& session = snapSampleSession();
  QJsonObject profile{{"type", "profile"},
                      {"publicId", "TZ-48213"},
                      {"name", "سالم"},
                      {"wallet", QJsonObject{{"baraa", 1250}, {"oud", 7}}}};
  if (req.has(QStringLiteral("rank")))
    profile.insert("rank", QJsonObject{{"tier", "gold"}, {"division", 2}, {"rp", 64}, {"games", 12}});
  if (req.has(QStringLiteral("styles")))
    profile.insert("owned", QJsonArray{"room_oasis", "room_golden", "room_diamond"});
  // The same shared session is passed to the lobby and to the room dialog, so both see this
  // profile.
  session.profile().handle(profile);

  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  LobbyScreen* lobby = openLobbyScreen(app->navigator()->current(), &session);
  // No server in a picture: let the connection attempt end before showing the view asked for.
  QElapsedTimer clock;
  clock.start();
  // Events are processed in slices of up to 20 ms, so the connection attempt can fail within the
  // 3-second limit.
  while (lobby->view() == LobbyScreen::View::connecting && clock.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // The room code and password are sample values that the view shows.
  lobby->showSample(views.value(viewName), QStringLiteral("K7Q2XM"), QStringLiteral("tamr2024"),
                    viewName == u"ranked");
  if (req.has(QStringLiteral("friend")))
    lobby->handleMessage(QJsonObject{{"type", "friend_playing"}, {"name", "مريم"}, {"gameId", "G1"}});
  if (dialog == u"name") new NameDialog(lobby->nameShown(), lobby);
  if (dialog == u"join") {
    auto* d = new JoinRoomDialog(lobby);
    d->codeField()->setText(QStringLiteral("K7Q2XM"));
  }
  if (dialog == u"chooser") new PrivateRoomChooser(lobby);
  if (dialog == u"room") {
    // The dialog takes the profile, from which its list of owned room styles comes.
    auto* d = new RoomSettingsDialog(session.profile(), lobby);
    d->selectRounds(3);
    d->selectSeconds(30);
    if (req.has(QStringLiteral("styles"))) d->selectRoom(QStringLiteral("room_oasis"));
    // Confirming with no password set puts the dialog into its error state.
    if (req.has(QStringLiteral("error"))) d->confirm();
  }
  return snapWidget(app, req);
}

const bool registered = registerSnap(
    {QStringLiteral("lobby"),
     QStringLiteral("  --view connecting|menu|searching|ranked|waiting|failed   (menu)\n"
                    "  --dialog name|join|room|chooser   a dialog over the view\n"
                    "  --rank     the player has ranked games (badge and RP on the profile bar)\n"
                    "  --styles   the player owns priced room styles (the room dialog lists them)\n"
                    "  --error    the room dialog confirmed without a password\n"
                    "  --friend   the notice that a friend is playing, with its action\n"),
     renderLobby});

}  // namespace
