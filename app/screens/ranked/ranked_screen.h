#pragma once
// "الوضع المصنّف": the player's standing on the ladder, drawn from the profile mirror and redrawn on each
// of its changes: tier and division with the emblem, the season's countdown, the way to the next step,
// the ranked statistics, the whole ladder and the past seasons. It shows the promotion, demotion and
// season notices the mirror raises, and leads to a ranked search in the lobby and to the leaderboard.

#include <QWidget>

class AppSession;
class QScrollArea;

class RankedScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 460;
  static constexpr int kNoticeMs = 4000;

  // `session` defaults to the process's session. Asks the server for a fresh profile at once.
  explicit RankedScreen(AppSession* session = nullptr, QWidget* parent = nullptr);

  // "ابدأ مباراة مصنّفة": the lobby on top, its ranked search started as soon as it is connected.
  void startRanked();
  void openLeaderboard();

  // The last promotion, demotion or season notice this screen showed.
  QString lastNotice() const { return _lastNotice; }

 private:
  void _rebuild();
  void _showEvent();

  AppSession* _session;
  QScrollArea* _scroll = nullptr;
  QString _lastNotice;
};

// Pushes a new ranked screen on the navigator holding `from`; null outside the app shell.
RankedScreen* openRankedScreen(QWidget* from, AppSession* session = nullptr);
