#include "ai_board.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Offsets of the directions of nodeDirections, in its order.
constexpr std::array<int, 8> kOffset{-9, 9, -1, 1, -10, -8, 8, 10};
constexpr std::array<std::array<int, 2>, 8> kDir{
    {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}}};
// Forward directions of a man, per player: straight, then the two diagonals.
constexpr std::array<std::array<int, 3>, 2> kForward{{{0, 4, 5}, {1, 6, 7}}};

struct Tables {
  // Nodes from which one (two) steps along a direction stay on the board, along a line of that node.
  std::array<AiBits, 8> from1{};
  std::array<AiBits, 8> from2{};
  // Nodes along each direction of each node, nearest first, and the steps between two nodes on a line.
  std::array<std::array<AiBits, 8>, kNodeCount> ray{};
  std::array<std::array<uint8_t, kNodeCount>, kNodeCount> steps{};
  // Signed worth [side - 1][code][sq]: plus for the side's own pieces, minus for the others'.
  std::array<std::array<std::array<double, kNodeCount>, 5>, 2> worth{};
};

Tables buildTables() {
  Tables t;
  for (int sq = 0; sq < kNodeCount; ++sq) {
    const int r = rowOf(sq), c = colOf(sq);
    for (int d = 0; d < 8; ++d) {
      if (d >= 4 && !isDiagonalNode(r, c)) continue;
      if (onBoard(r + kDir[d][0], c + kDir[d][1])) t.from1[d].set(sq);
      if (onBoard(r + 2 * kDir[d][0], c + 2 * kDir[d][1])) t.from2[d].set(sq);
      for (int n = 1; onBoard(r + n * kDir[d][0], c + n * kDir[d][1]); ++n) {
        const int to = squareOf(r + n * kDir[d][0], c + n * kDir[d][1]);
        t.ray[sq][d].set(to);
        t.steps[sq][to] = static_cast<uint8_t>(n);
      }
    }
    // Written exactly as the evaluation defines a piece's worth, so every sum matches to the last bit.
    const int k = 4 - std::max(std::abs(r - 4), std::abs(c - 4));
    const double b = isDiagonalNode(r, c) ? 3 : 0;
    const std::array<double, 5> w{0, 32 + 1.6 * (8 - r) + b + 0.6 * k, 32 + 1.6 * r + b + 0.6 * k,
                                  120 + 1.2 * k, 120 + 1.2 * k};
    for (int side = 1; side <= 2; ++side) {
      for (int code = 1; code <= 4; ++code) {
        t.worth[side - 1][code][sq] = ownerOfCode(static_cast<uint8_t>(code)) == side ? w[code] : -w[code];
      }
    }
  }
  return t;
}

const Tables gTables = buildTables();
const Tables& tables() {
  return gTables;
}

// The first occupied node from `sq` along direction `d`, or -1.
[[gnu::always_inline]] inline int firstOnRay(AiBits occupied, int sq, int d) {
  const AiBits b = occupied & gTables.ray[sq][d];
  if (kOffset[d] > 0) {
    if (b.lo) return std::countr_zero(b.lo);
    return b.hi ? 64 + std::countr_zero(b.hi) : -1;
  }
  if (b.hi) return 127 - std::countl_zero(b.hi);
  return b.lo ? 63 - std::countl_zero(b.lo) : -1;
}

// A king on `sq` can jump the first piece along `d`: an opponent's, with an empty node right behind it.
bool kingJumps(const Cells& cells, AiBits occupied, int sq, int d, const Ray& ray, int player) {
  const int first = firstOnRay(occupied, sq, d);
  if (first < 0 || ownerOfCode(cells[first]) == player) return false;
  const int behind = gTables.steps[sq][first];
  return behind < ray.len && cells[ray.sq[behind]] == 0;
}

// The rules generator's chain walk, writing into reused list entries instead of fresh ones: the moving piece
// is lifted for the whole walk and each jumped piece is off the board while the chain goes on.
struct ChainWalk {
  Cells& cells;
  MoveList& out;
  const std::array<SquareRays, kNodeCount>& rays;
  int player;
  int promotion;
  uint8_t origin = 0;
  uint8_t piece = 0;
  AiBits occupied;  // in step with cells: the moving piece and the jumped ones are off
  std::size_t n = 0;
  int best = 0;
  int depth = 0;
  std::array<uint8_t, kMaxChain> cap{};
  std::array<uint8_t, kMaxChain> capCode{};
  std::array<uint8_t, kMaxChain> path{};

  void record(uint8_t landing, bool promotes) {
    if (depth < best) return;
    if (depth > best) {
      n = 0;
      best = depth;
    }
    if (n == out.size()) out.emplace_back();
    FastMove& m = out[n++];
    m.from = origin;
    m.to = landing;
    m.piece = piece;
    m.nCap = static_cast<uint8_t>(depth);
    m.nPath = static_cast<uint8_t>(depth);
    m.promotes = promotes;
    std::copy_n(cap.begin(), depth, m.cap.begin());
    std::copy_n(capCode.begin(), depth, m.capCode.begin());
    std::copy_n(path.begin(), depth, m.path.begin());
  }

  template <bool King>
  void jump(uint8_t capSq, uint8_t landing, bool promotedSoFar) {
    const uint8_t v = cells[capSq];
    cells[capSq] = 0;
    occupied.clear(capSq);
    const bool promotedNow = !King && rowOf(landing) == promotion;
    cap[depth] = capSq;
    capCode[depth] = v;
    path[depth] = landing;
    ++depth;
    const bool more = King || promotedNow ? expand<true>(landing, promotedSoFar || promotedNow)
                                          : expand<false>(landing, promotedSoFar);
    if (!more) record(landing, promotedSoFar || promotedNow);
    --depth;
    cells[capSq] = v;
    occupied.set(capSq);
  }

  // Follows every jump from `cur`, in direction order; false when there is none.
  template <bool King>
  bool expand(int cur, bool promotedSoFar) {
    const SquareRays& sr = rays[cur];
    bool any = false;
    for (int d = 0; d < sr.count; ++d) {
      const Ray& ray = sr.rays[d];
      if constexpr (!King) {
        if (ray.len < 2) continue;
        const uint8_t v = cells[ray.sq[0]];
        if (v == 0 || ownerOfCode(v) == player || cells[ray.sq[1]] != 0) continue;
        any = true;
        jump<false>(ray.sq[0], ray.sq[1], promotedSoFar);
      } else {
        const int first = firstOnRay(occupied, cur, d);
        if (first < 0 || ownerOfCode(cells[first]) == player) continue;
        for (int j = gTables.steps[cur][first]; j < ray.len && cells[ray.sq[j]] == 0; ++j) {
          any = true;
          jump<true>(static_cast<uint8_t>(first), ray.sq[j], promotedSoFar);
        }
      }
    }
    return any;
  }
};

}  // namespace

void AiBoard::load(const Cells& from) {
  cells = from;
  _own = {};
  _kings = {};
  for (int sq = 0; sq < kNodeCount; ++sq) {
    const uint8_t v = cells[sq];
    if (v == 0) continue;
    _own[ownerOfCode(v) - 1].set(sq);
    if (isKingCode(v)) _kings.set(sq);
  }
}

void AiBoard::make(const FastMove& m) {
  MoveGenerator::make(cells, m);
  const int p = ownerOfCode(m.piece) - 1;
  _own[p].clear(m.from);
  _kings.clear(m.from);
  for (int i = 0; i < m.nCap; ++i) {
    _own[1 - p].clear(m.cap[i]);
    _kings.clear(m.cap[i]);
  }
  _own[p].set(m.to);
  if (isKingCode(m.piece) || m.promotes) _kings.set(m.to);
}

void AiBoard::unmake(const FastMove& m) {
  MoveGenerator::unmake(cells, m);
  const int p = ownerOfCode(m.piece) - 1;
  _own[p].clear(m.to);
  _kings.clear(m.to);
  for (int i = 0; i < m.nCap; ++i) {
    _own[1 - p].set(m.cap[i]);
    if (isKingCode(m.capCode[i])) _kings.set(m.cap[i]);
  }
  _own[p].set(m.from);
  if (isKingCode(m.piece)) _kings.set(m.from);
}

bool AiBoard::hasCapture(int player) const {
  const Tables& t = tables();
  const AiBits mine = _own[player - 1];
  const AiBits theirs = _own[2 - player];
  const AiBits empty = ~(mine | theirs);
  const AiBits men = mine & ~_kings;
  for (int d = 0; d < 8; ++d) {
    if ((((men & t.from2[d]).shifted(kOffset[d]) & theirs).shifted(kOffset[d]) & empty).any()) return true;
  }
  const AiBits myKings = mine & _kings;
  if (!myKings.any()) return false;
  const auto& rays = boardRays();
  const AiBits occupied = mine | theirs;
  bool found = false;
  myKings.forEach([&](int sq) {
    const SquareRays& sr = rays[sq];
    for (int d = 0; d < sr.count && !found; ++d)
      found = kingJumps(cells, occupied, sq, d, sr.rays[d], player);
  });
  return found;
}

AiBits AiBoard::capturers(int player) const {
  const Tables& t = tables();
  const AiBits mine = _own[player - 1];
  const AiBits theirs = _own[2 - player];
  const AiBits empty = ~(mine | theirs);
  const AiBits men = mine & ~_kings;
  AiBits out;
  for (int d = 0; d < 8; ++d) {
    const int o = kOffset[d];
    out = out | (men & t.from2[d] & theirs.shifted(-o) & empty.shifted(-2 * o));
  }
  const auto& rays = boardRays();
  const AiBits occupied = mine | theirs;
  (mine & _kings).forEach([&](int sq) {
    const SquareRays& sr = rays[sq];
    for (int d = 0; d < sr.count; ++d) {
      if (kingJumps(cells, occupied, sq, d, sr.rays[d], player)) {
        out.set(sq);
        return;
      }
    }
  });
  return out;
}

std::size_t AiBoard::captureMoves(int player, AiBits capturers, MoveList& list) {
  ChainWalk walk{cells, list, boardRays(), player, promotionRow(player), 0, 0, _own[0] | _own[1]};
  capturers.forEach([&](int sq) {
    const uint8_t v = cells[sq];
    walk.origin = static_cast<uint8_t>(sq);
    walk.piece = v;
    cells[sq] = 0;
    walk.occupied.clear(sq);
    if (isKingCode(v)) {
      walk.expand<true>(sq, false);
    } else {
      walk.expand<false>(sq, false);
    }
    cells[sq] = v;
    walk.occupied.set(sq);
  });
  return walk.n;
}

bool AiBoard::hasSimpleMove(int player) const {
  const Tables& t = tables();
  const AiBits mine = _own[player - 1];
  const AiBits empty = ~(mine | _own[2 - player]);
  const AiBits men = mine & ~_kings;
  for (int d : kForward[player - 1]) {
    if (((men & t.from1[d]).shifted(kOffset[d]) & empty).any()) return true;
  }
  const AiBits myKings = mine & _kings;
  if (!myKings.any()) return false;
  for (int d = 0; d < 8; ++d) {
    if (((myKings & t.from1[d]).shifted(kOffset[d]) & empty).any()) return true;
  }
  return false;
}

std::size_t AiBoard::simpleMoves(int player, MoveList& list) const {
  const auto& rays = boardRays();
  const int p = player - 1;
  std::size_t n = 0;
  auto add = [&](int from, uint8_t to, uint8_t piece, bool promotes) {
    if (n == list.size()) list.emplace_back();
    FastMove& m = list[n++];
    m.from = static_cast<uint8_t>(from);
    m.to = to;
    m.piece = piece;
    m.nCap = 0;
    m.nPath = 1;
    m.promotes = promotes;
    m.path[0] = to;
  };
  const int promotion = promotionRow(player);
  _own[p].forEach([&](int sq) {
    const uint8_t v = cells[sq];
    const SquareRays& sr = rays[sq];
    if (isKingCode(v)) {
      for (int d = 0; d < sr.count; ++d) {
        const Ray& ray = sr.rays[d];
        for (int i = 0; i < ray.len && cells[ray.sq[i]] == 0; ++i) add(sq, ray.sq[i], v, false);
      }
    } else {
      for (int f = 0; f < sr.forwardCount[p]; ++f) {
        const Ray& ray = sr.rays[sr.forward[p][f]];
        if (ray.len != 0 && cells[ray.sq[0]] == 0) add(sq, ray.sq[0], v, rowOf(ray.sq[0]) == promotion);
      }
    }
  });
  return n;
}

double AiBoard::evaluate(int side) const {
  if (!_own[0].any()) return side == 2 ? 1'000'000.0 : -1'000'000.0;
  if (!_own[1].any()) return side == 1 ? 1'000'000.0 : -1'000'000.0;
  const auto& worth = tables().worth[side - 1];
  double sum = 0;
  // One addition per piece in row and column order: the order fixes the rounding, and with it which
  // scores come out exactly equal.
  (_own[0] | _own[1]).forEach([&](int sq) { sum += worth[cells[sq]][sq]; });
  return sum;
}
