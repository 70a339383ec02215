// Move generation throughput: perft from the initial position, and bulk-counted depth-1 generation on a
// fixed suite of mid-game positions reached by seeded random play.

#include <benchmark/benchmark.h>

#include <random>

#include "move_generator.h"

namespace {

// Builds 64 positions by random play from the start, 20 to 59 plies each (rng() % 40 gives 0..39);
// the fixed-seed mt19937 makes the suite the same on every run and platform.
std::vector<GameState> midGameSuite() {
  std::vector<GameState> suite;
  std::mt19937 rng(20261214);
  MoveList list;
  while (suite.size() < 64) {
    GameState s = GameState::initial();
    const int plies = 20 + static_cast<int>(rng() % 40);
    bool ok = true;
    for (int i = 0; i < plies; ++i) {
      MoveGenerator::generate(s.cells, s.currentPlayer, list);
      // A side without a move ends the game early, so this attempt is dropped and a new game
      // starts.
      if (list.empty()) {
        ok = false;
        break;
      }
      MoveGenerator::make(s.cells, list[rng() % list.size()]);
      s.currentPlayer = opponentOf(s.currentPlayer);
    }
    // Keeps only positions where the side to move still has a legal move, so each perft below
    // starts from a live position.
    MoveGenerator::generate(s.cells, s.currentPlayer, list);
    if (ok && !list.empty()) suite.push_back(s);
  }
  return suite;
}

void BM_PerftInitial(benchmark::State& st) {
  const int depth = static_cast<int>(st.range(0));
  uint64_t leaves = 0;
  for (auto _ : st) {
    Cells cells = GameState::initial().cells;
    leaves = perft(cells, 1, depth);
    benchmark::DoNotOptimize(leaves);
  }
  st.counters["leaves"] = static_cast<double>(leaves);
  // The rate counter multiplies the leaves by the iteration count and divides by the elapsed time.
  st.counters["leaves/s"] =
      benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PerftInitial)->Arg(10)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_PerftMidGame(benchmark::State& st) {
  // Static, so the suite is built once on first use and stays out of every timed loop.
  static const std::vector<GameState> suite = midGameSuite();
  const int depth = static_cast<int>(st.range(0));
  uint64_t leaves = 0;
  for (auto _ : st) {
    // Reset each pass, so the counter reports the leaves of one sweep over the suite.
    leaves = 0;
    for (const GameState& s : suite) {
      // perft runs on a copy, so the suite's positions stay as they were built.
      Cells cells = s.cells;
      leaves += perft(cells, s.currentPlayer, depth);
    }
    benchmark::DoNotOptimize(leaves);
  }
  st.counters["leaves"] = static_cast<double>(leaves);
  st.counters["leaves/s"] =
      benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PerftMidGame)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
