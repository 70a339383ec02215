#pragma once
// One game on screen: the board between two player bars, a turn indicator and a row of controls, with a
// title bar above. Opened with a GameConfig it never changes; owns its GameController for its whole life.
// In a game against the computer the computer's move is searched on the background worker (ComputerTurn)
// and shown before it is played; the board stays live while it thinks.

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

#include "computer_turn.h"
#include "elements/board_painter.h"
#include "end_dialog.h"
#include "game_confirm_dialog.h"
#include "game_controller.h"
#include "models/game_config.h"
#include "models/identity.h"
#include "navigator.h"
#include "services/voice/voice_room.h"

class BarIconButton;
class BoardArea;
class ControlTile;
class LocalRecords;
struct GameRecord;
class NotificationBell;
class NotificationsState;
class PlayerBar;
class SoundService;
class TurnIndicator;

// What the screen reaches outside itself. Every member has a default from the running program; tests and
// pictures hand in their own.
struct GameScreenEnv {
  SoundService* sound = nullptr;                      // SoundService::instance() when null
  ComputerTurn::Runner computer;                      // the background worker when empty
  std::function<std::optional<Identity>()> identity;  // the session's identity when empty
  NotificationsState* notifications = nullptr;        // the session's inbox when null (the bell's count)
  VoiceRoomFactory voiceRooms;         // online voice chat's client: the built-in one when empty
  LocalRecords* records = nullptr;     // where local games are kept: the session's when null
  std::function<bool()> animateMoves;  // the "animate_moves" preference when empty
};

class GameScreen : public QWidget, public BackHandler {
  Q_OBJECT
 public:
  static constexpr int kTitleHeight = 56;
  static constexpr int kBarHeight = 50;
  static constexpr int kIndicatorHeight = 40;
  static constexpr int kControlsHeight = 72;
  static constexpr int kSidePanelWidth = 340;
  static constexpr int kNarrowInset = 14;
  static constexpr int kWideInset = 4;

  explicit GameScreen(GameConfig config, GameScreenEnv env = {}, QWidget* parent = nullptr);
  ~GameScreen() override;

  const GameConfig& config() const { return _config; }
  GameController& controller() { return _controller; }
  const GameController& controller() const { return _controller; }

  bool aiThinking() const { return _aiThinking; }
  bool isAiTurn() const;
  virtual bool inputLocked() const;
  bool flipBoard() const;
  bool isWideLayout() const { return _wide; }

  // A tap on a board node, exactly as the board delivers it: ignored while input is locked.
  void tapNode(int r, int c);
  // The restart button and "لعبة جديدة": a new game from the initial position, dropping any computer move
  // still on its way and closing the end dialog.
  void restart();
  // Leaves the screen at once (pops it from its navigator): "القائمة" of the end dialog.
  virtual void leave();
  // The back button, Escape and the back action: a local game still running asks first; online, leave().
  void requestLeave();
  // The restart arrow: a local game still running asks first.
  void requestRestart();
  bool handleBack() override {
    requestLeave();
    return true;
  }

  // Local play helpers (game_screen_local.cpp).
  static constexpr int kHintMs = 4000;
  static constexpr int kNoticeMs = 4000;
  static constexpr int kSlideMs = 220;
  // A local game with a move made (or a capture chain begun) and not over: leaving would interrupt it.
  bool localGameRunning() const;
  // Against the computer: the player's last move and the computer's answer to it are undone (or only the
  // player's move while the computer is still thinking, or the jumps of an unfinished capture chain).
  bool canTakeBack() const;
  void takeBack();
  // Against the computer, on the player's turn: the hard level's move for the player, searched on the
  // background worker, shown on the board for kHintMs.
  void requestHint();
  const std::optional<Move>& hint() const { return _hint; }
  bool hintSearching() const { return _hintSearching; }
  // The pieces marked after a tap on a piece that may not move because capturing is compulsory.
  const std::vector<Node>& mustCapture() const { return _mustCapture; }
  // A passing line in place of the turn indicator's text (the compulsory capture), empty when none.
  QString notice() const { return _notice; }
  ControlTile* takeBackTile() const { return _takeBackTile; }
  ControlTile* hintTile() const { return _hintTile; }
  // The open question (leave, restart, resume), or null.
  GameConfirmDialog* confirmDialog() const { return _confirm; }
  // A move is sliding on the board.
  bool animating() const { return _slide.has_value(); }
  // Every move of the game so far, in order (what its record holds).
  std::vector<Move> playedMoves() const;
  // Replaces the position (fixtures, pictures, the server's resynchronisation) and redraws.
  void setPosition(const GameState& state);

  PlayerBar* topBar() const { return _topBar; }
  PlayerBar* bottomBar() const { return _bottomBar; }
  BoardArea* boardArea() const { return _boardArea; }
  TurnIndicator* turnIndicator() const { return _indicator; }
  BarIconButton* backButton() const { return _back; }
  BarIconButton* restartButton() const { return _restart; }
  NotificationBell* bell() const { return _bell; }
  ControlTile* soundTile() const { return _soundTile; }
  EndDialog* endDialog() const { return _endDialog; }
  ComputerTurn* computerTurn() const { return _computer; }
  // Where the online bars go (between the bottom bar and the turn indicator, or in the side panel).
  QWidget* extrasHost() const { return _extras; }
  // Adds a control after the sound switch. A hidden control takes no room in the row.
  void addControl(ControlTile* tile);

 signals:
  void left();
  void gameOver();
  void endDialogShown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

  // Redraws everything from the controller and the identity.
  void rebuild();
  // What a mode adds to every redraw.
  virtual void rebuildExtras() {}
  // Runs after a tap was played and drawn, before the end of the game is handled.
  virtual void afterTap() {}
  // Runs once, just after the screen's first frame, while the screen is still open.
  virtual void afterFirstFrame() {}
  void maybeAiMove();
  virtual void onGameOver();
  bool isClosed() const { return _closed; }
  // Lays every child out again (a mode's extras changed size).
  void relayout() { _layoutChildren(); }
  void playSound(GameSound sound) { _play(sound); }
  SoundService& sound() const { return _sound(); }
  const GameScreenEnv& env() const { return _env; }
  std::optional<Identity> identity() const { return _identity(); }
  void showEndDialog(const QString& title, const QString& text, bool offerNewGame);

 private:
  void _buildTitleBar();
  void _layoutChildren();
  void _layoutNarrow();
  void _layoutWide();
  void _layoutControls(const QRect& row);
  void _play(GameSound sound);
  void _onPreview(const Move& move);
  void _onComputerMove(const Move& move);
  void _closeEndDialog();
  // game_screen_local.cpp
  void _buildLocalControls();
  void _afterMovePlayed(const GameController& before, const Move& move);
  void _restoreTurn(GameController controller);
  void _onHint(quint64 generation, std::optional<Move> move);
  void _clearHint();
  void _clearNotice();
  bool _checkMustCapture(int r, int c);
  enum ConfirmKind { confirmLeave, confirmRestart, confirmResume };
  void _askConfirm(ConfirmKind kind);
  void _closeConfirm();
  void _rebuildLocal(BoardPainter& painter);
  bool _animate() const;
  void _slideStep(const Node& from, const Node& to, std::function<void()> then);
  void _stopSlide();
  void _playComputerMoveAnimated(const Move& move);
  void _commitComputerMove(const Move& move);
  void _saveProgress();
  void _saveFinished();
  void _offerResume();
  void _resume();
  LocalRecords* _records() const;
  GameRecord _localRecord() const;
  bool eventFilter(QObject* watched, QEvent* event) override;
  std::optional<Identity> _identity() const;
  SoundService& _sound() const;

  GameConfig _config;
  GameScreenEnv _env;
  GameController _controller;
  ComputerTurn* _computer = nullptr;
  bool _aiThinking = false;
  bool _shown = false;   // the first frame is drawn
  bool _closed = false;  // left: nothing delayed may touch the game any more
  bool _wide = false;

  QWidget* _titleBar = nullptr;
  BarIconButton* _back = nullptr;
  BarIconButton* _restart = nullptr;
  NotificationBell* _bell = nullptr;
  PlayerBar* _topBar = nullptr;
  PlayerBar* _bottomBar = nullptr;
  BoardArea* _boardArea = nullptr;
  QWidget* _extras = nullptr;
  TurnIndicator* _indicator = nullptr;
  QList<ControlTile*> _controls;
  ControlTile* _soundTile = nullptr;
  QPointer<EndDialog> _endDialog;

  // Local play helpers.
  struct PlayedTurn {
    GameController before;  // the controller as the turn began
    Move move;
  };
  std::vector<PlayedTurn> _played;
  std::optional<GameController> _turnStart;  // as the turn in progress began (a capture chain's start)
  ControlTile* _takeBackTile = nullptr;
  ControlTile* _hintTile = nullptr;
  std::optional<Move> _hint;
  bool _hintSearching = false;
  quint64 _hintGeneration = 0;
  QTimer _hintTimer;
  std::vector<Node> _mustCapture;
  QString _notice;
  QTimer _noticeTimer;
  QPointer<GameConfirmDialog> _confirm;
  bool _closeWindowAfterLeave = false;
  bool _resumeAsked = false;
  QDateTime _started;
  QString _recordId;         // this game's record: the same file from the first move to the end
  bool _fromInitial = true;  // false after setPosition: a game that did not start at the start has no record
  std::optional<GameState> _shownState;  // what the board shows while a computer chain plays out
  std::optional<BoardPainter::Slide> _slide;
  QVariantAnimation _slideAnimation;
  std::function<void()> _afterSlide;  // what follows the slide on the board
};

// The game screen for `config`, pushed above `from` in its navigator (the home screen's two-player entry
// and, later, online games). Null when `from` is not inside the app shell.
GameScreen* openGameScreen(QWidget* from, const GameConfig& config);
// The same, replacing the screen `from` (the strength chooser), so leaving the game goes back past it.
GameScreen* replaceWithGameScreen(QWidget* from, const GameConfig& config);
