#pragma once
// Emoji flying between the two player bars of an online game (reactions and gifts): each travels along
// an arc with a short trail, lands with a ring, and fades. The layer covers its parent above everything
// else and lets every tap through.

#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>

class QPainter;
class QTimer;

// One trailing copy of a travelling emoji: drawn unscaled.
struct FlightTrail {
  QPointF centre;
  double opacity = 0;
};

// What a flight shows at one moment.
struct FlightFrame {
  bool landed = false;  // past the travel: the ring and the fading emoji at the target
  QPointF centre;       // the emoji's centre
  double scale = 1;
  double opacity = 1;
  QList<FlightTrail> trails;  // travelling only: the three copies, nearest first
  double ringDiameter = 0;    // landed only
  double ringOpacity = 0;
};

namespace flight {
inline constexpr int kDurationMs = 1700;
inline constexpr int kTravelMs = 1100;
// After landing the flight stays this long before it is removed.
inline constexpr int kLingerMs = 700;
inline constexpr double kArcHeight = 90;

// The frame of a flight of an emoji of `size` from `from` to `to` after `elapsedMs` (clamped to the
// animation's length).
FlightFrame frameAt(QPointF from, QPointF to, double size, double elapsedMs);
// Draws the frame of an emoji of font size `size`.
void paint(QPainter* p, const QString& emoji, double size, const FlightFrame& frame);
}  // namespace flight

class FlightLayer : public QWidget {
  Q_OBJECT
 public:
  // Milliseconds on a steady clock; the layer's own runs from its creation.
  using Clock = std::function<qint64()>;

  explicit FlightLayer(QWidget* parent);

  // Starts a flight in the parent's coordinates; `onArrive` runs once when the emoji lands. Returns the
  // flight's id, greater than every id before it.
  int fly(const QString& emoji, QPointF from, QPointF to, double size = 46,
          std::function<void()> onArrive = {});
  int activeCount() const { return int(_flights.size()); }

  // Another clock (tests and pictures hold the time still); call tick() after moving it.
  void setClock(Clock clock);
  // Lands and removes the flights whose time has come and repaints; the frame timer calls it.
  void tick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Flight {
    int id = 0;
    QString emoji;
    QPointF from, to;
    double size = 46;
    std::function<void()> onArrive;
    qint64 start = 0;
    bool arrived = false;
  };

  qint64 _now() const;

  QList<Flight> _flights;
  int _lastId = 0;
  QTimer* _timer = nullptr;
  QElapsedTimer _steady;
  Clock _clock;
};
