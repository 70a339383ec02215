#pragma once
// What the root gate waits for before choosing the first screen: the session's start (identity loaded,
// handlers subscribed, connection tried). By default AppSession::instance(); tests and tools put in
// their own.

#include <QObject>
#include <functional>

class GateSession {
 public:
  virtual ~GateSession() = default;
  // Starts the session and calls `done` on the UI thread once it has started; a failed connection still
  // counts as started. `context` ends the wait when it is destroyed first.
  virtual void start(QObject* context, std::function<void()> done) = 0;
  // Whether the stored identity may skip the welcome screen (an account token, or entered as a guest);
  // false without an identity.
  virtual bool canSkipWelcome() const = 0;
};

// The session the gate awaits; never null.
GateSession& gateSession();
// Installs another session (the app session, or a test's); null restores the default one. Not owned.
void setGateSession(GateSession* session);
