#pragma once
// The rules as the "طريقة اللعب" screen tells them: one card per rule, each a short Arabic text with a
// small position. The moves drawn on a position are written out here by hand, so the tests can hold them
// against what the move generator produces: a diagram never shows a move the rules do not allow.

#include <QString>
#include <vector>

#include "game_state.h"
#include "move.h"

struct RuleDiagram {
  // What the drawn moves are, for the side to move (position.currentPlayer):
  enum class Shows {
    allMoves,    // every legal move of the side, and nothing else
    pieceMoves,  // every legal move of the pieces that move in `moves`, and nothing else
    quietMove,   // legal moves that neither capture nor crown (the draw count goes on)
    lines,       // no moves: `marked` are the nodes joined by a line to the `focus` nodes
  };
  GameState position;
  Shows shows = Shows::allMoves;
  std::vector<Move> moves;
  // Drawn as dots on the destinations instead of arrows (a king's many stops).
  bool movesAsDots = false;
  std::vector<Node> focus;   // ringed nodes: the piece spoken of, or the nodes whose lines are shown
  std::vector<Node> marked;  // dots of the lines card
  QString caption;           // one line under the diagram
};

struct RuleCard {
  QString id;  // a short name for tests and pictures
  QString title;
  QString text;
  RuleDiagram diagram;
};

// The cards in reading order.
const std::vector<RuleCard>& ruleCards();
