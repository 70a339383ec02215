#pragma once
// What the bracket shows, before any drawing: its sections (the one bracket of single elimination; the
// winners', losers' and grand final of double elimination), their titled groups of matches, and the words
// of one match row.

#include <QColor>
#include <QFontMetricsF>
#include <QList>
#include <QString>

#include "models/tournament.h"

namespace bracket_sections {

// One titled group: a round, or one grand-final match.
struct Group {
  QString title;
  QList<TournamentMatch> matches;  // in increasing slot
};

enum class Kind { single, winners, losers, grandFinal };

struct Section {
  Kind kind = Kind::single;
  QString heading;  // empty for the one bracket of single elimination
  QList<Group> groups;
};

// The sections of a detail in the order shown; empty without matches.
QList<Section> sections(const TournamentDetail& detail);

// The title of round `round` of single elimination when the last round is `finalRound`.
QString singleRoundTitle(int round, int finalRound);

// One side of a match row.
struct Side {
  QString text;  // "— بانتظار المتأهّل —", the player's name, or "#" and the id
  bool waiting = false;
  bool winner = false;
  bool outside = false;  // the text is a name from the server
};
Side side(const TournamentMatch& match, bool first);

// A player's or a wilaya's name from the server as a painter draws it: cleaned, cut with an ellipsis to
// `width` and kept in a direction isolate of its own.
QString shownName(const QString& name, const QFontMetricsF& metrics, double width);

// The status word at the end of a match row and its colour.
struct Status {
  QString word;
  QColor colour;
};
Status status(const QString& status);

}  // namespace bracket_sections
