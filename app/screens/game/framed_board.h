#pragma once
// The game screen's board: a square as large as the space allows inside a small inset, with a gold
// border, rounded corners and a drop shadow. The board view inside turns taps into nodes.

#include <QWidget>

#include "elements/board_view.h"

// The board view clipped to rounded corners and ringed in gold.
class FramedBoardView : public BoardView {
  Q_OBJECT
 public:
  static constexpr QRgb kBorder = 0xFFD6A64A;
  static constexpr qreal kBorderWidth = 3;
  static constexpr qreal kRadius = 14;

  using BoardView::BoardView;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class BoardArea : public QWidget {
  Q_OBJECT
 public:
  explicit BoardArea(QWidget* parent = nullptr);

  FramedBoardView* board() const { return _board; }
  // 14 logical pixels on narrow windows, 4 on the desktop layout.
  void setInset(int inset);
  int inset() const { return _inset; }
  // The board's side for a space of this size.
  static int boardSide(QSize space, int inset);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _place();

  FramedBoardView* _board = nullptr;
  int _inset = 14;
};
