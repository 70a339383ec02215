// `history` and `replay`: the player's game history with sample rows, and the replay of a sample series
// stopped anywhere, in the middle of a capture chain too.

#include <QCoreApplication>
#include <QTemporaryDir>

#include "app.h"
#include "move_generator.h"
#include "navigator.h"
#include "screens/history/history_screen.h"
#include "screens/history/replay_screen.h"
#include "services/local_records.h"
#include "services/online_service.h"
#include "snap_registry.h"

namespace {

// A round of seeded random legal moves from the opening, ended a few moves after its first chain of two
// landings or more; the same picture every time.
RecordedRound sampleRound(unsigned seed, int firstPlayer) {
  // Renders the game history and the replay screen from generated sample data. sampleRound plays
  // seeded random legal moves until it has a capture chain, and sampleRecord puts two such rounds
  // into a fixed record. renderReplay either shows a record or stands in for a server: a static
  // OnlineService that never answers, or none. renderHistory stores two local records once per
  // process in a temporary directory. It then emits gamesListed on a silent service to fill the
  // online tab.
  for (;; ++seed) {
    // A seed whose round never reaches a chain is skipped for the next one. Since the moves depend
    // only on the seed, the same seed always gives the same round.
    RecordedRound round;
    round.firstPlayer = firstPlayer;
    GameState s = GameState::initial();
    s.currentPlayer = firstPlayer;
    // The seed is mixed multiplicatively before the linear congruential steps below. Neighbouring
    // seeds therefore start from far-apart states.
    unsigned x = seed * 2654435761u + 1;
    int chainAt = -1;
    for (int ply = 0; ply < 300; ++ply) {
      const std::vector<Move> moves = MoveGenerator::allLegalMoves(s, s.currentPlayer);
      if (moves.empty()) break;
      x = x * 1103515245u + 12345u;
      // The upper bits of the state are used for the pick, since the low bits of this generator
      // repeat with a short period.
      const Move& m = moves[(x >> 8) % moves.size()];
      round.moves.push_back(m);
      MoveGenerator::applyMove(s, m);
      // Players are numbered 1 and 2, so 3 minus the current player alternates them.
      s.currentPlayer = 3 - s.currentPlayer;
      if (chainAt < 0 && m.isCapture() && m.path.size() >= 2) chainAt = int(round.moves.size()) - 1;
      // The round stops once 12 moves follow the chain move: with the chain at index 4, it stops
      // at 17 moves. It also stops at 300 plies or when no move is legal.
      if (chainAt >= 0 && int(round.moves.size()) > chainAt + 12) break;
    }
    if (chainAt < 0) continue;
    // The winner and reason are fixed labels and do not follow from the final position.
    round.winner = firstPlayer;
    round.reason = QStringLiteral("resign");
    return round;
  }
}

GameRecord sampleRecord(const QString& player2) {
  GameRecord r;
  r.id = QStringLiteral("G-20261215-7");
  r.mode = QStringLiteral("friendly");
  r.player1 = QStringLiteral("سالم");
  r.player2 = player2;
  r.player1Id = QStringLiteral("TZ-48213");
  r.player2Id = QStringLiteral("TZ-10002");
  r.started = QDateTime(QDate(2026, 12, 15), QTime(7, 30), Qt::UTC);
  r.seriesLength = 3;
  // Two rounds, started by player 1 and by player 2, in a series of three.
  r.rounds = {sampleRound(1, 1), sampleRound(40, 2)};
  return r;
}

QImage renderReplay(const SnapRequest& req, QString* error) {
  const QString at = req.value(QStringLiteral("at"), QStringLiteral("chain"));
  if (at != QLatin1String("chain") && at != QLatin1String("start") && at != QLatin1String("end") &&
      at != QLatin1String("waiting") && at != QLatin1String("failed")) {
    *error = QStringLiteral("--at wants chain, start, end, waiting or failed");
    return {};
  }
  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  if (at == QLatin1String("waiting") || at == QLatin1String("failed")) {
    // No service: the failed view; with one that never answers, the wait.
    static OnlineService silent;
    app->navigator()->push(
        new ReplayScreen(at == QLatin1String("waiting") ? &silent : nullptr, QStringLiteral("G1")));
    return snapWidget(app, req);
  }
  auto* screen =
      new ReplayScreen(sampleRecord(req.value(QStringLiteral("name"), QStringLiteral("مريم بنت أحمد"))));
  app->navigator()->push(screen);
  // start needs no step, because the screen opens at the beginning.
  if (at == QLatin1String("end")) screen->toEnd();
  if (at == QLatin1String("chain")) {
    // The first landing of the first chain of two or more.
    for (int i = 0; i < int(screen->steps().size()); ++i)
      if (!screen->steps()[size_t(i)].complete) {
        screen->goTo(i);
        break;
      }
  }
  return snapWidget(app, req);
}

QImage renderHistory(const SnapRequest& req, QString* error) {
  const QString tab = req.value(QStringLiteral("tab"), QStringLiteral("online"));
  if (tab != QLatin1String("online") && tab != QLatin1String("local")) {
    *error = QStringLiteral("--tab wants online or local");
    return {};
  }
  // These statics persist across renders in one process, and filled makes the two local records be
  // saved only once. A first render with --empty saves nothing and leaves filled false, so a later
  // render still saves them.
  static QTemporaryDir dir;
  static LocalRecords local(dir.path());
  static bool filled = false;
  if (!filled && !req.has(QStringLiteral("empty"))) {
    filled = true;
    GameRecord a = sampleRecord(QStringLiteral("الكمبيوتر"));
    a.id = QStringLiteral("local-1");
    a.mode = QStringLiteral("computer");
    a.level = QStringLiteral("hard");
    // Local games carry no public ids; both rounds past the first are dropped.
    a.player1Id = a.player2Id = QString();
    a.rounds.resize(1);
    local.save(a);
    GameRecord b = sampleRecord(QStringLiteral("مريم"));
    b.id = QStringLiteral("local-2");
    b.mode = QStringLiteral("local");
    b.player1Id = b.player2Id = QString();
    b.started = b.started.addDays(-1);
    b.rounds.resize(1);
    // The second local game is won by player 2 and dated a day earlier than the first.
    b.rounds[0].winner = 2;
    local.save(b);
  }
  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  static OnlineService silent;
  // The screen is pushed before the signal below is emitted, so it already exists and can receive
  // it.
  auto* screen = new HistoryScreen(&silent, &local, QStringLiteral("TZ-48213"));
  app->navigator()->push(screen);
  if (!req.has(QStringLiteral("waiting"))) {
    QList<GameSummary> games;
    if (!req.has(QStringLiteral("empty"))) {
      const struct {
        const char* name;
        const char* mode;
        // s1 and s2 are the two scores, winner 0 marks a draw, and daysAgo moves the date back
        // from the 15th.
        int s1, s2, winner, daysAgo;
      } rows[] = {{"مريم بنت أحمد", "ranked", 2, 1, 1, 0},
                  {"الشيخ ولد عبد الله ولد محمد الأمين ولد سيدي", "friendly", 0, 1, 2, 1},
                  {"Fatimetou", "room", 1, 1, 0, 2},
                  {"Ahmed_77", "tournament", 3, 0, 1, 5}};
      int n = 0;
      for (const auto& r : rows) {
        GameSummary g;
        g.id = QStringLiteral("G%1").arg(++n);
        g.mode = QString::fromLatin1(r.mode);
        g.player1 = QStringLiteral("سالم");
        g.player2 = QString::fromUtf8(r.name);
        g.player1Id = QStringLiteral("TZ-48213");
        g.player2Id = QStringLiteral("TZ-1000%1").arg(n);
        // The rows below stay inside December: 5 days ago gives December 10 at 07:30 UTC.
        g.started = QDateTime(QDate(2026, 12, 15 - r.daysAgo), QTime(7, 30), Qt::UTC).toMSecsSinceEpoch();
        // The round count is the sum of the scores, so 2 and 1 give 3 rounds.
        g.rounds = r.s1 + r.s2;
        g.score1 = r.s1;
        g.score2 = r.s2;
        g.winner = r.winner;
        games.append(g);
      }
    }
    // Emitted as if the server had answered. A non-empty cursor comes with the rows, and an empty
    // one with --empty.
    emit silent.gamesListed(games, req.has(QStringLiteral("empty")) ? QString() : QStringLiteral("cursor"));
  }
  // The tab is switched after the data arrives, so both tabs are already filled.
  if (tab == QLatin1String("local")) screen->selectTab(HistoryScreen::Tab::local);
  return snapWidget(app, req);
}

const bool registeredHistory = registerSnap({QStringLiteral("history"),
                                             QStringLiteral("  --tab online|local   (online)\n"
                                                            "  --empty    no games in either tab\n"
                                                            "  --waiting  the server has not answered yet\n"),
                                             renderHistory});
const bool registeredReplay =
    registerSnap({QStringLiteral("replay"),
                  QStringLiteral("  --at chain|start|end|waiting|failed   (chain: inside a capture chain)\n"
                                 "  --name NAME  player 2's name\n"),
                  renderReplay});

}  // namespace
