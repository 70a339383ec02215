/*
 * Maps the 9-by-9 grid of nodes (rows and columns 0 to 8) to points in a square the size of the
 * canvas's shorter side, and maps taps back to nodes. Flipping mirrors both axes, so the board is
 * turned by 180 degrees.
 */
#include "board_geometry.h"

#include <algorithm>
#include <cmath>

BoardGeometry BoardGeometry::forCanvas(QSizeF canvas, bool flipped) {
  const double size = std::min(canvas.width(), canvas.height());
  // Example: a 500x400 canvas gives size 400, margin 28.8 and cell (400 - 57.6) / 8 = 42.8.
  return BoardGeometry{size, size * 0.072, flipped};
}

QPointF BoardGeometry::pointOf(int r, int c) const {
  const int rr = flipped ? 8 - r : r;
  const int cc = flipped ? 8 - c : c;
  return QPointF(margin + cc * cell(), margin + rr * cell());
}

std::optional<Node> BoardGeometry::nodeAt(QPointF point) const {
  const double pitch = cell();
  if (!(pitch > 0.0)) return std::nullopt;
  // Rounding finds the nearest grid line on each axis, and the distance check below then trims off
  // the corners of that cell.
  const double fc = std::round((point.x() - margin) / pitch);  // halves away from zero
  const double fr = std::round((point.y() - margin) / pitch);
  if (!(fc >= 0 && fc <= 8 && fr >= 0 && fr <= 8)) return std::nullopt;  // also rejects NaN
  int col = static_cast<int>(fc);
  int row = static_cast<int>(fr);
  if (flipped) {
    row = 8 - row;
    col = 8 - col;
  }
  const QPointF centre = pointOf(row, col);
  // Example with cell 42.8: a tap 25 px from the nearest node is more than 21.4 away, so it is
  // rejected.
  if (std::hypot(point.x() - centre.x(), point.y() - centre.y()) > 0.5 * pitch) return std::nullopt;
  return Node{row, col};
}
