#pragma once
// A player's match statistics as the server counts them.

#include <QJsonObject>
#include <optional>

struct PlayerStats {
  int wins = 0;
  int losses = 0;
  int draws = 0;
  int games = 0;
  int bestStreak = 0;
  int winRate = 0;

  // None when a member holds something other than an integer.
  static std::optional<PlayerStats> fromJson(const QJsonObject& json);

  friend bool operator==(const PlayerStats&, const PlayerStats&) = default;
};
