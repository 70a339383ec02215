#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

#include "board_rules.h"

// One complete turn of one piece. Moves have no equality by content on purpose: callers that must find a
// move again compare what they need (origin and path, or the same object).
struct Move {
  int fromR = 0;
  int fromC = 0;
  int toR = 0;
  int toC = 0;
  std::vector<Node> captured;  // jumped nodes, in order
  std::vector<Node> path;      // landing nodes, in order; the last is (toR, toC)
  bool promotes = false;

  bool isCapture() const { return !captured.empty(); }

  QJsonObject toJson() const;
  // No value when a coordinate is missing, not an integer or off the board, or when a "captured" or
  // "path" element is not an array starting with two integers on the board.
  static std::optional<Move> fromJson(const QJsonObject& json);
  // Diagnostics: "(5,4)->(4,4) أكل=0", with " ↑ظايم" when the move promotes.
  QString toString() const;
};

// One jump of the capture search: landing (toR, toC) over the piece on (capR, capC).
struct Jump {
  int toR = 0;
  int toC = 0;
  int capR = 0;
  int capC = 0;
};
