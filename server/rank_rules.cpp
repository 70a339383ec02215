/*
 * Turns game outcomes into ladder standings, match and daily rewards, season rewards and
 * achievement codes. Ranks are ordered by tier and division: `order` gives a comparable ladder
 * value, `step` a consecutive index, and `applyResult` moves a `Standing` one game at a time
 * through placement, rp gains and losses, shields, promotion and demotion.
 */
#include "rank_rules.h"

#include <algorithm>

namespace rank {

QString tierCode(int tier) {
  static const char* codes[kTierCount] = {"bronze",  "silver", "gold",         "platinum",
                                          "diamond", "master", "grand_master", "legend"};
  // An out-of-range tier is clamped, so it shows as bronze or legend.
  return QString::fromLatin1(codes[std::clamp(tier, 0, kTierCount - 1)]);
}

bool hasDivisions(int tier) {
  return tier < kDividedTiers;
}

int rpToNext(int tier) {
  if (hasDivisions(tier)) return kStepRp;
  // Undivided tiers use fixed costs; the top tier returns 0, so rp never promotes past it.
  if (tier == 5) return 300;  // master -> grand master
  if (tier == 6) return 600;  // grand master -> legend
  return 0;
}

int order(int tier, int division) {
  return tier * 10 + (hasDivisions(tier) ? 4 - division : 4);
}

int step(int tier, int division) {
  if (hasDivisions(tier)) return tier * 3 + (3 - std::clamp(division, 1, 3));
  return kDividedTiers * 3 + (std::min(tier, kTierCount - 1) - kDividedTiers);
}

QJsonObject Standing::toJson() const {
  return QJsonObject{{"tier", tierCode(tier)},
                     {"division", hasDivisions(tier) ? division : 0},
                     {"rp", rp},
                     {"rpToNext", rpToNext(tier)},
                     {"shield", shield},
                     {"games", games},
                     {"wins", wins},
                     {"streak", streak},
                     {"peakLadder", peak},
                     {"ladder", order(tier, division)},
                     {"season", season},
                     {"inPlacement", inPlacement()},
                     {"placementGames", kPlacementGames}};
}

namespace {

void promote(Standing& s) {
  const int oldTier = s.tier;
  if (hasDivisions(s.tier) && s.division > 1) {
    s.division -= 1;
  } else if (s.tier < kTierCount - 1) {
    s.tier += 1;
    s.division = hasDivisions(s.tier) ? 3 : 0;
  }
  // A shield is granted only when the tier changes, not when moving between divisions.
  if (s.tier != oldTier) s.shield = kShieldGames;
}

void demote(Standing& s) {
  if (hasDivisions(s.tier) && s.division < 3) {
    s.division += 1;
  } else if (s.tier > 0) {
    s.tier -= 1;
    s.division = hasDivisions(s.tier) ? 1 : 0;
  }
}

// Placement puts a player by wins out of the placement games: 0-1 bronze III ... 5 silver II.
void place(Standing& s) {
  static const int steps[kPlacementGames + 1] = {0, 0, 1, 2, 3, 4};
  s.tier = 0;
  s.division = 3;
  s.rp = 0;
  // Five wins give four promotions from bronze III, which is silver II; the tier change to silver
  // grants a shield, and the next line clears it.
  for (int i = 0; i < steps[std::clamp(s.wins, 0, kPlacementGames)]; ++i) promote(s);
  s.shield = 0;
  s.peak = order(s.tier, s.division);
}

}  // namespace

Standing applyResult(Standing s, int outcome) {
  // Checked before `games` is counted, so the game that ends placement triggers `place` and gains
  // no rp.
  const bool wasPlacement = s.inPlacement();
  s.games += 1;
  if (outcome > 0) {
    s.wins += 1;
    s.streak += 1;
  } else {
    s.streak = 0;  // a streak counts wins in a row; a draw breaks it too
  }
  if (wasPlacement) {
    if (!s.inPlacement()) place(s);
    return s;
  }
  if (outcome > 0) {
    // The streak already includes this win, so the third straight win earns the bonus.
    s.rp += kWinRp + (s.streak >= 3 ? kStreakBonusRp : 0);
    const int need = rpToNext(s.tier);
    if (need > 0 && s.rp >= need) {
      s.rp -= need;
      promote(s);
    }
  } else if (outcome < 0) {
    // Leaving costs more than a loss and never uses a shield.
    const int cost = outcome == kLeft ? kLeaveRp : kLossRp;
    if (s.rp >= cost) {
      s.rp -= cost;
    } else if (s.shield > 0 && outcome != kLeft) {
      s.shield -= 1;
      s.rp = 0;
    } else if (s.tier == 0 && s.division == 3) {
      s.rp = 0;
    } else {
      demote(s);
      s.rp = kDemotedRp;
    }
  }
  s.peak = std::max(s.peak, order(s.tier, s.division));
  return s;
}

SeasonReward seasonReward(int peakTier) {
  static const SeasonReward table[kTierCount] = {{100, 0},  {200, 0},  {400, 1},  {700, 2},
                                                 {1000, 3}, {1500, 5}, {2500, 8}, {4000, 12}};
  return table[std::clamp(peakTier, 0, kTierCount - 1)];
}

qint64 matchAward(int outcome, bool ranked) {
  if (outcome == kLeft) return 0;
  const qint64 base = outcome > 0 ? 40 : outcome == 0 ? 15 : 5;
  // A ranked game adds half the base, rounded down: a win pays 60, a draw 22 and a loss 7.
  return ranked ? base + base / 2 : base;
}

qint64 dailyAward(int dayInRow) {
  // Day 1 pays 50, and each further day adds 10 up to 110 on day 7 and after.
  return 50 + 10 * (std::clamp(dayInRow, 1, 7) - 1);
}

QStringList achievementsFor(int totalWins, int streak) {
  // Returns every threshold met, including ones already earned.
  QStringList out;
  if (totalWins >= 1) out << "first_win";
  if (totalWins >= 10) out << "wins_10";
  if (totalWins >= 50) out << "wins_50";
  if (totalWins >= 100) out << "wins_100";
  if (totalWins >= 1000) out << "wins_1000";
  if (streak >= 5) out << "streak_5";
  return out;
}

}  // namespace rank
