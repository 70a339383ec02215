#include "rule_board.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>

#include "elements/board_geometry.h"
#include "elements/board_painter.h"

namespace {

constexpr double kBorder = 2.0;
constexpr double kRadius = 10.0;

QColor withAlpha(QRgb rgb, double alpha) {
  QColor c = QColor::fromRgba(rgb);
  c.setAlphaF(alpha);
  return c;
}

// An arrow from the piece's node through each landing; the head on the last one.
void drawArrow(QPainter* p, const BoardGeometry& g, const Move& m) {
  const double cell = g.cell();
  QPainterPath path;
  path.moveTo(g.pointOf(m.fromR, m.fromC));
  for (const Node& n : m.path) path.lineTo(g.pointOf(n.r, n.c));
  const QColor colour = withAlpha(m.isCapture() ? BoardPainter::kCaptureRed : BoardPainter::kMoveGreen, 0.9);
  // A dark edge under the stroke keeps it readable over the pieces and the board's lines.
  QPen edge(QColor(20, 10, 5, 150), 0.2 * cell, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  QPen pen(colour, 0.11 * cell, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  const Node last = m.path.back();
  const QPointF tip = g.pointOf(last.r, last.c);
  const QPointF before = m.path.size() > 1
                             ? g.pointOf(m.path[m.path.size() - 2].r, m.path[m.path.size() - 2].c)
                             : g.pointOf(m.fromR, m.fromC);
  const double angle = std::atan2(tip.y() - before.y(), tip.x() - before.x());
  const double head = 0.36 * cell;
  QPolygonF arrowHead;
  arrowHead << tip << tip - QPointF(head * std::cos(angle - 0.45), head * std::sin(angle - 0.45))
            << tip - QPointF(head * std::cos(angle + 0.45), head * std::sin(angle + 0.45));
  p->setBrush(Qt::NoBrush);
  p->setPen(edge);
  p->drawPath(path);
  p->setPen(pen);
  p->drawPath(path);
  p->setPen(QPen(QColor(20, 10, 5, 150), 0.06 * cell, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p->setBrush(colour);
  p->drawPolygon(arrowHead);
  // The landings on the way, where the chain turns.
  p->setPen(Qt::NoPen);
  for (size_t i = 0; i + 1 < m.path.size(); ++i)
    p->drawEllipse(g.pointOf(m.path[i].r, m.path[i].c), 0.13 * cell, 0.13 * cell);
}

}  // namespace

RuleBoard::RuleBoard(RuleDiagram diagram, QWidget* parent) : QWidget(parent), _diagram(std::move(diagram)) {
  // Column 0 stays at the left whatever the app's direction, as on the game's board.
  setLayoutDirection(Qt::LeftToRight);
  setFixedSize(kSide, kSide);
}

RuleBoard::View RuleBoard::viewOf(const RuleDiagram& d) {
  int r0 = 8, r1 = 0, c0 = 8, c1 = 0;
  const auto take = [&](int r, int c) {
    r0 = std::min(r0, r), r1 = std::max(r1, r), c0 = std::min(c0, c), c1 = std::max(c1, c);
  };
  for (int r = 0; r < kBoardSize; ++r)
    for (int c = 0; c < kBoardSize; ++c)
      if (d.position.code(r, c)) take(r, c);
  for (const Node& n : d.focus) take(n.r, n.c);
  for (const Node& n : d.marked) take(n.r, n.c);
  for (const Move& m : d.moves) {
    take(m.fromR, m.fromC);
    for (const Node& n : m.path) take(n.r, n.c);
  }
  if (r0 > r1) return {};
  // One node of room around, then a square at least 5 nodes across, kept on the board.
  r0 = std::max(0, r0 - 1), c0 = std::max(0, c0 - 1);
  r1 = std::min(8, r1 + 1), c1 = std::min(8, c1 + 1);
  const int nodes = std::max({r1 - r0 + 1, c1 - c0 + 1, 5});
  const auto place = [nodes](int lo, int hi) {
    const int start = lo - (nodes - (hi - lo + 1)) / 2;
    return std::clamp(start, 0, kBoardSize - nodes);
  };
  return {place(r0, r1), place(c0, c1), nodes};
}

void RuleBoard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(rect()).adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
  QPainterPath clip;
  clip.addRoundedRect(frame, kRadius, kRadius);

  // The whole board drawn large enough for the view's nodes to fill the box.
  const View view = viewOf(_diagram);
  // Room for a stick standing on an outer node of the view, about what the whole board keeps.
  constexpr double kRoom = 0.7;
  const double cell = width() / (view.nodes - 1 + 2 * kRoom);
  const double side = cell * 8.0 / (1.0 - 2 * 0.072);
  const BoardGeometry g = BoardGeometry::forCanvas(QSizeF(side, side), false);
  const QPointF shift = QPointF(kRoom * cell, kRoom * cell) - g.pointOf(view.r0, view.c0);

  BoardPainter painter;
  painter.cacheLayers = false;  // a size of its own for every diagram: nothing worth keeping
  painter.state = GameState();  // the pieces go over the arrows, below
  painter.state.currentPlayer = _diagram.position.currentPlayer;
  if (!_diagram.focus.empty() && _diagram.shows != RuleDiagram::Shows::lines) {
    painter.selectedR = _diagram.focus.front().r;
    painter.selectedC = _diagram.focus.front().c;
  }
  if (_diagram.movesAsDots)
    for (const Move& m : _diagram.moves) painter.targets.push_back({m.toR, m.toC});
  for (const Node& n : _diagram.marked) painter.targets.push_back(n);

  p.save();
  p.setClipPath(clip);
  p.translate(shift);
  painter.paint(&p, QSizeF(side, side));

  if (_diagram.shows == RuleDiagram::Shows::lines) {
    // The lines that join each focus node to its neighbours, then a gold disc on the node itself.
    p.setPen(QPen(withAlpha(BoardPainter::kPaleGold, 0.95), 0.1 * cell, Qt::SolidLine, Qt::RoundCap));
    for (const Node& f : _diagram.focus)
      for (const Node& n : _diagram.marked)
        if (std::abs(n.r - f.r) <= 1 && std::abs(n.c - f.c) <= 1)
          p.drawLine(g.pointOf(f.r, f.c), g.pointOf(n.r, n.c));
    for (const Node& f : _diagram.focus) {
      p.setPen(QPen(QColor::fromRgba(BoardPainter::kPaleGold), 0.08 * cell));
      p.setBrush(QColor::fromRgba(BoardPainter::kDarkGold));
      p.drawEllipse(g.pointOf(f.r, f.c), 0.24 * cell, 0.24 * cell);
    }
  }
  if (!_diagram.movesAsDots)
    for (const Move& m : _diagram.moves) drawArrow(&p, g, m);

  // The pieces over the arrows, from the top of the board down as the painter lays them.
  const PieceSkin skin = skinFromWire(QString());
  for (int r = 0; r < kBoardSize; ++r)
    for (int c = 0; c < kBoardSize; ++c)
      if (const auto piece = _diagram.position.pieceAt(r, c))
        BoardPainter::drawPiece(&p, g.pointOf(r, c), piece->player, piece->isKing, 0.36 * cell, skin);

  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor::fromRgba(BoardPainter::kCaptureRed), 0.08 * cell));
  if (!_diagram.movesAsDots)
    // Every piece a drawn move takes.
    for (const Move& m : _diagram.moves)
      for (const Node& n : m.captured) p.drawEllipse(g.pointOf(n.r, n.c), 0.48 * cell, 0.48 * cell);
  // A piece with no move left (the blocked side).
  if (_diagram.moves.empty() && _diagram.shows != RuleDiagram::Shows::lines)
    for (const Node& n : _diagram.focus) p.drawEllipse(g.pointOf(n.r, n.c), 0.5 * cell, 0.5 * cell);
  p.restore();

  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor::fromRgba(BoardPainter::kGold), kBorder));
  p.drawRoundedRect(frame, kRadius, kRadius);
}
