// The helpers of local play on the game screen: take back, the hint, the compulsory-capture notice, the
// computer's strength on its bar, the questions before leaving or restarting a running game, and moves
// that slide when the player wants them to.

#include <QCloseEvent>
#include <QPointer>
#include <algorithm>
#include <memory>

#include "game_confirm_dialog.h"
#include "game_controls.h"
#include "game_screen.h"
#include "game_texts.h"
#include "move_generator.h"
#include "player_bar.h"
#include "services/play_preferences.h"

namespace {
// The position after the first `jumps` landings of `move` from `state` (a man crowns only at the end).
GameState afterJumps(GameState state, const Move& move, size_t jumps) {
  // Replays the landings one by one from the piece's square. Each step empties the square the
  // piece stands on, removes the i-th captured piece if there is one, and writes the unchanged
  // piece code on the next landing. Because the code is read once, a man never crowns partway.
  // With jumps 2 and a three-landing path, the piece ends on path[1] with captured[0] and
  // captured[1] gone. Asking for more jumps than the path holds stops at its last landing.
  Node at{move.fromR, move.fromC};
  const uint8_t code = state.code(at.r, at.c);
  for (size_t i = 0; i < jumps && i < move.path.size(); ++i) {
    state.cells[squareOf(at.r, at.c)] = 0;
    if (i < move.captured.size()) state.cells[squareOf(move.captured[i].r, move.captured[i].c)] = 0;
    at = move.path[i];
    state.cells[squareOf(at.r, at.c)] = code;
  }
  return state;
}
}  // namespace

void GameScreen::_buildLocalControls() {
  _hintTimer.setSingleShot(true);
  // The hint leaves the board when this single-shot timer fires; _onHint starts it for kHintMs.
  connect(&_hintTimer, &QTimer::timeout, this, [this] {
    _clearHint();
    rebuild();
  });
  _noticeTimer.setSingleShot(true);
  // The compulsory-capture notice and its marked pieces go the same way, kNoticeMs after
  // _checkMustCapture starts the timer.
  connect(&_noticeTimer, &QTimer::timeout, this, [this] {
    _clearNotice();
    rebuild();
  });
  // One slide step runs t from 0 to 1 over kSlideMs; _slideStep restarts it for each landing.
  _slideAnimation.setStartValue(0.0);
  _slideAnimation.setEndValue(1.0);
  _slideAnimation.setDuration(kSlideMs);
  _slideAnimation.setEasingCurve(QEasingCurve::InOutQuad);
  connect(&_slideAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    // _slideStep and _stopSlide reset _slide before stopping the animation, so any signal that
    // arrives with no slide set does nothing.
    if (!_slide) return;
    _slide->t = v.toDouble();
    rebuild();
  });
  connect(&_slideAnimation, &QVariantAnimation::finished, this, [this] {
    if (!_slide) return;
    // The slide is cleared before the rebuild, so the board shows the piece at rest on its landing
    // before the continuation runs.
    _slide.reset();
    // The continuation is moved out before it is called. It may call _slideStep, which assigns
    // _afterSlide, and that assignment would otherwise destroy the function while it is still
    // running.
    const std::function<void()> then = std::exchange(_afterSlide, {});
    rebuild();
    if (then) then();
  });
  // The start time goes into the local record that _localRecord builds.
  _started = QDateTime::currentDateTimeUtc();
  // Take back and the hint exist only against the computer; _rebuildLocal tests the tile pointers
  // before touching them.
  if (_config.mode != GameMode::humanVsComputer) return;
  _takeBackTile = new ControlTile(QStringLiteral("undo"), QStringLiteral("تراجع"), this);
  _takeBackTile->setObjectName(QStringLiteral("takeBackTile"));
  connect(_takeBackTile, &ControlTile::clicked, this, &GameScreen::takeBack);
  _controls.append(_takeBackTile);
  _hintTile = new ControlTile(QStringLiteral("lightbulb"), QStringLiteral("تلميح"), this);
  _hintTile->setObjectName(QStringLiteral("hintTile"));
  connect(_hintTile, &ControlTile::clicked, this, &GameScreen::requestHint);
  _controls.append(_hintTile);
}

// A game counts as running once a move is recorded or a capture chain is under way. Before the
// first move, or after the end, leaving and restarting need no question.
bool GameScreen::localGameRunning() const {
  if (_config.mode == GameMode::online || _controller.isOver()) return false;
  return !_played.empty() || _controller.midChain;
}

std::vector<Move> GameScreen::playedMoves() const {
  std::vector<Move> moves;
  moves.reserve(_played.size());
  for (const PlayedTurn& t : _played) moves.push_back(t.move);
  return moves;
}

// The controller from before the move is kept with it, so take back can return to that exact
// position. The finished turn also ends any saved turn start.
void GameScreen::_afterMovePlayed(const GameController& before, const Move& move) {
  _played.push_back({before, move});
  _turnStart.reset();
  _saveProgress();
}

bool GameScreen::canTakeBack() const {
  if (_config.mode != GameMode::humanVsComputer || _closed || _controller.isOver()) return false;
  if (_controller.midChain) return true;
  // Players are 1 and 2, so the human is the other one: aiPlayer 2 gives human 1.
  const int human = 3 - _config.aiPlayer;
  // Take back is possible only if some recorded turn began with the human to move.
  return std::any_of(_played.begin(), _played.end(),
                     [human](const PlayedTurn& t) { return t.before.state.currentPlayer == human; });
}

void GameScreen::takeBack() {
  if (!canTakeBack()) return;
  // If the chain has no saved turn start, the recorded turns below are used instead.
  if (_controller.midChain && _turnStart) {
    // The jumps of the chain in progress go back; the turn is the player's again from its start.
    _restoreTurn(*_turnStart);
    return;
  }
  const int human = 3 - _config.aiPlayer;
  // Goes back to the latest turn the human began and drops every computer turn after it. With
  // turns [H, C, H, C], k falls from 4 to 3, the position before turn 3 is restored, and two turns
  // stay recorded.
  size_t k = _played.size();
  while (k > 0 && _played[k - 1].before.state.currentPlayer != human) --k;
  if (k == 0) return;
  GameController back = _played[k - 1].before;
  _played.resize(k - 1);
  _restoreTurn(std::move(back));
}

void GameScreen::_restoreTurn(GameController controller) {
  // Everything tied to the old position is dropped before the controller is replaced: a running
  // search, a slide, the hint and the notice. None of them can then act on the restored position.
  _computer->cancel();
  _aiThinking = false;
  _stopSlide();
  _clearHint();
  _clearNotice();
  _turnStart.reset();
  _controller = std::move(controller);
  _controller.deselect();
  // The shortened game is saved, and maybeAiMove lets the computer play if the restored position
  // is its turn.
  _saveProgress();
  rebuild();
  maybeAiMove();
}

void GameScreen::requestHint() {
  if (_config.mode != GameMode::humanVsComputer || _closed || _hintSearching || inputLocked() ||
      _controller.midChain)
    return;
  _clearHint();
  _hintSearching = true;
  // Each request gets a new generation; _onHint drops any answer whose generation is no longer
  // current.
  const quint64 generation = ++_hintGeneration;
  AiRequest request;
  // The search gets its own copy of the position. The hint always searches at the hard level,
  // whatever the opponent's strength.
  request.state = _controller.state.clone();
  request.level = AiLevel::hard;
  request.side = _controller.state.currentPlayer;
  const ComputerTurn::Runner runner = _env.computer ? _env.computer : ComputerTurn::backgroundRunner();
  // The QPointer lets an answer that arrives after the screen is gone be dropped.
  runner(request, this, [self = QPointer<GameScreen>(this), generation](std::optional<Move> move) {
    if (self) self->_onHint(generation, std::move(move));
  });
  // The rebuild shows the hint tile's thinking label while the search runs.
  rebuild();
}

void GameScreen::_onHint(quint64 generation, std::optional<Move> move) {
  if (generation != _hintGeneration || _closed) return;  // the position changed since it was asked
  _hintSearching = false;
  _hint = std::move(move);
  // An empty answer ends the search without a hint and without starting the timer.
  if (_hint) _hintTimer.start(kHintMs);
  rebuild();
}

void GameScreen::_clearHint() {
  // Only a search still pending needs its answer invalidated.
  if (_hintSearching) ++_hintGeneration;
  _hintSearching = false;
  _hint.reset();
  _hintTimer.stop();
}

void GameScreen::_clearNotice() {
  _notice.clear();
  _mustCapture.clear();
  _noticeTimer.stop();
}

// Returns true when a tap on one of the mover's own pieces has to be refused. That is the case
// when a capture exists and the tapped piece starts no legal move. The origins of all legal moves,
// without duplicates, are then marked, and the notice is shown for kNoticeMs.
bool GameScreen::_checkMustCapture(int r, int c) {
  if (_controller.midChain || !onBoard(r, c)) return false;
  const GameState& state = _controller.state;
  const auto piece = state.pieceAt(r, c);
  if (!piece || piece->player != state.currentPlayer || !MoveGenerator::hasAnyCapture(state, piece->player))
    return false;
  std::vector<Node> origins;
  for (const Move& m : MoveGenerator::allLegalMoves(state, piece->player)) {
    const Node from{m.fromR, m.fromC};
    // If the tapped piece starts any legal move, the tap goes through as a normal selection.
    if (from == Node{r, c}) return false;
    if (std::find(origins.begin(), origins.end(), from) == origins.end()) origins.push_back(from);
  }
  _controller.deselect();
  _mustCapture = std::move(origins);
  _notice = mustCaptureText();
  _noticeTimer.start(kNoticeMs);
  rebuild();
  return true;
}

void GameScreen::requestLeave() {
  if (_closed) return;
  if (!localGameRunning()) {
    leave();
    return;
  }
  _askConfirm(confirmLeave);
}

void GameScreen::requestRestart() {
  if (_closed) return;
  if (!localGameRunning()) {
    restart();
    return;
  }
  _askConfirm(confirmRestart);
}

void GameScreen::_askConfirm(ConfirmKind kind) {
  // Only one question is open at a time; a second request while one is shown is ignored.
  if (_confirm) return;
  GameConfirmDialog::Texts texts;
  switch (kind) {
    case confirmLeave:
      texts = {QStringLiteral("مغادرة المباراة؟"),
               QStringLiteral("المباراة لم تنتهِ بعد. ستُحفظ كما هي، ويمكنك إكمالها حين تعود."),
               QStringLiteral("مغادرة"), QStringLiteral("متابعة اللعب")};
      break;
    case confirmRestart:
      texts = {QStringLiteral("مباراة جديدة؟"), QStringLiteral("ستبدأ من جديد وتضيع المباراة الجارية."),
               QStringLiteral("ابدأ من جديد"), QStringLiteral("متابعة اللعب")};
      break;
    // The remaining kind is the offer to resume an unfinished game. Its confirm button starts a
    // new game and its keep button continues the old one.
    default:
      texts = {QStringLiteral("مباراة لم تكتمل"),
               QStringLiteral("تركتَ مباراة قبل أن تنتهي. أتريد إكمالها من حيث توقفت؟"),
               QStringLiteral("مباراة جديدة"), QStringLiteral("إكمالها")};
      break;
  }
  _confirm = new GameConfirmDialog(texts, kind == confirmResume, this);
  connect(_confirm, &GameConfirmDialog::kept, this, [this, kind] {
    _closeConfirm();
    // For the resume question, keeping means continuing the unfinished game.
    if (kind == confirmResume) _resume();
    // Dropping the flag means a later leave from the button will not also close the window.
    _closeWindowAfterLeave = false;
  });
  connect(_confirm, &GameConfirmDialog::confirmed, this, [this, kind] {
    _closeConfirm();
    // Confirming the resume question starts a new game, just as confirming a restart does.
    if (kind == confirmRestart || kind == confirmResume) {
      restart();
      return;
    }
    // The window is captured before leave() runs, and guarded in case it is gone by the time the
    // deferred close runs.
    QPointer<QWidget> win = window();
    const bool closeWindow = std::exchange(_closeWindowAfterLeave, false);
    leave();
    // The close waits for the next event-loop pass, after leave() has returned.
    if (closeWindow && win) QTimer::singleShot(0, win, [win] { win->close(); });
  });
}

void GameScreen::_closeConfirm() {
  if (!_confirm) return;
  _confirm->hide();
  // Deletion waits because this runs from inside the dialog's own signals; hiding first takes it
  // off screen at once.
  _confirm->deleteLater();
  _confirm = nullptr;
}

bool GameScreen::eventFilter(QObject* watched, QEvent* event) {
  // Closing the window in the middle of a local game asks first, as the back button does.
  if (event->type() == QEvent::Close && watched == window() && !_closed && isVisible() &&
      localGameRunning()) {
    // Ignoring the event keeps the window open while the question is up. The flag makes a
    // confirmed leave close it afterwards.
    event->ignore();
    _closeWindowAfterLeave = true;
    _askConfirm(confirmLeave);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void GameScreen::_rebuildLocal(BoardPainter& painter) {
  // During an animated computer move, the board draws the partly played position and shows no
  // selection or targets.
  if (_shownState) {
    painter.state = *_shownState;
    painter.selectedR.reset();
    painter.selectedC.reset();
    painter.targets.clear();
  }
  painter.slide = _slide;
  painter.marked = _mustCapture;
  // A hint overrides the selection and targets, drawing its origin as selected and its landings as
  // targets.
  if (_hint) {
    painter.selectedR = _hint->fromR;
    painter.selectedC = _hint->fromC;
    painter.targets = _hint->path;
    painter.targetsAreCaptures = _hint->isCapture();
  }
  if (_config.mode == GameMode::humanVsComputer) {
    const LevelLabel level = localLevelLabel(_config.aiLevel);
    _topBar->setSubtitleIcon(level.icon);
    _topBar->setSubtitle(level.text);
  }
  if (_takeBackTile) _takeBackTile->setEnabled(canTakeBack());
  if (_hintTile) {
    // While the search runs the tile stays enabled; requestHint itself ignores further taps until
    // the answer comes.
    _hintTile->setEnabled(_hintSearching || (!inputLocked() && !_controller.midChain));
    _hintTile->setActive(_hintSearching || _hint.has_value());
    _hintTile->setLabel(_hintSearching ? QStringLiteral("يفكّر…") : QStringLiteral("تلميح"));
  }
}

bool GameScreen::_animate() const {
  // A callback in the environment, when set, decides; otherwise the stored preference does.
  return _env.animateMoves ? _env.animateMoves() : play_preferences::animateMoves();
}

void GameScreen::_slideStep(const Node& from, const Node& to, std::function<void()> then) {
  // The old slide is cleared before stopping, and its continuation is overwritten, so only the new
  // step's continuation can run.
  _slide.reset();
  _slideAnimation.stop();
  _slide = BoardPainter::Slide{from, to, 0.0};
  _afterSlide = std::move(then);
  _slideAnimation.start();
}

void GameScreen::_stopSlide() {
  // Whatever was to follow the slide is dropped with it.
  _slide.reset();
  _afterSlide = {};
  _slideAnimation.stop();
  // Dropping the shown position sends the board back to the controller's real position.
  _shownState.reset();
}

void GameScreen::_playComputerMoveAnimated(const Move& move) {
  // The controller keeps the position before the move until the last jump has been shown.
  const GameState start = _controller.state;
  _controller.deselect();
  // Each jump's continuation holds the chain; the chain itself only a weak reference, so it goes with
  // the last continuation (or a stop).
  auto step = std::make_shared<std::function<void(size_t)>>();
  *step = [this, start, move, weak = std::weak_ptr<std::function<void(size_t)>>(step)](size_t i) {
    // After the last landing the real position is shown again and the move is committed to the
    // controller.
    if (i >= move.path.size()) {
      _shownState.reset();
      _commitComputerMove(move);
      return;
    }
    // Each slide starts at the origin for the first landing and at the previous landing after
    // that.
    const Node from = i == 0 ? Node{move.fromR, move.fromC} : move.path[i - 1];
    _shownState = afterJumps(start, move, i + 1);
    // The continuation holds a strong reference taken from the weak one. It keeps the chain alive
    // only until that continuation runs or is dropped.
    _slideStep(from, move.path[i], [self = weak.lock(), i] { (*self)(i + 1); });
    rebuild();
    if (i > 0) playSound(GameSound::capture);
  };
  (*step)(0);
}
