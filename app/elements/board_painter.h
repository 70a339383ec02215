#pragma once
// One frame of the board: surface, lines, nodes, the last move, highlights and every piece in its skin.

#include <QColor>
#include <QPainter>
#include <QSizeF>
#include <optional>
#include <vector>

#include "board_geometry.h"
#include "cosmetics_visuals.h"
#include "game_state.h"
#include "move.h"

class BoardPainter {
 public:
  GameState state;
  std::optional<int> selectedR;
  std::optional<int> selectedC;
  std::vector<Node> targets;  // highlighted target nodes
  bool targetsAreCaptures = false;
  std::optional<Move> lastMove;
  // Pieces ringed above everything else (those that must capture, when the player tried another one).
  std::vector<Node> marked;
  // A piece on its way: the piece standing on `to` is drawn at `t` (0..1) of the way from `from`.
  struct Slide {
    Node from;
    Node to;
    double t = 1;
  };
  std::optional<Slide> slide;
  PieceSkin skin1;  // player 1's dung pellets
  PieceSkin skin2;  // player 2's sticks
  BoardTheme theme = boardThemeOf(QString());
  bool flipped = false;
  // Reuse the rendered surface and piece pictures across frames; off, every layer is drawn from scratch
  // (the reference the cached picture is checked against).
  bool cacheLayers = true;

  // Draws on a square canvas of the given size (the shorter side is used), starting at the painter's origin.
  void paint(QPainter* canvas, QSizeF size) const;
  // Screens build a new painter for every frame they show.
  bool shouldRepaint(const BoardPainter&) const { return true; }

  // The fixed colours with a meaning.
  static constexpr QRgb kMoveGreen = 0xFF1F8A4C;
  static constexpr QRgb kCaptureRed = 0xFFC62828;
  static constexpr QRgb kPaleGold = 0xFFF5D58A;
  static constexpr QRgb kGold = 0xFFD6A64A;
  static constexpr QRgb kDarkGold = 0xFF8A6420;

  // A single piece as the board draws it (also used by the store's previews).
  static void drawPiece(QPainter* p, QPointF centre, int player, bool isKing, double R,
                        const PieceSkin& skin);

 private:
  void _drawBackground(QPainter* p, const BoardGeometry& g) const;
  void _drawLines(QPainter* p, const BoardGeometry& g) const;
  void _drawNodes(QPainter* p, const BoardGeometry& g) const;
  void _drawLastMove(QPainter* p, const BoardGeometry& g) const;
  void _drawHighlights(QPainter* p, const BoardGeometry& g) const;
  void _drawPieces(QPainter* p, const BoardGeometry& g) const;
  void _drawSlideAndMarks(QPainter* p, const BoardGeometry& g) const;
  bool _sliding(int r, int c) const { return slide && slide->to.r == r && slide->to.c == c; }
  // The i-th node in drawing order of the pieces.
  Node _screenOrder(int i) const;

  static void _drawGlow(QPainter* p, QPointF centre, const PieceFx& fx, double s);
  static void _drawDropping(QPainter* p, QPointF centre, const PieceSkin& skin, double R);
  static void _drawMetalSheen(QPainter* p, QPointF centre, double R);
  static QPointF _drawStick(QPainter* p, QPointF centre, const PieceSkin& skin, double R);
  static void _drawStickSheen(QPainter* p, QPointF m, double R);
  static void _drawEmblem(QPainter* p, QPointF centre, const PieceFx& fx, double s);
  static void _drawStar(QPainter* p, QPointF centre, const QBrush& brush, double outer, double inner);
  static void _drawKingMark(QPainter* p, QPointF centre, double R);
  static void _drawStickCrown(QPainter* p, QPointF centre, double R);
};

// The grid preview of a board theme in the store.
class ThemeLinesPainter {
 public:
  explicit ThemeLinesPainter(QColor colour) : colour(colour) {}
  QColor colour;
  void paint(QPainter* canvas, QSizeF size) const;
  bool shouldRepaint(const ThemeLinesPainter& old) const { return old.colour != colour; }
};
