/*
 * Runs one online series between players 1 and 2, stored at index number minus one, with 3 -
 * player as the opponent. start opens round one; move checks each submitted move against the
 * generated legal moves, applies and broadcasts it, then ends the round or restarts the per-move
 * clock. Rounds alternate the first mover, and the series ends when every round is played, when
 * the leader can no longer be caught, on resignation, or when a disconnect grace period runs out.
 * _finish then broadcasts game_over and hands a MatchResult to the owning GamesHandler. Meanwhile
 * a game record gathers each move and its time, spectators get the broadcasts, and the clock
 * pauses while either player is away.
 */
#include "game_session.h"

#include <QDateTime>
#include <QJsonArray>
#include <climits>

#include "client.h"
#include "games_handler.h"
#include "move_generator.h"
#include "server_config.h"

namespace {

bool sameMove(const Move& a, const Move& b) {
  // A submitted move is accepted only when it matches a generated move on every field, including
  // its path and captures, not just its endpoints.
  return a.fromR == b.fromR && a.fromC == b.fromC && a.toR == b.toR && a.toC == b.toC && a.path == b.path &&
         a.captured == b.captured && a.promotes == b.promotes;
}

// Player 1 moves first in odd rounds, player 2 in even ones.
int starterOf(int round) {
  // Round 1 gives player 1, round 2 gives player 2, round 3 gives player 1 again.
  return round % 2 == 1 ? 1 : 2;
}

qint64 nowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}

// Whole units left, counting a started unit as whole.
int ceilDiv(qint64 ms, qint64 unit) {
  // Example: 1500 ms in units of 1000 gives 2; zero or negative time gives 0.
  return ms <= 0 ? 0 : int((ms + unit - 1) / unit);
}

}  // namespace

GameSession::GameSession(GamesHandler& owner, QString id, std::array<QString, 2> players,
                         std::array<PublicFields, 2> pub, GameSettings settings)
    : _owner(owner),
      _id(std::move(id)),
      _players(std::move(players)),
      _pub(std::move(pub)),
      _settings(settings) {
  _record.id = _id;
  // The first setting that holds wins: a tournament match is recorded as "tournament" even when it
  // is also ranked.
  _record.mode = settings.tournamentMatch != 0 ? "tournament"
                 : settings.ranked             ? "ranked"
                 : settings.privateRoom        ? "room"
                                               : "friendly";
  _record.player1 = _pub[0].name;
  _record.player2 = _pub[1].name;
  _record.player1Id = _players[0];
  _record.player2Id = _players[1];
  _record.started = QDateTime::currentDateTimeUtc();
  _record.seriesLength = settings.rounds;
  _clock.setSingleShot(true);
  // The single-shot clock is restarted for every turn by _startClock.
  QObject::connect(&_clock, &QTimer::timeout, [this] { _timeout(); });
  for (int i = 0; i < 2; ++i) {
    _grace[i].setSingleShot(true);
    QObject::connect(&_grace[i], &QTimer::timeout, [this, i] { _graceOver(i + 1); });
  }
}

int GameSession::playerNumber(const QString& publicId) const {
  if (publicId == _players[0]) return 1;
  if (publicId == _players[1]) return 2;
  return 0;
}

QJsonObject GameSession::_matchFound(int player) const {
  const int other = 3 - player;
  QJsonObject m{{"type", "match_found"},
                {"gameId", _id},
                {"opponent", _pub[other - 1].toJson(_players[other - 1])},
                {"yourPlayer", player},
                {"youStart", starterOf(_round) == player},
                {"rounds", _settings.rounds},
                {"secondsPerMove", _settings.secondsPerMove},
                {"ranked", _settings.ranked}};
  if (!_settings.room.isEmpty()) m["room"] = _settings.room;
  return m;
}

QJsonObject GameSession::_state() const {
  QJsonObject m{{"type", "state"},
                {"board", _ctl.state.toBoardJson()},
                {"currentPlayer", _ctl.state.currentPlayer},
                {"round", _round},
                {"scoreP1", _score[0]},
                {"scoreP2", _score[1]}};
  // secondsLeft is left out of the message when the game is untimed or no turn clock is set.
  if (const int left = _secondsLeft(); left >= 0) m["secondsLeft"] = left;
  return m;
}

void GameSession::sendState(int player) {
  if (!_finished) _send(player, _state());
}

void GameSession::_send(int player, const QJsonObject& msg) {
  // Messages to an absent player are dropped, not queued; resumed later resends what the client
  // needs.
  if (!_connected[player - 1]) return;
  QJsonObject m = msg;
  m["gameId"] = _id;
  _owner.sendTo(_players[player - 1], m);
}

void GameSession::_toSpectators(const QJsonObject& msg) {
  if (_spectators.isEmpty()) return;
  QJsonObject m = msg;
  m["gameId"] = _id;
  for (Client* c : std::as_const(_spectators)) _owner.sendToClient(c, m);
}

void GameSession::_broadcast(const QJsonObject& msg) {
  _send(1, msg);
  _send(2, msg);
  _toSpectators(msg);
}

void GameSession::start() {
  _ctl.reset();
  _ctl.state.currentPlayer = starterOf(_round);
  _record.rounds.push_back({.firstPlayer = starterOf(_round)});
  _turnStartedMs = nowMs();
  _send(1, _matchFound(1));
  _send(2, _matchFound(2));
  _startClock();
}

void GameSession::_startClock() {
  _clock.stop();
  // -1 marks that no turn clock exists; _resumeClock and _secondsLeft both read it.
  _clockLeftMs = -1;
  if (_finished || _settings.secondsPerMove <= 0) return;
  const auto& cfg = _owner.config();
  // Example: 30 seconds per move, with moveSecondMs 1000 and moveSlackMs 2000, gives 32000 ms.
  _clockLeftMs = qint64(_settings.secondsPerMove) * cfg.moveSecondMs + cfg.moveSlackMs;
  _resumeClock();
}

// While a player is away nobody's time runs: the one left behind waits, and the one away cannot move.
void GameSession::_pauseClock() {
  if (!_clock.isActive()) return;
  _clock.stop();
  // The remaining time is saved, floored at 0, so _resumeClock restarts from it.
  _clockLeftMs = std::max<qint64>(0, _clockDeadline - nowMs());
}

void GameSession::_resumeClock() {
  // The clock resumes only for a live turn clock that is not already running, with both players
  // connected.
  if (_finished || _clockLeftMs < 0 || _clock.isActive() || !_connected[0] || !_connected[1]) return;
  _clockDeadline = nowMs() + _clockLeftMs;
  // QTimer takes an int, so very long times are capped at INT_MAX.
  _clock.start(int(std::min<qint64>(_clockLeftMs, INT_MAX)));
}

int GameSession::_secondsLeft() const {
  if (_settings.secondsPerMove <= 0 || _clockLeftMs < 0) return -1;
  const auto& cfg = _owner.config();
  const qint64 left = _clock.isActive() ? _clockDeadline - nowMs() : _clockLeftMs;
  // The slack covers the round trip; the player is shown only the seconds of the move itself.
  return std::min(_settings.secondsPerMove, ceilDiv(left - cfg.moveSlackMs, cfg.moveSecondMs));
}

int GameSession::_graceSecondsLeft(int player) const {
  return ceilDiv(_awayUntil[player - 1] - nowMs(), 1000);
}

void GameSession::move(int player, const QJsonValue& moveJson) {
  if (_finished) return;
  std::optional<Move> wanted;
  if (moveJson.isObject()) wanted = Move::fromJson(moveJson.toObject());
  const Move* legal = nullptr;
  std::vector<Move> moves;
  // Unparsable JSON, a move out of turn, or a move after the round is over all leave legal null.
  if (wanted && player == _ctl.state.currentPlayer && !_ctl.isOver()) {
    moves = MoveGenerator::allLegalMoves(_ctl.state, player);
    for (const Move& m : moves)
      if (sameMove(m, *wanted)) legal = &m;
  }
  if (!legal) {
    // The state follows the rejection so the client can put its board back in sync.
    _send(player, {{"type", "invalid_move"}});
    _send(player, _state());
    return;
  }
  _record.rounds.back().moves.push_back(*legal);
  // Thinking time is the time since the turn began, clamped into an int.
  _record.rounds.back().moveMs.push_back(int(std::clamp<qint64>(nowMs() - _turnStartedMs, 0, INT_MAX)));
  _turnStartedMs = nowMs();
  _ctl.playFullMove(*legal);
  _moves[player - 1] += 1;
  _broadcast({{"type", "move_applied"}, {"byPlayer", player}, {"move", legal->toJson()}});
  if (_ctl.isOver())
    _endRound(_ctl.isDraw ? 0 : _ctl.winner);
  else
    _startClock();
}

void GameSession::_timeout() {
  if (_finished) return;
  // The player whose turn it was loses the round to the other.
  const int late = _ctl.state.currentPlayer;
  _broadcast({{"type", "move_timeout"}, {"player", late}});
  // The reason is set first so that _endRound keeps "timeout" instead of its default.
  _record.rounds.back().reason = "timeout";
  _endRound(3 - late);
}

void GameSession::_endRound(int roundWinner) {
  _clock.stop();
  _clockLeftMs = -1;
  if (roundWinner == 1 || roundWinner == 2) _score[roundWinner - 1] += 1;
  RecordedRound& played = _record.rounds.back();
  played.winner = roundWinner;
  if (played.reason.isEmpty()) played.reason = roundWinner == 0 ? "draw" : "win";
  _broadcast(
      {{"type", "round_over"}, {"roundWinner", roundWinner}, {"scoreP1", _score[0]}, {"scoreP2", _score[1]}});
  const int left = _settings.rounds - _round;
  // Example: in 5 rounds, a 3-0 score after round 3 leaves 2 rounds, and a difference of 3 > 2
  // ends the series early; 2-0 after round 2 leaves 3 rounds and play goes on.
  if (left <= 0 || std::abs(_score[0] - _score[1]) > left) {
    const int winner = _score[0] == _score[1] ? 0 : _score[0] > _score[1] ? 1 : 2;
    _finish(winner, winner == 0 ? "draw" : "win");
    return;
  }
  _round += 1;
  _ctl.reset();
  _ctl.state.currentPlayer = starterOf(_round);
  _record.rounds.push_back({.firstPlayer = starterOf(_round)});
  _turnStartedMs = nowMs();
  // Each player learns whether they start; spectators get the same message without youStart.
  for (int p = 1; p <= 2; ++p)
    _send(p, {{"type", "round_start"},
              {"round", _round},
              {"youStart", starterOf(_round) == p},
              {"currentPlayer", _ctl.state.currentPlayer},
              {"scoreP1", _score[0]},
              {"scoreP2", _score[1]}});
  _toSpectators({{"type", "round_start"},
                 {"round", _round},
                 {"currentPlayer", _ctl.state.currentPlayer},
                 {"scoreP1", _score[0]},
                 {"scoreP2", _score[1]}});
  _startClock();
}

void GameSession::resign(int player) {
  if (!_finished) _finish(3 - player, "resign");
}

// A drop opens the grace period: the opponent is told how long it lasts, and only its end ends the game.
void GameSession::disconnected(int player) {
  // A second drop of an already absent player is ignored, so the grace deadline is not pushed
  // back.
  if (_finished || !_connected[player - 1]) return;
  _connected[player - 1] = false;
  _pauseClock();
  const int graceMs = _owner.config().graceMs;
  _awayUntil[player - 1] = nowMs() + graceMs;
  _grace[player - 1].start(graceMs);
  const int seconds = _graceSecondsLeft(player);
  _send(3 - player, {{"type", "opponent_away"}, {"seconds", seconds}});
  _toSpectators({{"type", "player_away"}, {"player", player}, {"seconds", seconds}});
}

void GameSession::_graceOver(int player) {
  // A timer that fires after the player has returned, or after the game has ended, does nothing.
  if (_finished || _connected[player - 1]) return;
  _send(3 - player, {{"type", "opponent_disconnected"}});
  _finish(3 - player, "disconnect");
}

void GameSession::resumed(int player) {
  if (_finished) return;
  const bool wasAway = !_connected[player - 1];
  _connected[player - 1] = true;
  _grace[player - 1].stop();
  _resumeClock();
  // A returning client rebuilds the game from these three, so they always come, in this order.
  _send(player, _matchFound(player));
  _send(player, {{"type", "round_start"},
                 {"round", _round},
                 {"youStart", starterOf(_round) == player},
                 {"currentPlayer", starterOf(_round)},
                 {"scoreP1", _score[0]},
                 {"scoreP2", _score[1]}});
  _send(player, _state());
  const int other = 3 - player;
  // The returning player also learns when the opponent is away, along with the remaining grace
  // seconds.
  if (!_connected[other - 1])
    _send(player, {{"type", "opponent_away"}, {"seconds", _graceSecondsLeft(other)}});
  if (wasAway) {
    QJsonObject back{{"type", "opponent_back"}};
    if (const int left = _secondsLeft(); left >= 0) back["secondsLeft"] = left;
    _send(other, back);
    _toSpectators({{"type", "player_back"}, {"player", player}});
  }
}

void GameSession::relay(int fromPlayer, const QJsonObject& msg) {
  const QString& from = _players[fromPlayer - 1];
  // _players[2 - fromPlayer] is the opponent's id (index 1 for player 1, index 0 for player 2);
  // the opponent gets nothing from a player they block, and each spectator is checked against
  // their own blocking set.
  if (!_owner.isBlocking(_players[2 - fromPlayer], from)) _send(3 - fromPlayer, msg);
  QJsonObject m = msg;
  m["gameId"] = _id;
  for (Client* c : std::as_const(_spectators))
    if (!c->blocking.contains(from)) _owner.sendToClient(c, m);
}

void GameSession::addSpectator(Client* c) {
  _spectators.insert(c);
  // The spectate_started snapshot lets a new watcher draw the game before the next broadcast.
  _owner.sendToClient(c, spectateStarted());
}

QJsonObject GameSession::summary() const {
  return {{"gameId", _id},
          {"p1Name", _pub[0].name},
          {"p2Name", _pub[1].name},
          {"p1Avatar", _pub[0].avatarThumb},
          {"p2Avatar", _pub[1].avatarThumb},
          {"p1Frame", _pub[0].frame},
          {"p2Frame", _pub[1].frame},
          {"round", _round},
          {"rounds", _settings.rounds},
          {"spectators", int(_spectators.size())}};
}

void GameSession::setAvatar(const QString& publicId, const QString& avatar, const QString& thumb) {
  for (int i = 0; i < 2; ++i) {
    if (_players[i] != publicId) continue;
    // Only this session's copy changes, so later summaries and spectate snapshots show the new
    // avatar.
    _pub[i].avatar = avatar;
    _pub[i].avatarThumb = thumb;
  }
}

QJsonObject GameSession::spectateStarted() const {
  QJsonObject m{{"type", "spectate_started"},
                {"gameId", _id},
                {"board", _ctl.state.toBoardJson()},
                {"currentPlayer", _ctl.state.currentPlayer},
                {"p1Name", _pub[0].name},
                {"p2Name", _pub[1].name},
                // Thumbnails: the bars draw small avatars, and one watcher goes through many games.
                {"p1Avatar", _pub[0].avatarThumb},
                {"p2Avatar", _pub[1].avatarThumb},
                {"p1Title", _pub[0].title},
                {"p2Title", _pub[1].title},
                {"p1Skin", _pub[0].skin},
                {"p2Skin", _pub[1].skin},
                {"p1Frame", _pub[0].frame},
                {"p2Frame", _pub[1].frame},
                {"round", _round},
                {"rounds", _settings.rounds},
                {"scoreP1", _score[0]},
                {"scoreP2", _score[1]}};
  if (!_settings.room.isEmpty()) m["room"] = _settings.room;
  return m;
}

void GameSession::_finish(int winner, const QString& reason) {
  // A second call does nothing, so resignation, grace expiry and the end of the last round cannot
  // finish a series twice.
  if (_finished) return;
  _finished = true;
  _clock.stop();
  _clockLeftMs = -1;
  _grace[0].stop();
  _grace[1].stop();
  // A series ended by a resignation or a lost connection ends its round with it.
  if (!_record.rounds.empty() && _record.rounds.back().winner < 0) {
    _record.rounds.back().winner = winner;
    _record.rounds.back().reason = reason;
  }
  _broadcast({{"type", "game_over"},
              {"winner", winner},
              {"reason", reason},
              {"scoreP1", _score[0]},
              {"scoreP2", _score[1]}});
  MatchResult r;
  r.gameId = _id;
  r.players = _players;
  r.ranked = _settings.ranked;
  r.rounds = _settings.rounds;
  r.scoreP1 = _score[0];
  r.scoreP2 = _score[1];
  r.winner = winner;
  r.reason = reason;
  r.moves = _moves;
  // The owner is told last, after game_over has gone to both players and the spectators.
  _owner.finished(this, r);
}
