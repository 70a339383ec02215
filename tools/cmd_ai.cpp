// `tazra ai`: the computer's move for player 2 in a position.

#include <QJsonDocument>
#include <cstdio>

#include "ai.h"
#include "cli_common.h"
#include "tazra_commands.h"

namespace {

// Label printed on stderr before the search statistics. The final return covers a value outside
// the listed enumerators.
const char* sourceName(AiReport::Source source) {
  switch (source) {
    case AiReport::Source::none:
      return "no legal move";
    case AiReport::Source::onlyMove:
      return "only move";
    case AiReport::Source::book:
      return "book";
    case AiReport::Source::random:
      return "random";
    case AiReport::Source::search:
      return "search";
  }
  return "search";
}

// Options may come in any order, and a repeated option overrides the earlier one. Only --level is
// required.
int cmdAi(const QStringList& args) {
  std::optional<AiLevel> level;
  QString board;
  std::optional<uint64_t> seed;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Consumes the next argument by advancing i, so the loop does not read it again as an option.
    // An option given last, with nothing after it, throws.
    auto value = [&]() -> QString {
      if (i + 1 >= args.size()) throw UsageError(QStringLiteral("%1 needs a value").arg(a).toStdString());
      return args[++i];
    };
    if (a == "--level") {
      const QString name = value();
      level = aiLevelFromName(name);
      if (!level) {
        throw UsageError(
            QStringLiteral("--level must be easy, medium or hard, got '%1'").arg(name).toStdString());
      }
    } else if (a == "--board") {
      board = value();
    } else if (a == "--seed") {
      const QString text = value();
      bool ok = false;
      // toULongLong rejects negative numbers, non-digits and values beyond 64 bits.
      const qulonglong n = text.toULongLong(&ok);
      if (!ok)
        throw UsageError(QStringLiteral("--seed must be a whole number, got '%1'").arg(text).toStdString());
      seed = n;
    } else if (a.startsWith("-")) {
      throw UsageError(QStringLiteral("unknown option '%1' (see tazra --help)").arg(a).toStdString());
    } else {
      throw UsageError("ai takes no positional argument");
    }
  }
  if (!level) throw UsageError("ai needs --level easy|medium|hard");

  // Without --board, the computer moves from the starting position. With a board, the side to move
  // is forced to 2 anyway.
  GameState state = GameState::initial();
  if (!board.isEmpty()) state = readBoard(board, 2);
  state.currentPlayer = 2;

  // A given seed makes the random choices repeatable. Without one, an unseeded generator is used.
  TazraAi ai(*level, 2, seed ? AiRandom(*seed) : aiUnseededRandom());
  const std::optional<Move> move = ai.chooseMove(state);
  const AiReport& report = ai.report();
  // The move goes to stdout as one compact JSON line, or the text null when there is no move.
  std::puts(move ? QJsonDocument(move->toJson()).toJson(QJsonDocument::Compact).constData() : "null");
  std::fprintf(stderr, "%s: depth %d, %llu nodes, %lld ms\n", sourceName(report.source),
               report.depthCompleted, static_cast<unsigned long long>(report.nodes),
               static_cast<long long>(report.elapsedNs / 1'000'000));
  return 0;
}

// Registers the command while static objects are initialized, before main runs.
const bool registered = registerCommand(
    "ai",
    "  ai --level easy|medium|hard [--board FILE|-] [--seed N]\n"
    "      The computer's move for player 2, as one JSON object in the move wire form (null when it has\n"
    "      no legal move); on stderr where it came from, the depth completed, the nodes searched and the\n"
    "      milliseconds used. --seed makes the random choices repeatable.\n",
    cmdAi);

}  // namespace
