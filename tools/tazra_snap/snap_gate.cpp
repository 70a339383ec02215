// `gate`: the app shell with the root gate in one of its states; `error`: the view that replaces a screen
// whose construction failed.

#include <QObject>
#include <QTimer>

#include "app.h"
#include "error_view.h"
#include "messenger.h"
#include "screens/gate_session.h"
#include "snap_registry.h"

namespace {

// Renders the gate in a chosen state and the view that stands in for a screen whose build threw. A
// single static SampleSession is installed with setGateSession before TazraApp is built and
// removed after the snap. The gate therefore meets it while it constructs. When finish is set,
// start queues done on the event loop, so the gate leaves loading; when it is not set, done is
// never called. canSkipWelcome reports skip, which is what decides between welcome and home.
class SampleSession : public GateSession {
 public:
  bool finish = true;
  bool skip = false;
  void start(QObject* context, std::function<void()> done) override {
    if (finish) QTimer::singleShot(0, context, std::move(done));
  }
  bool canSkipWelcome() const override { return skip; }
};

QImage renderGate(const SnapRequest& req, QString* error) {
  const QString state = req.value(QStringLiteral("state"), QStringLiteral("welcome"));
  // Static, so every call must set finish and skip again; the object outlives each TazraApp that
  // points at it.
  static SampleSession session;
  if (state == QLatin1String("loading")) {
    session.finish = false;
  } else if (state == QLatin1String("welcome") || state == QLatin1String("home")) {
    session.finish = true;
    session.skip = state == QLatin1String("home");
  } else {
    *error = QStringLiteral("--state wants loading, welcome or home");
    return {};
  }
  setGateSession(&session);
  auto* app = new TazraApp;
  // Queued with the app as context, so it runs only once events are processed, after the app has
  // finished building.
  if (req.has(QStringLiteral("notice")))
    QTimer::singleShot(
        0, app, [app, text = req.value(QStringLiteral("notice"))] { app->messenger()->showNotice(text); });
  QImage image = snapWidget(app, req);
  // Cleared after the snap so no later render picks up this session.
  setGateSession(nullptr);
  return image;
}

[[noreturn]] void throwingBuild(const QString& message) {
  throw TazraError(message.toStdString());
}

QImage renderError(const SnapRequest& req, QString*) {
  const QString message =
      req.value(QStringLiteral("message"), QStringLiteral("sample failure while building a screen"));
  // The lambda never returns because throwingBuild is noreturn. guardedBuild gets the TazraError,
  // and its result is what gets snapped.
  QWidget* view = guardedBuild([&]() -> QWidget* { throwingBuild(message); });
  return snapWidget(view, req);
}

// Namespace-scope initializers run before main, which adds both commands to the registry with no
// explicit call.
const bool gateRegistered =
    registerSnap({QStringLiteral("gate"),
                  QStringLiteral("  --state loading|welcome|home   the gate's state (default welcome)\n"
                                 "  --notice TEXT                   show TEXT in the notice area\n"),
                  renderGate});
const bool errorRegistered = registerSnap(
    {QStringLiteral("error"),
     QStringLiteral("  --message TEXT   the error's text (a sample failure by default)\n"), renderError});

}  // namespace
