/*
 * Generates legal moves on the flat cell array. Captures are compulsory, and generate keeps only
 * the chains with the most jumps; it finds them with a depth-first ChainSearch that edits the
 * cells during the walk and restores them afterwards. Moves are held as compact FastMove values
 * for search, with make and unmake to play one and take it back, and toMove, find and applyMove
 * connect that form with Move and GameState. perft walks the move tree to count leaf positions,
 * reusing one move list per ply.
 */
#include "move_generator.h"

namespace {

// Depth-first walk of one piece's capture chains. The moving piece is lifted off the board for the whole
// walk and each jumped piece is removed while the chain goes on, so later jumps may cross or land on
// those nodes, exactly as if the board were copied at every jump.
struct ChainSearch {
  // This is the board being searched; it is changed while a chain is open and restored jump by
  // jump.
  Cells& cells;
  int player;
  uint8_t origin;
  uint8_t piece;
  MoveList& out;
  // When set, only the chains with the most jumps seen so far in this search are kept, and best
  // holds that count.
  bool keepMaxOnly;
  int best = 0;
  int depth = 0;
  // For each jump of the open chain, cap, capCode and path hold the captured node, the code that
  // stood there (used to restore it) and the landing; depth is how many entries are filled.
  std::array<uint8_t, kMaxChain> cap{};
  std::array<uint8_t, kMaxChain> capCode{};
  std::array<uint8_t, kMaxChain> path{};

  void record(uint8_t landing, bool promotes) {
    // With keepMaxOnly set, a two-jump chain found after one-jump chains clears them and sets best
    // to 2; later one-jump chains are dropped and later two-jump chains are added.
    if (keepMaxOnly) {
      if (depth < best) return;
      if (depth > best) {
        out.clear();
        best = depth;
      }
    }
    FastMove& m = out.emplace_back();
    m.from = origin;
    m.to = landing;
    m.piece = piece;
    m.nCap = static_cast<uint8_t>(depth);
    m.nPath = static_cast<uint8_t>(depth);
    m.promotes = promotes;
    for (int i = 0; i < depth; ++i) {
      m.cap[i] = cap[i];
      m.capCode[i] = capCode[i];
      m.path[i] = path[i];
    }
  }

  void jump(uint8_t capSq, uint8_t landing, bool isKing, bool promotedSoFar) {
    const uint8_t v = cells[capSq];
    cells[capSq] = 0;
    // A man that reaches its promotion row mid-chain keeps jumping as a king, and the finished
    // move is marked as promoting even if later landings leave that row.
    const bool promotedNow = !isKing && rowOf(landing) == promotionRow(player);
    cap[depth] = capSq;
    capCode[depth] = v;
    path[depth] = landing;
    ++depth;
    // A chain is recorded only where it cannot go on, so no recorded capture stops while a further
    // jump is possible.
    if (!expand(landing, isKing || promotedNow, promotedSoFar || promotedNow)) {
      record(landing, promotedSoFar || promotedNow);
    }
    --depth;
    // Restoring the captured piece after the recursion returns the board to its state before this
    // jump, so sibling branches all see the same position.
    cells[capSq] = v;
  }

  // Follows every jump from `cur`; false when there is none.
  bool expand(int cur, bool isKing, bool promotedSoFar) {
    const SquareRays& sr = boardRays()[cur];
    bool any = false;
    for (int d = 0; d < sr.count; ++d) {
      const Ray& ray = sr.rays[d];
      if (!isKing) {
        // A man captures along any ray, not only forward: it needs an adjacent enemy with an empty
        // node directly behind it.
        if (ray.len < 2) continue;
        const uint8_t v = cells[ray.sq[0]];
        if (v == 0 || ownerOfCode(v) == player || cells[ray.sq[1]] != 0) continue;
        any = true;
        jump(ray.sq[0], ray.sq[1], false, promotedSoFar);
      } else {
        int i = 0;
        while (i < ray.len && cells[ray.sq[i]] == 0) ++i;
        // A king looks past empty nodes to the first piece, which must be an enemy; each empty
        // node beyond it, up to the next piece, is a separate landing.
        if (i >= ray.len || ownerOfCode(cells[ray.sq[i]]) == player) continue;
        const uint8_t capSq = ray.sq[i];
        for (int j = i + 1; j < ray.len && cells[ray.sq[j]] == 0; ++j) {
          any = true;
          jump(capSq, ray.sq[j], true, promotedSoFar);
        }
      }
    }
    return any;
  }
};

// This quick test picks out pieces that can capture before any chain is walked; for a king it only
// needs the node just past the first piece on a ray to be empty.
bool hasJumpFrom(const Cells& cells, int sq, int player, bool isKing) {
  const SquareRays& sr = boardRays()[sq];
  for (int d = 0; d < sr.count; ++d) {
    const Ray& ray = sr.rays[d];
    if (!isKing) {
      if (ray.len >= 2 && cells[ray.sq[0]] != 0 && ownerOfCode(cells[ray.sq[0]]) != player &&
          cells[ray.sq[1]] == 0)
        return true;
    } else {
      int i = 0;
      while (i < ray.len && cells[ray.sq[i]] == 0) ++i;
      if (i + 1 < ray.len && ownerOfCode(cells[ray.sq[i]]) != player && cells[ray.sq[i + 1]] == 0)
        return true;
    }
  }
  return false;
}

void simpleFrom(const Cells& cells, int sq, MoveList& out) {
  const uint8_t v = cells[sq];
  const int player = ownerOfCode(v);
  const SquareRays& sr = boardRays()[sq];
  auto add = [&](uint8_t to, bool promotes) {
    FastMove& m = out.emplace_back();
    m.from = static_cast<uint8_t>(sq);
    m.to = to;
    m.piece = v;
    m.nCap = 0;
    m.nPath = 1;
    m.promotes = promotes;
    m.path[0] = to;
  };
  // A king slides any distance along each ray until it is blocked and never promotes; a man steps
  // one node along its side's forward rays and promotes when that node is on its promotion row.
  if (isKingCode(v)) {
    for (int d = 0; d < sr.count; ++d) {
      const Ray& ray = sr.rays[d];
      for (int i = 0; i < ray.len && cells[ray.sq[i]] == 0; ++i) add(ray.sq[i], false);
    }
  } else {
    const int p = player - 1;
    for (int f = 0; f < sr.forwardCount[p]; ++f) {
      const Ray& ray = sr.rays[sr.forward[p][f]];
      if (ray.len >= 1 && cells[ray.sq[0]] == 0) add(ray.sq[0], rowOf(ray.sq[0]) == promotionRow(player));
    }
  }
}

Node nodeOf(uint8_t sq) {
  return Node{rowOf(sq), colOf(sq)};
}

}  // namespace

void MoveGenerator::generate(Cells& cells, int player, MoveList& out) {
  out.clear();
  // One search object serves every origin, so best is shared: the kept chains are the longest over
  // all of the side's pieces, not the longest per piece.
  ChainSearch search{cells, player, 0, 0, out, true};
  // One pass: simple moves are collected until the first capture shows up, then dropped for good.
  bool capturing = false;
  for (int sq = 0; sq < kNodeCount; ++sq) {
    const uint8_t v = cells[sq];
    if (ownerOfCode(v) != player) continue;
    if (hasJumpFrom(cells, sq, player, isKingCode(v))) {
      if (!capturing) {
        out.clear();
        capturing = true;
      }
      search.origin = static_cast<uint8_t>(sq);
      search.piece = v;
      // The mover is lifted off the board, so its own node counts as empty and a chain may pass
      // over it or end on it.
      cells[sq] = 0;
      search.expand(sq, isKingCode(v), false);
      cells[sq] = v;
    } else if (!capturing) {
      // Once any capture exists, pieces without one add nothing.
      simpleFrom(cells, sq, out);
    }
  }
}

bool MoveGenerator::hasAnyCapture(const Cells& cells, int player) {
  for (int sq = 0; sq < kNodeCount; ++sq) {
    const uint8_t v = cells[sq];
    if (v != 0 && ownerOfCode(v) == player && hasJumpFrom(cells, sq, player, isKingCode(v))) return true;
  }
  return false;
}

void MoveGenerator::make(Cells& cells, const FastMove& m) {
  // The origin is cleared before the piece is placed, so a chain that ends on its own origin keeps
  // the piece.
  cells[m.from] = 0;
  for (int i = 0; i < m.nCap; ++i) cells[m.cap[i]] = 0;
  uint8_t v = m.piece;
  // A promoting man gains 2: code 1 becomes 3 and code 2 becomes 4.
  if (m.promotes && v <= 2) v = static_cast<uint8_t>(v + 2);
  cells[m.to] = v;
}

void MoveGenerator::unmake(Cells& cells, const FastMove& m) {
  // This is make in reverse: the landing is cleared first, then the captured codes and the
  // unpromoted piece are restored, so a move that ends on its origin is undone correctly.
  cells[m.to] = 0;
  for (int i = 0; i < m.nCap; ++i) cells[m.cap[i]] = m.capCode[i];
  cells[m.from] = m.piece;
}

Move MoveGenerator::toMove(const FastMove& m) {
  Move move;
  move.fromR = rowOf(m.from);
  move.fromC = colOf(m.from);
  move.toR = rowOf(m.to);
  move.toC = colOf(m.to);
  move.promotes = m.promotes;
  move.captured.reserve(m.nCap);
  for (int i = 0; i < m.nCap; ++i) move.captured.push_back(nodeOf(m.cap[i]));
  move.path.reserve(m.nPath);
  for (int i = 0; i < m.nPath; ++i) move.path.push_back(nodeOf(m.path[i]));
  return move;
}

const FastMove* MoveGenerator::find(const MoveList& list, const Move& move) {
  for (const FastMove& m : list) {
    // A match needs the same ends, the same promotion flag, and the same captured and path nodes
    // in the same order; the returned pointer stays valid only while list is unchanged.
    if (rowOf(m.from) != move.fromR || colOf(m.from) != move.fromC || rowOf(m.to) != move.toR ||
        colOf(m.to) != move.toC || m.promotes != move.promotes || m.nCap != move.captured.size() ||
        m.nPath != move.path.size())
      continue;
    bool same = true;
    for (int i = 0; i < m.nCap && same; ++i) same = nodeOf(m.cap[i]) == move.captured[i];
    for (int i = 0; i < m.nPath && same; ++i) same = nodeOf(m.path[i]) == move.path[i];
    if (same) return &m;
  }
  return nullptr;
}

std::vector<Move> MoveGenerator::allLegalMoves(const GameState& state, int player) {
  // generate needs writable cells, so it works on a copy and the state stays untouched.
  Cells cells = state.cells;
  MoveList list;
  generate(cells, player, list);
  std::vector<Move> out;
  out.reserve(list.size());
  for (const FastMove& m : list) out.push_back(toMove(m));
  return out;
}

std::vector<Move> MoveGenerator::simpleMovesFrom(const GameState& state, int r, int c) {
  std::vector<Move> out;
  // These are the simple moves of the piece on (r, c), whoever is to move and whether or not a
  // capture is compulsory.
  if (!onBoard(r, c) || state.code(r, c) == 0) return out;
  MoveList list;
  simpleFrom(state.cells, squareOf(r, c), list);
  for (const FastMove& m : list) out.push_back(toMove(m));
  return out;
}

std::vector<Jump> MoveGenerator::singleJumps(const GameState& state, int r, int c) {
  std::vector<Jump> out;
  if (!onBoard(r, c)) return out;
  const uint8_t v = state.code(r, c);
  if (v == 0) return out;
  const int player = ownerOfCode(v);
  const SquareRays& sr = boardRays()[squareOf(r, c)];
  for (int d = 0; d < sr.count; ++d) {
    const Ray& ray = sr.rays[d];
    // Only single jumps are listed, with no chains and no capture priority; a king yields one Jump
    // per empty landing past the enemy piece.
    if (!isKingCode(v)) {
      if (ray.len >= 2 && state.cells[ray.sq[0]] != 0 && ownerOfCode(state.cells[ray.sq[0]]) != player &&
          state.cells[ray.sq[1]] == 0)
        out.push_back({rowOf(ray.sq[1]), colOf(ray.sq[1]), rowOf(ray.sq[0]), colOf(ray.sq[0])});
    } else {
      int i = 0;
      while (i < ray.len && state.cells[ray.sq[i]] == 0) ++i;
      if (i >= ray.len || ownerOfCode(state.cells[ray.sq[i]]) == player) continue;
      for (int j = i + 1; j < ray.len && state.cells[ray.sq[j]] == 0; ++j)
        out.push_back({rowOf(ray.sq[j]), colOf(ray.sq[j]), rowOf(ray.sq[i]), colOf(ray.sq[i])});
    }
  }
  return out;
}

std::vector<Move> MoveGenerator::_captureMovesFrom(const GameState& state, int r, int c) {
  std::vector<Move> out;
  const uint8_t v = state.code(r, c);
  if (v == 0) return out;
  Cells cells = state.cells;
  MoveList list;
  // keepMaxOnly is off, so every chain of this piece that runs out of jumps is returned, short or
  // long.
  ChainSearch search{cells, ownerOfCode(v), static_cast<uint8_t>(squareOf(r, c)), v, list, false};
  cells[squareOf(r, c)] = 0;
  search.expand(squareOf(r, c), isKingCode(v), false);
  for (const FastMove& m : list) out.push_back(toMove(m));
  return out;
}

bool MoveGenerator::hasAnyCapture(const GameState& state, int player) {
  return hasAnyCapture(state.cells, player);
}

void MoveGenerator::applyMove(GameState& state, const Move& move) {
  // Off-board ends leave the state unchanged; an empty origin still clears the captured nodes but
  // places nothing.
  if (!onBoard(move.fromR, move.fromC) || !onBoard(move.toR, move.toC)) return;
  const uint8_t v = state.code(move.fromR, move.fromC);
  state.cells[squareOf(move.fromR, move.fromC)] = 0;
  for (const Node& n : move.captured) {
    if (onBoard(n.r, n.c)) state.cells[squareOf(n.r, n.c)] = 0;
  }
  if (v == 0) return;
  uint8_t placed = v;
  if (move.promotes && !isKingCode(v)) placed = static_cast<uint8_t>(v + 2);
  state.cells[squareOf(move.toR, move.toC)] = placed;
}

namespace {

uint64_t perftRec(Cells& cells, int player, int depth, std::vector<MoveList>& stack, int ply) {
  MoveList& list = stack[ply];
  MoveGenerator::generate(cells, player, list);
  // At the last ply the moves are counted rather than played.
  if (depth == 1) return list.size();
  uint64_t n = 0;
  for (const FastMove& m : list) {
    MoveGenerator::make(cells, m);
    n += perftRec(cells, opponentOf(player), depth - 1, stack, ply + 1);
    MoveGenerator::unmake(cells, m);
  }
  return n;
}

}  // namespace

uint64_t perft(Cells& cells, int player, int depth) {
  if (depth <= 0) return 1;
  // There is one move list per ply, so each level reuses its own list across sibling moves.
  std::vector<MoveList> stack(static_cast<size_t>(depth));
  return perftRec(cells, player, depth, stack, 0);
}

std::vector<std::pair<Move, uint64_t>> perftDivide(const GameState& state, int player, int depth) {
  std::vector<std::pair<Move, uint64_t>> out;
  Cells cells = state.cells;
  MoveList root;
  MoveGenerator::generate(cells, player, root);
  for (const FastMove& m : root) {
    MoveGenerator::make(cells, m);
    // At depth 1 each root move counts once; deeper, each count is the number of leaves below that
    // move.
    const uint64_t n = depth <= 1 ? 1 : perft(cells, opponentOf(player), depth - 1);
    MoveGenerator::unmake(cells, m);
    out.emplace_back(MoveGenerator::toMove(m), n);
  }
  return out;
}
