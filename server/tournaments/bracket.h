#pragma once
// Brackets without sockets or storage: drawing single and double elimination for any field, advancing a
// result, and reading the podium. Entries are numbered 1..n in seed order (1 is the best seed); 0 is "not
// decided yet". The caller stores the matches and hands them back as they were (every field, "state"
// included). Matches are found by (bracket, round, slot), so the list may come back in any order; the
// indexes decide() returns refer to the list as it was passed in.
//
// Layout for a field of n: size = the power of two at or above n, R = log2(size).
// - "w" rounds 1..R, round r has size / 2^r slots; slot k of round r feeds slot (k + 1) / 2 of round r + 1
//   (odd slots as p1, even as p2).
// - double elimination only: "l" rounds 1..2R-2 (none when n = 2). Round 1 pairs the losers of "w" round 1;
//   an even round 2j takes the losers of "w" round j + 1 as p1 (crossed to avoid early rematches) against
//   the winners of round 2j - 1 as p2; an odd round 2j + 1 pairs the winners of round 2j. "g" round 1 slot 1
//   is the winners' champion (p1) against the losers' champion (p2) (with n = 2, the "w" final's loser);
//   "r" round 2 slot 1 is appended by decide() when p2 wins "g".

#include <QList>
#include <QString>

namespace bracket {

enum class Format { single, double_ };

// "single_elim" or "double_elim"; anything else is single elimination.
Format formatFrom(const QString& text);

struct Match {
  QString bracket = QStringLiteral("w");  // "w" winners, "l" losers, "g" grand final, "r" its reset
  int round = 1;                          // from 1 within its bracket ("g" is round 1, "r" round 2)
  int slot = 1;                           // from 1 within its round
  int p1 = 0, p2 = 0;                     // entries; 0 while that side is not decided
  int winner = 0;
  QString status = QStringLiteral("pending");  // "pending", "ready", "playing", "done", "bye"
  // Engine bookkeeping, stored and handed back untouched: two characters, one for p1 then one for p2, "1"
  // when that side is filled or a player may still arrive there, "0" when nobody ever will (a bye upstream).
  // Empty reads as "11". A pending match whose missing sides are all "0" is resolved as a "bye": for the
  // present side, or with winner 0 when nobody came at all (an empty losers' match).
  QString state;

  bool operator==(const Match&) const = default;
};

// Draws the whole bracket for `entries` players (2 or more; fewer gives an empty list). Top seeds get the
// byes; seeds meet as late as possible (1 and 2 only in the final, 1..4 only from the semi-finals). Byes are
// resolved at once: their matches are "bye" with the present side as winner, and the matches they feed are
// filled in. Matches with both sides known are "ready". The list is in order: "w" by round then slot, "l"
// likewise, then "g".
QList<Match> draw(Format format, int entries);

// Records `winner` (one of the two sides) of the "ready" or "playing" match at `index`, marks it "done" and
// moves both players on (the loser of a winners' match to the losers' bracket in double elimination). A
// reset match "r" is appended when the losers' side wins the grand final. Returns the indexes of every
// match that changed, appended ones included, in increasing order; byes that become determined on the way
// are resolved too. Empty when the result is not acceptable (then nothing changed).
QList<int> decide(QList<Match>& matches, int index, int winner);

// Whether every match that will be played has been decided.
bool finished(const QList<Match>& matches);

struct Podium {
  int first = 0, second = 0, third = 0;  // 0 while not known
};
// Single elimination: the champion, the final's loser, and the semi-final loser beaten by the champion (the
// other semi-final's loser when the champion's semi-final was a bye). Double elimination: the champion, the
// grand final's (or its reset's) loser, the loser of the losers' final. With two players there is no third.
Podium podium(const QList<Match>& matches);

}  // namespace bracket
