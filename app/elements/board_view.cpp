/*
 * Shows the board as a square centred in the widget and turns left-button taps into node
 * coordinates. Painting and hit-testing both use boardRect, so a tap resolves against the same
 * square that was drawn. nodeAtPoint rebuilds the geometry from that square's size and the
 * painter's flipped flag on each call. A tap needs a press and a release over the same node, with
 * the press held in _pressed between them.
 */
#include "board_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

BoardView::BoardView(QWidget* parent) : QWidget(parent) {
  // Column 0 stays at the left whatever the app's direction: only the 180 degree turn moves it.
  setLayoutDirection(Qt::LeftToRight);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setMinimumSize(160, 160);
}

void BoardView::setPainter(const BoardPainter& painter) {
  _painter = painter;
  update();
}

QRectF BoardView::boardRect() const {
  // Whole pixels keep the cached layers on the device grid.
  const int side = std::min(width(), height());
  // The division is on ints: a 500×300 widget gives a side of 300 and a top-left of (100, 0).
  return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

std::optional<Node> BoardView::nodeAtPoint(QPointF widgetPoint) const {
  const QRectF r = boardRect();
  const BoardGeometry g = BoardGeometry::forCanvas(r.size(), _painter.flipped);
  return g.nodeAt(widgetPoint - r.topLeft());
}

void BoardView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF r = boardRect();
  p.translate(r.topLeft());
  _painter.paint(&p, r.size());
}

void BoardView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  _pressed = nodeAtPoint(event->position());
  event->accept();
}

void BoardView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const auto node = nodeAtPoint(event->position());
  // Clearing _pressed on every left release means a later release never matches a press from an
  // earlier gesture.
  const auto pressed = std::exchange(_pressed, std::nullopt);
  if (node && pressed && *node == *pressed) emit nodeTapped(node->r, node->c);
  event->accept();
}
