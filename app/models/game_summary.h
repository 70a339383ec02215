#pragma once
// One finished online series in the player's history, as the server lists it in "games".

#include <QJsonObject>
#include <QString>
#include <optional>

struct GameSummary {
  QString id;
  QString mode;  // "friendly", "ranked", "room", "tournament"
  QString player1, player2;
  QString player1Id, player2Id;
  qint64 started = 0;  // epoch milliseconds
  int rounds = 0;      // rounds played
  int score1 = 0;
  int score2 = 0;
  int winner = 0;  // 1, 2, 0 = draw

  // None when the id is missing or empty, or an integer member holds another JSON type. Missing names
  // read as "لاعب".
  static std::optional<GameSummary> fromJson(const QJsonObject& json);

  friend bool operator==(const GameSummary&, const GameSummary&) = default;
};
