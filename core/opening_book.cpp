/*
 * Holds the computer's book reply for each player and hands it out only when the board matches the
 * initial layout, as one of the legal moves passed in. pick prefers the entry kept for player 2.
 * Failing that, it turns player 1's entry about the centre. It then returns the first legal move
 * with the same origin and landing path, or nullptr.
 */
#include "opening_book.h"

namespace {

// Builds a one-step move whose path is just the landing node, with no captures and no promotion.
Move simpleMove(int fromR, int fromC, int toR, int toC) {
  Move m;
  m.fromR = fromR;
  m.fromC = fromC;
  m.toR = toR;
  m.toC = toC;
  m.path = {Node{toR, toC}};
  return m;
}

}  // namespace

const std::map<int, Move>& OpeningBook::_defaults() {
  // Sticks answer by stepping diagonally into the empty centre.
  static const std::map<int, Move> table{{2, simpleMove(3, 5, 4, 4)}};
  return table;
}

std::map<int, Move>& OpeningBook::_byPlayer() {
  // Created once (thread-safe static initialisation) and only read afterwards, so searches running on
  // worker threads may consult it concurrently.
  static std::map<int, Move> table = _defaults();
  return table;
}

bool OpeningBook::isInitial(const GameState& state) {
  return state.cells == GameState::initial().cells;
}

bool OpeningBook::_same(const Move& a, const Move& b) {
  return a.fromR == b.fromR && a.fromC == b.fromC && a.path == b.path;
}

std::optional<Move> OpeningBook::_mirrored(const std::optional<Move>& move) {
  if (!move) return std::nullopt;
  auto rot = [](const std::vector<Node>& nodes) {
    std::vector<Node> out;
    out.reserve(nodes.size());
    // Rotation about the centre node (4,4): for example, (3,5) becomes (5,3).
    for (const Node& n : nodes) out.push_back(Node{8 - n.r, 8 - n.c});
    return out;
  };
  Move m;
  m.fromR = 8 - move->fromR;
  m.fromC = 8 - move->fromC;
  m.toR = 8 - move->toR;
  m.toC = 8 - move->toC;
  m.captured = rot(move->captured);
  m.path = rot(move->path);
  m.promotes = move->promotes;
  return m;
}

const Move* OpeningBook::pick(const GameState& state, const std::vector<Move>& legalMoves) {
  if (!isInitial(state)) return nullptr;
  const auto& book = _byPlayer();
  std::optional<Move> entry;
  if (auto it = book.find(2); it != book.end()) {
    entry = it->second;
  } else if (auto one = book.find(1); one != book.end()) {
    entry = _mirrored(one->second);
  }
  if (!entry) return nullptr;
  for (const Move& m : legalMoves) {
    // Points into legalMoves, so it stays valid only while that vector is unchanged.
    if (_same(m, *entry)) return &m;
  }
  return nullptr;
}
