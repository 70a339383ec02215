/*
 * Places items in rows from the leading edge, wrapping when the next item would pass the right
 * edge. _arrange serves both setGeometry, which places the items, and heightForWidth, which only
 * measures, so the reported height matches the real placement. The layout owns its items and
 * deletes them when it is destroyed.
 */
#include "elements/flow_layout.h"

#include <QStyle>
#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), _hSpacing(hSpacing), _vSpacing(vSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
  _items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= _items.size()) return nullptr;
  return _items.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  _arrange(rect, true);
}

int FlowLayout::_arrange(const QRect& rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem* item : _items) {
    if (item->isEmpty()) continue;
    QSize hint = item->sizeHint();
    // An item wider than the area is clamped to the area, and to at least 1 pixel, so it never
    // overflows the line.
    hint.setWidth(std::min(hint.width(), std::max(1, area.width())));
    // The lineHeight check keeps the first item of a line on that line. With an area 100 wide and
    // hints of 60 and 50, x reaches 68, and 68 + 50 > 100 moves the second item to a new line.
    if (x + hint.width() > area.right() + 1 && lineHeight > 0) {
      x = area.x();
      y += lineHeight + _vSpacing;
      lineHeight = 0;
    }
    // Laid out left to right, then mirrored onto the leading side.
    if (place) item->setGeometry(QStyle::visualRect(direction, area, QRect(QPoint(x, y), hint)));
    x += hint.width() + _hSpacing;
    lineHeight = std::max(lineHeight, hint.height());
  }
  const QMargins m = contentsMargins();
  // The height runs from rect's top through the last line, plus the bottom margin.
  return y + lineHeight - rect.y() + m.bottom();
}
