// `tazra replay FILE`: every position of a recorded series, one board after each move.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "cli_common.h"
#include "game_record.h"
#include "tazra_commands.h"

namespace {

// Nine rows as the board wire values ("." for an empty node), row digits on the left and column letters
// under them, so a position can be read against the move texts.
QString boardText(const GameState& s) {
  // Row r is labelled kBoardSize - r, so the first row printed carries the highest number and the
  // last row carries 1, while the letter line under the board is fixed at nine columns a to i.
  QString out;
  for (int r = 0; r < kBoardSize; ++r) {
    out += QString::number(kBoardSize - r);
    for (int c = 0; c < kBoardSize; ++c) {
      const uint8_t v = s.code(r, c);
      // A zero code prints "." and any other code prints its number, each after one space, so
      // single-digit codes sit in the same columns as the letters below.
      out += QLatin1Char(' ') + (v ? QString::number(v) : QStringLiteral("."));
    }
    out += QLatin1Char('\n');
  }
  out += QStringLiteral("  a b c d e f g h i\n");
  return out;
}

// Only "--json" is accepted as an option, and a lone "-" counts as the FILE argument for standard
// input. A second positional argument, an unknown dash option or no FILE at all raises UsageError.
int cmdReplay(const QStringList& args) {
  QString source;
  bool json = false;
  for (const QString& a : args) {
    if (a == "--json")
      json = true;
    else if (a.startsWith("-") && a != "-")
      throw UsageError(QStringLiteral("unknown option '%1' (see tazra --help)").arg(a).toStdString());
    else if (source.isEmpty())
      source = a;
    else
      throw UsageError("replay takes one FILE");
  }
  if (source.isEmpty()) throw UsageError("replay needs a FILE (or - for standard input)");
  QFile file;
  // For "-" the QFile wraps stdin; otherwise the comma expression sets the file name first and
  // then opens it.
  const bool opened = source == "-" ? file.open(stdin, QIODevice::ReadOnly)
                                    : (file.setFileName(source), file.open(QIODevice::ReadOnly));
  if (!opened)
    throw UsageError(QStringLiteral("cannot read '%1': %2").arg(source, file.errorString()).toStdString());
  QString error;
  // At most 16 << 20 = 16,777,216 bytes are read, so longer input is cut off before parsing; on
  // failure fromText returns an empty result and leaves the message in error.
  const auto rec = GameRecord::fromText(QString::fromUtf8(file.read(16 << 20)), &error);
  if (!rec) throw UsageError(QStringLiteral("%1: %2").arg(source, error).toStdString());

  for (int i = 0; i < int(rec->rounds.size()); ++i) {
    const RecordedRound& round = rec->rounds[i];
    // The loop treats positions[0] as the start of the round and positions[k] as the position
    // after round.moves[k - 1], so k = 0 has no move and gets an empty move text.
    const auto positions = rec->positions(i);
    for (size_t k = 0; k < positions.size(); ++k) {
      const QString move = k == 0 ? QString() : moveText(round.moves[k - 1]);
      // JSON mode writes one compact object per line and prints no round-end summary.
      if (json) {
        const QJsonObject line{{"round", i + 1},
                               {"ply", int(k)},
                               {"move", move},
                               {"currentPlayer", positions[k].currentPlayer},
                               {"board", positions[k].toBoardJson()}};
        std::puts(QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
        continue;
      }
      QString head =
          k == 0 ? QStringLiteral("round %1, start, player %2 to move").arg(i + 1).arg(round.firstPlayer)
                 : QStringLiteral("round %1, move %2: %3").arg(i + 1).arg(k).arg(move);
      std::printf("%s\n%s\n", qPrintable(head), boardText(positions[k]).toUtf8().constData());
    }
    // A negative winner means unfinished and 0 means a draw; any other value is the winning
    // player, and the reason is added in parentheses only when it is not empty.
    if (!json) {
      const QString end = round.winner < 0    ? QStringLiteral("unfinished")
                          : round.winner == 0 ? QStringLiteral("draw")
                                              : QStringLiteral("won by player %1").arg(round.winner);
      std::printf("round %d %s%s\n\n", i + 1, qPrintable(end),
                  round.reason.isEmpty() ? "" : qPrintable(QStringLiteral(" (%1)").arg(round.reason)));
    }
  }
  return 0;
}

// Runs during static initialisation so the command is registered before main parses the command
// line; the stored flag is not read anywhere else.
const bool registered = registerCommand(
    "replay",
    "  replay FILE|- [--json]\n"
    "      Read a series record (.tazra), check every move against the rules, and print the position\n"
    "      before the first move and after each move of every round: nine rows of wire values ('.' for\n"
    "      empty), rows 9..1 and columns a..i as in the move texts. --json prints one object per position\n"
    "      instead: round, ply, move, currentPlayer and board in the wire form.\n",
    cmdReplay);

}  // namespace
