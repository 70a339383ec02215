#pragma once
// What every cosmetic id looks like: piece skins, board themes, room styles and avatar frames, and the
// text form in which a player's two piece skins travel. Look-ups never fail: unknown ids fall back.

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

enum class PieceEmblem { none, ring, diamond, star, crescent, crown };

// Extra decoration of one kind of piece.
struct PieceFx {
  PieceEmblem emblem = PieceEmblem::none;
  std::optional<QColor> glow;
  bool sheen = false;
  std::optional<QColor> emblemColor;  // white at 70 % when none
  friend bool operator==(const PieceFx&, const PieceFx&) = default;
};

// The look of both kinds of piece for one player; only the half that matches the player is shown.
struct PieceSkin {
  QColor dungLight, dungMid, dungDark;
  QColor stickLight, stickMid, stickDark;
  PieceFx dungFx;
  PieceFx stickFx;
  friend bool operator==(const PieceSkin&, const PieceSkin&) = default;
};

struct BoardTheme {
  QColor surface1, surface2, surface3;  // surface gradient, top-left to bottom-right
  QColor lineColor;                     // lines and plain nodes
  friend bool operator==(const BoardTheme&, const BoardTheme&) = default;
};

struct RoomStyle {
  QColor top, bottom;  // game screen background, top to bottom
  QColor accent;       // text, border and glow of the room banner
  QString emoji;       // shown on both sides of the room's name
  // Vertical gradient from top to bottom in the gradient's bounding-box mode (0..1).
  QLinearGradient gradient() const;
  friend bool operator==(const RoomStyle&, const RoomStyle&) = default;
};

struct FrameStyle {
  QList<QColor> colors;      // swept around the full circle, the first repeated at the end
  double widthFactor = 0.0;  // ring thickness as a fraction of the avatar's radius
  friend bool operator==(const FrameStyle&, const FrameStyle&) = default;
};

extern const QMap<QString, PieceSkin> kStickSkins;
extern const QMap<QString, PieceSkin> kDungSkins;
// Single-id skins of the earlier format ("piece_azure": azure sticks with azure pellets).
extern const QMap<QString, PieceSkin> kLegacyPieceSkins;
extern const QMap<QString, BoardTheme> kBoardThemes;
extern const QMap<QString, RoomStyle> kRoomStyles;
extern const QMap<QString, FrameStyle> kFrameStyles;

// An absent id is an empty (or null) string everywhere below.
PieceSkin stickSkinOf(const QString& id);
PieceSkin dungSkinOf(const QString& id);
PieceSkin combinedSkin(const QString& stickId, const QString& dungId);
PieceSkin skinFromWire(const QString& text);
QString skinToWire(const QString& stickId, const QString& dungId);
BoardTheme boardThemeOf(const QString& id);
std::optional<RoomStyle> roomStyleOf(const QString& id);
std::optional<FrameStyle> frameStyleOf(const QString& id);

// The stick and dung ids a stored single "piece_X" preference turns into.
struct PieceSkinIds {
  QString stickId;
  QString dungId;
  friend bool operator==(const PieceSkinIds&, const PieceSkinIds&) = default;
};
PieceSkinIds legacyPieceSplit(const QString& storedId);
