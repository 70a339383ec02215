#pragma once

#include <QString>
#include <cstdint>

// One piece: its owner (1 or 2) and whether it has been crowned.
struct Piece {
  int player = 1;
  bool isKing = false;

  Piece clone() const { return *this; }
  // Diagnostics only: "ع" for player 1, "ح" for player 2, then "ظ" for a king.
  QString toString() const;

  // The board wire value: 1/2 for men, 3/4 for kings.
  uint8_t code() const { return static_cast<uint8_t>(player + (isKing ? 2 : 0)); }
  static Piece fromCode(uint8_t code) { return Piece{code > 2 ? code - 2 : code, code > 2}; }
  friend bool operator==(const Piece&, const Piece&) = default;
};
