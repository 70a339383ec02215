// `settings` and `about`: the two small screens, with the sound switch on or off.

#include <QDir>

#include "app.h"
#include "screens/about/about_screen.h"
#include "screens/settings/settings_screen.h"
#include "services/sound_service.h"
#include "snap_registry.h"

namespace {

SoundService& pictureSound() {
  // A store and a sound folder of its own: pictures neither touch the player's settings nor make noise.
  static SoundService service(
      PreferenceStore::file(QDir::temp().filePath(QStringLiteral("tazra_snap_settings.ini"))),
      QStringLiteral(":/no-sounds"));
  return service;
}

QImage renderSettings(const SnapRequest& req, QString*) {
  pictureSound().setMuted(req.has(QStringLiteral("muted")));
  auto* app = new TazraApp([] { return new SettingsScreen(&pictureSound()); });
  return snapWidget(app, req);
}

const bool registered =
    registerSnap({QStringLiteral("settings"), QStringLiteral("  --muted   the sound effects switched off\n"),
                  renderSettings});

}  // namespace
