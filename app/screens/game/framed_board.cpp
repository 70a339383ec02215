/*
 * Draws a square board with rounded corners and a border, and centres it in an area with a soft
 * shadow beneath. BoardArea sizes the board from its own size and inset; FramedBoardView clips the
 * board's painter to the rounded shape.
 */
#include "framed_board.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "elements/blur.h"
#include "theme.h"

void FramedBoardView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = boardRect();
  QPainterPath corners;
  corners.addRoundedRect(r, kRadius, kRadius);
  p.save();
  // The clip rounds the board's corners, and the translation lets the painter draw from its own
  // origin.
  p.setClipPath(corners);
  p.translate(r.topLeft());
  painter().paint(&p, r.size());
  p.restore();
  const qreal half = kBorderWidth / 2;
  p.setPen(QPen(argb(kBorder), kBorderWidth));
  p.setBrush(Qt::NoBrush);
  // Drawing after restore keeps the border out of the clip. Insetting by half the stroke keeps the
  // whole line inside the board.
  p.drawRoundedRect(r.adjusted(half, half, -half, -half), kRadius - half, kRadius - half);
}

BoardArea::BoardArea(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("boardArea"));
  _board = new FramedBoardView(this);
  _board->setObjectName(QStringLiteral("board"));
  _board->setMinimumSize(0, 0);
}

void BoardArea::setInset(int inset) {
  if (_inset == inset) return;
  _inset = inset;
  _place();
}

int BoardArea::boardSide(QSize space, int inset) {
  // The side is the shorter dimension minus the inset on both sides, and never negative: 300×500
  // with an inset of 12 gives 276.
  return std::max(0, std::min(space.width(), space.height()) - 2 * inset);
}

void BoardArea::resizeEvent(QResizeEvent*) {
  _place();
}

void BoardArea::_place() {
  const int side = boardSide(size(), _inset);
  _board->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
  update();
}

void BoardArea::paintEvent(QPaintEvent*) {
  // Nothing is drawn while the board has no size.
  if (_board->width() <= 0) return;
  QPainter p(this);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(_board->geometry()).translated(0, 6), FramedBoardView::kRadius,
                       FramedBoardView::kRadius);
  // The shadow is the board's shape moved six pixels down and blurred by ten.
  drawBlurred(&p, shape, QColor(0, 0, 0, 120), 10);
}
