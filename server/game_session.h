#pragma once
// One refereed series between two players: the position, rounds, the move clock, disconnect grace and the
// spectators. The session only talks through its handler; it never touches the database.
// Every message it sends carries "gameId", so a client can tell a late message of another game apart.

#include <QJsonObject>
#include <QSet>
#include <QTimer>
#include <array>

#include "game_controller.h"
#include "game_record.h"
#include "player_store.h"

class GamesHandler;
struct Client;

struct GameSettings {
  int rounds = 1;
  int secondsPerMove = 0;
  bool ranked = false;
  QString room;                // room style id, empty for none
  qint64 tournamentMatch = 0;  // the tournament_matches row this game decides; 0 for other games
  bool privateRoom = false;    // started from a room code (a room style or not)
};

class GameSession {
 public:
  GameSession(GamesHandler& owner, QString id, std::array<QString, 2> players,
              std::array<PublicFields, 2> pub, GameSettings settings);

  const QString& id() const { return _id; }
  const std::array<QString, 2>& players() const { return _players; }
  const GameSettings& settings() const { return _settings; }
  bool finished() const { return _finished; }
  // 1 or 2 for a player of this game, else 0.
  int playerNumber(const QString& publicId) const;

  void start();
  void move(int player, const QJsonValue& move);
  void resign(int player);
  void disconnected(int player);
  // The player is connected again (a return within the grace period, or a replacing connection).
  void resumed(int player);
  // Chat, reactions: to the opponent and the spectators.
  void relay(int fromPlayer, const QJsonObject& msg);
  // The position as the server has it, for a player whose view went astray.
  void sendState(int player);

  void addSpectator(Client* c);
  void removeSpectator(Client* c) { _spectators.remove(c); }
  const QSet<Client*>& spectators() const { return _spectators; }
  // The entry of "matches_list": avatars as thumbnails.
  QJsonObject summary() const;
  // A player's avatar was checked (or refused: both empty) during the game.
  void setAvatar(const QString& publicId, const QString& avatar, const QString& thumb);
  quint64 serial() const { return _serial; }
  void setSerial(quint64 serial) { _serial = serial; }
  QJsonObject spectateStarted() const;
  // Every move of the series so far with its time, the round boundaries and results.
  const GameRecord& record() const { return _record; }

 private:
  QJsonObject _matchFound(int player) const;
  QJsonObject _state() const;
  void _send(int player, const QJsonObject& msg);
  void _toSpectators(const QJsonObject& msg);
  void _broadcast(const QJsonObject& msg);
  // A fresh clock for the move now due; it runs only while both players are connected.
  void _startClock();
  void _pauseClock();
  void _resumeClock();
  // Whole seconds left for the move in progress; -1 without a clock.
  int _secondsLeft() const;
  int _graceSecondsLeft(int player) const;
  void _graceOver(int player);
  void _timeout();
  void _endRound(int roundWinner);
  void _finish(int winner, const QString& reason);

  GamesHandler& _owner;
  QString _id;
  std::array<QString, 2> _players;
  std::array<PublicFields, 2> _pub;
  GameSettings _settings;
  GameController _ctl;
  int _round = 1;
  std::array<int, 2> _score{0, 0};
  std::array<int, 2> _moves{0, 0};  // moves each side made in the series: a side that made none did not play
  std::array<bool, 2> _connected{true, true};
  bool _finished = false;
  QTimer _clock;
  qint64 _clockDeadline = 0;  // when the running clock ends (epoch ms)
  qint64 _clockLeftMs = -1;   // what is left of a stopped clock; -1 when no move is being timed
  std::array<QTimer, 2> _grace;
  std::array<qint64, 2> _awayUntil{0, 0};  // end of each player's grace period (epoch ms)
  QSet<Client*> _spectators;
  quint64 _serial = 0;  // order of starting among all games
  GameRecord _record;
  qint64 _turnStartedMs = 0;  // when the move now due became due
};
