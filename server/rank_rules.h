#pragma once
// Ranked ladder, rewards and achievements: plain arithmetic with no storage, so every rule is testable alone.
// The numbers are written down in server/README.md.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace rank {

constexpr int kTierCount = 8;
constexpr int kDividedTiers = 5;  // bronze .. diamond have divisions III, II, I
constexpr int kPlacementGames = 5;
constexpr int kStepRp = 100;  // RP to climb one division
constexpr int kWinRp = 25;
constexpr int kStreakBonusRp = 5;  // from the third win in a row
constexpr int kLossRp = 20;
constexpr int kLeaveRp = 40;     // leaving a ranked game costs more than losing it
constexpr int kLeft = -2;        // the outcome of a player who left a ranked game and never came back
constexpr int kDemotedRp = 75;   // RP after falling one step
constexpr int kShieldGames = 3;  // losses absorbed after reaching a new tier
// The same two players meeting in ranked play move rank only in their first games of a server day.
constexpr int kRankedRepeatsPerDay = 3;

QString tierCode(int tier);
bool hasDivisions(int tier);
// Points at which the next promotion happens; 0 at the top of the ladder.
int rpToNext(int tier);
// The client's ordering: tier x 10 + (4 for a summit tier, else 4 - division).
int order(int tier, int division);
// Position on the ladder counted in promotions: bronze III is 0, each division or summit tier one more.
int step(int tier, int division);

struct Standing {
  int tier = 0;
  int division = 3;  // 1..3 in divided tiers, 0 in summit tiers
  int rp = 0;
  int shield = 0;
  int games = 0;  // ranked games this season
  int wins = 0;
  int streak = 0;
  int peak = 0;  // highest order reached this season, after placement
  int season = 1;

  bool inPlacement() const { return games < kPlacementGames; }
  // The rank progress record of the protocol.
  QJsonObject toJson() const;
};

// Applies one ranked result (1 win, 0 draw, -1 loss, kLeft) and returns the new standing. A leave is a loss
// of kLeaveRp that the shield does not absorb.
Standing applyResult(Standing s, int outcome);

struct SeasonReward {
  qint64 baraa = 0;
  qint64 oud = 0;
};
SeasonReward seasonReward(int peakTier);

// Baraa for one finished series; a leave earns nothing.
qint64 matchAward(int outcome, bool ranked);
// Daily reward for the n-th consecutive day (n >= 1).
qint64 dailyAward(int dayInRow);

// Achievements earned by reaching these totals (not yet filtered by what the player already holds).
QStringList achievementsFor(int totalWins, int streak);

}  // namespace rank
