#pragma once
// Legal moves: simple moves, flying kings, capture chains with mid-chain crowning, compulsory and maximum
// capture. The public operations build fresh Move lists; the search and perft use the buffer-filling form
// (generate/make/unmake), which allocates nothing once its buffer has grown and yields the same moves in
// the same order.

#include <array>
#include <cstdint>
#include <vector>

#include "game_state.h"
#include "move.h"

using Cells = std::array<uint8_t, kNodeCount>;

// A captured piece is never jumped twice, so no chain takes more than the 40 pieces a side starts with.
constexpr int kMaxChain = 40;

struct FastMove {
  uint8_t from = 0;
  uint8_t to = 0;
  uint8_t piece = 0;  // wire value of the moving piece before the move
  uint8_t nCap = 0;
  uint8_t nPath = 0;
  bool promotes = false;
  // Left uninitialised on purpose: only the first nCap / nPath entries are meaningful, and zeroing 120
  // bytes per generated move costs more than the rest of generation.
  std::array<uint8_t, kMaxChain> cap;      // jumped squares, in order
  std::array<uint8_t, kMaxChain> capCode;  // what stood there, for unmake
  std::array<uint8_t, kMaxChain> path;     // landing squares, in order

  bool isCapture() const { return nCap != 0; }
  bool isQuiet() const { return nCap == 0 && !promotes; }
};

using MoveList = std::vector<FastMove>;

class MoveGenerator {
 public:
  static std::vector<Move> allLegalMoves(const GameState& state, int player);
  static std::vector<Move> simpleMovesFrom(const GameState& state, int r, int c);
  static std::vector<Jump> singleJumps(const GameState& state, int r, int c);
  static bool hasAnyCapture(const GameState& state, int player);
  static void applyMove(GameState& state, const Move& move);

  // Fills `out` (cleared first) with the legal moves of `player`, in the order of allLegalMoves. `cells`
  // is used as scratch during the capture search and is left as it was.
  static void generate(Cells& cells, int player, MoveList& out);
  static bool hasAnyCapture(const Cells& cells, int player);
  static void make(Cells& cells, const FastMove& m);
  static void unmake(Cells& cells, const FastMove& m);
  static Move toMove(const FastMove& m);
  // The generated move equal to `move` (origin, path, captured and promotion), or nullptr.
  static const FastMove* find(const MoveList& list, const Move& move);

 private:
  static std::vector<Move> _captureMovesFrom(const GameState& state, int r, int c);
};

// Number of leaf positions `depth` plies below the position, the side to move alternating from `player`.
uint64_t perft(Cells& cells, int player, int depth);
// perft split by root move, in generation order.
std::vector<std::pair<Move, uint64_t>> perftDivide(const GameState& state, int player, int depth);
