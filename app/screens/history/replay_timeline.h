#pragma once
// Every picture a replay can stop on, in order: the opening position of each round, then the position
// after each move, where a capture chain stops on every landing (the pieces jumped so far gone, the
// moving piece on its landing, crowned from the landing on the far row when the move crowns it).

#include <optional>
#include <vector>

#include "game_record.h"

struct ReplayStep {
  int round = 0;
  int move = -1;  // -1 for the round's opening position
  int jump = -1;  // the landing reached within the move (0-based); the move's last landing completes it
  bool complete = true;  // the position after a whole move (or the opening position)
  GameState state;
  std::optional<Move> shown;  // the move so far, for the board's last-move mark
};

std::vector<ReplayStep> replayTimeline(const GameRecord& record);
// The index of the step that completes move `move` of round `round` (its last landing), or -1.
int replayStepOf(const std::vector<ReplayStep>& steps, int round, int move);
