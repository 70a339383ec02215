#pragma once
// The about screen's emblem: the logo in a 104 × 104 rounded box with a light gold border and a gold glow.

#include <QImage>
#include <QWidget>

class AboutEmblem : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBox = 104;
  static constexpr int kGlow = 24;  // room around the box for the glow

  explicit AboutEmblem(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {kBox + 2 * kGlow, kBox + 2 * kGlow}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage _logo;
};
