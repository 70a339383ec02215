#pragma once
// What kind of game a game screen plays and against whom. Built once when the screen opens; the screen
// only reads it.

#include <QJsonObject>
#include <QString>
#include <optional>

#include "ai.h"

enum class GameMode {
  humanVsComputer,  // the local player against the computer
  humanVsHuman,     // two players taking turns on one device
  online,           // against a remote player through the game server
};

class OnlineService;

struct GameConfig {
  explicit GameConfig(GameMode mode) : mode(mode) {}

  GameMode mode;
  AiLevel aiLevel = AiLevel::medium;  // only used against the computer
  int aiPlayer = 2;                   // the computer always plays player 2
  // The session's connection in online games; not owned, it lives as long as the process.
  OnlineService* online = nullptr;
  int yourPlayer = 1;
  QString opponentName = QStringLiteral("الخصم");
  std::optional<QString> opponentPublicId;
  std::optional<QString> opponentAvatar;
  std::optional<QString> opponentTitle;
  std::optional<QString> opponentGender;
  std::optional<QString> opponentSkin;  // skin wire form
  std::optional<QString> opponentFrame;
  bool youStart = true;  // as announced; player 1 always moves first on the board
  int rounds = 1;
  int secondsPerMove = 0;  // 0: no move timer
  bool ranked = false;
  std::optional<QString> room;  // room style id
  // The server's id of the game; messages naming another game are not for this screen.
  std::optional<QString> gameId;

  // The strength chooser's tile for `level`: the local player is player 1 and moves first.
  static GameConfig vsComputer(AiLevel level);
  // Two players on one device.
  static GameConfig twoPlayers();
  // The configuration of a "match_found" message. No value when a number member holds another JSON type
  // or a fraction, when "opponent" is not an object, or for an impossible value (a side other than 1 or
  // 2, fewer than one round, a negative time); `error` then names the member.
  static std::optional<GameConfig> fromMatchFound(const QJsonObject& message, OnlineService* online,
                                                  QString* error = nullptr);

  friend bool operator==(const GameConfig&, const GameConfig&) = default;
};
