#pragma once
// The bar of an online series under the local player's bar: the round of the series and the score (the
// local player's first, in bold gold) at the leading side, and at the far end the seconds left for the
// move in progress, in red from 5 seconds down.

#include <QWidget>
#include <optional>

class SeriesBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr QRgb kUrgent = 0xFFC62828;
  static constexpr int kUrgentFrom = 5;

  explicit SeriesBar(QWidget* parent = nullptr);

  // With `rounds` 1 neither the round nor the score is shown.
  void setSeries(int round, int rounds, int myScore, int opponentScore);
  // None hides the countdown.
  void setSecondsLeft(std::optional<int> seconds);
  std::optional<int> secondsLeft() const { return _seconds; }
  bool isUrgent() const { return _seconds && *_seconds <= kUrgentFrom; }
  // The drawn texts, for tests.
  QString roundText() const;
  QString scoreText() const;

  QSize sizeHint() const override { return {320, 36}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _round = 1;
  int _rounds = 1;
  int _my = 0;
  int _opponent = 0;
  std::optional<int> _seconds;
};
