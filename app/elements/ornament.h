#pragma once
// The line ornament above and below the logo: a gold line with a diamond, two dots and a leaf at each end.

#include <QColor>
#include <QPainter>
#include <QWidget>

class OrnamentPainter {
 public:
  QColor color = QColor::fromRgba(0xFFD6A64A);
  double strokeWidth = 2;
  double opacity = 0.85;

  // Draws in a box of w × h from the painter's origin; the leaves reach 14 beyond each side when w is 200.
  void paint(QPainter* canvas, QSizeF size) const;
  // The drawing never changes.
  bool shouldRepaint(const OrnamentPainter&) const { return false; }
};

class Ornament : public QWidget {
  Q_OBJECT
 public:
  explicit Ornament(QWidget* parent = nullptr);
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 28;
  // The leaves are not clipped: the widget is wider than the drawing's box by this on each side.
  static constexpr int kOverhang = 14;
  QSize sizeHint() const override { return QSize(kWidth + 2 * kOverhang, kHeight); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};
