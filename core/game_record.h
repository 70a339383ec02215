#pragma once
// The record of one series: who played, how, and every move of every round, with a compact text form of
// our own (".tazra" files) that the program, the server and `tazra` all read and write.
//
// Node names: column letter a..i from left to right (c = 0 is "a"), row digit 9..1 from top to bottom
// (r = 0 is "9"); the centre (4, 4) is "e5". A simple move is "e4-e5"; a capture lists every landing,
// "e3xe5xg5" (the jumped pieces follow from the rules).
//
// Text form, UTF-8, one item per line:
//   [Tazra "1"]
//   [Id "..."] [Mode "..."] [Level "..."] [Player1 "..."] [Player2 "..."] [Player1Id "..."]
//   [Player2Id "..."] [Date "2026-12-15T07:30:00Z"] [Series "3"]
//   [Round "1"]
//   [First "1"]
//   [Winner "1"]          1, 2, 0 (draw) or * (unfinished)
//   [Reason "no_moves"]
//   1. e4-e5 {2.4} d6-d5 {1.0}
//   2. ...
// Tag values are quoted, with \" and \\ as the only escapes. Move numbers ("12.") are ignored on reading;
// a time after a move, "{2.4}", is the seconds it took. Within a round the tags come before its moves.
// Reading ignores tags it does not know (so a newer writer's extras do not make a record unreadable), blank
// lines, and lines starting with ";" (comments). Every move is replayed through the rules on reading, so a
// record that reads back is a legal series.

#include <QDateTime>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "board_rules.h"
#include "game_state.h"
#include "move.h"

// "e5" for (4, 4); empty when the node is off the board.
QString nodeName(int r, int c);
// The node of a name like "e5"; none for anything else (case, spaces and all).
std::optional<Node> parseNodeName(const QString& name);
// "e4-e5" for a simple move, "e3xe5xg5" for a capture (every landing).
QString moveText(const Move& move);

struct RecordedRound {
  int firstPlayer = 1;      // who moved first in this round
  std::vector<Move> moves;  // full moves (path + captured + promotes), in order
  std::vector<int> moveMs;  // ms each move took (same length as moves, or empty when unknown)
  int winner = -1;          // 1, 2, 0 = draw, -1 = unfinished
  QString reason;           // server word or local reason ("", "resign", "timeout", "no_moves", ...)
};

struct GameRecord {
  QString id;                    // server game id, or a local id
  QString mode;                  // "computer", "local", "friendly", "ranked", "room", "tournament"
  QString level;                 // "easy" | "medium" | "hard" for computer games, else empty
  QString player1, player2;      // display names (player 1 = dung pellets, moves up)
  QString player1Id, player2Id;  // public ids for online games, else empty
  QDateTime started;             // UTC
  int seriesLength = 1;          // rounds wanted
  std::vector<RecordedRound> rounds;

  QString toText() const;
  // Reads the text form and replays every move through the rules. On anything wrong (a move that is not
  // legal there, a bad tag or node, a missing [Tazra] line) there is no value and `error` (when given)
  // says where: "line 12: ..." . Never throws.
  static std::optional<GameRecord> fromText(const QString& text, QString* error = nullptr);

  // Positions of round `round`: the initial state (side to move = the round's first player), then the
  // state after each move (size = moves + 1). Empty for a round index out of range.
  std::vector<GameState> positions(int round) const;
  // Score of the series so far: {wins of player 1, wins of player 2}.
  std::pair<int, int> score() const;
  // Rounds with a winner or a draw.
  int finishedRounds() const;
};

// The move among `state`'s legal moves for its side to move that starts on path.front()'s origin `from`
// and lands on every node of `path` in order; none when there is no such move. Lets a caller that only
// knows the landings (the text form, a tap sequence) recover the full move with its captures.
std::optional<Move> findLegalMove(const GameState& state, Node from, const std::vector<Node>& path);
