// The bracket of a tournament before and after drawing: its sections and their titles for both formats,
// the words of a match row, and where the rounds stand at a desktop's and a phone's width.
#include <QJsonArray>
#include <QtTest>

#include "screens/tournaments/bracket_view.h"

using bracket_sections::Section;

namespace {

// There is no format key, so the single-elimination titles apply; tests of the other format add
// `double_elim` here.
QJsonObject tournament(QJsonObject fields = {}) {
  fields.insert("id", 42);
  fields.insert("name", "كأس الصحراء");
  return fields;
}

TournamentDetail detailOf(const QJsonObject& t, const QJsonArray& matches = {}) {
  return *TournamentDetail::fromJson(QJsonObject{{"tournament", t}, {"matches", matches}});
}

// The bracket code, round and slot are written over any of the same keys in `more`.
QJsonObject match(const char* bracket, int round, int slot, QJsonObject more = {}) {
  more.insert("bracket", bracket);
  more.insert("round", round);
  more.insert("slot", slot);
  return more;
}

// Flattens sections into one list: each non-empty heading, then its groups' titles in order. A
// single-elimination bracket, which has no heading, yields round titles only.
QStringList titlesOf(const QList<Section>& sections) {
  QStringList out;
  for (const Section& s : sections) {
    if (!s.heading.isEmpty()) out << s.heading;
    for (const auto& g : s.groups) out << g.title;
  }
  return out;
}

}  // namespace

class TstTournamentBracketView : public QObject {
  Q_OBJECT

 private slots:
  void singleTitles_data() {
    QTest::addColumn<QList<int>>("rounds");
    QTest::addColumn<QStringList>("titles");
    // Rounds come in any order and are titled from the last one back: final, semi-final,
    // quarter-final. Rounds before the quarter-final are numbered, so with five rounds, rounds 1
    // and 2 are "الجولة n".
    QTest::newRow("three rounds") << QList<int>{3, 1, 2}
                                  << QStringList{"ربع النهائي", "نصف النهائي", "النهائي"};
    QTest::newRow("five rounds") << QList<int>{1, 2, 3, 4, 5}
                                 << QStringList{"الجولة 1", "الجولة 2", "ربع النهائي", "نصف النهائي",
                                                "النهائي"};
    QTest::newRow("a final alone") << QList<int>{1} << QStringList{"النهائي"};
  }
  void singleTitles() {
    QFETCH(QList<int>, rounds);
    QFETCH(QStringList, titles);
    QJsonArray matches;
    for (int r : rounds) matches.append(match("w", r, 1));
    QCOMPARE(titlesOf(bracket_sections::sections(detailOf(tournament(), matches))), titles);
  }

  void doubleTitles_data() {
    QTest::addColumn<QJsonArray>("matches");
    QTest::addColumn<QStringList>("titles");
    // Titles count the groups that exist, not the round numbers. Winners' rounds 1, 2 and 4 give
    // two numbered rounds, then the winners' final in place of "الجولة 4".
    QTest::newRow("winners' rounds 1, 2 and 4 count the groups present")
        << QJsonArray{match("w", 4, 1), match("w", 1, 1), match("w", 2, 1)}
        << QStringList{"🏅 قوس الفائزين", "الجولة 1", "الجولة 2", "نهائي الفائزين"};
    // Sections appear as winners, then losers, then the grand final, whatever order the matches
    // came in.
    QTest::newRow("all three sections") << QJsonArray{match("g", 1, 1), match("l", 2, 1), match("w", 1, 1),
                                                      match("l", 1, 1), match("w", 2, 1)}
                                        << QStringList{"🏅 قوس الفائزين",
                                                       "الجولة 1",
                                                       "نهائي الفائزين",
                                                       "🔁 قوس الخاسرين",
                                                       "الجولة 1",
                                                       "نهائي الخاسرين",
                                                       "👑 النهائي الكبير",
                                                       "النهائي"};
    QTest::newRow("grand final then its reset")
        << QJsonArray{match("r", 2, 1), match("g", 1, 1)}
        << QStringList{"👑 النهائي الكبير", "النهائي", "مباراة الإعادة الحاسمة"};
    // Codes are matched case-sensitively, so "W" is dropped just like "x".
    QTest::newRow("unknown bracket codes are left out")
        << QJsonArray{match("x", 1, 1), match("W", 1, 1), match("l", 1, 1)}
        << QStringList{"🔁 قوس الخاسرين", "نهائي الخاسرين"};
  }
  void doubleTitles() {
    QFETCH(QJsonArray, matches);
    QFETCH(QStringList, titles);
    QCOMPARE(titlesOf(bracket_sections::sections(detailOf(tournament({{"format", "double_elim"}}), matches))),
             titles);
  }

  // Within a round, matches stand in increasing slot whatever order they came in.
  void matchesBySlot() {
    // Each match's `p1Id` equals its slot, so the order read back shows the sort.
    const QJsonArray matches{match("w", 1, 3, {{"p1Id", 3}}), match("w", 1, 1, {{"p1Id", 1}}),
                             match("w", 1, 2, {{"p1Id", 2}})};
    const auto sections = bracket_sections::sections(detailOf(tournament(), matches));
    QList<qint64> order;
    for (const auto& m : sections.first().groups.first().matches) order << *m.p1Id;
    QCOMPARE(order, (QList<qint64>{1, 2, 3}));
  }

  void matchRow_data() {
    QTest::addColumn<QJsonObject>("match");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("winner");  // 0 none, 1 or 2
    QTest::addColumn<QString>("word");
    const QString waiting = QStringLiteral("— بانتظار المتأهّل —");
    // A side with no player reads as waiting. An id without a name shows "#id". The winner flag
    // goes to the side whose id equals `winnerId`. An unknown status reads the same as an upcoming
    // match.
    QTest::newRow("nobody yet") << match("w", 2, 1) << waiting << waiting << 0 << "قادمة";
    QTest::newRow("names, ready")
        << match("w", 1, 1,
                 {{"p1Id", 1}, {"p1Name", "سالم"}, {"p2Id", 8}, {"p2Name", "مريم"}, {"status", "ready"}})
        << "سالم"
        << "مريم" << 0 << "جاهزة";
    QTest::newRow("a side without name, playing")
        << match("w", 1, 1, {{"p1Id", 1}, {"p1Name", "سالم"}, {"p2Id", 8}, {"status", "playing"}}) << "سالم"
        << "#8" << 0 << "تُلعب";
    QTest::newRow("second side won")
        << match("w", 1, 1,
                 {{"p1Id", 1}, {"p2Id", 8}, {"p2Name", "مريم"}, {"winnerId", 8}, {"status", "done"}})
        << "#1"
        << "مريم" << 2 << "انتهت";
    QTest::newRow("a bye") << match("w", 1, 1, {{"p1Id", 1}, {"winnerId", 1}, {"status", "bye"}}) << "#1"
                           << waiting << 1 << "تأهّل";
    QTest::newRow("an unknown status")
        << match("w", 1, 1, {{"status", "later"}}) << waiting << waiting << 0 << "قادمة";
  }
  void matchRow() {
    QFETCH(QJsonObject, match);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, winner);
    QFETCH(QString, word);
    const TournamentMatch m = *TournamentMatch::fromJson(match);
    const auto a = bracket_sections::side(m, true), b = bracket_sections::side(m, false);
    QCOMPARE(a.text, first);
    QCOMPARE(b.text, second);
    QCOMPARE(a.winner, winner == 1);
    QCOMPARE(b.winner, winner == 2);
    QCOMPARE(bracket_sections::status(m.status).word, word);
  }

  // Wide enough, each section's rounds stand side by side, the first at the reading start; narrow, they
  // are stacked. A 32-player bracket is laid out both ways with nothing overlapping.
  void bracketLayout_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("side");
    QTest::newRow("desktop") << 1200 << true;
    QTest::newRow("phone") << 440 << false;
  }
  void bracketLayout() {
    QFETCH(int, width);
    QFETCH(bool, side);
    QJsonArray matches;
    // 32 >> r gives 16, 8, 4, 2 and 1 matches over five rounds, 31 in all, with the fifth titled
    // the final.
    for (int r = 1; r <= 5; ++r)
      for (int s = 1; s <= 32 >> r; ++s) matches.append(match("w", r, s, {{"p1Id", s}, {"p1Name", "سالم"}}));
    BracketView view;
    view.setDetail(detailOf(tournament(), matches));
    const BracketView::Layout layout = view.layoutFor(width);
    // At 1200 wide the section's rounds stand in columns, so one section is laid out that way; at
    // 440 none is.
    QCOMPARE(layout.columnSections, side ? 1 : 0);
    QList<QRectF> boxes;
    QMap<QString, QRectF> titles;
    for (const auto& item : layout.items) {
      if (item.kind == BracketView::Item::Kind::match) boxes << item.rect;
      if (item.kind == BracketView::Item::Kind::title) titles.insert(item.text, item.rect);
    }
    QCOMPARE(boxes.size(), 31);
    for (int i = 0; i < boxes.size(); ++i) {
      // Every match box lies within the width and the layout's height, and no two overlap.
      QVERIFY(boxes[i].left() >= 0 && boxes[i].right() <= width);
      QVERIFY(boxes[i].bottom() <= layout.height);
      for (int j = i + 1; j < boxes.size(); ++j) QVERIFY(!boxes[i].intersects(boxes[j]));
    }
    // The round 1 title stands left of the final's when the rounds stand side by side, and above
    // it when they are stacked.
    if (side)
      QVERIFY(titles.value("الجولة 1").left() < titles.value("النهائي").left());
    else
      QVERIFY(titles.value("الجولة 1").top() < titles.value("النهائي").top());
    // The height the widget asks for at this width is the one its layout uses.
    QCOMPARE(view.heightForWidth(width), layout.height);
  }
};

QTEST_MAIN(TstTournamentBracketView)
#include "tst_tournament_bracket_view.moc"
