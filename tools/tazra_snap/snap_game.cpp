// `game`: the game screen in local play at a chosen moment: the opening, a mid-game position with a
// piece selected, the computer thinking, or the end dialog.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include "move_generator.h"
#include "screens/game/game_screen.h"
#include "services/local_records.h"
#include "services/notifications_state.h"
#include "services/sound_service.h"
#include "snap_registry.h"

namespace {

// A game of `plies` turns where each side plays a fixed choice among its legal moves.
GameState playedPosition(int plies) {
  GameState s = GameState::initial();
  for (int i = 0; i < plies; ++i) {
    const auto moves = MoveGenerator::allLegalMoves(s, s.currentPlayer);
    if (moves.empty()) break;
    MoveGenerator::applyMove(s, moves[(i * 7 + 3) % moves.size()]);
    s.currentPlayer = 3 - s.currentPlayer;
  }
  return s;
}

SoundService& silentSound() {
  // A store and a sound folder of its own: pictures neither read the player's settings nor make noise.
  static SoundService service(
      PreferenceStore::file(QDir::temp().filePath(QStringLiteral("tazra_snap_prefs.ini"))),
      QStringLiteral(":/no-sounds"));
  return service;
}

QImage renderGame(const SnapRequest& req, QString* error) {
  const QString mode = req.value(QStringLiteral("mode"), QStringLiteral("computer"));
  const QString state = req.value(QStringLiteral("state"), QStringLiteral("mid"));
  const QString gender = req.value(QStringLiteral("gender"));
  const QString level = req.value(QStringLiteral("level"), QStringLiteral("medium"));
  if (mode != u"computer" && mode != u"two") {
    *error = QStringLiteral("--mode wants computer or two");
    return {};
  }
  const QStringList states{QStringLiteral("start"), QStringLiteral("mid"),   QStringLiteral("thinking"),
                           QStringLiteral("end"),   QStringLiteral("hint"),  QStringLiteral("must_capture"),
                           QStringLiteral("leave"), QStringLiteral("resume")};
  if (!states.contains(state)) {
    *error = QStringLiteral("--state wants start, mid, thinking, end, hint, must_capture, leave or resume");
    return {};
  }
  const auto aiLevel = aiLevelFromName(level);
  if (!aiLevel) {
    *error = QStringLiteral("--level wants easy, medium or hard");
    return {};
  }
  static NotificationsState inbox;
  GameScreenEnv env;
  env.sound = &silentSound();
  env.notifications = &inbox;
  // The computer never answers in a picture: "thinking" stays thinking. The hint (the hard level) does.
  env.computer = [](const AiRequest& request, QObject* context, ComputerTurn::AiAnswer done) {
    if (request.level != AiLevel::hard) return;
    const auto moves = MoveGenerator::allLegalMoves(request.state, request.side);
    std::optional<Move> move;
    if (!moves.empty()) move = moves.front();
    QTimer::singleShot(0, context, [done, move] { done(move); });
  };
  // A records folder of the picture's own, never the player's.
  static const QString recordsDir = QDir::temp().filePath(QStringLiteral("tazra_snap_records"));
  QDir(recordsDir).removeRecursively();
  static LocalRecords records(recordsDir);
  env.records = &records;
  if (state == u"resume") {
    GameRecord unfinished;
    unfinished.id = QStringLiteral("snap");
    unfinished.mode = mode == u"computer" ? QStringLiteral("computer") : QStringLiteral("local");
    unfinished.started = QDateTime::currentDateTimeUtc();
    RecordedRound round;
    GameState s = GameState::initial();
    for (int i = 0; i < 6; ++i) {
      const auto moves = MoveGenerator::allLegalMoves(s, s.currentPlayer);
      round.moves.push_back(moves[(i * 7 + 3) % moves.size()]);
      MoveGenerator::applyMove(s, round.moves.back());
      s.currentPlayer = 3 - s.currentPlayer;
    }
    unfinished.rounds.push_back(round);
    records.saveUnfinished(unfinished);
  }
  Identity me;
  me.name = QStringLiteral("سالم");
  if (!gender.isEmpty()) me.gender = gender;
  me.stickSkin = req.value(QStringLiteral("stick"));
  me.dungSkin = req.value(QStringLiteral("dung"));
  if (req.has(QStringLiteral("board"))) me.boardTheme = req.value(QStringLiteral("board"));
  env.identity = [me] { return std::optional<Identity>(me); };
  const bool vsComputer = mode == u"computer";
  GameConfig config = vsComputer ? GameConfig::vsComputer(*aiLevel) : GameConfig::twoPlayers();
  if (req.has(QStringLiteral("room"))) config.room = req.value(QStringLiteral("room"));

  auto* screen = new GameScreen(config, env);
  if (state == u"hint") {
    screen->setPosition(playedPosition(14));
    screen->requestHint();
  } else if (state == u"must_capture") {
    // The first position of the fixed game where player 1 must capture, and a tap on a piece that may not.
    for (int plies = 2; plies < 60; plies += 2) {
      const GameState s = playedPosition(plies);
      if (s.currentPlayer != 1 || !MoveGenerator::hasAnyCapture(s, 1)) continue;
      screen->setPosition(s);
      std::vector<Node> movers;
      for (const Move& m : MoveGenerator::allLegalMoves(s, 1)) movers.push_back({m.fromR, m.fromC});
      for (int i = 0; i < kNodeCount && screen->mustCapture().empty(); ++i) {
        const Node n{i / kBoardSize, i % kBoardSize};
        const auto piece = s.pieceAt(n.r, n.c);
        if (piece && piece->player == 1 && std::find(movers.begin(), movers.end(), n) == movers.end())
          screen->tapNode(n.r, n.c);
      }
      break;
    }
  } else if (state == u"leave") {
    const Move first = MoveGenerator::allLegalMoves(GameState::initial(), 1).front();
    screen->tapNode(first.fromR, first.fromC);
    screen->tapNode(first.toR, first.toC);
    screen->requestLeave();
  } else if (state == u"mid") {
    screen->setPosition(playedPosition(14));
    // Show a selection with its targets: the first piece of the side to move that has one.
    const auto moves =
        MoveGenerator::allLegalMoves(screen->controller().state, screen->controller().state.currentPlayer);
    if (!moves.empty()) screen->tapNode(moves.front().fromR, moves.front().fromC);
  } else if (state == u"thinking") {
    screen->setPosition(playedPosition(vsComputer ? 13 : 14));
  } else if (state == u"end") {
    // Player 1 is about to take the last stick.
    GameState s;
    for (int r = 6; r < 9; ++r)
      for (int c = 0; c < 9; ++c) s.setPiece(r, c, Piece{1, false});
    s.setPiece(5, 4, Piece{1, true});
    s.setPiece(4, 4, Piece{2, false});
    s.currentPlayer = 1;
    screen->controller().plyCount = 31;
    screen->setPosition(s);
    screen->tapNode(5, 4);
    screen->tapNode(3, 4);
  }
  // Shown once before the picture so the first frame's work (the computer's turn) and the indicator's
  // cross-fade have settled.
  screen->setAttribute(Qt::WA_DontShowOnScreen);
  screen->resize(req.size);
  screen->show();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return snapWidget(screen, req);
}

const bool gameRegistered = registerSnap(
    {QStringLiteral("game"),
     QStringLiteral("  --mode computer|two                 against the computer (default) or two players\n"
                    "  --state start|mid|thinking|end|hint|must_capture|leave|resume\n"
                    "                                      the moment shown (default mid)\n"
                    "  --level easy|medium|hard            the computer's strength (default medium)\n"
                    "  --gender male|female                the player's gender sign\n"
                    "  --stick ID --dung ID --board ID     the player's skins and board theme\n"
                    "  --room ID                           a room style for the background\n"),
     renderGame});

}  // namespace
