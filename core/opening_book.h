#pragma once
// The computer's fixed reply in the untouched initial position, so its first move is immediate and the same
// in every game. A book move is matched against the generated moves by origin and path, so the answer is
// always one of the legal moves handed in.

#include <map>
#include <optional>
#include <vector>

#include "game_state.h"
#include "move.h"

class OpeningBook {
 public:
  // The book reply for the computer (player 2): a pointer into `legalMoves`, or nullptr.
  static const Move* pick(const GameState& state, const std::vector<Move>& legalMoves);
  // Every node holds what the initial layout holds there; the side to move is not compared.
  static bool isInitial(const GameState& state);
  // Same origin and the same landing nodes in the same order.
  static bool _same(const Move& a, const Move& b);
  // The move turned by 180 degrees about the centre.
  static std::optional<Move> _mirrored(const std::optional<Move>& move);

 private:
  static const std::map<int, Move>& _defaults();
  static std::map<int, Move>& _byPlayer();
};
