// The helpers of local play on the game screen, driven by taps on the real board offscreen: take back,
// the hint, the compulsory-capture notice, the computer's strength on its bar, the questions before a
// running game is left or restarted, and moves played out jump by jump.

#include <QCloseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "elements/board_geometry.h"
#include "move_generator.h"
#include "screens/game/computer_turn.h"
#include "screens/game/framed_board.h"
#include "screens/game/game_confirm_dialog.h"
#include "screens/game/game_controls.h"
#include "screens/game/game_screen.h"
#include "screens/game/game_texts.h"
#include "screens/game/player_bar.h"
#include "screens/game/turn_indicator.h"
#include "services/local_records.h"
#include "services/notifications_state.h"
#include "services/sound_service.h"
#include "theme.h"

Q_DECLARE_METATYPE(AiLevel)
Q_DECLARE_METATYPE(GameMode)
Q_DECLARE_METATYPE(GameState)

namespace {

GameState positionOf(std::initializer_list<std::tuple<int, int, uint8_t>> pieces, int currentPlayer) {
  GameState s;
  s.currentPlayer = currentPlayer;
  for (const auto& [r, c, code] : pieces) s.cells[squareOf(r, c)] = code;
  return s;
}

bool samePath(const Move& a, const Move& b) {
  return a.fromR == b.fromR && a.fromC == b.fromC && a.path == b.path;
}

bool isLegal(const GameState& state, const Move& move) {
  for (const Move& m : MoveGenerator::allLegalMoves(state, state.currentPlayer))
    if (samePath(m, move)) return true;
  return false;
}

// Every request is kept; the computer's are answered with the first legal move, the hint's with the last
// one (so the two can be told apart), each when the test delivers it.
struct ScriptedSearch {
  struct Asked {
    AiRequest request;
    std::function<void()> deliver;
  };
  std::vector<Asked> asked;
  bool autoAnswer = true;

  ComputerTurn::Runner runner() {
    return [this](const AiRequest& request, QObject* context, ComputerTurn::AiAnswer done) {
      const auto moves = MoveGenerator::allLegalMoves(request.state, request.side);
      std::optional<Move> move;
      if (!moves.empty()) move = request.level == AiLevel::hard ? moves.back() : moves.front();
      auto deliver = [context = QPointer<QObject>(context), done, move] {
        if (context) QTimer::singleShot(0, context, [done, move] { done(move); });
      };
      asked.push_back({request, deliver});
      if (autoAnswer) deliver();
    };
  }
};

}  // namespace

class TstLocalPlay : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<SoundService> _sound;
  std::unique_ptr<NotificationsState> _inbox;
  std::unique_ptr<LocalRecords> _records;
  ScriptedSearch _search;
  bool _animate = false;

  std::unique_ptr<GameScreen> makeScreen(const GameConfig& config) {
    GameScreenEnv env;
    env.sound = _sound.get();
    env.computer = _search.runner();
    env.notifications = _inbox.get();
    env.records = _records.get();
    env.identity = [] { return std::optional<Identity>(Identity{}); };
    env.animateMoves = [this] { return _animate; };
    auto screen = std::make_unique<GameScreen>(config, env);
    screen->resize(480, 820);
    screen->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return screen;
  }

  static void tap(GameScreen& screen, int r, int c) {
    FramedBoardView* board = screen.boardArea()->board();
    const QRectF rect = board->boardRect();
    const BoardGeometry g = BoardGeometry::forCanvas(rect.size(), screen.flipBoard());
    QTest::mouseClick(board, Qt::LeftButton, {}, (rect.topLeft() + g.pointOf(r, c)).toPoint());
  }

  static const BoardPainter& painterOf(GameScreen& screen) { return screen.boardArea()->board()->painter(); }

 private slots:
  void initTestCase() { registerTazraFonts(); }

  void init() {
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    _sound =
        std::make_unique<SoundService>(PreferenceStore::file(_dir->filePath(QStringLiteral("prefs.ini"))));
    _sound->setMuted(true);
    _inbox = std::make_unique<NotificationsState>();
    _records = std::make_unique<LocalRecords>(_dir->filePath(QStringLiteral("records")));
    _search = ScriptedSearch{};
    _animate = false;
  }

  // Take back restores the exact position and turn of the player's last turn: after the computer's
  // answer (both moves go), while the computer is still thinking (its late answer is dropped), and in the
  // middle of a capture chain (the jumps made so far go).
  void takeBackRestoresThePlayersTurn_data() {
    QTest::addColumn<GameState>("start");
    QTest::addColumn<QList<QPoint>>("taps");
    QTest::addColumn<bool>("computerAnswers");
    QTest::addColumn<bool>("midChain");
    QTest::newRow("after the computer's answer")
        << GameState::initial() << QList<QPoint>{{5, 4}, {4, 4}} << true << false;
    QTest::newRow("while the computer thinks")
        << GameState::initial() << QList<QPoint>{{5, 4}, {4, 4}} << false << false;
    QTest::newRow("in a capture chain")
        << positionOf({{6, 4, 1}, {8, 8, 1}, {5, 4, 2}, {3, 4, 2}, {0, 0, 2}}, 1)
        << QList<QPoint>{{6, 4}, {4, 4}} << false << true;
  }
  void takeBackRestoresThePlayersTurn() {
    QFETCH(GameState, start);
    QFETCH(QList<QPoint>, taps);
    QFETCH(bool, computerAnswers);
    QFETCH(bool, midChain);
    _search.autoAnswer = computerAnswers;
    auto screen = makeScreen(GameConfig::vsComputer(AiLevel::medium));
    if (start != GameState::initial()) screen->setPosition(start);
    QVERIFY(!screen->canTakeBack());
    for (const QPoint& t : taps) tap(*screen, t.x(), t.y());
    QCOMPARE(screen->controller().midChain, midChain);
    if (computerAnswers) QTRY_COMPARE(screen->playedMoves().size(), size_t(2));
    QVERIFY(screen->controller().state != start);
    QVERIFY(screen->canTakeBack());
    QVERIFY(screen->takeBackTile()->isEnabled());

    QTest::mouseClick(screen->takeBackTile(), Qt::LeftButton);
    QCOMPARE(screen->controller().state, start);
    QCOMPARE(screen->controller().state.currentPlayer, 1);
    QCOMPARE(screen->controller().plyCount, 0);
    QVERIFY(!screen->controller().midChain);
    QVERIFY(screen->playedMoves().empty());
    QVERIFY(!screen->aiThinking() && !screen->inputLocked());
    QCOMPARE(screen->turnIndicator()->text(), QStringLiteral("دورك"));
    QVERIFY(!screen->canTakeBack());

    // An answer searched for the undone position is dropped as it arrives.
    if (!computerAnswers)
      for (auto& a : _search.asked) a.deliver();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(!screen->computerTurn()->busy());
    QCOMPARE(screen->controller().state, start);
    if (midChain) return;

    // The game goes on from there: the player moves again and the computer answers.
    _search.autoAnswer = true;
    tap(*screen, 5, 4);
    tap(*screen, 4, 4);
    QTRY_COMPARE(screen->controller().state.currentPlayer, 1);
  }

  // A second take back goes one more pair back: the history is a stack, not a single slot.
  void takeBackTwiceGoesTwoPairsBack() {
    auto screen = makeScreen(GameConfig::vsComputer(AiLevel::easy));
    tap(*screen, 5, 4);
    tap(*screen, 4, 4);
    QTRY_COMPARE(screen->playedMoves().size(), size_t(2));
    const GameState afterFirstPair = screen->controller().state;
    const Move next = MoveGenerator::allLegalMoves(afterFirstPair, 1).front();
    tap(*screen, next.fromR, next.fromC);
    for (const Node& landing : next.path) tap(*screen, landing.r, landing.c);
    QTRY_COMPARE(screen->playedMoves().size(), size_t(4));
    screen->takeBack();
    QCOMPARE(screen->controller().state, afterFirstPair);
    QCOMPARE(screen->controller().plyCount, 2);
    screen->takeBack();
    QCOMPARE(screen->controller().state, GameState::initial());
  }

  // The hint asks the hard level for the player's side on a copy of the position, shows its move on the
  // board (origin selected, landings offered) with its line, and goes with the player's next tap. An
  // answer that comes after the player moved is dropped.
  void hintShowsTheHardLevelsMove() {
    _search.autoAnswer = false;
    auto screen = makeScreen(GameConfig::vsComputer(AiLevel::easy));
    QTest::mouseClick(screen->hintTile(), Qt::LeftButton);
    QCOMPARE(_search.asked.size(), size_t(1));
    const AiRequest& request = _search.asked.back().request;
    QCOMPARE(request.level, AiLevel::hard);
    QCOMPARE(request.side, 1);
    QCOMPARE(request.state, screen->controller().state);
    QVERIFY(screen->hintSearching());
    QCOMPARE(screen->hintTile()->label(), QStringLiteral("يفكّر…"));

    _search.asked.back().deliver();
    QTRY_VERIFY(screen->hint().has_value());
    const Move expected = MoveGenerator::allLegalMoves(GameState::initial(), 1).back();
    QVERIFY(samePath(*screen->hint(), expected));
    QVERIFY(isLegal(screen->controller().state, *screen->hint()));
    const BoardPainter& painter = painterOf(*screen);
    QCOMPARE(painter.selectedR, std::optional<int>(expected.fromR));
    QCOMPARE(painter.selectedC, std::optional<int>(expected.fromC));
    QCOMPARE(painter.targets, expected.path);
    QCOMPARE(screen->turnIndicator()->text(), hintText());
    QCOMPARE(screen->controller().state, GameState::initial());  // shown, not played

    tap(*screen, 5, 4);
    QVERIFY(!screen->hint());
    QCOMPARE(painterOf(*screen).selectedR, std::optional<int>(5));

    // Asked again, then the player moves before the answer: the late answer is not shown.
    tap(*screen, 5, 4);
    screen->requestHint();
    const size_t late = _search.asked.size() - 1;
    QCOMPARE(_search.asked[late].request.level, AiLevel::hard);
    tap(*screen, 5, 4);
    tap(*screen, 4, 4);
    _search.asked[late].deliver();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(!screen->hint());
  }

  // With the real background search the hint is a legal move of the player in the position shown.
  void hintFromTheRealSearchIsLegal() {
    GameScreenEnv env;
    env.sound = _sound.get();
    env.notifications = _inbox.get();
    env.records = _records.get();
    env.identity = [] { return std::optional<Identity>(Identity{}); };
    GameScreen screen(GameConfig::vsComputer(AiLevel::easy), env);
    screen.resize(480, 820);
    screen.show();
    // Player 1 may take one of two pieces; the hard level must pick a capture.
    screen.setPosition(positionOf({{6, 4, 1}, {6, 2, 1}, {8, 8, 1}, {5, 4, 2}, {5, 2, 2}, {0, 0, 2}}, 1));
    QVERIFY(MoveGenerator::hasAnyCapture(screen.controller().state, 1));
    screen.requestHint();
    QTRY_VERIFY_WITH_TIMEOUT(screen.hint().has_value(), 30000);
    QVERIFY(isLegal(screen.controller().state, *screen.hint()));
    QVERIFY(screen.hint()->isCapture());
  }

  // Tapping a piece that may not move while another must capture marks the pieces that must, with the
  // line saying capture is compulsory; tapping one of them selects it and the notice goes.
  void mustCaptureNotice_data() {
    QTest::addColumn<GameMode>("mode");
    QTest::newRow("against the computer") << GameMode::humanVsComputer;
    QTest::newRow("two players") << GameMode::humanVsHuman;
  }
  void mustCaptureNotice() {
    QFETCH(GameMode, mode);
    auto screen = makeScreen(mode == GameMode::humanVsHuman ? GameConfig::twoPlayers()
                                                            : GameConfig::vsComputer(AiLevel::medium));
    // (6,4) must take (5,4); (8,0) could step forward were capturing not compulsory.
    const GameState start = positionOf({{6, 4, 1}, {8, 0, 1}, {5, 4, 2}, {0, 8, 2}}, 1);
    screen->setPosition(start);
    QVERIFY(!MoveGenerator::simpleMovesFrom(start, 8, 0).empty());
    tap(*screen, 8, 0);
    QCOMPARE(screen->notice(), mustCaptureText());
    QCOMPARE(screen->turnIndicator()->text(), mustCaptureText());
    QCOMPARE(screen->mustCapture(), (std::vector<Node>{{6, 4}}));
    QCOMPARE(painterOf(*screen).marked, (std::vector<Node>{{6, 4}}));
    QVERIFY(!screen->controller().selectedR);
    QCOMPARE(screen->controller().state, start);

    tap(*screen, 6, 4);
    QVERIFY(screen->notice().isEmpty());
    QVERIFY(painterOf(*screen).marked.empty());
    QCOMPARE(screen->controller().selectedR, std::optional<int>(6));
    QVERIFY(screen->controller().targetsAreCaptures());
  }

  // The computer's strength stands under its name during play.
  void levelIsShown_data() {
    QTest::addColumn<AiLevel>("level");
    QTest::addColumn<QString>("text");
    QTest::newRow("easy") << AiLevel::easy << QStringLiteral("المستوى: عادي");
    QTest::newRow("medium") << AiLevel::medium << QStringLiteral("المستوى: متوسط");
    QTest::newRow("hard") << AiLevel::hard << QStringLiteral("المستوى: قوي");
  }
  void levelIsShown() {
    QFETCH(AiLevel, level);
    QFETCH(QString, text);
    auto screen = makeScreen(GameConfig::vsComputer(level));
    QCOMPARE(screen->topBar()->subtitle(), text);
    QVERIFY(screen->bottomBar()->subtitle().isEmpty());
  }

  // Leaving (back button, Escape, closing the window) or restarting a running local game asks first;
  // "متابعة اللعب" keeps the game as it was, the other answer does what was asked. Before the first move
  // nothing is asked.
  void leavingARunningGameAsks_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("confirm");
    for (const char* how : {"back", "escape", "close", "restart"}) {
      QTest::newRow(QByteArray(how) + " kept") << QString::fromLatin1(how) << false;
      QTest::newRow(QByteArray(how) + " confirmed") << QString::fromLatin1(how) << true;
    }
  }
  void leavingARunningGameAsks() {
    QFETCH(QString, how);
    QFETCH(bool, confirm);
    auto screen = makeScreen(GameConfig::twoPlayers());
    QSignalSpy left(screen.get(), &GameScreen::left);
    const auto ask = [&] {
      if (how == u"back")
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
      else if (how == u"escape")
        screen->handleBack();
      else if (how == u"close")
        screen->close();
      else
        QTest::mouseClick(screen->restartButton(), Qt::LeftButton);
    };
    tap(*screen, 5, 4);
    tap(*screen, 4, 4);
    const GameState running = screen->controller().state;
    QVERIFY(screen->localGameRunning());
    ask();
    GameConfirmDialog* dialog = screen->confirmDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->keepButton()->text(), QStringLiteral("متابعة اللعب"));
    QCOMPARE(dialog->title(),
             how == u"restart" ? QStringLiteral("مباراة جديدة؟") : QStringLiteral("مغادرة المباراة؟"));
    QVERIFY(screen->isVisible());
    QCOMPARE(left.size(), 0);

    QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->keepButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen->confirmDialog());
    if (!confirm) {
      QCOMPARE(screen->controller().state, running);
      QCOMPARE(left.size(), 0);
      QVERIFY(screen->isVisible());
      return;
    }
    if (how == u"restart") {
      QCOMPARE(screen->controller().state, GameState::initial());
      QCOMPARE(left.size(), 0);
      // A new game has no move yet: the arrow restarts without asking.
      QTest::mouseClick(screen->restartButton(), Qt::LeftButton);
      QVERIFY(!screen->confirmDialog());
      return;
    }
    QCOMPARE(left.size(), 1);
    if (how == u"close") QTRY_VERIFY(!screen->isVisible());
  }

  void nothingIsAskedBeforeTheFirstMoveOrAfterTheEnd() {
    auto screen = makeScreen(GameConfig::twoPlayers());
    QSignalSpy left(screen.get(), &GameScreen::left);
    QTest::mouseClick(screen->restartButton(), Qt::LeftButton);
    QVERIFY(!screen->confirmDialog());
    screen->setPosition(positionOf({{5, 4, 1}, {3, 4, 2}}, 1));
    tap(*screen, 5, 4);
    tap(*screen, 4, 4);
    tap(*screen, 3, 4);
    tap(*screen, 5, 4);  // player 2 takes the last piece
    QVERIFY(screen->controller().isOver());
    QVERIFY(!screen->localGameRunning());
    screen->handleBack();
    QVERIFY(!screen->confirmDialog());
    QCOMPARE(left.size(), 1);
  }

  // A local game left unfinished is kept after every move and offered at the next start of the same kind
  // of game: "إكمالها" brings back the position, the turn and the moves (take back reaches into them);
  // "مباراة جديدة" starts afresh and forgets it.
  void unfinishedGameIsOffered_data() {
    QTest::addColumn<GameMode>("mode");
    QTest::addColumn<bool>("resume");
    QTest::newRow("computer, resumed") << GameMode::humanVsComputer << true;
    QTest::newRow("computer, declined") << GameMode::humanVsComputer << false;
    QTest::newRow("two players, resumed") << GameMode::humanVsHuman << true;
    QTest::newRow("two players, declined") << GameMode::humanVsHuman << false;
  }
  void unfinishedGameIsOffered() {
    QFETCH(GameMode, mode);
    QFETCH(bool, resume);
    const GameConfig config =
        mode == GameMode::humanVsHuman ? GameConfig::twoPlayers() : GameConfig::vsComputer(AiLevel::hard);
    GameState saved;
    std::vector<Move> moves;
    {
      auto screen = makeScreen(config);
      QVERIFY(!screen->confirmDialog());  // nothing to offer yet
      tap(*screen, 5, 4);
      tap(*screen, 4, 4);
      if (mode == GameMode::humanVsComputer) {
        QTRY_COMPARE(screen->controller().state.currentPlayer, 1);
      } else {
        const Move reply = MoveGenerator::allLegalMoves(screen->controller().state, 2).front();
        tap(*screen, reply.fromR, reply.fromC);
        for (const Node& n : reply.path) tap(*screen, n.r, n.c);
      }
      saved = screen->controller().state;
      moves = screen->playedMoves();
      const auto kept = _records->unfinished();
      QVERIFY(kept);
      QCOMPARE(kept->mode,
               mode == GameMode::humanVsHuman ? QStringLiteral("local") : QStringLiteral("computer"));
      QCOMPARE(kept->positions(0).back(), saved);
      // The window is closed in the middle of the game; the game stays kept.
      screen->close();
      QTest::mouseClick(screen->confirmDialog()->confirmButton(), Qt::LeftButton);
    }
    QVERIFY(_records->unfinished());

    // The other kind of local game does not offer it.
    {
      auto other = makeScreen(mode == GameMode::humanVsHuman ? GameConfig::vsComputer(AiLevel::easy)
                                                             : GameConfig::twoPlayers());
      QVERIFY(!other->confirmDialog());
    }

    auto screen = makeScreen(config);
    GameConfirmDialog* dialog = screen->confirmDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->title(), QStringLiteral("مباراة لم تكتمل"));
    QCOMPARE(dialog->keepButton()->text(), QStringLiteral("إكمالها"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("مباراة جديدة"));
    QVERIFY(!dialog->cancelButton());  // it must be answered
    QTest::mouseClick(resume ? dialog->keepButton() : dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen->confirmDialog());
    if (!resume) {
      QCOMPARE(screen->controller().state, GameState::initial());
      QVERIFY(screen->playedMoves().empty());
      QVERIFY(!_records->unfinished());
      return;
    }
    QCOMPARE(screen->controller().state, saved);
    QCOMPARE(screen->controller().plyCount, int(moves.size()));
    QCOMPARE(screen->playedMoves().size(), moves.size());
    for (size_t i = 0; i < moves.size(); ++i) QVERIFY(samePath(screen->playedMoves()[i], moves[i]));
    QVERIFY(!screen->inputLocked());
    if (mode == GameMode::humanVsComputer) {
      screen->takeBack();
      QCOMPARE(screen->controller().state, GameState::initial());
    }
  }

  // A finished local game goes among the records with its moves and result, and is no longer unfinished.
  // Both sides play their first legal move until the game ends (a win or the draw rule).
  void finishedGameIsRecorded() {
    auto screen = makeScreen(GameConfig::twoPlayers());
    while (!screen->controller().isOver()) {
      const GameState& state = screen->controller().state;
      const Move next = MoveGenerator::allLegalMoves(state, state.currentPlayer).front();
      tap(*screen, next.fromR, next.fromC);
      for (const Node& n : next.path) tap(*screen, n.r, n.c);
      if (!screen->controller().isOver()) QVERIFY(_records->unfinished());
    }
    QVERIFY(!_records->unfinished());
    const QList<GameRecord> kept = _records->list();
    QVERIFY(!kept.isEmpty());
    const GameRecord& record = kept.front();
    QCOMPARE(record.mode, QStringLiteral("local"));
    QCOMPARE(record.player1, QStringLiteral("البعرات"));
    const GameController& c = screen->controller();
    QCOMPARE(record.rounds.front().winner, c.isDraw ? 0 : c.winner);
    QCOMPARE(record.positions(0).back(), c.state);
    QCOMPARE(record.rounds.front().moves.size(), screen->playedMoves().size());
  }

  // A game set up from another position (a fixture) is no game of the records.
  void gameFromASetPositionIsNotKept() {
    auto screen = makeScreen(GameConfig::twoPlayers());
    screen->setPosition(positionOf({{5, 4, 1}, {3, 4, 2}}, 1));
    tap(*screen, 5, 4);
    tap(*screen, 4, 4);
    QVERIFY(!_records->unfinished());
    tap(*screen, 3, 4);
    tap(*screen, 5, 4);
    QVERIFY(screen->controller().isOver());
    QVERIFY(_records->list().isEmpty());
  }

  // With "animate_moves" on, the computer's capture chain is shown one landing at a time before it is
  // played; the board takes no taps meanwhile.
  void computerChainPlaysJumpByJump() {
    _animate = true;
    auto screen = makeScreen(GameConfig::vsComputer(AiLevel::medium));
    // The computer (player 2, moving down) must take (3,4) then (5,4).
    const GameState start = positionOf({{3, 4, 1}, {5, 4, 1}, {8, 8, 1}, {2, 4, 2}, {0, 0, 2}}, 2);
    const auto moves = MoveGenerator::allLegalMoves(start, 2);
    QCOMPARE(moves.front().path, (std::vector<Node>{{4, 4}, {6, 4}}));
    std::vector<GameState> shown;
    bool lockedWhileShown = true;
    connect(screen->computerTurn(), &ComputerTurn::moveReady, this, [&] {
      shown.push_back(painterOf(*screen).state);
      lockedWhileShown = lockedWhileShown && screen->inputLocked() && screen->animating();
    });
    screen->setPosition(start);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.empty(), 10000);
    // The first landing only: the second piece still stands, the controller has not played the move yet.
    GameState firstJump = start;
    firstJump.cells[squareOf(2, 4)] = 0;
    firstJump.cells[squareOf(3, 4)] = 0;
    firstJump.cells[squareOf(4, 4)] = 2;
    QCOMPARE(shown.front(), firstJump);
    QVERIFY(lockedWhileShown);
    QCOMPARE(screen->controller().state, start);
    QTRY_COMPARE(screen->controller().state.currentPlayer, 1);
    QVERIFY(!screen->animating());
    QCOMPARE(screen->controller().state.code(6, 4), uint8_t(2));
    QCOMPARE(screen->controller().state.count(1), 1);
  }
};

QTEST_MAIN(TstLocalPlay)
#include "tst_local_play.moc"
