/*
 * Expands a game record into every step a replay can show. Each round with positions gives an
 * opening step, then each move gives one step per landing of a capture chain except the last, then
 * a complete step. Intermediate boards are rebuilt by hand from the position before the move.
 * Complete steps take the record's own position after the move, so the recorded result always has
 * the last word. replayStepOf finds a move's complete step by a linear search of that list.
 */
#include "screens/history/replay_timeline.h"

namespace {

// `move` cut after landing `jump`: what the board marks while the chain is still under way.
Move partOf(const Move& move, int jump) {
  Move part = move;
  // Keeps landings 0 to `jump`: for a three-landing path and jump 1, the first two. `jump` must
  // stay below the path's size.
  part.path.assign(move.path.begin(), move.path.begin() + jump + 1);
  part.captured.assign(move.captured.begin(),
                       move.captured.begin() + std::min<size_t>(jump + 1, move.captured.size()));
  part.toR = part.path.back().r;
  part.toC = part.path.back().c;
  // A partial move never shows as crowning; only the complete step carries the recorded move with
  // its crown.
  part.promotes = false;
  return part;
}

}  // namespace

std::vector<ReplayStep> replayTimeline(const GameRecord& record) {
  std::vector<ReplayStep> steps;
  for (int r = 0; r < int(record.rounds.size()); ++r) {
    const std::vector<GameState> positions = record.positions(r);
    // A round without positions gives no steps at all, not even an opening one.
    if (positions.empty()) continue;
    const RecordedRound& round = record.rounds[size_t(r)];
    steps.push_back({r, -1, -1, true, positions.front(), std::nullopt});
    // Moves with no recorded position after them are skipped, so each step's board exists.
    for (int m = 0; m < int(round.moves.size()) && m + 1 < int(positions.size()); ++m) {
      const Move& move = round.moves[size_t(m)];
      const int landings = int(move.path.size());
      if (move.isCapture() && landings > 1) {
        // The chain landing by landing, on the position before the move.
        GameState board = positions[size_t(m)];
        std::optional<Piece> piece = board.pieceAt(move.fromR, move.fromC);
        Node at{move.fromR, move.fromC};
        // Stops before the last landing, which the complete step covers. A three-landing chain
        // gives steps with jump 0 and 1 here, then the complete step with jump 2.
        for (int j = 0; j + 1 < landings; ++j) {
          const Node to = move.path[size_t(j)];
          // Empties the square the piece leaves, then the square of the piece jumped on this leg,
          // if one is listed.
          board.setPiece(at.r, at.c, std::nullopt);
          if (j < int(move.captured.size()))
            board.setPiece(move.captured[size_t(j)].r, move.captured[size_t(j)].c, std::nullopt);
          // A man crowned mid-chain goes on as a king.
          if (piece && move.promotes && to.r == promotionRow(piece->player)) piece->isKing = true;
          board.setPiece(to.r, to.c, piece);
          at = to;
          steps.push_back({r, m, j, false, board, partOf(move, j)});
        }
      }
      // The jump is landings − 1, floored at 0 for a move with an empty path.
      steps.push_back({r, m, std::max(0, landings - 1), true, positions[size_t(m) + 1], move});
    }
  }
  return steps;
}

int replayStepOf(const std::vector<ReplayStep>& steps, int round, int move) {
  // The first match wins. The complete flag skips a chain's intermediate landings. Move −1 finds
  // the round's opening step.
  for (int i = 0; i < int(steps.size()); ++i)
    if (steps[size_t(i)].round == round && steps[size_t(i)].move == move && steps[size_t(i)].complete)
      return i;
  return -1;
}
