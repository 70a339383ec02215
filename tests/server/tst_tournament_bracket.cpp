// The bracket engine: draws, results played through to the end for every field size, and bad results.
#include <QRandomGenerator>
#include <QtTest>

#include "tournaments/bracket.h"

using bracket::Format;
using bracket::Match;

namespace {

// The smallest power of two at least equal to entries, and never below 2. For example, 5 gives 8,
// 8 gives 8, 64 gives 64, and 1 or 2 give 2.
int sizeFor(int entries) {
  int size = 2;
  while (size < entries) size *= 2;
  return size;
}

// A match still waiting for a result. "bye" and "done" count as closed.
bool open(const Match& m) {
  return m.status == "pending" || m.status == "ready" || m.status == "playing";
}

// Meaningful only once winner is set. Against an empty side it returns 0, which indexes the unused
// first slot of the losses list.
int loserOf(const Match& m) {
  return m.winner == m.p1 ? m.p2 : m.p1;
}

// "p1-p2 status state" for each match of one round, in slot order, with ">winner" once there is one.
QString describe(const QList<Match>& matches, const QString& bracket, int round) {
  // Keyed by slot, so values() come out in slot order whatever the list order. For example, "1-0
  // bye 10 >1" reads as p1 1 against an empty side, status bye, state "10", winner 1.
  QMap<int, QString> bySlot;
  for (const Match& m : matches) {
    if (m.bracket != bracket || m.round != round) continue;
    QString text = QStringLiteral("%1-%2 %3 %4").arg(m.p1).arg(m.p2).arg(m.status, m.state);
    if (m.winner != 0) text += QStringLiteral(" >%1").arg(m.winner);
    bySlot.insert(m.slot, text);
  }
  return bySlot.values().join(QStringLiteral(", "));
}

// Plays every ready match, lowest index first, the better seed (or the worse one) winning; the grand final
// too unless told otherwise.
void playAll(QList<Match>& matches, bool betterWins, bool grandFinal = true) {
  // After every decision the scan restarts at 0, because decide can make an earlier match in the
  // list ready. It stops only when a whole pass finds no ready match, leaving out the grand final
  // when told to.
  for (int i = 0; i < matches.size();) {
    const Match& m = matches[i];
    if (m.status != "ready" || (!grandFinal && m.bracket == "g")) {
      ++i;
      continue;
    }
    // A lower number is a better seed. With betterWins and p1 4 against p2 5, the test m.p1 < m.p2
    // matches betterWins, so 4 wins; without betterWins, 5 wins. The unqualified decide resolves
    // to bracket::decide through argument-dependent lookup on Match.
    decide(matches, i, betterWins == (m.p1 < m.p2) ? m.p1 : m.p2);
    i = 0;
  }
}

}  // namespace

class TstTournamentBracket : public QObject {
  Q_OBJECT

 private slots:
  // Standard seeding: the byes go to the top seeds and feed the next round at once; in double elimination
  // a losers' match that can only get one player waits for it, and one that gets nobody is closed empty.
  void draw_data() {
    // Take the "five" rows: the field is drawn at size 8, so seeds 1 to 3 get byes and only 4-5
    // plays in round 1. In round 2, 2-3 is ready at once from two byes, while seed 1 waits as "1-0
    // pending" for the winner of 4-5.
    QTest::addColumn<bool>("isDouble");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("bracket");
    QTest::addColumn<int>("round");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two") << false << 2 << "w" << 1 << "1-2 ready 11";
    QTest::newRow("eight") << false << 8 << "w" << 1
                           << "1-8 ready 11, 4-5 ready 11, 2-7 ready 11, 3-6 ready 11";
    QTest::newRow("five, round 1") << false << 5 << "w" << 1
                                   << "1-0 bye 10 >1, 4-5 ready 11, 2-0 bye 10 >2, 3-0 bye 10 >3";
    QTest::newRow("five, round 2") << false << 5 << "w" << 2 << "1-0 pending 11, 2-3 ready 11";
    QTest::newRow("three, losers 1") << true << 3 << "l" << 1 << "0-0 pending 01";
    QTest::newRow("five, losers 1") << true << 5 << "l" << 1 << "0-0 pending 01, 0-0 bye 00";
    QTest::newRow("five, losers 2") << true << 5 << "l" << 2 << "0-0 pending 11, 0-0 pending 10";
    QTest::newRow("two, grand final") << true << 2 << "g" << 1 << "0-0 pending 11";
    QTest::newRow("sixteen, losers 4") << true << 16 << "l" << 4 << "0-0 pending 11, 0-0 pending 11";
  }
  void draw() {
    QFETCH(bool, isDouble);
    QFETCH(int, entries);
    QFETCH(QString, bracket);
    QFETCH(int, round);
    QFETCH(QString, expected);
    QCOMPARE(describe(bracket::draw(isDouble ? Format::double_ : Format::single, entries), bracket, round),
             expected);
  }

  // Random results through to the end, for every field size in both formats.
  void playThrough_data() {
    // Entries run from 2 to 64 in both formats, which gives 126 rows covering every field size up
    // to 64.
    QTest::addColumn<bool>("isDouble");
    QTest::addColumn<int>("entries");
    for (bool isDouble : {false, true})
      for (int n = 2; n <= 64; ++n)
        QTest::addRow("%s %d", isDouble ? "double" : "single", n) << isDouble << n;
  }
  void playThrough() {
    QFETCH(bool, isDouble);
    QFETCH(int, entries);
    const int size = sizeFor(entries);
    // The number of losses that eliminates an entry.
    const int lives = isDouble ? 2 : 1;
    for (int run = 0; run < 4; ++run) {
      // The seed is unique for each row and run, since run * 2 + isDouble stays within 0..7. For
      // example, 5 entries, run 1, double gives 5 * 8 + 2 + 1 = 43. Each failure can therefore be
      // replayed exactly.
      QRandomGenerator rng(quint32(entries * 8 + run * 2 + int(isDouble)));
      QList<Match> matches = bracket::draw(isDouble ? Format::double_ : Format::single, entries);

      // Every round's slots run 1..k; a full bracket has size - 1 winners' matches (and size - 2 losers'
      // and the grand final).
      QMap<QString, QList<int>> slotsByRound;
      // Keys join bracket and round, as "w1" or "l2".
      for (const Match& m : matches) slotsByRound[m.bracket + QString::number(m.round)] << m.slot;
      for (auto& list : slotsByRound) {
        std::sort(list.begin(), list.end());
        for (int k = 0; k < list.size(); ++k) QCOMPARE(list[k], k + 1);
      }
      // The count leaves out a possible reset match. Single: size - 1. Double: (size - 1) + (size
      // - 2) + 1 = 2 * size - 2. For 5 entries at size 8, that is 7 or 14.
      QCOMPARE(matches.size(), isDouble ? 2 * size - 2 : size - 1);

      // Each entry once in round 1; the byes are the top seeds; 1 and 2 in opposite halves.
      QMap<int, int> slotOf;
      QList<int> byes;
      for (const Match& m : matches) {
        if (m.bracket != "w" || m.round != 1) continue;
        for (int p : {m.p1, m.p2}) {
          if (p == 0) continue;
          QVERIFY(!slotOf.contains(p));
          slotOf.insert(p, m.slot);
        }
        if (m.status == "bye") byes << m.winner;
      }
      // Exactly entries distinct numbers, with the smallest 1 and the largest entries, means the
      // entries are exactly 1 to entries.
      QCOMPARE(slotOf.size(), entries);
      QCOMPARE(slotOf.firstKey(), 1);
      QCOMPARE(slotOf.lastKey(), entries);
      std::sort(byes.begin(), byes.end());
      QList<int> topSeeds;
      // The number of byes is size - entries, so 5 entries at size 8 expect byes for seeds 1, 2
      // and 3.
      for (int s = 1; s <= size - entries; ++s) topSeeds << s;
      QCOMPARE(byes, topSeeds);
      // Round 1 has size / 2 slots, so slots up to size / 4 form the top half. At size 8, seed 1
      // must sit in slot 1 or 2 and seed 2 in slot 3 or 4, as the "eight" draw row shows: 1 in
      // slot 1, 2 in slot 3.
      if (size >= 4) QVERIFY(slotOf[1] <= size / 4 && slotOf[2] > size / 4);

      // Indexed by entry number. Index 0 collects the empty side's "losses" and is never checked.
      QList<int> losses(entries + 1, 0);
      for (;;) {
        // Nobody eliminated plays again, and nobody is in two unfinished matches at once.
        QSet<int> busy;
        QList<int> ready;
        for (int i = 0; i < matches.size(); ++i) {
          const Match& m = matches[i];
          if (!open(m)) continue;
          for (int p : {m.p1, m.p2}) {
            if (p == 0) continue;
            QVERIFY2(!busy.contains(p), qPrintable(QString("entry %1 twice").arg(p)));
            QVERIFY2(losses[p] < lives, qPrintable(QString("entry %1 plays on").arg(p)));
            busy.insert(p);
          }
          if (m.status == "ready") ready << i;
        }
        // With nothing ready the loop ends. The checks after it require that nothing is left open
        // at that point.
        if (ready.isEmpty()) break;
        QVERIFY(!bracket::finished(matches));

        const int i = ready[int(rng.bounded(ready.size()))];
        // About a third of the time the match is first marked "playing", so decide must accept a
        // playing match as well as a ready one.
        if (rng.bounded(3) == 0) matches[i].status = "playing";
        const QList<Match> before = matches;
        const int winner = rng.bounded(2) ? before[i].p1 : before[i].p2;
        const QList<int> changed = bracket::decide(matches, i, winner);
        QVERIFY(changed.contains(i));
        QCOMPARE(matches[i].status, "done");
        QCOMPARE(matches[i].winner, winner);
        ++losses[loserOf(matches[i])];
        // Exactly the reported matches changed (or were appended).
        for (int j = 0; j < matches.size(); ++j)
          QVERIFY2(changed.contains(j) == (j >= before.size() || !(matches[j] == before[j])),
                   qPrintable(QString("match %1").arg(j)));
      }

      // No match is left waiting; the bracket is over with one champion.
      for (const Match& m : matches)
        QVERIFY2(!open(m),
                 qPrintable(QString("%1 %2/%3 %4").arg(m.bracket).arg(m.round).arg(m.slot).arg(m.status)));
      QVERIFY(bracket::finished(matches));
      bool reset = false;
      int done = 0;
      for (const Match& m : matches) {
        reset = reset || m.bracket == "r";
        done += m.status == "done";
      }
      QVERIFY(isDouble || !reset);
      // Every done match gives one loss. In single elimination, all but the champion lose once:
      // entries - 1. In double elimination, all but the champion lose twice, and the champion
      // loses once only when a reset was played: 2 * entries - 2 + reset.
      QCOMPARE(done, isDouble ? 2 * entries - 2 + int(reset) : entries - 1);
      const bracket::Podium podium = bracket::podium(matches);
      QVERIFY(podium.first != 0 && podium.second != 0 && podium.first != podium.second);
      for (int p = 1; p <= entries; ++p) QCOMPARE(losses[p], p == podium.first ? int(reset) : lives);
    }
  }

  // The losers' champion wins the grand final: a reset match between the same two decides.
  void resetFinal() {
    // With four entries, seeds 1 and 2 reach the grand final when the better seed always wins. The
    // final is held back to be decided by hand, and the checks rely on it being the last match in
    // the list.
    QList<Match> matches = bracket::draw(Format::double_, 4);
    playAll(matches, true, false);
    const int grand = int(matches.size()) - 1;
    QCOMPARE(describe(matches, "g", 1), "1-2 ready 11");
    // Third place is already fixed while the grand final is still open.
    QCOMPARE(bracket::podium(matches).third, 3);

    // Seed 2 comes from the losers' side, so its win forces a reset. The final changes and one
    // match is appended after it.
    const QList<int> changed = bracket::decide(matches, grand, 2);
    QCOMPARE(changed, (QList<int>{grand, grand + 1}));
    QCOMPARE(matches.size(), grand + 2);
    QCOMPARE(describe(matches, "r", 2), "1-2 ready 11");
    QCOMPARE(matches.last().slot, 1);
    QVERIFY(!bracket::finished(matches));
    // No champion is reported while the reset is undecided.
    QCOMPARE(bracket::podium(matches).first, 0);

    // The reset changes only itself and appends nothing, so at most one reset is ever played.
    QCOMPARE(bracket::decide(matches, grand + 1, 2), QList<int>{grand + 1});
    QVERIFY(bracket::finished(matches));
    const bracket::Podium podium = bracket::podium(matches);
    QCOMPARE(podium.first, 2);
    QCOMPARE(podium.second, 1);
    QCOMPARE(podium.third, 3);
    QCOMPARE(matches.size(), grand + 2);
  }

  // A result the bracket cannot take changes nothing.
  void rejected_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("winner");
    QTest::newRow("stranger wins") << "ready"
                                   << "stranger";
    QTest::newRow("nobody wins") << "ready"
                                 << "zero";
    QTest::newRow("pending match") << "pending"
                                   << "p1";
    QTest::newRow("decided match") << "done"
                                   << "p1";
    QTest::newRow("bye") << "bye"
                         << "p1";
    QTest::newRow("before the list") << "negative"
                                     << "p1";
    QTest::newRow("past the list") << "end"
                                   << "p1";
    QTest::newRow("broken list") << "broken"
                                 << "p1";
  }
  void rejected() {
    QFETCH(QString, which);
    QFETCH(QString, winner);
    QList<Match> matches = bracket::draw(Format::double_, 5);
    // The first ready match in list order is decided, with p2 winning, so a "done" match exists
    // for the "decided match" row.
    int first = 0;
    while (matches[first].status != "ready") ++first;
    QVERIFY(!bracket::decide(matches, first, matches[first].p2).isEmpty());

    int index = -1;
    // One past the last index.
    if (which == "end") index = int(matches.size());
    if (which == "broken") {
      // The match the winner goes to is missing: the list was not stored whole.
      matches.removeIf([](const Match& m) { return m.bracket == "w" && m.round == 3; });
      which = "ready";
    }
    // Takes the first match of the wanted status that has at least one real entry. The p1 + p2 > 0
    // test skips empty 0-0 losers' matches. For "done", only the match decided above is taken.
    for (int i = 0; index < 0 && which != "negative" && i < matches.size(); ++i)
      if (matches[i].status == which && (which != "done" || i == first) && matches[i].p1 + matches[i].p2 > 0)
        index = i;
    if (which != "negative") QVERIFY(index >= 0);
    const Match* m = index >= 0 && index < matches.size() ? &matches[index] : nullptr;
    int who = 0;
    // A pending match may have only one side filled, so whichever side is non-zero is used.
    if (m && winner == "p1") who = m->p1 != 0 ? m->p1 : m->p2;
    // who starts at 0 and moves to the first number in neither seat. With p1 1 and p2 2, it tries
    // 1, then 2, and stops at 3. With p1 2 and p2 3, it stops at 1.
    if (winner == "stranger")  // an entry of the tournament, but not in this match
      while (++who == m->p1 || who == m->p2) {
      }

    const QList<Match> before = matches;
    // The "zero" row keeps who at 0, and the "negative" row keeps index at -1. Every row must get
    // an empty list back and leave the matches equal to the copy.
    QCOMPARE(bracket::decide(matches, index, who), QList<int>{});
    QVERIFY(matches == before);
  }

  void podium_data() {
    QTest::addColumn<bool>("isDouble");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("betterWins");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("third");
    // Two entries give no third place, reported as 0.
    QTest::newRow("single 2") << false << 2 << true << 1 << 2 << 0;
    QTest::newRow("single 3, champion had a bye") << false << 3 << true << 1 << 2 << 3;
    // In the single-elimination rows, third is the entry the champion beat in the semifinal. In
    // "single 8", 1 beats 8, then 4, so 4 is third. In "single 8, upsets", 8 beats 1, then 5, so 5
    // is third.
    QTest::newRow("single 4") << false << 4 << true << 1 << 2 << 4;
    QTest::newRow("single 4, upsets") << false << 4 << false << 4 << 3 << 1;
    QTest::newRow("single 8") << false << 8 << true << 1 << 2 << 4;
    QTest::newRow("single 8, upsets") << false << 8 << false << 8 << 7 << 5;
    QTest::newRow("double 2") << true << 2 << true << 1 << 2 << 0;
    QTest::newRow("double 4") << true << 4 << true << 1 << 2 << 3;
    QTest::newRow("double 4, upsets") << true << 4 << false << 4 << 3 << 2;
    QTest::newRow("double 8") << true << 8 << true << 1 << 2 << 3;
    QTest::newRow("double 8, upsets") << true << 8 << false << 8 << 7 << 6;
  }
  void podium() {
    QFETCH(bool, isDouble);
    QFETCH(int, entries);
    QFETCH(bool, betterWins);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, third);
    QList<Match> matches = bracket::draw(isDouble ? Format::double_ : Format::single, entries);
    // Before any result there is no champion.
    QCOMPARE(bracket::podium(matches).first, 0);
    playAll(matches, betterWins);
    QVERIFY(bracket::finished(matches));
    const bracket::Podium podium = bracket::podium(matches);
    QCOMPARE(podium.first, first);
    QCOMPARE(podium.second, second);
    QCOMPARE(podium.third, third);
  }

  void formatFrom() {
    QCOMPARE(bracket::formatFrom("double_elim"), Format::double_);
    QCOMPARE(bracket::formatFrom("single_elim"), Format::single);
    // Any string other than the double-elimination name falls back to single elimination.
    QCOMPARE(bracket::formatFrom("anything"), Format::single);
  }
};

QTEST_GUILESS_MAIN(TstTournamentBracket)
#include "tst_tournament_bracket.moc"
