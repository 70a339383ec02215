/*
 * Builds positions, both the starting one and those read from the board wire form, and turns them
 * back into that form or into text; each state is a flat array of wire codes indexed through
 * squareOf.
 */
#include "game_state.h"

#include <cmath>

GameState GameState::initial() {
  GameState s;
  for (int r = 0; r < kBoardSize; ++r) {
    for (int c = 0; c < kBoardSize; ++c) {
      uint8_t v = 1;
      if (r == 4 && c == 4) {
        v = 0;
      } else if (r < 4 || (r == 4 && c < 4)) {
        v = 2;
      }
      s.cells[squareOf(r, c)] = v;
    }
  }
  s.currentPlayer = 1;
  return s;
}

std::optional<GameState> GameState::fromBoardJson(const QJsonValue& board, int currentPlayer) {
  // Any other side to move would index the rules' per-player tables out of range.
  if (currentPlayer != 1 && currentPlayer != 2) return std::nullopt;
  if (!board.isArray()) return std::nullopt;
  const QJsonArray rows = board.toArray();
  if (rows.size() != kBoardSize) return std::nullopt;
  GameState s;
  s.currentPlayer = currentPlayer;
  for (int r = 0; r < kBoardSize; ++r) {
    if (!rows[r].isArray()) return std::nullopt;
    const QJsonArray row = rows[r].toArray();
    if (row.size() != kBoardSize) return std::nullopt;
    for (int c = 0; c < kBoardSize; ++c) {
      const QJsonValue cell = row[c];
      if (!cell.isDouble()) return std::nullopt;
      const double d = cell.toDouble();
      // Values such as 3.0 pass, but 2.5 or 5 do not, so the cast below always yields a code in
      // 0..4.
      if (d != std::floor(d) || d < 0 || d > 4) return std::nullopt;
      s.cells[squareOf(r, c)] = static_cast<uint8_t>(d);
    }
  }
  return s;
}

QJsonArray GameState::toBoardJson() const {
  QJsonArray rows;
  for (int r = 0; r < kBoardSize; ++r) {
    QJsonArray row;
    for (int c = 0; c < kBoardSize; ++c) row.append(static_cast<int>(cells[squareOf(r, c)]));
    rows.append(row);
  }
  return rows;
}

int GameState::count(int player) const {
  int n = 0;
  // Kings count alongside men, because ownerOfCode maps codes 3 and 4 to their players.
  for (uint8_t v : cells) n += ownerOfCode(v) == player ? 1 : 0;
  return n;
}

QString GameState::toString() const {
  QString out;
  for (int r = 0; r < kBoardSize; ++r) {
    for (int c = 0; c < kBoardSize; ++c) {
      const auto p = pieceAt(r, c);
      out += p ? p->toString() : QStringLiteral(".");
      out += c + 1 < kBoardSize ? QStringLiteral(" ") : QStringLiteral("\n");
    }
  }
  return out;
}
