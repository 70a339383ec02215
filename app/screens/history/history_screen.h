#pragma once
// "سجل المباريات": the player's recent games in two tabs: online (the server's list of the player's own
// finished series, a page at a time, "المزيد" for the next) and on this device (the local records, newest
// first). A tap on a game opens its replay; a record file can be opened from the header. The wait for the
// server has a limit and a way to try again; an answer nobody asked for is ignored.

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "models/game_summary.h"

class AppSession;
class HistoryTab;
class LocalRecords;
class OnlineService;
class QStackedLayout;
class QVBoxLayout;
struct GameRecord;

// One game as a row shows it, from the server's list or from a local record.
struct HistoryEntry {
  QString id;
  QString mode, level;
  QString player1, player2;
  QString player1Id, player2Id;
  QDateTime started;
  int score1 = 0, score2 = 0;
  int winner = -1;  // 1, 2, 0 = draw, -1 = unfinished
  bool local = false;

  static HistoryEntry fromSummary(const GameSummary& summary);
  static HistoryEntry fromRecord(const GameRecord& record);
};

class HistoryScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPage = 20;
  static constexpr int kWaitMs = 10000;
  static constexpr int kContentWidth = 600;

  enum class Tab { online, local };

  // `publicId` is the player's own, to tell wins from losses; `local` may be null (no local tab's rows).
  HistoryScreen(OnlineService* online, LocalRecords* local, const QString& publicId, int pageSize = kPage,
                QWidget* parent = nullptr);

  Tab tab() const { return _tab; }
  void selectTab(Tab tab);
  // The rows shown in the online tab; none while the first page is awaited.
  const std::optional<QList<HistoryEntry>>& onlineEntries() const { return _online; }
  const QList<HistoryEntry>& localEntries() const { return _local; }
  // The cursor of the next page, empty when the last page is shown.
  QString nextCursor() const { return _next; }
  bool onlineFailed() const { return _failed; }

  // Asks for the next page ("المزيد").
  void loadMore();
  // Asks for the first page again after a failure.
  void retry();
  // A row tapped: the replay of that game.
  void openEntry(const HistoryEntry& entry);
  // The header's button: a record file opened in the replay.
  void importFile();

  using FilePicker = std::function<QString(QWidget* parent)>;
  void setFilePicker(FilePicker picker) { _picker = std::move(picker); }

 private:
  void _request(const QString& before);
  void _onListed(const QList<GameSummary>& games, const QString& next);
  void _show();
  QWidget* _row(const HistoryEntry& entry);
  QWidget* _empty(const QString& first, const QString& second);
  QWidget* _failure();

  QPointer<OnlineService> _service;
  LocalRecords* _records = nullptr;
  QString _publicId;
  int _pageSize = kPage;
  Tab _tab = Tab::online;
  std::optional<QList<HistoryEntry>> _online;
  QList<HistoryEntry> _local;
  QString _next;
  bool _awaiting = false;
  bool _failed = false;
  QTimer _wait;
  FilePicker _picker;

  QList<HistoryTab*> _tabs;
  QStackedLayout* _area = nullptr;
  QWidget* _list = nullptr;
  QVBoxLayout* _listColumn = nullptr;
};

// Pushes the history of `session`'s player (the process's session when null) on the navigator holding
// `from`; null outside the app shell.
HistoryScreen* openHistoryScreen(QWidget* from, AppSession* session = nullptr);
