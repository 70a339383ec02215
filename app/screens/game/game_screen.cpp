/*
 * Runs one game on screen. The constructor builds the title bar, the player bars, the board area,
 * the indicator and the control row. It also wires board taps to tapNode and the ComputerTurn
 * signals to the preview and move handlers. Every change to the GameController ends in rebuild,
 * which redraws the board, bars, indicator and sound tile from the controller and the identity.
 * The _closed flag, set by leave and the destructor, turns late callbacks into no-ops. Each resize
 * lays the children out as a single column, or as a column beside a side panel on the desktop
 * layout.
 */
#include "game_screen.h"

#include <QPainter>
#include <QTimer>

#include "app.h"
#include "cosmetics_visuals.h"
#include "elements/board_cache.h"
#include "elements/board_painter.h"
#include "elements/gold_text.h"
#include "end_dialog.h"
#include "framed_board.h"
#include "game_controls.h"
#include "game_texts.h"
#include "navigator.h"
#include "player_bar.h"
#include "screens/notifications/notification_bell.h"
#include "services/app_session.h"
#include "services/sound_service.h"
#include "theme.h"
#include "turn_indicator.h"

namespace {
// The title bar paints its gold title itself; its buttons are children.
class GameTitleBar : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(Qt::RightToLeft);
    // Keeps 110 pixels free at each side for the bar's buttons.
    GoldText::paint(&p, QRectF(rect()).adjusted(110, 0, -110, 0), QStringLiteral("تازرا"),
                    GoldTextStyle{26, 800});
  }
};
}  // namespace

GameScreen::GameScreen(GameConfig config, GameScreenEnv env, QWidget* parent)
    : QWidget(parent), _config(std::move(config)), _env(std::move(env)) {
  setObjectName(QStringLiteral("gameScreen"));
  setLayoutDirection(Qt::RightToLeft);
  _computer = new ComputerTurn(_env.computer, this);
  connect(_computer, &ComputerTurn::previewReady, this, &GameScreen::_onPreview);
  connect(_computer, &ComputerTurn::moveReady, this, &GameScreen::_onComputerMove);
  // No move came back: the thinking state is dropped and the screen redrawn, so the board no
  // longer reads as waiting.
  connect(_computer, &ComputerTurn::noMove, this, [this] {
    _aiThinking = false;
    rebuild();
  });

  _buildTitleBar();
  // Player 2 (the opponent online) sits at the top, player 1 (the local player online) at the bottom.
  const int bottomPlayer = _config.mode == GameMode::online ? _config.yourPlayer : 1;
  _topBar = new PlayerBar(3 - bottomPlayer, this);
  _bottomBar = new PlayerBar(bottomPlayer, this);
  _boardArea = new BoardArea(this);
  connect(_boardArea->board(), &BoardView::nodeTapped, this, &GameScreen::tapNode);
  _extras = new QWidget(this);
  _extras->setObjectName(QStringLiteral("gameExtras"));
  _extras->hide();
  _indicator = new TurnIndicator(this);

  _soundTile = new ControlTile(QStringLiteral("volume_up"), QStringLiteral("الصوت"), this);
  _soundTile->setObjectName(QStringLiteral("soundTile"));
  // The game's own switch lasts for this session only; the settings screen is where it is stored.
  connect(_soundTile, &ControlTile::clicked, this, [this] { _sound().setMuted(!_sound().muted()); });
  // The tile's icon and label are set in rebuild, so a change of the muted flag made anywhere
  // reaches the tile.
  connect(&_sound(), &SoundService::mutedChanged, this, [this] { rebuild(); });
  _controls.append(_soundTile);
  _buildLocalControls();

  // A redraw on identity change is needed only when the identity comes from the session; a
  // supplied identity function is not watched.
  if (!_env.identity)
    connect(&AppSession::instance(), &AppSession::identityRevisionChanged, this, [this] { rebuild(); });
  rebuild();
}

GameScreen::~GameScreen() {
  _closed = true;
  // The search is asked to stop; the _closed checks in the handlers cover anything that still
  // arrives.
  _computer->cancel();
  // The board's pictures are only worth keeping while a game is on screen.
  BoardCache::instance().clear();
}

void GameScreen::_buildTitleBar() {
  _titleBar = new GameTitleBar(this);
  _titleBar->setObjectName(QStringLiteral("gameTitleBar"));
  _back = new BarIconButton(QStringLiteral("arrow_forward"), QStringLiteral("القائمة"), _titleBar);
  _back->setObjectName(QStringLiteral("backButton"));
  connect(_back, &BarIconButton::clicked, this, &GameScreen::requestLeave);
  // In a game the bell's popup follows no action: leaving the game is the back button's job.
  _bell = new NotificationBell(argb(TazraPalette::sand), true, _env.notifications, _titleBar);
  _bell->setObjectName(QStringLiteral("bell"));
  // Online games get no restart button, so _restart stays null and each use checks it.
  if (_config.mode != GameMode::online) {
    _restart = new BarIconButton(QStringLiteral("refresh"), QStringLiteral("إعادة"), _titleBar);
    _restart->setObjectName(QStringLiteral("restartButton"));
    connect(_restart, &BarIconButton::clicked, this, &GameScreen::requestRestart);
  }
}

void GameScreen::addControl(ControlTile* tile) {
  tile->setParent(this);
  _controls.append(tile);
  // Shown explicitly, because a child added to a widget that is already visible stays hidden until
  // shown.
  tile->show();
  _layoutChildren();
}

bool GameScreen::isAiTurn() const {
  return _config.mode == GameMode::humanVsComputer && _controller.state.currentPlayer == _config.aiPlayer;
}

bool GameScreen::inputLocked() const {
  // A finished game, or a fixed position shown while a computer chain plays out, locks the board
  // in every mode.
  if (_controller.isOver() || _shownState) return true;
  switch (_config.mode) {
    case GameMode::humanVsComputer:
      return _aiThinking || isAiTurn();
    case GameMode::online:
      // Online, taps count only on the local player's turn; two people sharing one device are
      // never locked out.
      return _controller.state.currentPlayer != _config.yourPlayer;
    case GameMode::humanVsHuman:
      break;
  }
  return false;
}

bool GameScreen::flipBoard() const {
  return _config.mode == GameMode::online && _config.yourPlayer == 2;
}

std::optional<Identity> GameScreen::_identity() const {
  if (_env.identity) return _env.identity();
  if (const Identity* id = AppSession::instance().identity()) return *id;
  return std::nullopt;
}

SoundService& GameScreen::_sound() const {
  return _env.sound ? *_env.sound : SoundService::instance();
}

void GameScreen::_play(GameSound sound) {
  _sound().play(sound);
}

void GameScreen::setPosition(const GameState& state) {
  _stopSlide();
  _clearHint();
  _clearNotice();
  // The history, the turn snapshot and the record are all dropped, because the moves that led to
  // the new position are unknown.
  _played.clear();
  _turnStart.reset();
  _fromInitial = false;
  _controller.syncState(state);
  rebuild();
  if (_controller.isOver())
    onGameOver();
  else
    maybeAiMove();
}

void GameScreen::tapNode(int r, int c) {
  if (_closed || inputLocked()) return;
  _stopSlide();
  _clearHint();
  _clearNotice();
  // Offline only: a tap on a piece that may not move because a capture is compulsory is answered
  // by _checkMustCapture and goes no further.
  if (_config.mode != GameMode::online && _checkMustCapture(r, c)) return;
  // The snapshot is taken only at the first tap of a turn, not inside a capture chain, so a
  // take-back returns to before the chain's first jump. It is deselected so that restoring it
  // shows no selection.
  if (!_controller.midChain) {
    _turnStart = _controller;
    _turnStart->deselect();
  }
  // Read before the tap, because the tap may clear or move the selection.
  const std::optional<Node> from =
      _controller.selectedR && _controller.selectedC
          ? std::optional<Node>(Node{*_controller.selectedR, *_controller.selectedC})
          : std::nullopt;
  const int ply = _controller.plyCount;
  const GameState was = _controller.state;
  const GameSound sound = _controller.tap(r, c);
  // A changed ply count means a whole turn was completed; it is recorded against the snapshot from
  // the turn's start.
  if (_controller.plyCount != ply && _turnStart && _controller.lastMove)
    _afterMovePlayed(*_turnStart, *_controller.lastMove);
  // A step was taken: the piece now standing on the tapped node slides there from the selected one.
  if (from && _controller.state != was && _controller.state.code(r, c) != 0 && _animate())
    _slideStep(*from, Node{r, c}, {});
  rebuild();
  _play(sound);
  afterTap();
  if (_controller.isOver())
    onGameOver();
  else
    maybeAiMove();
}

void GameScreen::maybeAiMove() {
  // Waits for the first frame, so the computer never moves before the board has been seen;
  // _aiThinking prevents a second search while one runs.
  if (!_shown || _closed || !isAiTurn() || _controller.isOver() || _aiThinking) return;
  _aiThinking = true;
  rebuild();
  _computer->start(_controller.state, _config.aiLevel, _config.aiPlayer);
}

void GameScreen::_onPreview(const Move& move) {
  if (_closed) return;
  // The computer's chosen move is drawn before it is played.
  _controller.preview(move);
  rebuild();
}

void GameScreen::_onComputerMove(const Move& move) {
  if (_closed) return;
  // When moves animate, the animated path takes the move over; otherwise it is committed at once.
  if (_animate()) {
    _playComputerMoveAnimated(move);
    return;
  }
  _commitComputerMove(move);
}

void GameScreen::_commitComputerMove(const Move& move) {
  if (_closed) return;
  // The copy is taken before the move, so the played turn keeps the position the computer moved
  // from. It is deselected like the player's snapshots.
  GameController before = _controller;
  before.deselect();
  const GameSound sound = _controller.playFullMove(move);
  _afterMovePlayed(before, move);
  _aiThinking = false;
  rebuild();
  _play(sound);
  if (_controller.isOver()) onGameOver();
}

void GameScreen::onGameOver() {
  _saveFinished();
  emit gameOver();
  const GameOutcome outcome = localOutcome(_config.mode, _controller);
  if (outcome.winSound) _sound().win();
  // After the frame that shows the final position.
  QTimer::singleShot(0, this, [this, outcome] {
    // Checked again when the delayed call runs: a restart or leave in between cancels the dialog,
    // and an already open one is not opened twice.
    if (!_closed && _controller.isOver() && !_endDialog) showEndDialog(outcome.title, outcome.text, true);
  });
}

void GameScreen::showEndDialog(const QString& title, const QString& text, bool offerNewGame) {
  _closeEndDialog();
  // The new-game offer is never made online.
  _endDialog = new EndDialog(title, text, offerNewGame && _config.mode != GameMode::online, this);
  connect(_endDialog, &EndDialog::menuChosen, this, &GameScreen::leave);
  connect(_endDialog, &EndDialog::newGameChosen, this, &GameScreen::restart);
  emit endDialogShown();
}

void GameScreen::_closeEndDialog() {
  if (!_endDialog) return;
  _endDialog->hide();
  // Deleted later rather than at once, because this can run inside the dialog's own signal
  // (menuChosen leads to leave, which calls here).
  _endDialog->deleteLater();
  _endDialog = nullptr;
}

void GameScreen::restart() {
  if (_closed) return;
  _computer->cancel();
  _aiThinking = false;
  _closeEndDialog();
  _closeConfirm();
  _stopSlide();
  _clearHint();
  _clearNotice();
  _played.clear();
  _turnStart.reset();
  // A fresh start time and an empty record id, so the new game is kept apart from the old one's
  // record.
  _started = QDateTime::currentDateTimeUtc();
  _recordId.clear();
  _fromInitial = true;
  _controller.reset();
  // A game given up for a new one is not offered again at the next start.
  _saveProgress();
  rebuild();
  maybeAiMove();
}

void GameScreen::leave() {
  if (_closed) return;
  _closed = true;
  _computer->cancel();
  _closeEndDialog();
  _closeConfirm();
  _stopSlide();
  // Bumping the generation gives any hint answer still on its way an outdated number.
  ++_hintGeneration;
  emit left();
  // Pops only when this screen is the navigator's top, so another screen pushed above it is not
  // popped instead.
  if (Navigator* nav = Navigator::of(this); nav && nav->current() == this) nav->pop();
}

void GameScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_shown) return;
  // After the first frame the computer gets its turn if it is due.
  QTimer::singleShot(0, this, [this] {
    _shown = true;
    // Installed on the window, so this screen's eventFilter receives the window's events.
    if (window()) window()->installEventFilter(this);
    _offerResume();
    maybeAiMove();
    if (!_closed) afterFirstFrame();
  });
}

void GameScreen::rebuild() {
  const auto identity = _identity();
  // Without an identity, a default-constructed Identity supplies the theme, skins and gender.
  const Identity me = identity.value_or(Identity{});
  const GameState& state = _controller.state;

  BoardPainter painter;
  painter.state = state;
  painter.selectedR = _controller.selectedR;
  painter.selectedC = _controller.selectedC;
  painter.targets = _controller.highlightedTargets();
  painter.targetsAreCaptures = _controller.targetsAreCaptures();
  painter.lastMove = _controller.lastMove;
  painter.theme = boardThemeOf(me.boardTheme);
  painter.flipped = flipBoard();
  _rebuildLocal(painter);
  // The local skins make a round trip through the wire form, so they are read the same way as the
  // opponent's.
  const PieceSkin mine = skinFromWire(skinToWire(me.stickSkin, me.dungSkin));
  painter.skin1 = mine;
  painter.skin2 = mine;
  if (_config.mode == GameMode::online) {
    // Online the opponent's side wears the opponent's skins.
    const PieceSkin theirs = skinFromWire(_config.opponentSkin.value_or(QString()));
    (_config.yourPlayer == 1 ? painter.skin2 : painter.skin1) = theirs;
  }
  _boardArea->board()->setPainter(painter);

  for (PlayerBar* bar : {_topBar, _bottomBar}) {
    const int p = bar->player();
    if (_config.mode == GameMode::online)
      bar->setName(p == _config.yourPlayer ? QStringLiteral("أنت") : _config.opponentName);
    else
      bar->setName(localPlayerName(_config.mode, p));
    bar->setCount(state.count(p));
    // The side to move keeps its light at the end too: the one that has no move left or lost its pieces.
    bar->setActive(state.currentPlayer == p);
  }
  if (_config.mode == GameMode::humanVsComputer) _bottomBar->setGender(me.gender);

  // Text priority: the notice, then the hint, then the offline turn or result text. Online, none
  // of these branches apply unless a notice or hint is set, so rebuild otherwise leaves the
  // indicator's text unchanged.
  if (!_notice.isEmpty())
    _indicator->setText(_notice, false);
  else if (_hint)
    _indicator->setText(hintText(), false);
  else if (_config.mode != GameMode::online) {
    if (_controller.isOver())
      _indicator->setText(localResultText(_config.mode, _controller), false);
    else
      _indicator->setText(localTurnText(_config.mode, state.currentPlayer, _aiThinking), _aiThinking);
  }
  // The restart button is disabled while the computer is thinking.
  if (_restart) _restart->setEnabled(!_aiThinking);

  const bool muted = _sound().muted();
  _soundTile->setIconName(muted ? QStringLiteral("volume_off") : QStringLiteral("volume_up"));
  _soundTile->setLabel(muted ? QStringLiteral("مكتوم") : QStringLiteral("الصوت"));
  _soundTile->setActive(!muted);
  rebuildExtras();
}

void GameScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  // A room in the config picks that room's gradient; otherwise the fixed default colours are used.
  const auto room = _config.room ? roomStyleOf(*_config.room) : std::nullopt;
  g.setColorAt(0, room ? room->top : argb(0xFF3E2723));
  g.setColorAt(1, room ? room->bottom : argb(0xFF291813));
  p.fillRect(rect(), g);
}

void GameScreen::resizeEvent(QResizeEvent*) {
  _layoutChildren();
}

void GameScreen::_layoutChildren() {
  _wide = isDesktopLayout(this);
  _titleBar->setGeometry(0, 0, width(), kTitleHeight);
  // Right to left: the back button leads at the right; the bell and the restart button end at the left.
  _back->setGeometry(width() - 52, 6, 44, 44);
  int x = 8;
  if (_restart) {
    _restart->setGeometry(x, 6, 44, 44);
    x += 48;
  }
  if (_bell) _bell->setGeometry(x, 6, 44, 44);
  _boardArea->setInset(_wide ? kWideInset : kNarrowInset);
  if (_wide)
    _layoutWide();
  else
    _layoutNarrow();
  if (_endDialog) _endDialog->setGeometry(rect());
}

void GameScreen::_layoutNarrow() {
  const int w = width();
  // Hidden extras take no height.
  const int extrasH = _extras->isVisibleTo(this) ? _extras->sizeHint().height() : 0;
  int y = kTitleHeight + 4;
  _topBar->setGeometry(12, y, w - 24, kBarHeight);
  y += kBarHeight;
  // Everything below the board is measured first, and the board gets the rest, never a negative
  // height. Example: 800 high gives y 110, bottomBlock 50+0+40+72+8 = 170 and a 520-high board
  // area.
  const int bottomBlock = kBarHeight + extrasH + kIndicatorHeight + kControlsHeight + 8;
  const int boardH = std::max(0, height() - y - bottomBlock);
  _boardArea->setGeometry(0, y, w, boardH);
  y += boardH;
  _bottomBar->setGeometry(12, y, w - 24, kBarHeight);
  y += kBarHeight;
  _extras->setGeometry(12, y, w - 24, extrasH);
  y += extrasH;
  _indicator->setGeometry(0, y, w, kIndicatorHeight);
  y += kIndicatorHeight;
  _layoutControls(QRect(0, y, w, kControlsHeight));
}

void GameScreen::_layoutWide() {
  // The bars and the board form one column; the indicator and the controls stand in a side panel,
  // centred vertically. Right to left: the column at the right, the panel at the left.
  const int top = kTitleHeight;
  const int h = height() - top - 12;
  const int columnSpace = width() - kSidePanelWidth - 48;
  const int side = BoardArea::boardSide(QSize(columnSpace, h - 2 * kBarHeight - 8), kWideInset);
  // The column is the board's side plus the inset on both sides, and the square board area takes
  // that full width.
  const int columnW = side + 2 * kWideInset;
  const int columnH = 2 * kBarHeight + columnW + 8;
  // Centred in the width left after the panel (x 16 to 356) and the margins.
  const int columnX = kSidePanelWidth + 32 + (columnSpace - columnW) / 2;
  int y = top + (h - columnH) / 2;
  _topBar->setGeometry(columnX + kWideInset, y, side, kBarHeight);
  y += kBarHeight + 4;
  _boardArea->setGeometry(columnX, y, columnW, columnW);
  y += columnW + 4;
  _bottomBar->setGeometry(columnX + kWideInset, y, side, kBarHeight);

  const int extrasH = _extras->isVisibleTo(this) ? _extras->sizeHint().height() : 0;
  // The 16 is the two 8-pixel gaps between the indicator, the extras and the controls.
  const int panelH = kIndicatorHeight + extrasH + kControlsHeight + 16;
  int py = top + (h - panelH) / 2;
  const QRect panel(16, py, kSidePanelWidth, panelH);
  _indicator->setGeometry(panel.left(), py, panel.width(), kIndicatorHeight);
  py += kIndicatorHeight + 8;
  _extras->setGeometry(panel.left(), py, panel.width(), extrasH);
  py += extrasH + 8;
  _layoutControls(QRect(panel.left(), py, panel.width(), kControlsHeight));
}

void GameScreen::_layoutControls(const QRect& row) {
  constexpr int kTileH = 64;
  QList<ControlTile*> shown;
  for (ControlTile* tile : _controls)
    if (!tile->isHidden()) shown.append(tile);
  const int n = int(shown.size());
  // Many controls (online) share a narrow row: the tiles and gaps shrink to fit it.
  const int kGap = n > 4 ? 6 : 10;
  // Example: 5 tiles in a 400-wide row get 6-pixel gaps and (400 - 16 - 24) / 5 = 72-pixel tiles;
  // 4 or fewer get 10-pixel gaps and at most 76.
  const int kTileW = n > 0 ? std::min(76, (row.width() - 16 - (n - 1) * kGap) / n) : 76;
  const int total = n * kTileW + std::max(0, n - 1) * kGap;
  // Right to left: the first control at the right.
  int x = row.center().x() + total / 2 - kTileW + 1;
  for (ControlTile* tile : shown) {
    tile->setGeometry(x, row.top() + (row.height() - kTileH) / 2, kTileW, kTileH);
    x -= kTileW + kGap;
  }
}

GameScreen* openGameScreen(QWidget* from, const GameConfig& config) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  GameScreen* screen = nullptr;
  // The screen pointer is read back after push and stays null unless the navigator called the
  // factory.
  nav->push([&]() -> QWidget* { return screen = new GameScreen(config); });
  return screen;
}

GameScreen* replaceWithGameScreen(QWidget* from, const GameConfig& config) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  GameScreen* screen = nullptr;
  // Same as openGameScreen, but through replace, so the screen `from` is swapped out rather than
  // covered.
  nav->replace([&]() -> QWidget* { return screen = new GameScreen(config); });
  return screen;
}
