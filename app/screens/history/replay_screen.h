#pragma once
// "استعراض المباراة": a recorded series on the board, stepped through move by move and capture chains
// landing by landing, with the moves listed beside (below on phones) and the current one marked. The
// record can be saved to a ".tazra" file, copied as text, or replaced by one opened from a file. An
// online game's record is asked of the server by its id; the wait has a limit and a way to try again.

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "game_record.h"
#include "screens/history/replay_timeline.h"

class AppSession;
class BoardArea;
class ControlTile;
class MoveListView;
class OnlineService;
class OutsideLabel;
class PlayerBar;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QStackedLayout;

class ReplayScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPanelWidth = 380;
  static constexpr int kWaitMs = 10000;
  static constexpr int kNoticeMs = 2500;
  // Larger files are no record of ours.
  static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

  explicit ReplayScreen(const GameRecord& record, QWidget* parent = nullptr);
  // The record of the online series `gameId`, asked of the server.
  ReplayScreen(OnlineService* online, const QString& gameId, QWidget* parent = nullptr);

  enum class View { waiting, failed, replay };
  View view() const { return _view; }
  // What the failed view says.
  QString failure() const { return _failure; }

  const std::optional<GameRecord>& record() const { return _record; }
  const std::vector<ReplayStep>& steps() const { return _steps; }
  int stepIndex() const { return _step; }
  const ReplayStep& currentStep() const { return _steps.at(size_t(_step)); }
  // The line over the controls: where in the series the board is.
  QString stepText() const;
  MoveListView* moveList() const { return _moves; }
  BoardArea* boardArea() const { return _board; }

  void stepForward();
  void stepBack();
  void toStart();
  void toEnd();
  void goTo(int step);
  // Shows the position after move `move` of round `round` (its last landing).
  void goToMove(int round, int move);

  // Writes the record as text to `path` (replacing the file whole or not at all).
  bool exportTo(const QString& path, QString* error = nullptr);
  // Replaces the record shown by the one in the file; on any fault the record shown stays.
  bool importFrom(const QString& path, QString* error = nullptr);
  // Puts the record's text on the clipboard.
  void copyRecord();
  // The buttons: ask where (through the picker), then export or import, with a notice either way.
  void chooseExport();
  void chooseImport();
  // Asks again for an online record after a failure.
  void retry();

  // Asks for a file's path: where to save (`save`) or which to open; empty when the player cancels.
  using FilePicker = std::function<QString(QWidget* parent, bool save, const QString& suggested)>;
  void setFilePicker(FilePicker picker) { _picker = std::move(picker); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _build();
  QWidget* _buildPanel();
  void _setRecord(const GameRecord& record);
  void _fail(const QString& text);
  void _show();
  void _arrange();
  void _request();
  void _onRecord(const QString& id, const QString& status, const QString& text);

  QPointer<OnlineService> _online;
  QString _gameId;
  View _view = View::waiting;
  QString _failure;
  std::optional<GameRecord> _record;
  std::vector<ReplayStep> _steps;
  int _step = 0;
  FilePicker _picker;
  QTimer _wait;

  QStackedLayout* _stack = nullptr;
  QLabel* _failureText = nullptr;
  QBoxLayout* _split = nullptr;
  QWidget* _boardColumn = nullptr;
  PlayerBar* _top = nullptr;
  PlayerBar* _bottom = nullptr;
  BoardArea* _board = nullptr;
  QWidget* _names = nullptr;
  OutsideLabel* _name1 = nullptr;
  OutsideLabel* _name2 = nullptr;
  QLabel* _info = nullptr;
  QLabel* _roundLine = nullptr;
  QLabel* _stepLine = nullptr;
  ControlTile* _startTile = nullptr;
  ControlTile* _backTile = nullptr;
  ControlTile* _forwardTile = nullptr;
  ControlTile* _endTile = nullptr;
  MoveListView* _moves = nullptr;
  QScrollArea* _movesArea = nullptr;
};

// Pushes a replay of `record` on the navigator holding `from`; null outside the app shell.
ReplayScreen* openReplayScreen(QWidget* from, const GameRecord& record);
// Pushes a replay of the online series `gameId` (the process's session when `session` is null).
ReplayScreen* openOnlineReplay(QWidget* from, const QString& gameId, AppSession* session = nullptr);
