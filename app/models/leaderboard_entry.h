#pragma once
// One player's line on the ranked leaderboard, as the server ranks it in one scope.

#include <QJsonObject>
#include <QString>
#include <optional>

#include "models/rank.h"

struct LeaderboardEntry {
  int rank = 0;  // position in the scope, from 1
  QString publicId;
  QString name = QStringLiteral("لاعب");
  RankTier tier = RankTier::bronze;
  int division = 0;
  qint64 rp = 0;
  qint64 ladder = 0;  // read, never shown
  int games = 0;
  int wins = 0;

  // None when an integer member holds another JSON type.
  static std::optional<LeaderboardEntry> fromJson(const QJsonObject& json);

  QString divisionLabel() const { return divisionLabelOf(division); }
  QString label() const { return rankLabelOf(tier, division); }

  friend bool operator==(const LeaderboardEntry&, const LeaderboardEntry&) = default;
};

// A place in a ranking as shown: "🥇", "🥈", "🥉" for the first three, the number after them.
QString placeMark(int place);
