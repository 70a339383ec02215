// `welcome`: the first screen of a new player, inside the app shell.

#include <QDir>

#include "app.h"
#include "screens/auth/welcome_screen.h"
#include "services/app_session.h"
#include "snap_registry.h"

namespace {

QImage renderWelcome(const SnapRequest& req, QString*) {
  // A session of its own over a throw-away store: the picture never writes the player's settings.
  static AppSession session(IdentityService(
      PreferenceStore::file(QDir::temp().filePath(QStringLiteral("tazra_snap_welcome.ini")))));
  auto* app = new TazraApp([] { return new WelcomeScreen([] {}, &session); });
  return snapWidget(app, req);
}

const bool registered = registerSnap({QStringLiteral("welcome"), QString(), renderWelcome});

}  // namespace
