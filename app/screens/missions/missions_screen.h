#pragma once
// "المهام اليومية" or "المهام الأسبوعية": the missions of one period as the profile mirror holds them, one
// card each, with a button that claims every ready one at once. The screen asks the server for the list
// when it opens, redraws on every change of the mirror and shows the claims' results as notices.

#include <QWidget>

class AppSession;
class QScrollArea;
struct Mission;

class MissionsScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 560;
  static constexpr int kNoticeMs = 3000;

  // `session` defaults to the process's session. Sends "get_missions" at once.
  explicit MissionsScreen(bool weekly, AppSession* session = nullptr, QWidget* parent = nullptr);

  static QString titleFor(bool weekly);
  // "استلام كل الجاهز (N)".
  static QString claimAllText(int ready);

  bool weekly() const { return _weekly; }
  // The missions of the shown period, in the server's order.
  QList<Mission> shown() const;
  // How many of them can be claimed now.
  int readyCount() const;

  void claim(const QString& missionId);
  void claimAll();

  // The last claim result this screen showed.
  QString lastNotice() const { return _lastNotice; }

 private:
  void _rebuild();
  void _showEvent();

  bool _weekly;
  AppSession* _session;
  QScrollArea* _scroll = nullptr;
  QString _lastNotice;
};

// Pushes a missions screen on the navigator holding `from`; null outside the app shell.
MissionsScreen* openMissionsScreen(QWidget* from, bool weekly, AppSession* session = nullptr);
