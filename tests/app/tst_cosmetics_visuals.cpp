/*
 * Checks how piece, board, room and frame looks are found from ids. A wire string holds a stick id
 * and a dung id joined by a plus; it is parsed into one PieceSkin, and an old single "piece_" id
 * is split into a stick id and a dung id. Most expected values are read from the same tables
 * (kStickSkins, kDungSkins and the others) that the code under test reads, so the tests compare
 * looks rather than fixed numbers. A literal color pins down one table entry only where a single
 * row must be checked exactly. The tests share no state.
 */
#include <QtTest>

#include "cosmetics_visuals.h"

namespace {
// Builds a QColor from a 0xAARRGGBB value with its alpha kept, so expected colors compare equal to
// table entries including opacity.
QColor argb(QRgb v) {
  return QColor::fromRgba(v);
}
}  // namespace

class TstCosmeticsVisuals : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives a wire string and the stick and dung ids it must resolve to. Only the first two
  // plus-separated parts count, the first must be a stick id and the second a dung id, and each
  // half falls back to its own default on its own: "stick_fire+" keeps stick_fire and takes
  // dung_default.
  void skinFromWire_data() {
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QString>("stickId");
    QTest::addColumn<QString>("dungId");
    QTest::newRow("pair") << "stick_fire+dung_moon"
                          << "stick_fire"
                          << "dung_moon";
    QTest::newRow("pair of plain skins") << "stick_atay+dung_pearl"
                                         << "stick_atay"
                                         << "dung_pearl";
    QTest::newRow("stick alone, no plus") << "stick_fire"
                                          << "stick_default"
                                          << "dung_default";
    QTest::newRow("nothing after plus") << "stick_fire+"
                                        << "stick_fire"
                                        << "dung_default";
    QTest::newRow("nothing before plus") << "+dung_ruby"
                                         << "stick_default"
                                         << "dung_ruby";
    QTest::newRow("extra parts ignored") << "stick_jade+dung_amber+stick_fire"
                                         << "stick_jade"
                                         << "dung_amber";
    QTest::newRow("unknown ids") << "stick_nope+dung_nope"
                                 << "stick_default"
                                 << "dung_default";
    // A dung id in the stick slot is not taken as a dung, so both halves fall back.
    QTest::newRow("swapped kinds fall back") << "dung_moon+stick_fire"
                                             << "stick_default"
                                             << "dung_default";
    QTest::newRow("empty") << ""
                           << "stick_default"
                           << "dung_default";
    // A null QString is checked apart from the empty string in the row above.
    QTest::newRow("absent") << QString() << "stick_default"
                            << "dung_default";
    QTest::newRow("just a plus") << "+"
                                 << "stick_default"
                                 << "dung_default";
  }
  // Compares the whole skin first, then field by field against the table rows, so a half taken
  // from the wrong table shows up as a stick or dung mismatch.
  void skinFromWire() {
    QFETCH(QString, wire);
    QFETCH(QString, stickId);
    QFETCH(QString, dungId);
    const PieceSkin got = ::skinFromWire(wire);
    QCOMPARE(got, combinedSkin(stickId, dungId));
    const PieceSkin stick = kStickSkins.value(stickId);
    const PieceSkin dung = kDungSkins.value(dungId);
    QCOMPARE(got.stickMid, stick.stickMid);
    QCOMPARE(got.stickFx, stick.stickFx);
    QCOMPARE(got.dungMid, dung.dungMid);
    QCOMPARE(got.dungFx, dung.dungFx);
  }

  // Pins literal values for one pair, so the effects of each half (emblem, glow, sheen, emblem
  // color) survive the combining, not just the base colors.
  void fireSticksAndMoonPelletsKeepTheirEffects() {
    const PieceSkin s = ::skinFromWire("stick_fire+dung_moon");
    QCOMPARE(s.stickLight, argb(0xFFFFD27A));
    QCOMPARE(s.stickFx.emblem, PieceEmblem::star);
    QCOMPARE(s.stickFx.glow, std::optional<QColor>(argb(0xFFFF8A3A)));
    QVERIFY(s.stickFx.sheen);
    QCOMPARE(s.stickFx.emblemColor, std::optional<QColor>(argb(0xFFFFF0B0)));
    QCOMPARE(s.dungDark, argb(0xFF475678));
    QCOMPARE(s.dungFx.emblem, PieceEmblem::crescent);
    QCOMPARE(s.dungFx.glow, std::optional<QColor>(argb(0xFFC9DAFF)));
    QVERIFY(s.dungFx.sheen);
  }

  // Builds "piece_<name>" for five names, each having both a stick_ and a dung_ row.
  void legacySingleIdSkins_data() {
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QString>("suffix");
    for (const char* s : {"default", "emerald", "crimson", "azure", "royal"})
      QTest::newRow(s) << QStringLiteral("piece_%1").arg(s) << QString::fromLatin1(s);
  }
  // An old id takes its colors from the matching stick_ and dung_ rows but none of their effects:
  // both halves compare equal to a default PieceFx.
  void legacySingleIdSkins() {
    QFETCH(QString, wire);
    QFETCH(QString, suffix);
    const PieceSkin got = ::skinFromWire(wire);
    const PieceSkin stick = kStickSkins.value("stick_" + suffix);
    const PieceSkin dung = kDungSkins.value("dung_" + suffix);
    QCOMPARE(got.stickLight, stick.stickLight);
    QCOMPARE(got.stickDark, stick.stickDark);
    QCOMPARE(got.dungLight, dung.dungLight);
    QCOMPARE(got.dungDark, dung.dungDark);
    QCOMPARE(got.stickFx, PieceFx{});
    QCOMPARE(got.dungFx, PieceFx{});
  }
  // skinFromWire accepts only a fixed list of old names: "piece_fire" gives defaults even though
  // stick_fire exists, while "piece_royal" is on the list and gets its royal colors.
  void legacyIdsOutsideTheOldListAreDefaults() {
    QCOMPARE(::skinFromWire("piece_fire"), combinedSkin("stick_default", "dung_default"));
    QCOMPARE(::skinFromWire("piece_royal").stickMid, argb(0xFF9C6B1E));
    QCOMPARE(::skinFromWire("piece_royal").dungMid, argb(0xFF7B3FB0));
  }

  // Each lookup accepts only ids of its own kind; an id of the other kind, a null id or an id from
  // another catalogue returns that kind's default row.
  void skinLookupsFallBack() {
    QCOMPARE(stickSkinOf("stick_jade").stickMid, argb(0xFF2FA37A));
    QCOMPARE(stickSkinOf("dung_moon"), kStickSkins.value("stick_default"));
    QCOMPARE(stickSkinOf(QString()), kStickSkins.value("stick_default"));
    QCOMPARE(dungSkinOf("dung_obsidian").dungFx.emblem, PieceEmblem::ring);
    QCOMPARE(dungSkinOf("board_night"), kDungSkins.value("dung_default"));
    // A catalogue id without a row here is drawn with the fallbacks.
    QCOMPARE(dungSkinOf("dung_sandstorm").dungMid, argb(0xFF4A2F26));
    // Only effects of the chosen half are taken.
    const PieceSkin c = combinedSkin("stick_default", "dung_inferno");
    // combinedSkin takes stickFx only from the stick row, so dung_inferno's star stays on the dung
    // side alone.
    QCOMPARE(c.stickFx, PieceFx{});
    QCOMPARE(c.dungFx.emblem, PieceEmblem::star);
  }

  // Pins each table's size, so an added or dropped row makes this test fail.
  void tablesHoldEveryId() {
    QCOMPARE(kStickSkins.size(), 14);
    QCOMPARE(kDungSkins.size(), 14);
    QCOMPARE(kBoardThemes.size(), 10);
    QCOMPARE(kRoomStyles.size(), 7);
    QCOMPARE(kFrameStyles.size(), 8);
    for (const PieceSkin& s : kStickSkins) QCOMPARE(s.stickLight, s.dungLight);  // built from one triple
  }

  // An empty or null id becomes its kind's default id before the two ids are joined with a plus.
  void skinToWire_data() {
    QTest::addColumn<QString>("stick");
    QTest::addColumn<QString>("dung");
    QTest::addColumn<QString>("wire");
    QTest::newRow("both") << "stick_jade"
                          << "dung_pearl"
                          << "stick_jade+dung_pearl";
    QTest::newRow("none") << QString() << QString() << "stick_default+dung_default";
    QTest::newRow("no stick") << ""
                              << "dung_ruby"
                              << "stick_default+dung_ruby";
    QTest::newRow("no dung") << "stick_moon"
                             << ""
                             << "stick_moon+dung_default";
  }
  void skinToWire() {
    QFETCH(QString, stick);
    QFETCH(QString, dung);
    QFETCH(QString, wire);
    QCOMPARE(::skinToWire(stick, dung), wire);
    QCOMPARE(::skinFromWire(wire), combinedSkin(stick, dung));  // the round trip keeps the look
  }

  // An unknown or null id gets the board_default row.
  void boardThemes() {
    QCOMPARE(boardThemeOf("board_night").lineColor, argb(0xFF8A93A6));
    QCOMPARE(boardThemeOf("board_richat").surface3, argb(0xFF5A7C72));
    QCOMPARE(boardThemeOf("board_nowhere"), kBoardThemes.value("board_default"));
    QCOMPARE(boardThemeOf(QString()).surface1, argb(0xFFF1E3C6));
  }

  // roomStyleOf returns something empty for ids without a decoration, and a style whose gradient's
  // first and last stops are checked.
  void roomStyles() {
    const auto sahara = roomStyleOf("room_sahara");
    QVERIFY(sahara);
    QCOMPARE(sahara->accent, argb(0xFFE0A45E));
    QCOMPARE(sahara->emoji, QString::fromUtf8("\xF0\x9F\x8F\x9C\xEF\xB8\x8F"));
    const QGradientStops stops = sahara->gradient().stops();
    QCOMPARE(stops.first().second, argb(0xFF4A3218));
    QCOMPARE(stops.last().second, argb(0xFF2A1B0A));
    QCOMPARE(roomStyleOf("room_diamond")->emoji, QString::fromUtf8("\xF0\x9F\x92\x8E"));
    QVERIFY(!roomStyleOf("room_default"));  // in the catalogue, but no decoration
    QVERIFY(!roomStyleOf("room_nowhere"));
    QVERIFY(!roomStyleOf(QString()));
  }

  // frameStyleOf gives nothing for null, frame_none and unknown ids; QCOMPARE compares the double
  // width factors fuzzily.
  void frameStyles() {
    const auto beads = frameStyleOf("frame_beads");
    QVERIFY(beads);
    QCOMPARE(beads->colors.size(), 5);
    QCOMPARE(beads->colors.at(2), argb(0xFF5B9BD5));
    QCOMPARE(beads->widthFactor, 0.18);
    QCOMPARE(frameStyleOf("frame_tribal")->widthFactor, 0.2);
    QVERIFY(!frameStyleOf(QString()));
    QVERIFY(!frameStyleOf("frame_none"));
    QVERIFY(!frameStyleOf("frame_nowhere"));
  }

  // Unlike skinFromWire, this split checks the tables: "piece_<suffix>" maps to stick_<suffix> and
  // dung_<suffix> separately, each falling back to its default when its row is missing. Anything
  // not starting with "piece_", or with nothing after it, gives both defaults.
  void legacyPieceSplit_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("stick");
    QTest::addColumn<QString>("dung");
    QTest::newRow("pair exists") << "piece_emerald"
                                 << "stick_emerald"
                                 << "dung_emerald";
    QTest::newRow("default") << "piece_default"
                             << "stick_default"
                             << "dung_default";
    QTest::newRow("stick only") << "piece_jade"
                                << "stick_jade"
                                << "dung_default";
    QTest::newRow("dung only") << "piece_pearl"
                               << "stick_default"
                               << "dung_pearl";
    QTest::newRow("neither") << "piece_plastic"
                             << "stick_default"
                             << "dung_default";
    QTest::newRow("empty suffix") << "piece_"
                                  << "stick_default"
                                  << "dung_default";
    QTest::newRow("not a piece id") << "stick_fire"
                                    << "stick_default"
                                    << "dung_default";
    QTest::newRow("empty") << ""
                           << "stick_default"
                           << "dung_default";
  }
  void legacyPieceSplit() {
    QFETCH(QString, stored);
    QFETCH(QString, stick);
    QFETCH(QString, dung);
    // The parentheses keep the comma inside the braces from splitting the QCOMPARE macro
    // arguments.
    QCOMPARE(::legacyPieceSplit(stored), (PieceSkinIds{stick, dung}));
  }
};

// Runs the tests with a core application only, since nothing here needs a window.
QTEST_GUILESS_MAIN(TstCosmeticsVisuals)
#include "tst_cosmetics_visuals.moc"
