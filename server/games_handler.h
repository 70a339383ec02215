#pragma once
// The live games: starting them, routing moves and in-game traffic, disconnects and returns, spectating,
// and recording each result once when a series ends.

#include <QHash>
#include <QJsonObject>
#include <array>
#include <functional>
#include <memory>

#include "economy/live_games.h"
#include "game_session.h"

class GameRecordsHandler;
class GameRecordsStore;
class ServerHub;
class VoiceAccess;
struct Client;
struct ServerConfig;

class GamesHandler : public LiveGames {
 public:
  explicit GamesHandler(ServerHub& hub);
  ~GamesHandler();

  // Starts a series; player 1 and 2 are drawn at random from a and b. Returns the game id, or empty once
  // the handler is closed.
  QString startGame(const QString& a, const QString& b, const GameSettings& settings);
  // In a game here or, across nodes, on another node.
  bool isPlaying(const QString& publicId) const;
  bool playsHere(const QString& publicId) const { return _byPlayer.contains(publicId); }
  bool hasGame(const QString& gameId) const { return !gameId.isEmpty() && _games.contains(gameId); }
  // Told of every finished game that decides a tournament match, after its result is recorded.
  void onTournamentGame(std::function<void(qint64 matchId, const MatchResult&)> hook) {
    _tournamentGame = std::move(hook);
  }
  int liveGames() const { return int(_games.size()); }
  // The server is stopping: no game starts from now on.
  void close() { _closed = true; }
  // Ends every game in progress by the rules of a stop (see GameSession::stop), each result recorded once.
  void endAll();

  // A player's new avatar was checked (or refused: both empty); the live game of the player shows it to
  // spectators and in the list from now on.
  void avatarChanged(const QString& publicId, const QString& avatar, const QString& thumb);
  void playerDisconnected(const QString& publicId);
  // After hello: puts a returning player back into the game.
  void resume(Client* c);
  void spectatorGone(Client* c);
  std::optional<Opponent> opponentOf(const QString& publicId) const override;
  void toOpponentAndSpectators(const QString& publicId, const QJsonObject& msg) override;

  // Used by sessions.
  void sendTo(const QString& publicId, const QJsonObject& msg);
  void sendToClient(Client* c, const QJsonObject& msg);
  const ServerConfig& config() const;
  // Whether the online player `recipient` has blocked `sender` (chat and reactions are then held back).
  bool isBlocking(const QString& recipient, const QString& sender) const;
  void finished(GameSession* game, const MatchResult& result);

 private:
  GameSession* _gameOf(Client* c, int* player);
  void _chat(Client* c, const QJsonObject& m);
  void _reaction(Client* c, const QJsonObject& m);
  void _spectate(Client* c, const QJsonObject& m);
  void _stopSpectate(Client* c);
  void _announce(const QString& publicId, const QString& gameId);
  void _saveRecord(const GameSession& game, const MatchResult& result);

  ServerHub& _hub;
  QHash<QString, std::shared_ptr<GameSession>> _games;
  QHash<QString, QString> _byPlayer;  // public id -> game id
  bool _closed = false;
  quint64 _started = 0;  // games started so far, to list the newest first
  std::function<void(qint64, const MatchResult&)> _tournamentGame;
  std::unique_ptr<VoiceAccess> _voice;
  std::unique_ptr<GameRecordsStore> _records;
  std::unique_ptr<GameRecordsHandler> _recordsHandler;
};
