#pragma once
// Recorded series for the replay tests: real games played by the rules from the opening, chosen so that
// they hold a capture chain of several landings.

#include <QDateTime>
#include <optional>

#include "game_record.h"
#include "move_generator.h"

namespace replay_test {

// One round of seeded random legal moves from the opening, stopped `after` moves past its first capture
// chain of at least `landings` landings (or at the round's end); none when the seed gives no such chain.
inline std::optional<RecordedRound> roundWithChain(unsigned seed, int landings = 2, int after = 6,
                                                   int firstPlayer = 1) {
  RecordedRound round;
  round.firstPlayer = firstPlayer;
  GameState s = GameState::initial();
  s.currentPlayer = firstPlayer;
  unsigned x = seed * 2654435761u + 1;
  int chainAt = -1;
  for (int ply = 0; ply < 400; ++ply) {
    const std::vector<Move> moves = MoveGenerator::allLegalMoves(s, s.currentPlayer);
    if (moves.empty()) {
      round.winner = 3 - s.currentPlayer;
      round.reason = QStringLiteral("no_moves");
      break;
    }
    x = x * 1103515245u + 12345u;
    const Move& m = moves[(x >> 8) % moves.size()];
    round.moves.push_back(m);
    MoveGenerator::applyMove(s, m);
    s.currentPlayer = 3 - s.currentPlayer;
    if (chainAt < 0 && m.isCapture() && int(m.path.size()) >= landings) chainAt = int(round.moves.size()) - 1;
    if (chainAt >= 0 && int(round.moves.size()) >= chainAt + 1 + after) break;
  }
  if (chainAt < 0) return std::nullopt;
  return round;
}

// A record of `rounds` such rounds between two named players.
inline std::optional<GameRecord> recordWithChain(int rounds = 1, int landings = 2,
                                                 const QString& player1 = QStringLiteral("سالم"),
                                                 const QString& player2 = QStringLiteral("مريم")) {
  GameRecord record;
  record.id = QStringLiteral("sample-1");
  record.mode = QStringLiteral("computer");
  record.level = QStringLiteral("hard");
  record.player1 = player1;
  record.player2 = player2;
  record.started = QDateTime(QDate(2026, 12, 15), QTime(7, 30), Qt::UTC);
  record.seriesLength = rounds;
  for (unsigned seed = 1; int(record.rounds.size()) < rounds && seed < 500; ++seed)
    if (auto round = roundWithChain(seed, landings, 6, record.rounds.size() % 2 ? 2 : 1)) {
      if (round->winner < 0) round->winner = int(seed % 3);
      record.rounds.push_back(*round);
    }
  if (int(record.rounds.size()) < rounds) return std::nullopt;
  return record;
}

}  // namespace replay_test
