#include "server_stop.h"

#include "games_handler.h"
#include "server_hub.h"

namespace {

// How often the stop looks whether the games and then the connections are gone.
constexpr int kPollMs = 50;
// Close handshakes of peers that do not answer are not waited for longer than this.
constexpr qint64 kCloseWaitMs = 3000;

}  // namespace

ServerStop::ServerStop(ServerHub& hub, QObject* parent) : QObject(parent), _hub(hub) {
  _poll.setInterval(kPollMs);
  connect(&_poll, &QTimer::timeout, this, &ServerStop::_check);
  _drain.setSingleShot(true);
  connect(&_drain, &QTimer::timeout, this, &ServerStop::_endGames);
}

void ServerStop::begin() {
  if (_phase == Phase::draining) {
    qInfo("stopping: asked again, ending the games now");
    _endGames();
    return;
  }
  if (_phase != Phase::running) return;
  _phase = Phase::draining;
  const int drainMs = _hub.config().drainMs;
  qInfo("stopping: no longer accepting; %d games in progress get %d ms to finish", _hub.games().liveGames(),
        drainMs);
  _hub.stopAccepting();
  const QJsonObject notice{{"type", "server_stopping"}, {"seconds", (drainMs + 999) / 1000}};
  for (const QString& id : _hub.onlineIds()) _hub.sendTo(id, notice);
  _drain.start(drainMs);
  _poll.start();
  _check();
}

void ServerStop::_endGames() {
  if (_phase != Phase::draining) return;
  _drain.stop();
  const int left = _hub.games().liveGames();
  if (left > 0) qInfo("stopping: ending %d games still in progress", left);
  _hub.games().endAll();
  _check();
}

void ServerStop::_check() {
  // Finished games leave the table once control is back in the event loop, so an empty table means every
  // result has been recorded and sent.
  if (_phase == Phase::draining && _hub.games().liveGames() == 0) {
    _phase = Phase::closing;
    _drain.stop();
    _closingFor.start();
    _hub.closeAll(kCloseStopping, QStringLiteral("server stopping"));
  }
  if (_phase == Phase::closing && (_hub.connectionCount() == 0 || _closingFor.elapsed() >= kCloseWaitMs)) {
    _phase = Phase::over;
    _poll.stop();
    qInfo("stopping: done");
    emit done();
  }
}
