#pragma once
// Where the nodes of the board lie on a square canvas, and which node a tap lands on.

#include <QPointF>
#include <QSizeF>
#include <optional>

#include "board_rules.h"

struct BoardGeometry {
  double size = 0.0;     // side of the square board area: the shorter side of the canvas
  double margin = 0.0;   // inset of the outer lines
  bool flipped = false;  // turned by 180 degrees (player 2's seat online)

  static BoardGeometry forCanvas(QSizeF canvas, bool flipped);

  // Distance between neighbouring nodes.
  double cell() const { return (size - 2.0 * margin) / 8.0; }
  // Row 0 is at the top and column 0 at the left of the unturned board.
  QPointF pointOf(int r, int c) const;
  // The node under a tap, or none between nodes (more than half a cell from the nearest) and outside.
  std::optional<Node> nodeAt(QPointF point) const;
};
