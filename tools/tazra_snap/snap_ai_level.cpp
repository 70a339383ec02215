// `ai-level`: the strength chooser inside the app shell, as the home screen opens it.

#include "app.h"
#include "navigator.h"
#include "screens/game/ai_level_screen.h"
#include "snap_registry.h"

namespace {

QImage renderAiLevel(const SnapRequest& req, QString*) {
  auto* app = new TazraApp([] { return new QWidget; });
  openAiLevelScreen(app->navigator()->current());
  return snapWidget(app, req);
}

const bool aiLevelRegistered = registerSnap({QStringLiteral("ai-level"), QString(), renderAiLevel});

}  // namespace
