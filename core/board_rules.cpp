/*
 * Builds the board's direction lists and a table of rays, one per node and direction, which the
 * move generator walks instead of stepping coordinates. boardRays builds the table once and every
 * later call returns the same array.
 */
#include "board_rules.h"

#include <cstddef>

std::vector<Dir> nodeDirections(int r, int c) {
  std::vector<Dir> dirs{{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  if (isDiagonalNode(r, c)) dirs.insert(dirs.end(), {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}});
  return dirs;
}

std::vector<Dir> forwardDirs(int r, int c, int player) {
  const int dr = player == 1 ? -1 : 1;
  std::vector<Dir> dirs{{dr, 0}};
  if (isDiagonalNode(r, c)) dirs.insert(dirs.end(), {{dr, -1}, {dr, 1}});
  return dirs;
}

namespace {

// Each ray lists the nodes from the start outwards until the edge, so a ray that points off the
// board has len 0. Each forward index is found by matching a forward direction against the node's
// directions, which makes forward[p][f] an index into rays. For player 1 on a diagonal node,
// straight up is direction 0, so forward[0][0] is 0.
std::array<SquareRays, kNodeCount> buildRays() {
  std::array<SquareRays, kNodeCount> table{};
  for (int r = 0; r < kBoardSize; ++r) {
    for (int c = 0; c < kBoardSize; ++c) {
      SquareRays& sr = table[squareOf(r, c)];
      const auto dirs = nodeDirections(r, c);
      sr.count = static_cast<uint8_t>(dirs.size());
      for (std::size_t d = 0; d < dirs.size(); ++d) {
        Ray& ray = sr.rays[d];
        int rr = r + dirs[d][0], cc = c + dirs[d][1];
        while (onBoard(rr, cc)) {
          ray.sq[ray.len++] = static_cast<uint8_t>(squareOf(rr, cc));
          rr += dirs[d][0];
          cc += dirs[d][1];
        }
      }
      for (int p = 1; p <= 2; ++p) {
        const auto fwd = forwardDirs(r, c, p);
        sr.forwardCount[p - 1] = static_cast<uint8_t>(fwd.size());
        for (std::size_t f = 0; f < fwd.size(); ++f) {
          for (std::size_t d = 0; d < dirs.size(); ++d) {
            if (dirs[d] == fwd[f]) sr.forward[p - 1][f] = static_cast<uint8_t>(d);
          }
        }
      }
    }
  }
  return table;
}

}  // namespace

const std::array<SquareRays, kNodeCount>& boardRays() {
  // A function-local static is built on the first call only.
  static const std::array<SquareRays, kNodeCount> table = buildRays();
  return table;
}
