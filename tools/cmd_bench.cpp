// `tazra bench`: the search's speed and node signature on a fixed suite of positions.

#include <cstdio>

#include "ai_bench.h"
#include "cli_common.h"
#include "tazra_commands.h"

namespace {

constexpr int kDefaultDepth = 6;
constexpr int kMaxDepth = 12;

// Takes zero or one argument. parseCount accepts 0, so the check below rejects depth 0 separately.
int cmdBench(const QStringList& args) {
  if (args.size() > 1) throw UsageError("bench takes at most one DEPTH");
  const int depth = args.isEmpty() ? kDefaultDepth : parseCount(args[0], "DEPTH", kMaxDepth);
  if (depth < 1) throw UsageError("DEPTH must be at least 1");
  const AiBenchTotals totals = runAiBench(depth);
  const double seconds = static_cast<double>(totals.elapsedNs) / 1e9;
  std::printf("positions %zu, depth %d\n", aiBenchSuite().size(), depth);
  std::printf("nodes %llu\n", static_cast<unsigned long long>(totals.nodes));
  std::printf("time %lld ms\n", static_cast<long long>(totals.elapsedNs / 1'000'000));
  // Guards against dividing by zero. For example, 3,000,000 nodes in 1.5 s prints 2000000, and a
  // zero elapsed time prints 0.
  std::printf("nodes/s %.0f\n", seconds > 0 ? static_cast<double>(totals.nodes) / seconds : 0.0);
  return 0;
}

const bool registered = registerCommand(
    "bench",
    "  bench [DEPTH]\n"
    "      Search a fixed suite of positions to DEPTH (default 6, at most 12) without a time limit and\n"
    "      print the total nodes (the same on every run), the time and the nodes per second.\n",
    cmdBench);

}  // namespace
