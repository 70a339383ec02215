/*
 * Supplies the session the root gate awaits: the one installed with setGateSession when set,
 * otherwise a built-in one that forwards to AppSession::instance() and drops the completion once
 * its context is gone.
 */
#include "gate_session.h"

#include <QPointer>

#include "services/app_session.h"

namespace {

// The process's session: loads the identity, subscribes its handlers and tries the connection.
class AppSessionStart : public GateSession {
 public:
  void start(QObject* context, std::function<void()> done) override {
    // The QPointer turns null when `context` is destroyed, so `done` is skipped from then on.
    QPointer<QObject> guard(context);
    AppSession::instance().start([guard, done = std::move(done)] {
      if (guard) done();
    });
  }
  bool canSkipWelcome() const override {
    const Identity* id = AppSession::instance().identity();
    return id && id->canSkipWelcome();
  }
};

GateSession*& current() {
  static GateSession* session = nullptr;
  return session;
}

}  // namespace

GateSession& gateSession() {
  static AppSessionStart appSession;
  return current() ? *current() : appSession;
}

void setGateSession(GateSession* session) {
  current() = session;
}
