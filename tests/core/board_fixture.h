#pragma once
// Small helpers for building positions in tests.

#include <initializer_list>

#include "game_state.h"
#include "move.h"

struct Placed {
  int r;
  int c;
  uint8_t code;  // board wire value: 1/2 men, 3/4 kings
};

inline GameState positionOf(std::initializer_list<Placed> pieces, int currentPlayer = 1) {
  GameState s;
  s.currentPlayer = currentPlayer;
  for (const Placed& p : pieces) s.cells[squareOf(p.r, p.c)] = p.code;
  return s;
}

inline std::vector<Node> nodes(std::initializer_list<std::pair<int, int>> list) {
  std::vector<Node> out;
  for (const auto& [r, c] : list) out.push_back({r, c});
  return out;
}
