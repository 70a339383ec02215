/*
 * Holds constant tables from cosmetic ids to their looks, plus look-ups that fall back to default
 * entries for piece skins and boards and return nothing for unknown rooms and frames. The stick
 * and dung tables both store full PieceSkin values built from one colour triple; combinedSkin
 * takes the stick half from one entry and the dung half from another. A player's pair travels as
 * "stickId+dungId", which skinToWire writes and skinFromWire reads, still accepting single
 * "piece_X" ids through kLegacyPieceSkins. All tables are built during this file's static
 * initialization, top to bottom.
 */
#include "cosmetics_visuals.h"

#include <QStringList>

namespace {

// Only glow stays unset when not given; emblemColor is always filled from the argument, so the
// header's fallback colour never applies to skins made here.
PieceFx fx(PieceEmblem emblem, QRgb emblemColor, bool sheen = false, std::optional<QRgb> glow = {}) {
  PieceFx f;
  f.emblem = emblem;
  f.emblemColor = QColor::fromRgba(emblemColor);
  f.sheen = sheen;
  if (glow) f.glow = QColor::fromRgba(*glow);
  return f;
}

// A skin built from one colour triple: both halves carry it, only the matching half is ever shown.
PieceSkin triple(QRgb light, QRgb mid, QRgb dark, PieceFx effects = {}) {
  const QColor l = QColor::fromRgba(light), m = QColor::fromRgba(mid), d = QColor::fromRgba(dark);
  // PieceSkin lists the dung colours first, then the stick colours, then the dung and stick
  // effects; the same triple and effects fill both halves.
  return PieceSkin{l, m, d, l, m, d, effects, effects};
}

// _stick and _dung build identical skins; the name only marks which table an entry belongs to.
PieceSkin _stick(QRgb light, QRgb mid, QRgb dark, PieceFx effects = {}) {
  return triple(light, mid, dark, effects);
}
PieceSkin _dung(QRgb light, QRgb mid, QRgb dark, PieceFx effects = {}) {
  return triple(light, mid, dark, effects);
}

BoardTheme theme(QRgb s1, QRgb s2, QRgb s3, QRgb line) {
  return BoardTheme{QColor::fromRgba(s1), QColor::fromRgba(s2), QColor::fromRgba(s3), QColor::fromRgba(line)};
}

RoomStyle room(QRgb top, QRgb bottom, QRgb accent, const QString& emoji) {
  return RoomStyle{QColor::fromRgba(top), QColor::fromRgba(bottom), QColor::fromRgba(accent), emoji};
}

FrameStyle frame(std::initializer_list<QRgb> colors, double widthFactor) {
  FrameStyle f;
  for (QRgb c : colors) f.colors.append(QColor::fromRgba(c));
  f.widthFactor = widthFactor;
  return f;
}

// Fallback ids for unknown look-ups; each is a key of its own table, so value() never returns an
// empty skin for them.
const QString kDefaultStick = QStringLiteral("stick_default");
const QString kDefaultDung = QStringLiteral("dung_default");

}  // namespace

// Entries built with fx() add an emblem, and optionally sheen and glow, to the plain colour
// triple.
const QMap<QString, PieceSkin> kStickSkins = {
    {"stick_default", _stick(0xFFD8A45A, 0xFFB5793B, 0xFF6E4518)},
    {"stick_atay", _stick(0xFF9FD4A0, 0xFF5FA463, 0xFF2E5A33)},
    {"stick_emerald", _stick(0xFF7FD9A6, 0xFF33A76A, 0xFF15542F)},
    {"stick_crimson", _stick(0xFFF0937F, 0xFFC33A2C, 0xFF631610)},
    {"stick_azure", _stick(0xFF86BCF0, 0xFF3576BC, 0xFF12365A)},
    {"stick_copper", _stick(0xFFE0A067, 0xFFB56E33, 0xFF6B3D18)},
    {"stick_acacia", _stick(0xFFEBC873, 0xFFC79A3A, 0xFF7A5A18)},
    {"stick_royal", _stick(0xFFD9B24A, 0xFF9C6B1E, 0xFF4A3009)},
    {"stick_agate", _stick(0xFFE8B48C, 0xFFBE6A4A, 0xFF6B3020)},
    {"stick_ebony", _stick(0xFF6B6B72, 0xFF2E2E34, 0xFF0E0E12, fx(PieceEmblem::ring, 0xFFC9CED8))},
    {"stick_sunset", _stick(0xFFFFB066, 0xFFE0524A, 0xFF5B1E5E, fx(PieceEmblem::diamond, 0xFFFFE2B0))},
    {"stick_jade", _stick(0xFF9FE3C0, 0xFF2FA37A, 0xFF0F4A38, fx(PieceEmblem::ring, 0xFFE6FFF2, true))},
    {"stick_moon",
     _stick(0xFFE8EEF8, 0xFF9AA9C8, 0xFF3C4A6B, fx(PieceEmblem::crescent, 0xFFFFFFFF, true, 0xFFBFD4FF))},
    {"stick_fire",
     _stick(0xFFFFD27A, 0xFFF0642A, 0xFF7A1A0A, fx(PieceEmblem::star, 0xFFFFF0B0, true, 0xFFFF8A3A))},
};

const QMap<QString, PieceSkin> kDungSkins = {
    {"dung_default", _dung(0xFF8A5C49, 0xFF4A2F26, 0xFF291813)},
    {"dung_golden", _dung(0xFFF3D98A, 0xFFD8A93E, 0xFF8A6516)},
    {"dung_emerald", _dung(0xFF6FD79A, 0xFF2E9E63, 0xFF124A2E)},
    {"dung_crimson", _dung(0xFFF08A7A, 0xFFC5372B, 0xFF5E120C)},
    {"dung_azure", _dung(0xFF7FB6EE, 0xFF2E6FB6, 0xFF11304F)},
    {"dung_pearl", _dung(0xFFF3EDE0, 0xFFD8CBB2, 0xFF9E8F72)},
    {"dung_crystal", _dung(0xFFBEE6F0, 0xFF7FC4D8, 0xFF3E7C8E)},
    {"dung_royal", _dung(0xFFC9A6E8, 0xFF7B3FB0, 0xFF35155A)},
    {"dung_ruby", _dung(0xFFF08A9A, 0xFFC42B45, 0xFF61101F)},
    {"dung_obsidian", _dung(0xFF6E6A78, 0xFF2A2833, 0xFF0A0910, fx(PieceEmblem::ring, 0xFFB9B2D0))},
    {"dung_sapphire", _dung(0xFF8FB8FF, 0xFF2F5FD0, 0xFF0F2260, fx(PieceEmblem::diamond, 0xFFE6F0FF, true))},
    {"dung_amber", _dung(0xFFFFD98A, 0xFFE0902A, 0xFF7A4208, fx(PieceEmblem::ring, 0xFFFFF1CC, true))},
    {"dung_moon",
     _dung(0xFFF2F5FF, 0xFFAEBBDA, 0xFF475678, fx(PieceEmblem::crescent, 0xFFFFFFFF, true, 0xFFC9DAFF))},
    {"dung_inferno",
     _dung(0xFFFFB27A, 0xFFE8431F, 0xFF5E0C06, fx(PieceEmblem::star, 0xFFFFE9A8, true, 0xFFFF6A2A))},
};

namespace {
// Sticks of "stick_X" with pellets of "dung_X", without effects.
PieceSkin legacy(const QString& suffix) {
  // Every suffix used in kLegacyPieceSkins exists in both tables; an absent key would give a
  // default-constructed skin with invalid colours.
  const PieceSkin s = kStickSkins.value("stick_" + suffix);
  const PieceSkin d = kDungSkins.value("dung_" + suffix);
  return PieceSkin{d.dungLight, d.dungMid, d.dungDark, s.stickLight, s.stickMid, s.stickDark, {}, {}};
}
}  // namespace

// Built after the two skin tables above, which it reads (same translation unit, in order).
const QMap<QString, PieceSkin> kLegacyPieceSkins = {
    {"piece_default", legacy("default")}, {"piece_emerald", legacy("emerald")},
    {"piece_crimson", legacy("crimson")}, {"piece_azure", legacy("azure")},
    {"piece_royal", legacy("royal")},
};

const QMap<QString, BoardTheme> kBoardThemes = {
    {"board_default", theme(0xFFF1E3C6, 0xFFE4CEA3, 0xFFCDAB7C, 0xFF8A6A49)},
    {"board_chinguetti", theme(0xFFF0DEB0, 0xFFE3C88A, 0xFFC9A860, 0xFF8A6A3A)},
    {"board_oasis", theme(0xFFD8E9C4, 0xFFB9D89C, 0xFF8FB874, 0xFF4E6B3A)},
    {"board_sea", theme(0xFFBFE3E0, 0xFF8FC9C6, 0xFF5A9C9A, 0xFF2E5E5C)},
    {"board_rose", theme(0xFFF6DCE4, 0xFFEEC2D2, 0xFFDDA0B6, 0xFF9C5570)},
    {"board_dunes", theme(0xFFF6E3A8, 0xFFE9C766, 0xFFC99E38, 0xFF7A5A1E)},
    {"board_night", theme(0xFF3B4252, 0xFF2B303B, 0xFF1C2029, 0xFF8A93A6)},
    {"board_marble", theme(0xFFF2F0EC, 0xFFD9D5CE, 0xFFA9A398, 0xFF5B5750)},
    {"board_hodh", theme(0xFFF3C79A, 0xFFE0925E, 0xFFA85A46, 0xFF5E2A3A)},
    {"board_richat", theme(0xFFC7D9D0, 0xFF8FB0A6, 0xFF5A7C72, 0xFF32504A)},
};

const QMap<QString, RoomStyle> kRoomStyles = {
    {"room_sahara", room(0xFF4A3218, 0xFF2A1B0A, 0xFFE0A45E, QStringLiteral("\U0001F3DC\uFE0F"))},
    {"room_chinguetti", room(0xFF44341F, 0xFF241708, 0xFFD9B24A, QStringLiteral("\U0001F54C"))},
    {"room_oasis", room(0xFF1E3A28, 0xFF0D1F13, 0xFF6FD79A, QStringLiteral("\U0001F334"))},
    {"room_emirs", room(0xFF32204A, 0xFF160D24, 0xFFC9A6E8, QStringLiteral("\U0001F451"))},
    {"room_royal", room(0xFF4A1420, 0xFF240810, 0xFFF0A0B0, QStringLiteral("\u269C\uFE0F"))},
    {"room_golden", room(0xFF4A3A10, 0xFF261C05, 0xFFF6E3A8, QStringLiteral("\U0001F3F0"))},
    {"room_diamond", room(0xFF16344A, 0xFF081826, 0xFFBEE6F0, QStringLiteral("\U0001F48E"))},
};

// widthFactor runs from 0.16 to 0.2 across these entries.
const QMap<QString, FrameStyle> kFrameStyles = {
    {"frame_rope", frame({0xFFC9A870, 0xFF8A6A3A, 0xFFC9A870, 0xFF6B4E24}, 0.16)},
    {"frame_wood", frame({0xFFB98A54, 0xFF6E4A24, 0xFF9A6A34, 0xFF4A3009}, 0.16)},
    {"frame_leather", frame({0xFF7A4A2A, 0xFF4A2A16, 0xFF7A4A2A, 0xFF32180C}, 0.16)},
    {"frame_beads", frame({0xFF6FD79A, 0xFFE0925E, 0xFF5B9BD5, 0xFFE86A8A, 0xFF6FD79A}, 0.18)},
    {"frame_silver", frame({0xFFF0F2F5, 0xFF9AA3B0, 0xFFE0E4EA, 0xFF7A828E}, 0.16)},
    {"frame_tribal", frame({0xFFE9C766, 0xFF7A4A2A, 0xFFE9C766, 0xFF4A2A16}, 0.2)},
    {"frame_gold", frame({0xFFF6E3A8, 0xFFD9B24A, 0xFFF6E3A8, 0xFF9C6B1E}, 0.18)},
    {"frame_camel", frame({0xFFF6E3A8, 0xFFC99E38, 0xFF7A4A2A, 0xFFE9C766, 0xFFF6E3A8}, 0.2)},
};

QLinearGradient RoomStyle::gradient() const {
  // In object-bounding mode, (0,0) to (0,1) spans the filled shape's full height whatever its
  // pixel size.
  QLinearGradient g(0, 0, 0, 1);
  g.setCoordinateMode(QGradient::ObjectBoundingMode);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  return g;
}

PieceSkin stickSkinOf(const QString& id) {
  const auto it = kStickSkins.constFind(id);
  // Unknown or empty ids give the default stick skin; dungSkinOf and boardThemeOf follow the same
  // pattern.
  return it != kStickSkins.cend() ? *it : kStickSkins.value(kDefaultStick);
}

PieceSkin dungSkinOf(const QString& id) {
  const auto it = kDungSkins.constFind(id);
  return it != kDungSkins.cend() ? *it : kDungSkins.value(kDefaultDung);
}

PieceSkin combinedSkin(const QString& stickId, const QString& dungId) {
  const PieceSkin s = stickSkinOf(stickId);
  const PieceSkin d = dungSkinOf(dungId);
  // Dung colours and effects come from the dung entry and stick ones from the stick entry, so
  // combinedSkin("stick_fire", "dung_pearl") pairs the fire sticks' star effect with plain pearl
  // pellets.
  return PieceSkin{d.dungLight, d.dungMid,   d.dungDark, s.stickLight,
                   s.stickMid,  s.stickDark, d.dungFx,   s.stickFx};
}

// Examples: "stick_moon+dung_ruby" splits into those two ids; "a+b+c" uses only a and b;
// "+dung_ruby" keeps the ruby pellets with the default sticks; "piece_azure" comes from the legacy
// table; any other text, empty included, gives the default pair.
PieceSkin skinFromWire(const QString& text) {
  if (!text.isEmpty() && text.contains(QLatin1Char('+'))) {
    const QStringList parts = text.split(QLatin1Char('+'));
    return combinedSkin(parts.value(0), parts.value(1));
  }
  if (!text.isEmpty()) {
    const auto it = kLegacyPieceSkins.constFind(text);
    if (it != kLegacyPieceSkins.cend()) return *it;
  }
  return combinedSkin(kDefaultStick, kDefaultDung);
}

QString skinToWire(const QString& stickId, const QString& dungId) {
  // Empty ids are written as the defaults, so skinToWire("", "dung_moon") gives
  // "stick_default+dung_moon", which skinFromWire reads back as the same skin.
  return (stickId.isEmpty() ? kDefaultStick : stickId) + QLatin1Char('+') +
         (dungId.isEmpty() ? kDefaultDung : dungId);
}

BoardTheme boardThemeOf(const QString& id) {
  const auto it = kBoardThemes.constFind(id);
  return it != kBoardThemes.cend() ? *it : kBoardThemes.value(QStringLiteral("board_default"));
}

std::optional<RoomStyle> roomStyleOf(const QString& id) {
  const auto it = kRoomStyles.constFind(id);
  // There is no fallback here: an unknown room or frame id yields nullopt, and the caller decides
  // what to do.
  if (it == kRoomStyles.cend()) return std::nullopt;
  return *it;
}

std::optional<FrameStyle> frameStyleOf(const QString& id) {
  const auto it = kFrameStyles.constFind(id);
  if (it == kFrameStyles.cend()) return std::nullopt;
  return *it;
}

PieceSkinIds legacyPieceSplit(const QString& storedId) {
  const QString prefix = QStringLiteral("piece_");
  // Ids without the "piece_" prefix are treated as "piece_default".
  const QString suffix =
      storedId.startsWith(prefix) ? storedId.mid(prefix.size()) : QStringLiteral("default");
  // The built-in catalogue holds exactly the stick and dung ids of the two skin tables.
  const QString stick = QStringLiteral("stick_") + suffix;
  const QString dung = QStringLiteral("dung_") + suffix;
  // Each half falls back on its own. "piece_atay" gives stick_atay with dung_default, because only
  // the stick table has an atay entry. "piece_" with an empty suffix gives both defaults.
  return PieceSkinIds{kStickSkins.contains(stick) ? stick : kDefaultStick,
                      kDungSkins.contains(dung) ? dung : kDefaultDung};
}
