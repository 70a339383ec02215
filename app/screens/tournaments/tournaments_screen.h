#pragma once
// "البطولات", the fourth main section: the competitions hub. The ranked summary, then one row each for the
// tournaments, the hall of fame, the news centre, the daily and weekly missions (with how many are ready)
// and the leaderboard. It has no state of its own: everything comes from the profile mirror, redrawn on
// each of its changes, and it shows the season's end notice the mirror raises.

#include <QWidget>

class AppSession;
class QScrollArea;

class TournamentsScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSection = 3;
  static constexpr int kContentWidth = 560;
  static constexpr int kSeasonNoticeMs = 5000;

  // `session` defaults to the process's session. Asks for the missions and the profile at once.
  explicit TournamentsScreen(AppSession* session = nullptr, QWidget* parent = nullptr);

  // "المهام اليومية" or "المهام الأسبوعية", with " • N جاهزة" when N ≥ 1 of them can be claimed.
  static QString missionsRowText(bool weekly, int ready);

  // The rows' actions.
  void openRanked();
  void openTournaments();
  void openHallOfFame();
  void openCentre();
  void openMissions(bool weekly);
  void openLeaderboard();

  // The last season notice this screen showed.
  QString lastNotice() const { return _lastNotice; }

 private:
  void _rebuild();
  void _showEvent();

  AppSession* _session;
  QScrollArea* _scroll = nullptr;
  QString _lastNotice;
};

// Pushes the hub on the navigator holding `from`; null outside the app shell.
TournamentsScreen* openTournamentsScreen(QWidget* from, AppSession* session = nullptr);
