/*
 * Reads each counter through a key-to-field table and rejects the whole record at its first
 * non-integer member; absent members keep zero.
 */
#include "models/player_stats.h"

#include "models/json_read.h"

std::optional<PlayerStats> PlayerStats::fromJson(const QJsonObject& json) {
  PlayerStats s;
  const std::pair<const char*, int*> members[] = {
      {"wins", &s.wins},   {"losses", &s.losses},         {"draws", &s.draws},
      {"games", &s.games}, {"bestStreak", &s.bestStreak}, {"winRate", &s.winRate}};
  for (const auto& [key, field] : members)
    if (!json_read::integerInto(json, QString::fromLatin1(key), field)) return std::nullopt;
  return s;
}
