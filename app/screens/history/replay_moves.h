#pragma once
// The moves of a replayed series, two to a row under a heading for each round, the current one filled in
// gold. A tap on a move asks to show the position after it.

#include <QWidget>
#include <vector>

#include "game_record.h"

class MoveListView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 30;

  explicit MoveListView(QWidget* parent = nullptr);

  void setRecord(const GameRecord& record);
  // The move marked as current; `move` -1 (a round's opening) marks none.
  void setCurrent(int round, int move);
  // The text of the marked move, empty when none is marked.
  QString currentText() const;
  // Where move `move` of round `round` is drawn, in this widget; empty when there is no such move.
  QRect cellRect(int round, int move) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {200, kRowHeight}; }

 signals:
  void moveChosen(int round, int move);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Cell {
    int round, move;
    QString text;
    int row, column;  // column 0 or 1 of its row
  };
  struct Heading {
    int row;
    QString text;
  };
  QRect _cellRect(const Cell& cell) const;

  std::vector<Cell> _cells;
  std::vector<Heading> _headings;
  int _rows = 0;
  int _round = -1;
  int _move = -1;
};
