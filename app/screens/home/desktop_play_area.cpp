#include "desktop_play_area.h"

#include <QGridLayout>
#include <QResizeEvent>

#include "play_tile.h"

DesktopPlayArea::DesktopPlayArea(const QList<QWidget*>& tiles, QWidget* panels, QWidget* parent)
    : QWidget(parent), _tiles(tiles), _panels(panels) {
  _grid = new QGridLayout(this);
  _grid->setContentsMargins(0, 0, 0, 0);
  _grid->setHorizontalSpacing(kSpacing);
  _grid->setVerticalSpacing(8);
  for (QWidget* t : _tiles) t->setParent(this);
  _panels->setParent(this);
  // Only as narrow as the two-by-two block: narrower than the wide arrangement is how it gets chosen.
  setMinimumWidth(2 * PlayTile::kWidth + kSpacing);
  _arrange(true);
}

bool DesktopPlayArea::fitsWide(int width) {
  return width >= 2 * PlayTile::kWidth + 2 * kSpacing + kMinPanelWidth;
}

void DesktopPlayArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = fitsWide(event->size().width());
  if (wide != _wide) _arrange(wide);
}

void DesktopPlayArea::_arrange(bool wide) {
  _wide = wide;
  for (QWidget* t : _tiles) _grid->removeWidget(t);
  _grid->removeWidget(_panels);
  for (int c = 0; c < 4; ++c) _grid->setColumnStretch(c, 0);
  for (int r = 0; r < 4; ++r) _grid->setRowStretch(r, 0);
  // Columns run from the right, right to left: the online and friend tiles lead.
  if (wide) {
    _grid->addWidget(_tiles.value(0), 0, 0, Qt::AlignTop);
    _grid->addWidget(_tiles.value(1), 1, 0, Qt::AlignTop);
    _grid->addWidget(_panels, 0, 1, 3, 1);
    _grid->addWidget(_tiles.value(2), 0, 2, Qt::AlignTop);
    _grid->addWidget(_tiles.value(3), 1, 2, Qt::AlignTop);
    _grid->setColumnStretch(1, 1);
    _grid->setRowStretch(2, 1);
  } else {
    // The two-by-two block in the middle (empty stretching columns at either side), the panels below.
    for (int i = 0; i < 4; ++i) _grid->addWidget(_tiles.value(i), i % 2, 1 + i / 2, Qt::AlignTop);
    _grid->addWidget(_panels, 2, 0, 1, 4);
    _grid->setColumnStretch(0, 1);
    _grid->setColumnStretch(3, 1);
    _grid->setRowStretch(3, 1);
  }
}
