#pragma once
// Stopping the server without losing a game: the port closes and no new game starts, the games in progress
// get the drain time to finish, whatever still runs then ends by the grace rules with its result recorded,
// and every connection is closed with 1001 "server stopping" (clients reconnect by themselves).

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class ServerHub;

class ServerStop : public QObject {
  Q_OBJECT
 public:
  static constexpr int kCloseStopping = 1001;  // "server stopping"

  explicit ServerStop(ServerHub& hub, QObject* parent = nullptr);
  // Starts the stop; called again while games are draining, it ends them at once.
  void begin();

 signals:
  // Every game has ended and every connection is closed (or the close handshakes ran out of time).
  void done();

 private:
  void _check();
  void _endGames();

  enum class Phase { running, draining, closing, over };
  ServerHub& _hub;
  Phase _phase = Phase::running;
  QTimer _poll;
  QTimer _drain;
  QElapsedTimer _closingFor;
};
