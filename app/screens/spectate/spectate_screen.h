#pragma once
// "مشاهدة مباريات": the live games the server reports, then one of them followed move by move until it
// ends. The watched position is a local copy driven only by server messages (whole moves, round resets);
// the board never takes a tap. The players' chat, reactions and gifts pass over the board as a line.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "game_controller.h"
#include "navigator.h"

class AppSession;
class OnlineService;
class QStackedLayout;
class QVBoxLayout;
class SpectateWatchView;

// What the server says about the watched game and its players.
struct WatchedGame {
  QString gameId;
  QString p1Name = QStringLiteral("لاعب ١");
  QString p2Name = QStringLiteral("لاعب ٢");
  std::optional<QString> p1Avatar, p2Avatar, p1Title, p2Title, p1Skin, p2Skin, p1Frame, p2Frame;
  std::optional<QString> room;
  int round = 1;
  int rounds = 1;
  int scoreP1 = 0;
  int scoreP2 = 0;

  // Player 1 when `player` is 1, player 2 for any other number.
  QString nameOf(int player) const { return player == 1 ? p1Name : p2Name; }
};

class SpectateScreen : public QWidget, public BackHandler {
  Q_OBJECT
 public:
  enum class View { list, watching };
  static constexpr int kBubbleMs = 2600;
  static constexpr int kContentWidth = 560;

  // `session` defaults to the process's session. With a `gameId` the screen asks to watch it at once,
  // otherwise for the list.
  explicit SpectateScreen(AppSession* session = nullptr, const QString& gameId = QString(),
                          QWidget* parent = nullptr);
  ~SpectateScreen() override;

  View view() const { return _view; }
  const QList<QJsonObject>& matches() const { return _matches; }
  const GameController& controller() const { return _controller; }
  const WatchedGame& game() const { return _game; }
  std::optional<QString> bubble() const { return _bubble; }
  // How long the line shown has left; -1 without one.
  int bubbleMsLeft() const { return _bubbleTimer.remainingTime(); }
  std::optional<QString> endText() const { return _endText; }
  // The player whose connection is away; 0 for none.
  int awayPlayer() const { return _awayPlayer; }
  SpectateWatchView* watchView() const { return _watch; }
  QWidget* listPage() const { return _listPage; }

  // The refresh button and the empty list's "تحديث".
  void refresh();
  // A card of the list: asks to watch `gameId`; nothing changes until the server confirms.
  void watch(const QString& gameId);
  // "مباريات أخرى", the back arrow while watching, the back gesture while watching.
  void backToList();
  bool handleBack() override;

  // One server message, as the subscription delivers it.
  void handleMessage(const QJsonObject& message);

  // The result shown when the watched game is over.
  static QString resultText(int winner, const WatchedGame& game);
  // A card's title and subtitle for a live match summary.
  static QString matchTitle(const QJsonObject& match);
  static QString matchSubtitle(const QJsonObject& match);

 private:
  OnlineService& _online() const;
  QWidget* _buildListPage();
  void _showMatches();
  void _setView(View view);
  void _redraw();
  void _float(const QString& line);
  void _clearBubble();
  void _endWatch(const QString& text);
  void _readScores(const QJsonObject& m);
  void _onConnection();

  void _onStarted(const QJsonObject& m);
  void _onMoveApplied(const QJsonObject& m);
  void _onRoundStart(const QJsonObject& m);
  void _onWatchMessage(const QString& type, const QJsonObject& m);

  QPointer<AppSession> _session;
  View _view = View::list;
  QList<QJsonObject> _matches;
  GameController _controller;
  WatchedGame _game;
  std::optional<QString> _bubble;
  QTimer _bubbleTimer;
  std::optional<QString> _endText;
  int _awayPlayer = 0;
  bool _closed = false;
  bool _lineLost = false;
  bool _wasConnected = false;

  QStackedLayout* _stack = nullptr;
  QWidget* _listPage = nullptr;
  QVBoxLayout* _cards = nullptr;
  SpectateWatchView* _watch = nullptr;
};

// Pushes the spectate screen on the navigator holding `from`; null outside the app shell.
SpectateScreen* openSpectateScreen(QWidget* from, AppSession* session = nullptr,
                                   const QString& gameId = QString());
