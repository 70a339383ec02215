#pragma once
// The board on screen: paints a BoardPainter frame and turns a tap into a node.

#include <QWidget>
#include <optional>

#include "board_painter.h"

class BoardView : public QWidget {
  Q_OBJECT
 public:
  explicit BoardView(QWidget* parent = nullptr);

  // Everything drawn comes from here; each change repaints.
  void setPainter(const BoardPainter& painter);
  const BoardPainter& painter() const { return _painter; }

  // The square the board occupies inside the widget (centred along the longer side).
  QRectF boardRect() const;
  // The node under a point in widget coordinates, or none.
  std::optional<Node> nodeAtPoint(QPointF widgetPoint) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }
  QSize sizeHint() const override { return {480, 480}; }

 signals:
  // A press and release on the same node.
  void nodeTapped(int r, int c);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  BoardPainter _painter;
  std::optional<Node> _pressed;
};
