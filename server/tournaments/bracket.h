#pragma once
// Brackets without sockets or storage: drawing single and double elimination for any field, advancing a
// result, and reading the podium. Entries are numbered 1..n in seed order (1 is the best seed); 0 is "not
// decided yet". The caller stores the matches and hands them back as they were.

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
  // Engine bookkeeping (which sides can still arrive); stored and handed back untouched.
  QString state;

  bool operator==(const Match&) const = default;
};

// Draws the whole bracket for `entries` players (2 or more). Top seeds get the byes; seeds meet as late as
// possible (1 and 2 only in the final). Byes are resolved at once: their matches are "bye" with the
// present side as winner, and the matches they feed are filled in. Matches with both sides known are
// "ready".
QList<Match> draw(Format format, int entries);

// Records `winner` (one of the two sides) of the "ready" or "playing" match at `index`, marks it "done" and
// moves both players on (the loser of a winners' match to the losers' bracket in double elimination). A
// reset match "r" is appended when the losers' side wins the grand final. Returns the indexes of every
// match that changed, appended ones included; empty when the result is not acceptable (then nothing
// changed).
QList<int> decide(QList<Match>& matches, int index, int winner);

// Whether every match that will be played has been decided.
bool finished(const QList<Match>& matches);

struct Podium {
  int first = 0, second = 0, third = 0;  // 0 while not known
};
// Single elimination: the champion, the final's loser, and the semi-final loser beaten by the champion.
// Double elimination: the champion, the grand final's loser, the loser of the losers' final.
Podium podium(const QList<Match>& matches);

}  // namespace bracket
