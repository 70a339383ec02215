#pragma once
// The desktop home's live panels: the top five of the ranked leaderboard and up to four games being
// played right now, refreshed every 20 seconds while connected.

#include <QJsonObject>
#include <QList>
#include <QTimer>
#include <QWidget>

class OnlineService;
class QVBoxLayout;

struct LeaderRow {
  int place = 0;
  QString name;
  QString rankLabel;
  qint64 rp = 0;
};

struct LiveGameRow {
  QString gameId;
  QString p1Name, p2Name;
  QString p1Avatar, p2Avatar;
  QString p1Frame, p2Frame;
  int spectators = 0;
};

class LivePanels : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRefreshMs = 20000;
  static constexpr int kLeaders = 5;
  static constexpr int kGames = 4;

  explicit LivePanels(OnlineService* online, QWidget* parent = nullptr);

  // "🥇", "🥈", "🥉" for places 1 to 3, the number otherwise.
  static QString placeText(int place);
  // An entry of "entries", or none when an integer member holds another JSON type.
  static std::optional<LeaderRow> leaderFromJson(const QJsonObject& entry);
  static LiveGameRow gameFromJson(const QJsonObject& match);

  const QList<LeaderRow>& leaders() const { return _leaders; }
  const QList<LiveGameRow>& games() const { return _games; }

  void refresh();
  void handle(const QJsonObject& message);

 signals:
  // "عرض الكل" of the leaders panel and of the live-games panel.
  void showAllLeaders();
  void showAllGames();
  // A live game's row was tapped (or pressed with the keyboard).
  void gameTapped(const QString& gameId);

 private:
  void _showLeaders();
  void _showGames();

  OnlineService* _online;
  QTimer _timer;
  QList<LeaderRow> _leaders;
  QList<LiveGameRow> _games;
  QVBoxLayout* _leaderRows = nullptr;
  QVBoxLayout* _gameRows = nullptr;
};
