// `about`: the about screen.

#include "app.h"
#include "screens/about/about_screen.h"
#include "snap_registry.h"

namespace {

QImage renderAbout(const SnapRequest& req, QString*) {
  auto* app = new TazraApp([] { return new AboutScreen; });
  return snapWidget(app, req);
}

// The bool exists only so the registration runs during static initialisation; the empty usage
// string adds no option lines.
const bool registered = registerSnap({QStringLiteral("about"), QString(), renderAbout});

}  // namespace
