/*
 * Runs one game for the interface. A tap selects a piece and lists its target steps. A multi-jump
 * is played one step per tap, and the steps are gathered into a single move that onTurnComplete
 * receives. playFullMove applies a whole move at once. Every turn ends in _endTurn, which updates
 * the ply counters, hands the move to the other side and calls _checkWin to set the winner, a
 * blockade win or a draw. classifyWin and winMessage turn a decided game into a message.
 */
#include "game_controller.h"

#include "move_generator.h"

// A start position with no legal move is already decided here.
GameController::GameController() {
  _checkWin();
}

void GameController::_clearSelection() {
  selectedR.reset();
  selectedC.reset();
  steps.clear();
  candidates.clear();
}

GameSound GameController::tap(int r, int c) {
  if (isOver() || !onBoard(r, c)) return GameSound::none;
  const auto piece = state.pieceAt(r, c);
  const int side = state.currentPlayer;
  // An own piece can be picked only outside a chain. When any capture exists, only a piece that
  // starts a legal move is selected; otherwise the tap changes nothing.
  if (!midChain && piece && piece->player == side) {
    if (MoveGenerator::hasAnyCapture(state, side)) {
      std::vector<Move> mine;
      for (Move& m : MoveGenerator::allLegalMoves(state, side)) {
        if (m.fromR == r && m.fromC == c) mine.push_back(std::move(m));
      }
      if (!mine.empty()) {
        selectedR = r;
        selectedC = c;
        candidates = std::move(mine);
        steps = _stepsFromCandidates(candidates, 0, r, c);
      }
    } else {
      selectedR = r;
      selectedC = c;
      // With no capture, candidates stay empty, so _tryStep ends the turn after one step.
      candidates.clear();
      steps = MoveGenerator::simpleMovesFrom(state, r, c);
    }
    return GameSound::none;
  }
  if (!midChain && !selectedR) return GameSound::none;
  return _tryStep(r, c);
}

// Each step captures only the piece at position `index` of its candidate. Candidates that land on
// the same node collapse into one target: two chains that both land on [4,4] first but split later
// show one target.
std::vector<Move> GameController::_stepsFromCandidates(const std::vector<Move>& cands, size_t index, int r,
                                                       int c) const {
  std::vector<Move> out;
  const auto piece = state.pieceAt(r, c);
  // Mid-chain, the moved piece already stands on (r, c), so a man still promotes only if this
  // landing reaches its promotion row.
  const bool isMan = piece && !piece->isKing;
  const int owner = piece ? piece->player : state.currentPlayer;
  for (const Move& cand : cands) {
    if (cand.path.size() <= index || cand.captured.size() <= index) continue;
    const Node landing = cand.path[index];
    bool seen = false;
    for (const Move& s : out) seen = seen || (s.toR == landing.r && s.toC == landing.c);
    if (seen) continue;
    Move step;
    step.fromR = r;
    step.fromC = c;
    step.toR = landing.r;
    step.toC = landing.c;
    step.captured = {cand.captured[index]};
    step.path = {landing};
    step.promotes = isMan && landing.r == promotionRow(owner);
    out.push_back(std::move(step));
  }
  return out;
}

GameSound GameController::_tryStep(int r, int c) {
  const Move* found = nullptr;
  for (const Move& s : steps) {
    if (s.toR == r && s.toC == c) {
      found = &s;
      break;
    }
  }
  // A miss deselects outside a chain. Inside a chain it is ignored, so the player must go on
  // jumping.
  if (!found) {
    if (!midChain) deselect();
    return GameSound::none;
  }
  const Move step = *found;
  if (step.isCapture() || step.promotes) turnCapturedOrPromoted = true;
  // Only the first step of a turn sets the origin of the whole move.
  if (!turnFromR) {
    turnFromR = step.fromR;
    turnFromC = step.fromC;
  }
  turnCaptured.insert(turnCaptured.end(), step.captured.begin(), step.captured.end());
  turnPath.insert(turnPath.end(), step.path.begin(), step.path.end());
  if (step.promotes) turnPromotes = true;
  MoveGenerator::applyMove(state, step);

  // n counts the landings so far. A candidate goes on if its landing n - 1 is this step's node and
  // its path is longer. After one jump, n is 1, so path[0] must match and the path needs a second
  // landing.
  if (step.isCapture() && !candidates.empty()) {
    const size_t n = turnPath.size();
    std::vector<Move> goOn;
    for (const Move& cand : candidates) {
      if (cand.path.size() >= n && cand.path[n - 1] == Node{step.toR, step.toC} && cand.path.size() > n) {
        goOn.push_back(cand);
      }
    }
    if (!goOn.empty()) {
      candidates = std::move(goOn);
      midChain = true;
      selectedR = step.toR;
      selectedC = step.toC;
      steps = _stepsFromCandidates(candidates, n, step.toR, step.toC);
      return GameSound::capture;
    }
  }
  _endTurn();
  return step.isCapture() ? GameSound::capture : GameSound::move;
}

GameSound GameController::playFullMove(const Move& move) {
  if (isOver()) return GameSound::none;
  // Nothing is gathered in the turn fields here, so _emitTurnComplete only clears them and
  // onTurnComplete is not called; lastMove is set directly instead.
  turnCapturedOrPromoted = move.isCapture() || move.promotes;
  MoveGenerator::applyMove(state, move);
  lastMove = move;
  _endTurn();
  return move.isCapture() ? GameSound::capture : GameSound::move;
}

void GameController::_endTurn() {
  // The move is reported before the player flips. A capture or promotion resets quietPlies, and
  // any other turn adds one. _checkWin runs last, so it tests the side now to move.
  midChain = false;
  _clearSelection();
  _emitTurnComplete();
  plyCount += 1;
  quietPlies = turnCapturedOrPromoted ? 0 : quietPlies + 1;
  turnCapturedOrPromoted = false;
  state.currentPlayer = opponentOf(state.currentPlayer);
  _checkWin();
}

void GameController::_emitTurnComplete() {
  if (!turnFromR || turnPath.empty()) {
    _clearTurnAccumulator();
    return;
  }
  Move move;
  move.fromR = *turnFromR;
  move.fromC = *turnFromC;
  move.toR = turnPath.back().r;
  move.toC = turnPath.back().c;
  move.captured = turnCaptured;
  move.path = turnPath;
  move.promotes = turnPromotes;
  lastMove = move;
  _clearTurnAccumulator();
  if (onTurnComplete) onTurnComplete(move);
}

void GameController::_clearTurnAccumulator() {
  turnFromR.reset();
  turnFromC.reset();
  turnCaptured.clear();
  turnPath.clear();
  turnPromotes = false;
}

void GameController::_checkWin() {
  if (state.count(1) == 0) {
    winner = 2;
    wonByBlockade = false;
  } else if (state.count(2) == 0) {
    winner = 1;
    wonByBlockade = false;
  } else {
    // The board is copied because generate takes the cells by non-const reference.
    Cells cells = state.cells;
    MoveList list;
    MoveGenerator::generate(cells, state.currentPlayer, list);
    if (list.empty()) {
      winner = opponentOf(state.currentPlayer);
      wonByBlockade = true;
    } else if (quietPlies > 39) {
      isDraw = true;
    }
  }
}

// True only when the winner has at least one piece and all of them are kings.
bool GameController::_winnerAllKings() const {
  bool anyKing = false;
  for (uint8_t v : state.cells) {
    if (ownerOfCode(v) != winner) continue;
    if (!isKingCode(v)) return false;
    anyKing = true;
  }
  return anyKing;
}

void GameController::deselect() {
  if (midChain) return;
  _clearSelection();
}

void GameController::preview(const Move& move) {
  selectedR = move.fromR;
  selectedC = move.fromC;
  steps = {move};
}

void GameController::reset() {
  state = GameState::initial();
  _clearSelection();
  midChain = false;
  lastMove.reset();
  winner = 0;
  isDraw = false;
  wonByBlockade = false;
  plyCount = 0;
  quietPlies = 0;
  turnCapturedOrPromoted = false;
  _clearTurnAccumulator();
  _checkWin();
}

// Keeps plyCount and quietPlies, so the position is taken up within the same game.
void GameController::syncState(const GameState& newState) {
  state = newState;
  _clearSelection();
  midChain = false;
  lastMove.reset();
  _clearTurnAccumulator();
  _checkWin();
}

std::vector<Node> GameController::highlightedTargets() const {
  std::vector<Node> out;
  out.reserve(steps.size());
  for (const Move& s : steps) out.push_back({s.toR, s.toC});
  return out;
}

bool GameController::targetsAreCaptures() const {
  return !steps.empty() && steps.front().isCapture();
}

// The checks run in order: blockade first, then all kings, then a win in under 24 plies, then 28
// or more pieces left. Anything else is a normal win.
WinType GameController::classifyWin() const {
  if (winner == 0) return WinType::normal;
  if (wonByBlockade) return WinType::freeze;
  if (_winnerAllKings()) return WinType::zaim;
  if (plyCount < 24) return WinType::fast;
  if (state.count(winner) >= 28) return WinType::crushing;
  return WinType::normal;
}

// normal, and any type not listed, fall through to the last message.
QString GameController::winMessage(WinType type) {
  switch (type) {
    case WinType::freeze:
      return QStringLiteral("فوز استراتيجي! أحكمت الطوق");
    case WinType::zaim:
      return QStringLiteral("فوز نادر! الظايم يحكم الرقعة");
    case WinType::fast:
      return QStringLiteral("فوز خاطف! عبقرية نادرة");
    case WinType::crushing:
      return QStringLiteral("فوز ساحق! أنت محارب لا يُهزم");
    case WinType::normal:
      break;
  }
  return QStringLiteral("أحسنت! النصر حليفك");
}

QString GameController::winMessage() const {
  return winMessage(classifyWin());
}
