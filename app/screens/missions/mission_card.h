#pragma once
// One mission as a card: its title and description, the reward at the far end, the bar of its progress
// and, at the bar's end, what can be done with it (claimed, claim, or how far along it is).

#include <QWidget>
#include <functional>

#include "elements/golden_frame.h"
#include "models/mission.h"

// A thin rounded bar filled to a fraction in one colour, growing from the start of the line.
class FillBar : public QWidget {
  Q_OBJECT
 public:
  FillBar(double fraction, QRgb color, QWidget* parent = nullptr);

  double fraction() const { return _fraction; }
  QRgb color() const { return _color; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _fraction;
  QRgb _color;
};

class MissionCard : public GoldenFrame {
  Q_OBJECT
 public:
  static constexpr QRgb kBarActive = 0xFFD6A64A;
  static constexpr QRgb kBarDone = 0xFFF5D58A;

  // `onClaim` runs when the card's "استلام" is pressed.
  MissionCard(const Mission& mission, std::function<void()> onClaim, QWidget* parent = nullptr);

  // The reward can be taken now: the server marked it ready and it was not taken yet.
  static bool claimable(const Mission& mission);
  // progress "/" target, as shown under the bar.
  static QString progressText(const Mission& mission);
  // round(fraction × 100) followed by "%".
  static QString percentText(const Mission& mission);
  // The bar's colour: light gold once the progress reaches the target, darker gold before.
  static QRgb barColor(const Mission& mission);

  const Mission& mission() const { return _mission; }
  bool highlighted() const { return claimable(_mission); }

 private:
  static GoldenFrameStyle _style(bool highlighted);

  Mission _mission;
};
