#pragma once
// The computer opponent: an opening reply, a random move now and then at the easiest strength, otherwise a
// timed iterative-deepening negamax with alpha-beta, a capture extension and a material-and-position
// evaluation. The search walks one private board with make/unmake and per-ply move buffers; it visits the
// same nodes, in the same order, with the same scores as copying the position at every node would.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "ai_board.h"
#include "game_state.h"
#include "move.h"
#include "move_generator.h"

enum class AiLevel { easy, medium, hard };

struct AiLimits {
  int maxDepth = 0;
  int budgetMs = 0;        // negative: no time limit
  double randomShare = 0;  // probability of a random move before any search
};

AiLimits aiLimits(AiLevel level);
QString aiLevelName(AiLevel level);
std::optional<AiLevel> aiLevelFromName(const QString& name);

// Every random draw of the computer goes through these two, so a seeded generator replays a game exactly.
using AiRandom = std::mt19937_64;
double aiRandomUnit(AiRandom& random);                       // uniform in [0, 1)
std::size_t aiRandomIndex(AiRandom& random, std::size_t n);  // uniform in [0, n), n > 0
AiRandom aiUnseededRandom();

// Score scale, from the point of view of the side to move in the scored position.
constexpr double kAiWindow = 2'000'000;
constexpr double kAiWin = 1'000'000;

struct AiRequest {
  GameState state;  // a private copy of the position
  AiLevel level = AiLevel::medium;
  int side = 2;
  std::optional<uint64_t> seed;  // none: a fresh unseeded generator, so repeated games differ
};

// Where the answer came from and what the search did, for the tool, the benchmark and the tests.
struct AiDepthResult {
  int depth = 0;
  std::vector<double> scores;     // per root move, in generation order
  std::vector<std::size_t> best;  // generation indices that returned the best score, in search order
  std::size_t chosen = 0;         // generation index picked among them
  double bestScore = -kAiWindow;
};
struct AiReport {
  enum class Source { none, onlyMove, book, random, search };
  Source source = Source::none;
  int depthCompleted = 0;
  bool timedOut = false;
  uint64_t nodes = 0;
  int64_t elapsedNs = 0;
  std::vector<AiDepthResult> depths;
};

class TazraAi {
 public:
  explicit TazraAi(AiLevel level_, int side_ = 2, AiRandom random_ = aiUnseededRandom());

  AiLevel level;
  int side;
  AiRandom random;
  AiLimits limits;  // from the level; tools may lift the time limit or change the depth
  // Monotonic nanoseconds; tests drive the budget with a fake clock.
  std::function<int64_t()> clock;

  std::optional<Move> chooseMove(const GameState& state);
  // Only the timed iterative deepening (no single-move shortcut, book or random move): the bench path.
  std::optional<Move> searchMove(const GameState& state);
  const AiReport& report() const { return _report; }

  // Evaluation of `cells` for `side`, as the search scores its leaves.
  static double evaluate(const Cells& cells, int side);

 private:
  struct _TimeUp {};

  std::optional<Move> _iterate(const GameState& state, const std::vector<Move>& moves);
  std::size_t _searchRoot(const std::vector<std::size_t>& ordered, int depth, AiDepthResult& result);
  double _negamax(int depth, int toMove, double alpha, double beta, int ply);
  int64_t _now() const;
  bool _budgetSpent() const;

  AiBoard _board;
  MoveList _root;
  std::vector<MoveList> _stack;
  int64_t _start = 0;
  int64_t _budgetNs = -1;
  AiReport _report;
};

// The entry run on the background worker: a new TazraAi for the request's level and side.
std::optional<Move> tazraAiEntry(const AiRequest& request);
