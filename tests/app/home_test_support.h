#pragma once
// Shared by the welcome, home and settings tests: sessions over throw-away stores that never reach a
// server, and the gate waiting on such a session.

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "screens/gate_session.h"
#include "services/app_session.h"

// The session's connection goes to a closed loopback port: it fails at once, as with no server.
inline std::unique_ptr<AppSession> offlineSession(const PreferenceStore& store) {
  auto s = std::make_unique<AppSession>(IdentityService(store));
  s->online().setServerHost(QStringLiteral("127.0.0.1:1"));
  return s;
}

// The gate's wait on a test's own session, as the program's gate waits on AppSession::instance().
class TestGateSession : public GateSession {
 public:
  explicit TestGateSession(AppSession* session) : _session(session) {}
  void start(QObject* context, std::function<void()> done) override {
    QPointer<QObject> guard(context);
    _session->start([guard, done = std::move(done)] {
      if (guard) done();
    });
  }
  bool canSkipWelcome() const override {
    const Identity* id = _session->identity();
    return id && id->canSkipWelcome();
  }

 private:
  AppSession* _session;
};
