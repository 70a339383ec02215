/*
 * Parses one leaderboard line under the json_read rules and gives a ranking place as a medal or a
 * number.
 */
#include "models/leaderboard_entry.h"

#include "models/json_read.h"

std::optional<LeaderboardEntry> LeaderboardEntry::fromJson(const QJsonObject& json) {
  LeaderboardEntry e;
  // The && chain stops at the first malformed integer; any fields already written are discarded
  // along with e.
  const bool ok = json_read::integerInto(json, QStringLiteral("rank"), &e.rank) &&
                  json_read::integerInto(json, QStringLiteral("division"), &e.division) &&
                  json_read::integerInto(json, QStringLiteral("rp"), &e.rp) &&
                  json_read::integerInto(json, QStringLiteral("ladder"), &e.ladder) &&
                  json_read::integerInto(json, QStringLiteral("games"), &e.games) &&
                  json_read::integerInto(json, QStringLiteral("wins"), &e.wins);
  if (!ok) return std::nullopt;
  e.publicId = json_read::text(json, QStringLiteral("publicId"));
  e.name = json_read::text(json, QStringLiteral("name"), QStringLiteral("لاعب"));
  // An unknown or absent tier code comes back as bronze through byCode.
  e.tier = RankTier::byCode(json_read::text(json, QStringLiteral("tier"), QStringLiteral("bronze")));
  return e;
}

QString placeMark(int place) {
  switch (place) {
    case 1:
      return QStringLiteral("🥇");
    case 2:
      return QStringLiteral("🥈");
    case 3:
      return QStringLiteral("🥉");
    // Every other place, zero and negatives included, shows as its plain number, so 4 gives "4".
    default:
      return QString::number(place);
  }
}
