#pragma once
// One game on screen: the board between two player bars, a turn indicator and a row of controls, with a
// title bar above. Opened with a GameConfig it never changes; owns its GameController for its whole life.
// In a game against the computer the computer's move is searched on the background worker (ComputerTurn)
// and shown before it is played; the board stays live while it thinks.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "computer_turn.h"
#include "end_dialog.h"
#include "game_controller.h"
#include "models/game_config.h"
#include "models/identity.h"
#include "navigator.h"
#include "services/voice/voice_room.h"

class BarIconButton;
class BoardArea;
class ControlTile;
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
  VoiceRoomFactory voiceRooms;  // online voice chat's client: the built-in one when empty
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
  // Back button and "القائمة": leaves the screen (pops it from its navigator).
  virtual void leave();
  // Escape and the back action leave the game as the back button does.
  bool handleBack() override {
    leave();
    return true;
  }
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
};

// The game screen for `config`, pushed above `from` in its navigator (the home screen's two-player entry
// and, later, online games). Null when `from` is not inside the app shell.
GameScreen* openGameScreen(QWidget* from, const GameConfig& config);
// The same, replacing the screen `from` (the strength chooser), so leaving the game goes back past it.
GameScreen* replaceWithGameScreen(QWidget* from, const GameConfig& config);
