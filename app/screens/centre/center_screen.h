#pragma once
// "مركز تازرا": the noticeboard the server publishes (banners, live and upcoming events, news). Asked for
// once on opening; every answer replaces what is shown, a malformed one is ignored. While there are events
// the screen is redrawn every second so countdowns and live states move on.

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "models/center_snapshot.h"

class AppSession;
class EventCard;
class OnlineService;
class PictureLoader;
class QStackedLayout;
class QVBoxLayout;

class CenterScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 440;

  explicit CenterScreen(OnlineService* online, QWidget* parent = nullptr);

  // None until the first well-formed "center".
  const std::optional<CenterSnapshot>& snapshot() const { return _snapshot; }
  // Whether the one-second redraw runs.
  bool ticking() const { return _tick.isActive(); }
  // The clock the countdowns read (milliseconds since the epoch); the device clock unless a test sets one.
  void setClock(std::function<qint64()> clock);
  PictureLoader* pictures() const { return _pictures; }

  // One server message, as the screen's subscription receives it.
  void handleMessage(const QJsonObject& message);
  // Moves the countdowns and live states on to the clock's time.
  void refresh();

 private:
  void _show();
  QWidget* _heading(const QString& icon, const QString& text, QWidget* parent);

  QPointer<OnlineService> _online;
  PictureLoader* _pictures = nullptr;
  std::function<qint64()> _clock;
  std::optional<CenterSnapshot> _snapshot;
  QTimer _tick;
  QList<EventCard*> _eventCards;
  QStackedLayout* _area = nullptr;  // progress, empty state, the column
  QWidget* _column = nullptr;
  QVBoxLayout* _columnLayout = nullptr;
};

// Pushes the centre on the navigator holding `from`; null outside the app shell.
CenterScreen* openCenterScreen(QWidget* from, AppSession* session = nullptr);
