#pragma once
// Geometry of the 9 x 9 board: coordinates, lines, directions and the precomputed rays the generator walks.

#include <array>
#include <cstdint>
#include <vector>

constexpr int kBoardSize = 9;
constexpr int kNodeCount = kBoardSize * kBoardSize;

// A node [r, c]; row 0 is the top of the unturned board.
struct Node {
  int r = 0;
  int c = 0;
  friend bool operator==(const Node&, const Node&) = default;
};

// A direction [dr, dc].
using Dir = std::array<int, 2>;

inline constexpr bool onBoard(int r, int c) {
  return r >= 0 && r < kBoardSize && c >= 0 && c < kBoardSize;
}
inline constexpr int squareOf(int r, int c) {
  return r * kBoardSize + c;
}
inline constexpr int rowOf(int sq) {
  return sq / kBoardSize;
}
inline constexpr int colOf(int sq) {
  return sq % kBoardSize;
}
inline constexpr bool isDiagonalNode(int r, int c) {
  return ((r + c) & 1) == 0;
}
inline constexpr int promotionRow(int player) {
  return player == 1 ? 0 : kBoardSize - 1;
}
inline constexpr int opponentOf(int player) {
  return 3 - player;
}

// Directions a piece on (r, c) may travel: four orthogonal, then four diagonal on a diagonal node.
std::vector<Dir> nodeDirections(int r, int c);
// Forward directions of a man: straight, then diagonally forward on a diagonal node.
std::vector<Dir> forwardDirs(int r, int c, int player);

// Precomputed walks from every square along every direction of nodeDirections, in the same order.
struct Ray {
  uint8_t len = 0;  // nodes on the board along the ray, nearest first
  std::array<uint8_t, 8> sq{};
};
struct SquareRays {
  uint8_t count = 0;  // 4 or 8
  std::array<Ray, 8> rays{};
  // Forward directions per player (index 0 = player 1): indices into rays.
  std::array<uint8_t, 2> forwardCount{};
  std::array<std::array<uint8_t, 3>, 2> forward{};
};
const std::array<SquareRays, kNodeCount>& boardRays();
