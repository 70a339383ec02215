#pragma once
// Turns taps on nodes into moves for the game on screen: selection, offered targets, capture chains one
// jump per tap, turn bookkeeping and the end of the game. Never draws, never waits.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "game_state.h"
#include "move.h"

enum class GameSound { none, move, capture };

enum class WinType { normal, fast, crushing, freeze, zaim };

class GameController {
 public:
  GameState state = GameState::initial();
  std::optional<int> selectedR;
  std::optional<int> selectedC;
  std::vector<Move> steps;
  std::vector<Move> candidates;
  bool midChain = false;
  std::optional<Move> lastMove;
  int winner = 0;
  bool isDraw = false;
  int plyCount = 0;
  bool wonByBlockade = false;
  int quietPlies = 0;
  bool turnCapturedOrPromoted = false;
  std::function<void(const Move&)> onTurnComplete;
  std::optional<int> turnFromR;
  std::optional<int> turnFromC;
  std::vector<Node> turnCaptured;
  std::vector<Node> turnPath;
  bool turnPromotes = false;

  GameController();

  bool isOver() const { return winner != 0 || isDraw; }

  GameSound tap(int r, int c);
  void deselect();
  GameSound playFullMove(const Move& move);
  void preview(const Move& move);
  void reset();
  void syncState(const GameState& newState);

  std::vector<Node> highlightedTargets() const;
  bool targetsAreCaptures() const;
  WinType classifyWin() const;
  QString winMessage() const;
  static QString winMessage(WinType type);

 private:
  GameSound _tryStep(int r, int c);
  std::vector<Move> _stepsFromCandidates(const std::vector<Move>& cands, size_t index, int r, int c) const;
  void _endTurn();
  void _emitTurnComplete();
  void _clearTurnAccumulator();
  void _checkWin();
  bool _winnerAllKings() const;
  void _clearSelection();
};
