// The computer opponent's speed: nodes per second searching the bench suite to a fixed depth, and the
// depth each level completes within its time budget on the suite's mid-game positions.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "ai_bench.h"

namespace {

void BM_SearchFixedDepth(benchmark::State& st) {
  const int depth = static_cast<int>(st.range(0));
  AiBenchTotals totals;
  for (auto _ : st) {
    totals = runAiBench(depth);
    benchmark::DoNotOptimize(totals.nodes);
  }
  st.counters["nodes"] = static_cast<double>(totals.nodes);
  // Divided by CPU time: the figure holds on a machine busy with other work.
  st.counters["nodes/s"] =
      benchmark::Counter(static_cast<double>(totals.nodes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SearchFixedDepth)->DenseRange(4, 7)->Unit(benchmark::kMillisecond);

void BM_LevelDepth(benchmark::State& st) {
  const auto level = static_cast<AiLevel>(st.range(0));
  const AiLimits limits = aiLimits(level);
  double depthSum = 0;
  int minDepth = limits.maxDepth, atMax = 0, positions = 0;
  uint64_t nodes = 0;
  int64_t ns = 0;
  for (auto _ : st) {
    for (int i = 0; i < kAiBenchMidGame; ++i) {
      TazraAi ai(level, 2, AiRandom(static_cast<uint64_t>(i)));
      ai.limits.randomShare = 0;  // measure the search, not the dice
      ai.searchMove(aiBenchSuite()[static_cast<std::size_t>(i)]);
      const AiReport& r = ai.report();
      depthSum += r.depthCompleted;
      minDepth = std::min(minDepth, r.depthCompleted);
      atMax += r.depthCompleted == limits.maxDepth;
      nodes += r.nodes;
      ns += r.elapsedNs;
      ++positions;
    }
  }
  st.SetLabel(aiLevelName(level).toStdString());
  st.counters["depth_avg"] = depthSum / positions;
  st.counters["depth_min"] = minDepth;
  st.counters["at_max_depth"] = static_cast<double>(atMax) / st.iterations();
  st.counters["nodes/s_wall"] = ns > 0 ? static_cast<double>(nodes) / (static_cast<double>(ns) / 1e9) : 0;
}
BENCHMARK(BM_LevelDepth)->DenseRange(0, 2)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
