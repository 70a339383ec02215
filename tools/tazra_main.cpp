// `tazra`: the rules and the engine from the command line.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <functional>
#include <map>

#include "cli_common.h"
#include "move_generator.h"
#include "tazra_commands.h"

namespace {

// %1 is filled in main with the usage text of every registered extra command, so those commands
// appear between perft and help.
const char* kHelp = R"(usage: tazra COMMAND [OPTIONS]

Commands:
  moves [--board FILE|-] [--player 1|2]
      Print the legal moves, in generation order, as a JSON array of moves in the wire form.
  perft DEPTH [--board FILE|-] [--player 1|2] [--divide]
      Count the leaf positions DEPTH plies deep, with the time taken and nodes per second.
      --divide lists each root move with its own count.
%1  help, --help
      Show this text.

A board is a JSON array of 9 rows of 9 integers, row 0 (the top) first: 0 empty, 1 and 2 men of
players 1 and 2, 3 and 4 their kings. Without --board the initial position is used; "-" reads
standard input. --player is the side to move and defaults to 1.

Exit status: 0 on success, 2 on bad input (one line on stderr).
)";

// The parsed command line. Options may come anywhere among the arguments, and everything else is
// kept in order in positional. An empty board means the initial position.
struct Options {
  QStringList positional;
  QString board;
  int player = 1;
  bool divide = false;
};

// Walks the arguments once. An option that takes a value consumes the next argument through
// value(), and a missing value throws UsageError. A repeated option keeps its last value. With
// allowDivide false, --divide falls through to the unknown-option error. For example, "3 --player
// 2" gives positional ["3"] and player 2.
Options parseOptions(const QStringList& args, bool allowDivide) {
  Options o;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    auto value = [&]() -> QString {
      if (i + 1 >= args.size()) throw UsageError(QStringLiteral("%1 needs a value").arg(a).toStdString());
      return args[++i];
    };
    if (a == "--board") {
      o.board = value();
    } else if (a == "--player") {
      o.player = parsePlayer(value());
    } else if (a == "--divide" && allowDivide) {
      o.divide = true;
    } else if (a.startsWith("-") && a != "-") {
      throw UsageError(QStringLiteral("unknown option '%1' (see tazra --help)").arg(a).toStdString());
    } else {
      o.positional << a;
    }
  }
  return o;
}

// The side to move comes from --player in both branches, replacing the initial position's own
// currentPlayer.
GameState boardOf(const Options& o) {
  if (o.board.isEmpty()) {
    GameState s = GameState::initial();
    s.currentPlayer = o.player;
    return s;
  }
  return readBoard(o.board, o.player);
}

int cmdMoves(const QStringList& args) {
  const Options o = parseOptions(args, false);
  if (!o.positional.isEmpty()) throw UsageError("moves takes no positional argument");
  const GameState s = boardOf(o);
  QJsonArray out;
  for (const Move& m : MoveGenerator::allLegalMoves(s, o.player)) out.append(m.toJson());
  std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
  std::fputs("\n", stdout);
  return 0;
}

// Only the leaf count goes to stdout and the timing goes to stderr, so stdout can be compared
// against expected counts. With --divide, each root move is printed with its own count and the
// total is their sum.
int cmdPerft(const QStringList& args) {
  const Options o = parseOptions(args, true);
  if (o.positional.size() != 1) throw UsageError("perft needs exactly one DEPTH");
  const int depth = parseCount(o.positional[0], "DEPTH", 64);
  const GameState s = boardOf(o);
  QElapsedTimer timer;
  timer.start();
  uint64_t total = 0;
  if (o.divide) {
    for (const auto& [move, n] : perftDivide(s, o.player, depth)) {
      std::printf("%s %llu\n", QJsonDocument(move.toJson()).toJson(QJsonDocument::Compact).constData(),
                  static_cast<unsigned long long>(n));
      total += n;
    }
    // At depth 0 the one leaf is the position itself, so the total is set to 1.
    if (depth == 0) total = 1;
  } else {
    // perft is given a local copy of the cells, leaving s unchanged.
    Cells cells = s.cells;
    total = perft(cells, o.player, depth);
  }
  const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  std::printf("%llu\n", static_cast<unsigned long long>(total));
  // The rate is 0 when no measurable time passed, which avoids a division by zero.
  std::fprintf(stderr, "depth %d: %llu leaves in %.3f s (%.0f leaves/s)\n", depth,
               static_cast<unsigned long long>(total), seconds,
               seconds > 0 ? static_cast<double>(total) / seconds : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  // Running with no arguments is a usage error: help goes to stderr with status 2. Asking for help
  // prints it on stdout with status 0.
  if (args.isEmpty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
    QString more;
    for (const auto& [name, command] : extraCommands()) more += command.usage;
    std::fputs(QString::fromUtf8(kHelp).arg(more).toUtf8().constData(), args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? 2 : 0;
  }
  const QString cmd = args.takeFirst();
  try {
    if (cmd == "moves") return cmdMoves(args);
    if (cmd == "perft") return cmdPerft(args);
    auto& extra = extraCommands();
    // Built-in commands are matched first, so an extra command registered as moves or perft is
    // never reached.
    if (auto it = extra.find(cmd); it != extra.end()) return it->second.run(args);
    throw UsageError(QStringLiteral("unknown command '%1' (see tazra --help)").arg(cmd).toStdString());
  } catch (const UsageError& e) {
    std::fprintf(stderr, "tazra: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tazra: %s\n", e.what());
    return 2;
  }
}

// A function-local static, so the table is built on first use and can be filled from other files'
// static initialisers regardless of their order. std::map keeps the commands sorted by name, which
// is the order their usage appears in the help.
std::map<QString, ToolCommand>& extraCommands() {
  static std::map<QString, ToolCommand> table;
  return table;
}

// Returns true only so that a call can initialise a namespace-scope bool. Registering a name again
// replaces the earlier command.
bool registerCommand(const QString& name, const QString& usage, std::function<int(const QStringList&)> run) {
  extraCommands()[name] = ToolCommand{usage, std::move(run)};
  return true;
}
