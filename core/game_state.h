#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "board_rules.h"
#include "piece.h"

// A position: what stands on each node and whose turn it is. Nodes hold board wire values (0 empty,
// 1/2 men, 3/4 kings), so copying a state is a plain value copy and no piece is ever shared.
class GameState {
 public:
  std::array<uint8_t, kNodeCount> cells{};
  int currentPlayer = 1;

  static GameState initial();
  // Builds a state from the board wire form; no value when the array is malformed (not 9 x 9, a cell that
  // is not an integer, or a value outside 0..4) or the side to move is not 1 or 2.
  static std::optional<GameState> fromBoardJson(const QJsonValue& board, int currentPlayer);
  QJsonArray toBoardJson() const;

  GameState clone() const { return *this; }
  int count(int player) const;

  std::optional<Piece> pieceAt(int r, int c) const {
    const uint8_t v = cells[squareOf(r, c)];
    if (v == 0) return std::nullopt;
    return Piece::fromCode(v);
  }
  void setPiece(int r, int c, std::optional<Piece> piece) {
    cells[squareOf(r, c)] = piece ? piece->code() : 0;
  }
  uint8_t code(int r, int c) const { return cells[squareOf(r, c)]; }

  // Diagnostics: nine lines of "." and piece texts.
  QString toString() const;

  friend bool operator==(const GameState&, const GameState&) = default;
};

// Helpers over board wire values.
inline constexpr uint8_t kOwnerOfCode[8] = {0, 1, 2, 1, 2, 0, 0, 0};
inline constexpr int ownerOfCode(uint8_t v) {
  return kOwnerOfCode[v & 7];
}
inline constexpr bool isKingCode(uint8_t v) {
  return v > 2;
}
