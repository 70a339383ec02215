#pragma once
// The fixed positions `tazra bench` and the benchmark search: mid-game positions from engine play, and a
// few later ones with kings, all with player 2 to move.

#include <cstdint>
#include <vector>

#include "ai.h"

const std::vector<GameState>& aiBenchSuite();
// How many of the suite's first positions are mid-game ones (the rest have kings on the board).
constexpr int kAiBenchMidGame = 10;

struct AiBenchTotals {
  uint64_t nodes = 0;
  int64_t elapsedNs = 0;
};
// Searches every suite position to `depth` without a time limit, with a fixed seed: the node total is a
// signature of the search.
AiBenchTotals runAiBench(int depth);
