/*
 * Reads one history record. The id must be non-empty text, five integer members are checked and
 * stored through integerInto, and missing player names fall back to a placeholder.
 */
#include "models/game_summary.h"

#include "models/json_read.h"

std::optional<GameSummary> GameSummary::fromJson(const QJsonObject& json) {
  GameSummary g;
  g.id = json_read::text(json, QStringLiteral("id"));
  // The id is checked before any integer member is read.
  if (g.id.isEmpty()) return std::nullopt;
  // The && chain stops at the first failing member. Later fields keep their defaults, but the
  // record is dropped anyway.
  const bool ok = json_read::integerInto(json, QStringLiteral("started"), &g.started) &&
                  json_read::integerInto(json, QStringLiteral("rounds"), &g.rounds) &&
                  json_read::integerInto(json, QStringLiteral("score1"), &g.score1) &&
                  json_read::integerInto(json, QStringLiteral("score2"), &g.score2) &&
                  json_read::integerInto(json, QStringLiteral("winner"), &g.winner);
  if (!ok) return std::nullopt;
  const QString unnamed = QStringLiteral("لاعب");
  g.mode = json_read::text(json, QStringLiteral("mode"));
  g.player1 = json_read::text(json, QStringLiteral("player1"), unnamed);
  g.player2 = json_read::text(json, QStringLiteral("player2"), unnamed);
  // Player ids have no fallback, unlike the names above.
  g.player1Id = json_read::text(json, QStringLiteral("player1Id"));
  g.player2Id = json_read::text(json, QStringLiteral("player2Id"));
  return g;
}
