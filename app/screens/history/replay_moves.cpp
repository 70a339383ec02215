/*
 * Lays out a GameRecord's moves as rows of two cells, with an extra heading row before each round
 * when there are several rounds. The widget paints and hit-tests this grid itself rather than
 * using child widgets. setRecord rebuilds the cell and heading lists and the row count that
 * sizeHint turns into a height. setCurrent only changes which (round, move) pair is highlighted.
 * _cellRect maps a cell's row and column to pixels from the current width, and painting, tapping
 * and cellRect all use it so they agree.
 */
#include "screens/history/replay_moves.h"

#include <QMouseEvent>
#include <QPainter>

#include "screens/history/history_texts.h"
#include "theme.h"

namespace {
// Pixel width of the move-number strip at the right edge; the remaining width is split between the
// two move columns.
constexpr int kNumberWidth = 44;
}

MoveListView::MoveListView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("replayMoves"));
  setLayoutDirection(Qt::RightToLeft);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void MoveListView::setRecord(const GameRecord& record) {
  _cells.clear();
  _headings.clear();
  int row = 0;
  // Round headings appear only when the record holds more than one round.
  const bool series = record.rounds.size() > 1;
  for (int r = 0; r < int(record.rounds.size()); ++r) {
    if (series) _headings.push_back({row++, QStringLiteral("الجولة ") + QString::number(r + 1)});
    const auto& moves = record.rounds[size_t(r)].moves;
    for (int m = 0; m < int(moves.size()); ++m) {
      // Even move indices take column 0 and odd ones column 1, and the row advances after each odd
      // move. Example: moves 0 to 4 of a one-round record land in rows 0,0,1,1,2 and columns
      // 0,1,0,1,0.
      _cells.push_back({r, m, moveText(moves[size_t(m)]), row, m % 2});
      if (m % 2 == 1) ++row;
    }
    // An odd count leaves the last row half full; closing it here starts the next heading on a
    // fresh row.
    if (moves.size() % 2 == 1) ++row;
  }
  _rows = row;
  // The previous mark may not exist in the new record, so it is cleared.
  _round = _move = -1;
  // The row count changed, so the layout must read sizeHint again.
  updateGeometry();
  update();
}

void MoveListView::setCurrent(int round, int move) {
  _round = round;
  _move = move;
  update();
}

QString MoveListView::currentText() const {
  for (const Cell& c : _cells)
    if (c.round == _round && c.move == _move) return c.text;
  return {};
}

QRect MoveListView::_cellRect(const Cell& cell) const {
  // Right to left: the number at the right edge, then the first move, then the second.
  const int w = (width() - kNumberWidth) / 2;
  const int right = width() - kNumberWidth - cell.column * w;
  return QRect(right - w, cell.row * kRowHeight, w, kRowHeight);
}

QRect MoveListView::cellRect(int round, int move) const {
  for (const Cell& c : _cells)
    if (c.round == round && c.move == move) return _cellRect(c);
  return {};
}

QSize MoveListView::sizeHint() const {
  // At least one row high so an empty record still takes space.
  return {280, std::max(1, _rows) * kRowHeight};
}

void MoveListView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect dirty = event->rect();
  for (const Heading& h : _headings) {
    const QRect r(0, h.row * kRowHeight, width(), kRowHeight);
    // Headings outside the repainted region are skipped, as are cells below.
    if (!r.intersects(dirty)) continue;
    p.setFont(cairoFont(13, 800));
    p.setPen(argb(TazraPalette::gold));
    p.drawText(r.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute, h.text);
  }
  for (const Cell& c : _cells) {
    const QRect r = _cellRect(c);
    if (!r.intersects(dirty)) continue;
    // Only a row's first cell draws the number, so each row gets it once. move / 2 + 1 counts
    // pairs: moves 4 and 5 share number 3.
    if (c.column == 0) {
      // The move number at the physical right of the row.
      const QRect number(width() - kNumberWidth, r.top(), kNumberWidth - 6, kRowHeight);
      p.setFont(cairoFont(12, 600));
      p.setPen(argb(TazraPalette::mutedSand));
      p.drawText(number, Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute,
                 history_texts::ltr(QString::number(c.move / 2 + 1) + QLatin1Char('.')));
    }
    const bool current = c.round == _round && c.move == _move;
    const QRectF box = QRectF(r).adjusted(3, 3, -3, -3);
    if (current) {
      p.setPen(Qt::NoPen);
      p.setBrush(argb(TazraPalette::gold));
      p.drawRoundedRect(box, 8, 8);
    }
    p.setFont(cairoFont(14, current ? 800 : 600));
    p.setPen(argb(current ? TazraPalette::night : TazraPalette::sand));
    p.drawText(box, Qt::AlignCenter, c.text);
  }
}

void MoveListView::mouseReleaseEvent(QMouseEvent* event) {
  // The first cell holding the release point wins. Releases on a heading or on the number strip
  // match no cell and are ignored.
  for (const Cell& c : _cells)
    if (_cellRect(c).contains(event->position().toPoint())) {
      emit moveChosen(c.round, c.move);
      return;
    }
}
