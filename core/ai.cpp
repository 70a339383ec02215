#include "ai.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "opening_book.h"

namespace {

int64_t monotonicNs() {
#ifdef __linux__
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
#else
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
#endif
}

#ifdef __linux__
// The coarse clock is the precise one as of the last tick: several times cheaper to read, and never ahead.
// Reading it first answers "not yet" for almost every node; near the deadline the precise clock decides.
int64_t coarseSlackNs() {
  static const int64_t slack = [] {
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) != 0 || res.tv_sec != 0) return int64_t{-1};
    return 2 * int64_t{res.tv_nsec};
  }();
  return slack;
}

int64_t coarseNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}
#endif

}  // namespace

AiLimits aiLimits(AiLevel level) {
  switch (level) {
    case AiLevel::easy:
      return {2, 200, 0.35};
    case AiLevel::medium:
      return {5, 1000, 0};
    case AiLevel::hard:
      return {9, 2500, 0};
  }
  return {5, 1000, 0};
}

QString aiLevelName(AiLevel level) {
  switch (level) {
    case AiLevel::easy:
      return QStringLiteral("easy");
    case AiLevel::medium:
      return QStringLiteral("medium");
    case AiLevel::hard:
      return QStringLiteral("hard");
  }
  return QStringLiteral("medium");
}

std::optional<AiLevel> aiLevelFromName(const QString& name) {
  for (AiLevel level : {AiLevel::easy, AiLevel::medium, AiLevel::hard}) {
    if (name == aiLevelName(level)) return level;
  }
  return std::nullopt;
}

double aiRandomUnit(AiRandom& random) {
  return static_cast<double>(random() >> 11) * 0x1.0p-53;
}

std::size_t aiRandomIndex(AiRandom& random, std::size_t n) {
  // Rejection keeps every index equally likely; the library's distributions differ between vendors.
  const uint64_t range = static_cast<uint64_t>(n);
  const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  uint64_t x = random();
  while (x >= limit) x = random();
  return static_cast<std::size_t>(x % range);
}

AiRandom aiUnseededRandom() {
  std::random_device device;
  std::seed_seq seq{device(), device(), device(), device()};
  return AiRandom(seq);
}

TazraAi::TazraAi(AiLevel level_, int side_, AiRandom random_)
    : level(level_), side(side_), random(std::move(random_)), limits(aiLimits(level_)) {}

double TazraAi::evaluate(const Cells& cells, int side) {
  AiBoard board;
  board.load(cells);
  return board.evaluate(side);
}

int64_t TazraAi::_now() const {
  return clock ? clock() : monotonicNs();
}

bool TazraAi::_budgetSpent() const {
  if (_budgetNs < 0) return false;
#ifdef __linux__
  if (!clock) {
    const int64_t slack = coarseSlackNs();
    if (slack >= 0 && coarseNs() + slack < _start + _budgetNs) return false;
  }
#endif
  return _now() - _start >= _budgetNs;
}

double TazraAi::_negamax(int depth, int toMove, double alpha, double beta, int ply) {
  ++_report.nodes;
  if (_budgetSpent()) throw _TimeUp{};
  // Captures are compulsory, so "the first move is a capture" is "a capture exists". Below the nominal
  // depth a quiet position is scored without listing its moves: only whether one exists matters.
  const AiBits capturers = _board.capturers(toMove);
  const bool capture = capturers.any();
  if (depth < 1) {
    if (!capture) return _board.hasSimpleMove(toMove) ? _board.evaluate(toMove) : -kAiWin - depth;
    if (depth < -2) return _board.evaluate(toMove);
  }
  MoveList& moves = _stack[static_cast<std::size_t>(ply)];
  std::size_t n = 0;
  if (capture) {
    n = _board.captureMoves(toMove, capturers, moves);
  } else {
    n = _board.simpleMoves(toMove, moves);
  }
  if (n == 0) return -kAiWin - depth;
  const int other = opponentOf(toMove);
  double best = -kAiWindow;
  for (std::size_t i = 0; i < n; ++i) {
    const FastMove& m = moves[i];
    _board.make(m);
    const double score = -_negamax(depth - 1, other, -beta, -alpha, ply + 1);
    _board.unmake(m);
    best = std::max(best, score);
    alpha = std::max(alpha, best);
    if (alpha >= beta) return best;
  }
  return best;
}

std::size_t TazraAi::_searchRoot(const std::vector<std::size_t>& ordered, int depth, AiDepthResult& result) {
  result.depth = depth;
  result.scores.assign(_root.size(), -kAiWindow);
  result.best.clear();
  double bestScore = -kAiWindow;
  double alpha = -kAiWindow;
  const int other = opponentOf(side);
  for (std::size_t i : ordered) {
    const FastMove& m = _root[i];
    _board.make(m);
    const double score = -_negamax(depth - 1, other, -kAiWindow, -alpha, 1);
    _board.unmake(m);
    result.scores[i] = score;
    // A move that fails low comes back with a bound at or below alpha, not its score. With alpha one step
    // below the best score, a bound can never equal it: only a move truly as good joins the draw below.
    if (score > bestScore) {
      result.best.assign(1, i);
      bestScore = score;
    } else if (score == bestScore) {
      result.best.push_back(i);
    }
    alpha = std::nextafter(bestScore, -kAiWindow);
  }
  result.bestScore = bestScore;
  result.chosen = result.best[aiRandomIndex(random, result.best.size())];
  return result.chosen;
}

std::optional<Move> TazraAi::_iterate(const GameState& state, const std::vector<Move>& moves) {
  _start = _now();
  _budgetNs = limits.budgetMs < 0 ? -1 : int64_t{limits.budgetMs} * 1'000'000;
  _board.load(state.cells);
  MoveGenerator::generate(_board.cells, side, _root);
  Q_ASSERT(_root.size() == moves.size());
  // Plies below the root generate moves down to depth -2 of the capture extension.
  _stack.resize(static_cast<std::size_t>(std::max(limits.maxDepth, 0)) + 4);

  std::size_t best = 0;
  std::vector<std::size_t> ordered(moves.size());
  for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i] = i;
  for (int depth = 1; depth <= limits.maxDepth; ++depth) {
    AiDepthResult result;
    try {
      best = _searchRoot(ordered, depth, result);
    } catch (const _TimeUp&) {
      _report.timedOut = true;
      break;
    }
    _report.depthCompleted = depth;
    _report.depths.push_back(std::move(result));
    // The previous best goes first, the rest stay in generation order.
    ordered.clear();
    ordered.push_back(best);
    for (std::size_t i = 0; i < moves.size(); ++i) {
      if (i != best) ordered.push_back(i);
    }
    if (_budgetSpent()) break;
  }
  _report.elapsedNs = _now() - _start;
  return moves[best];
}

std::optional<Move> TazraAi::searchMove(const GameState& state) {
  _report = AiReport{};
  const std::vector<Move> moves = MoveGenerator::allLegalMoves(state, side);
  if (moves.empty()) return std::nullopt;
  _report.source = AiReport::Source::search;
  return _iterate(state, moves);
}

std::optional<Move> TazraAi::chooseMove(const GameState& state) {
  _report = AiReport{};
  const std::vector<Move> moves = MoveGenerator::allLegalMoves(state, side);
  if (moves.empty()) return std::nullopt;
  if (moves.size() == 1) {
    _report.source = AiReport::Source::onlyMove;
    return moves.front();
  }
  if (const Move* book = OpeningBook::pick(state, moves)) {
    _report.source = AiReport::Source::book;
    return *book;
  }
  if (limits.randomShare > 0 && aiRandomUnit(random) < limits.randomShare) {
    _report.source = AiReport::Source::random;
    return moves[aiRandomIndex(random, moves.size())];
  }
  _report.source = AiReport::Source::search;
  return _iterate(state, moves);
}

std::optional<Move> tazraAiEntry(const AiRequest& request) {
  TazraAi ai(request.level, request.side, request.seed ? AiRandom(*request.seed) : aiUnseededRandom());
  return ai.chooseMove(request.state);
}
