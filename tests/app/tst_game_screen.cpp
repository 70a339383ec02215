// The game screen in local play, driven by taps on the real board widget offscreen. The computer's
// search is replaced by a scripted one where the test must control when (or whether) it answers.

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "elements/board_cache.h"
#include "elements/board_geometry.h"
#include "move_generator.h"
#include "screens/game/computer_turn.h"
#include "screens/game/end_dialog.h"
#include "screens/game/framed_board.h"
#include "screens/game/game_controls.h"
#include "screens/game/game_screen.h"
#include "screens/game/game_texts.h"
#include "screens/game/player_bar.h"
#include "screens/game/turn_indicator.h"
#include "services/local_records.h"
#include "services/notifications_state.h"
#include "services/sound_service.h"
#include "theme.h"

Q_DECLARE_METATYPE(GameMode)
Q_DECLARE_METATYPE(GameState)

namespace {

GameState positionOf(std::initializer_list<std::tuple<int, int, uint8_t>> pieces, int currentPlayer) {
  GameState s;
  s.currentPlayer = currentPlayer;
  for (const auto& [r, c, code] : pieces) s.cells[squareOf(r, c)] = code;
  return s;
}

// Answers each request with the first legal move after `delayMs`, or keeps the answer back for the test
// to deliver (or never) when `hold` is set.
struct ScriptedComputer {
  int delayMs = 100;
  bool hold = false;
  int calls = 0;
  std::vector<std::function<void()>> held;

  ComputerTurn::Runner runner() {
    return [this](const AiRequest& request, QObject* context, ComputerTurn::AiAnswer done) {
      ++calls;
      const auto moves = MoveGenerator::allLegalMoves(request.state, request.side);
      std::optional<Move> move;
      if (!moves.empty()) move = moves.front();
      if (hold) {
        held.push_back([done, move] { done(move); });
        return;
      }
      QTimer::singleShot(delayMs, context, [done, move] { done(move); });
    };
  }
};

}  // namespace

class TstGameScreen : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<SoundService> _sound;
  std::unique_ptr<NotificationsState> _inbox;
  std::unique_ptr<LocalRecords> _records;
  ScriptedComputer _computer;
  std::optional<QString> _gender;
  int _storeNo = 0;

  std::unique_ptr<GameScreen> makeScreen(const GameConfig& config, QSize size = {480, 820}) {
    GameScreenEnv env;
    env.sound = _sound.get();
    env.computer = _computer.runner();
    env.notifications = _inbox.get();
    env.records = _records.get();
    env.identity = [this] {
      Identity id;
      id.name = QStringLiteral("سالم");
      id.gender = _gender;
      return std::optional<Identity>(id);
    };
    auto screen = std::make_unique<GameScreen>(config, env);
    screen->resize(size);
    screen->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return screen;
  }

  static QPoint pointOf(GameScreen& screen, int r, int c) {
    FramedBoardView* board = screen.boardArea()->board();
    const QRectF rect = board->boardRect();
    const BoardGeometry g = BoardGeometry::forCanvas(rect.size(), screen.flipBoard());
    return (rect.topLeft() + g.pointOf(r, c)).toPoint();
  }

  static void tap(GameScreen& screen, int r, int c) {
    QTest::mouseClick(screen.boardArea()->board(), Qt::LeftButton, {}, pointOf(screen, r, c));
  }

  int moveSounds() const { return _sound->movePool() ? _sound->movePool()->busyCount() : -1; }
  int captureSounds() const { return _sound->capturePool() ? _sound->capturePool()->busyCount() : -1; }

 private slots:
  void initTestCase() { registerTazraFonts(); }

  void init() {
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    _sound = std::make_unique<SoundService>(
        PreferenceStore::file(_dir->filePath(QStringLiteral("prefs%1.ini").arg(++_storeNo))));
    QVERIFY(_sound->movePool() && _sound->capturePool());
    _inbox = std::make_unique<NotificationsState>();
    _records = std::make_unique<LocalRecords>(_dir->filePath(QStringLiteral("records")));
    _computer = ScriptedComputer{};
    _gender.reset();
  }

  // Two players on one device: both sides move by taps, the indicator alternates, and the capture of the
  // last piece ends the game with the win dialog and its jingle; "لعبة جديدة" starts again from the start.
  void twoPlayerGameToTheEndDialog() {
    auto screen = makeScreen(GameConfig::twoPlayers());
    QSignalSpy shown(screen.get(), &GameScreen::endDialogShown);
    screen->setPosition(positionOf({{5, 4, 1}, {3, 4, 2}}, 1));
    QCOMPARE(screen->turnIndicator()->text(), QStringLiteral("دور البعرات"));
    QVERIFY(screen->bottomBar()->isActive() && !screen->topBar()->isActive());
    QCOMPARE(screen->bottomBar()->name(), QStringLiteral("البعرات"));
    QCOMPARE(screen->topBar()->name(), QStringLiteral("العيدان"));

    tap(*screen, 5, 4);
    QCOMPARE(screen->controller().selectedR, std::optional<int>(5));
    tap(*screen, 4, 4);
    QCOMPARE(screen->controller().state.currentPlayer, 2);
    QCOMPARE(moveSounds(), 1);
    QCOMPARE(screen->turnIndicator()->text(), QStringLiteral("دور العيدان"));
    QVERIFY(screen->topBar()->isActive() && !screen->bottomBar()->isActive());
    QVERIFY(!screen->inputLocked());

    // Player 2 must take: (3,4) jumps (4,4) and lands on (5,4); player 1 has nothing left.
    tap(*screen, 3, 4);
    QVERIFY(screen->controller().targetsAreCaptures());
    tap(*screen, 5, 4);
    QCOMPARE(captureSounds(), 1);
    QCOMPARE(screen->controller().winner, 2);
    QCOMPARE(screen->bottomBar()->count(), 0);
    QVERIFY(screen->inputLocked());
    QVERIFY(_sound->jinglePlayer()->isPlaying());

    QTRY_COMPARE(shown.size(), 1);
    EndDialog* dialog = screen->endDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->title(), QStringLiteral("🏆 فاز العيدان"));
    QCOMPARE(dialog->text(), QStringLiteral("فوز خاطف! عبقرية نادرة"));
    QCOMPARE(dialog->menuButton()->text(), QStringLiteral("القائمة"));
    QVERIFY(dialog->newGameButton());
    QCOMPARE(dialog->newGameButton()->text(), QStringLiteral("لعبة جديدة"));

    // A tap outside the card does not close the dialog, and the board below takes no taps.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(screen->endDialog());

    QTest::mouseClick(dialog->newGameButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen->endDialog());
    QCOMPARE(screen->controller().state, GameState::initial());
    QCOMPARE(screen->controller().winner, 0);
    QCOMPARE(screen->turnIndicator()->text(), QStringLiteral("دور البعرات"));
    QCOMPARE(screen->bottomBar()->count(), 40);
    tap(*screen, 5, 4);
    tap(*screen, 4, 4);
    QCOMPARE(screen->controller().state.currentPlayer, 2);
  }

  // The computer answers after 100 ms; its move still waits for the minimum think time, is previewed
  // (origin selected, destination offered) and only then played. Meanwhile the board and the restart
  // button take no input and the indicator shows the spinner.
  void computerMoveIsShownThenPlayed() {
    auto screen = makeScreen(GameConfig::vsComputer(AiLevel::hard));
    QCOMPARE(screen->bottomBar()->name(), QStringLiteral("أنت"));
    QCOMPARE(screen->topBar()->name(), QStringLiteral("الكمبيوتر"));
    QCOMPARE(screen->turnIndicator()->text(), QStringLiteral("دورك"));
    QCOMPARE(_computer.calls, 0);  // player 1 starts: the computer is not due

    QElapsedTimer clock;
    clock.start();
    tap(*screen, 5, 4);
    tap(*screen, 4, 4);
    QCOMPARE(_computer.calls, 1);
    QVERIFY(screen->aiThinking());
    QVERIFY(screen->inputLocked());
    QCOMPARE(screen->turnIndicator()->text(), QStringLiteral("الكمبيوتر يفكّر…"));
    QVERIFY(screen->turnIndicator()->spinnerShown());
    QVERIFY(!screen->restartButton()->isEnabled());
    QVERIFY(screen->topBar()->isActive());

    const GameState before = screen->controller().state;
    tap(*screen, 5, 2);  // one of the player's own men
    QVERIFY(!screen->controller().selectedR);
    QTest::mouseClick(screen->restartButton(), Qt::LeftButton);
    QCOMPARE(screen->controller().state, before);
    QVERIFY(screen->aiThinking());

    const Move expected = MoveGenerator::allLegalMoves(before, 2).front();
    QTRY_VERIFY_WITH_TIMEOUT(screen->controller().selectedR.has_value(), 5000);
    const qint64 previewAt = clock.elapsed();
    QVERIFY2(previewAt >= ComputerTurn::kMinThinkMs, qPrintable(QString::number(previewAt)));
    QCOMPARE(screen->controller().selectedR, std::optional<int>(expected.fromR));
    QCOMPARE(screen->controller().selectedC, std::optional<int>(expected.fromC));
    const std::vector<Node> offered{Node{expected.toR, expected.toC}};
    QVERIFY(screen->controller().highlightedTargets() == offered);
    QCOMPARE(screen->controller().state, before);  // shown, not yet played
    QVERIFY(screen->aiThinking());

    QTRY_COMPARE_WITH_TIMEOUT(screen->controller().state.currentPlayer, 1, 5000);
    QVERIFY(clock.elapsed() >= ComputerTurn::kMinThinkMs + ComputerTurn::kPreviewMs);
    QVERIFY(!screen->aiThinking());
    QVERIFY(screen->controller().lastMove);
    QCOMPARE(screen->controller().lastMove->fromR, expected.fromR);
    QCOMPARE(screen->controller().lastMove->toC, expected.toC);
    // The computer's reply to a move into the centre may well be a capture.
    QCOMPARE(moveSounds(), expected.isCapture() ? 1 : 2);
    QCOMPARE(captureSounds(), expected.isCapture() ? 1 : 0);
    QCOMPARE(screen->turnIndicator()->text(), QStringLiteral("دورك"));
    QVERIFY(!screen->turnIndicator()->spinnerShown());
    QVERIFY(screen->restartButton()->isEnabled());
    QVERIFY(!screen->inputLocked());
    QCOMPARE(_computer.calls, 1);
  }

  // A restart while the computer is thinking drops its answer when it finally arrives.
  void restartDiscardsTheLateAnswer() {
    _computer.hold = true;
    auto screen = makeScreen(GameConfig::vsComputer(AiLevel::medium));
    tap(*screen, 5, 4);
    tap(*screen, 4, 4);
    QVERIFY(screen->aiThinking());
    QCOMPARE(_computer.held.size(), std::size_t(1));

    screen->restart();
    QVERIFY(!screen->aiThinking());
    QCOMPARE(screen->controller().state, GameState::initial());
    _computer.held.front()();
    QTest::qWait(ComputerTurn::kMinThinkMs + ComputerTurn::kPreviewMs + 100);
    QCOMPARE(screen->controller().state, GameState::initial());
    QVERIFY(!screen->controller().selectedR);
    QVERIFY(!screen->controller().lastMove);
    QVERIFY(!screen->aiThinking());
    QCOMPARE(moveSounds(), 1);

    // The next computer turn is answered as usual.
    _computer.hold = false;
    tap(*screen, 5, 4);
    tap(*screen, 4, 4);
    QTRY_COMPARE_WITH_TIMEOUT(screen->controller().state.currentPlayer, 1, 5000);
    QCOMPARE(screen->controller().plyCount, 2);
  }

  // Leaving the screen, or destroying it, while the computer thinks: the answer is dropped, nothing runs.
  void closedScreenDropsTheAnswer_data() {
    QTest::addColumn<bool>("destroy");
    QTest::newRow("left") << false;
    QTest::newRow("destroyed") << true;
  }
  void closedScreenDropsTheAnswer() {
    QFETCH(bool, destroy);
    _computer.hold = true;
    auto screen = makeScreen(GameConfig::vsComputer(AiLevel::easy));
    QSignalSpy left(screen.get(), &GameScreen::left);
    tap(*screen, 5, 4);
    tap(*screen, 4, 4);
    QCOMPARE(_computer.held.size(), std::size_t(1));
    const GameState before = screen->controller().state;
    // The game is running: leaving is confirmed first.
    QTest::mouseClick(screen->backButton(), Qt::LeftButton);
    QVERIFY(screen->confirmDialog());
    QTest::mouseClick(screen->confirmDialog()->confirmButton(), Qt::LeftButton);
    QCOMPARE(left.size(), 1);
    if (destroy) screen.reset();
    _computer.held.front()();
    QTest::qWait(ComputerTurn::kMinThinkMs + ComputerTurn::kPreviewMs + 100);
    if (!destroy) {
      QCOMPARE(screen->controller().state, before);
      QVERIFY(!screen->controller().selectedR);
    }
    QCOMPARE(moveSounds(), 1);
  }

  // The real background worker answers at the easiest strength and the screen stays responsive while it
  // works: its own timers keep running.
  void backgroundWorkerPlaysARealMove() {
    GameScreenEnv env;
    env.sound = _sound.get();
    env.notifications = _inbox.get();
    env.records = _records.get();
    env.identity = [] { return std::optional<Identity>(Identity{}); };
    GameScreen screen(GameConfig::vsComputer(AiLevel::easy), env);
    screen.resize(480, 820);
    screen.show();
    QCoreApplication::processEvents();
    tap(screen, 5, 4);
    tap(screen, 4, 4);
    QVERIFY(screen.aiThinking());
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    QTRY_COMPARE_WITH_TIMEOUT(screen.controller().state.currentPlayer, 1, 15000);
    QVERIFY(ticks >= 5);
    QCOMPARE(screen.controller().plyCount, 2);
  }

  // The computer takes the player's last piece: the loss dialog, and no jingle.
  void computerWinShowsTheLossDialog() {
    auto screen = makeScreen(GameConfig::vsComputer(AiLevel::hard));
    QSignalSpy shown(screen.get(), &GameScreen::endDialogShown);
    screen->setPosition(positionOf({{5, 4, 1}, {3, 4, 2}}, 1));
    tap(*screen, 5, 4);
    tap(*screen, 4, 4);
    QTRY_VERIFY_WITH_TIMEOUT(screen->controller().isOver(), 5000);
    QCOMPARE(screen->controller().winner, 2);
    QCOMPARE(captureSounds(), 1);
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(screen->endDialog()->title(), QStringLiteral("🙁 فاز الكمبيوتر"));
    QCOMPARE(screen->endDialog()->text(), QStringLiteral("حظًّا أوفر في المرة القادمة"));
    QVERIFY(!_sound->jinglePlayer()->isPlaying());
    QVERIFY(screen->endDialog()->newGameButton());

    // "القائمة" closes the dialog and leaves the screen.
    QSignalSpy left(screen.get(), &GameScreen::left);
    QTest::mouseClick(screen->endDialog()->menuButton(), Qt::LeftButton);
    QCOMPARE(left.size(), 1);
  }

  // Behind the end dialog the indicator gives the result, no longer a turn, and the side to move (the one
  // that lost, or would have moved next in a draw) keeps its highlighted bar.
  void gameOverShowsTheResult_data() {
    QTest::addColumn<GameMode>("mode");
    QTest::addColumn<GameState>("position");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<int>("lit");
    const auto vsAi = GameMode::humanVsComputer;
    const auto two = GameMode::humanVsHuman;
    const GameState onlySticks = positionOf({{3, 4, 2}}, 1);
    const GameState onlyPellets = positionOf({{5, 4, 1}}, 2);
    // Player 1's last man on (8,1) is shut in by the men on (7,1) and (6,1).
    const GameState blocked = positionOf({{8, 1, 1}, {7, 1, 2}, {6, 1, 2}}, 1);
    const GameState quiet = positionOf({{5, 4, 1}, {1, 4, 2}}, 2);
    QTest::newRow("computer took everything") << vsAi << onlySticks << false << "فاز الكمبيوتر" << 1;
    QTest::newRow("player took everything") << vsAi << onlyPellets << false << "فُزت!" << 2;
    QTest::newRow("computer blocked the player") << vsAi << blocked << false << "فاز الكمبيوتر" << 1;
    QTest::newRow("sticks won") << two << onlySticks << false << "فاز العيدان" << 1;
    QTest::newRow("pellets won") << two << onlyPellets << false << "فازت البعرات" << 2;
    QTest::newRow("draw") << two << quiet << true << "تعادل" << 2;
  }
  void gameOverShowsTheResult() {
    QFETCH(GameMode, mode);
    QFETCH(GameState, position);
    QFETCH(bool, drawn);
    QFETCH(QString, indicator);
    QFETCH(int, lit);
    auto screen = makeScreen(mode == GameMode::humanVsHuman ? GameConfig::twoPlayers()
                                                            : GameConfig::vsComputer(AiLevel::easy));
    QSignalSpy shown(screen.get(), &GameScreen::endDialogShown);
    if (drawn) screen->controller().quietPlies = 40;
    screen->setPosition(position);
    QVERIFY(screen->controller().isOver());
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(screen->turnIndicator()->text(), indicator);
    QVERIFY(!screen->turnIndicator()->spinnerShown());
    PlayerBar* litBar = screen->bottomBar()->player() == lit ? screen->bottomBar() : screen->topBar();
    PlayerBar* darkBar = litBar == screen->bottomBar() ? screen->topBar() : screen->bottomBar();
    QVERIFY(litBar->isActive());
    QVERIFY(!darkBar->isActive());
    QVERIFY(_computer.calls == 0);
  }

  // The board's rendered pictures live as long as the game screen and no longer.
  void closingTheScreenFreesTheBoardPictures() {
    auto screen = makeScreen(GameConfig::twoPlayers());
    tap(*screen, 5, 4);
    screen->grab();
    QVERIFY(BoardCache::instance().bytes() > 0);
    screen.reset();
    QCOMPARE(BoardCache::instance().bytes(), qsizetype(0));
  }

  // The end dialog's words for every local result.
  void outcomeTexts_data() {
    QTest::addColumn<GameMode>("mode");
    QTest::addColumn<int>("winner");
    QTest::addColumn<bool>("draw");
    QTest::addColumn<bool>("blockade");
    QTest::addColumn<int>("plies");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("jingle");
    const auto vsAi = GameMode::humanVsComputer;
    const auto two = GameMode::humanVsHuman;
    const QString draw = QStringLiteral("مباراة متكافئة لم تُحسَم — تعادلتما!");
    QTest::newRow("draw vs computer")
        << vsAi << 0 << true << false << 80 << QStringLiteral("🤝 تعادل") << draw << false;
    QTest::newRow("draw two players")
        << two << 0 << true << false << 80 << QStringLiteral("🤝 تعادل") << draw << false;
    QTest::newRow("computer won") << vsAi << 2 << false << false << 10
                                  << QStringLiteral("🙁 فاز الكمبيوتر")
                                  << QStringLiteral("حظًّا أوفر في المرة القادمة") << false;
    QTest::newRow("player won fast") << vsAi << 1 << false << false << 10 << QStringLiteral("🏆 فُزت!")
                                     << QStringLiteral("فوز خاطف! عبقرية نادرة") << true;
    QTest::newRow("player won by blockade") << vsAi << 1 << false << true << 60 << QStringLiteral("🏆 فُزت!")
                                            << QStringLiteral("فوز استراتيجي! أحكمت الطوق") << true;
    QTest::newRow("player won late") << vsAi << 1 << false << false << 60 << QStringLiteral("🏆 فُزت!")
                                     << QStringLiteral("أحسنت! النصر حليفك") << true;
    QTest::newRow("pellets won") << two << 1 << false << false << 60 << QStringLiteral("🏆 فازت البعرات")
                                 << QStringLiteral("أحسنت! النصر حليفك") << true;
    QTest::newRow("sticks won by blockade")
        << two << 2 << false << true << 60 << QStringLiteral("🏆 فاز العيدان")
        << QStringLiteral("فوز استراتيجي! أحكمت الطوق") << true;
  }
  void outcomeTexts() {
    QFETCH(GameMode, mode);
    QFETCH(int, winner);
    QFETCH(bool, draw);
    QFETCH(bool, blockade);
    QFETCH(int, plies);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, jingle);
    GameController c;
    // The winner keeps a few men; the loser is blocked or gone.
    c.state = positionOf({{8, 0, uint8_t(winner ? winner : 1)}, {8, 2, uint8_t(winner ? winner : 1)}}, 1);
    c.winner = winner;
    c.isDraw = draw;
    c.wonByBlockade = blockade;
    c.plyCount = plies;
    QCOMPARE(localOutcome(mode, c), (GameOutcome{title, text, jingle}));
  }

  // The screen's sound switch mutes this session only; muted, neither moves nor the jingle sound.
  void soundSwitchMutesTheSessionOnly() {
    auto screen = makeScreen(GameConfig::twoPlayers());
    ControlTile* tile = screen->soundTile();
    QCOMPARE(tile->label(), QStringLiteral("الصوت"));
    QVERIFY(tile->isActive());
    QTest::mouseClick(tile, Qt::LeftButton);
    QVERIFY(_sound->muted());
    QCOMPARE(tile->label(), QStringLiteral("مكتوم"));
    QCOMPARE(tile->iconName(), QStringLiteral("volume_off"));
    QVERIFY(!tile->isActive());
    const QString store = _dir->filePath(QStringLiteral("prefs%1.ini").arg(_storeNo));
    QVERIFY(!PreferenceStore::file(store).value(SoundService::kMutedKey).isValid());

    screen->setPosition(positionOf({{5, 4, 1}, {3, 4, 2}}, 1));
    tap(*screen, 5, 4);
    tap(*screen, 4, 4);
    tap(*screen, 3, 4);
    tap(*screen, 5, 4);
    QVERIFY(screen->controller().isOver());
    QCOMPARE(moveSounds(), 0);
    QCOMPARE(captureSounds(), 0);
    QVERIFY(!_sound->jinglePlayer()->isPlaying());

    QTest::mouseClick(tile, Qt::LeftButton);
    QVERIFY(!_sound->muted());
    QCOMPARE(tile->label(), QStringLiteral("الصوت"));
  }

  // The player's gender sign sits on the local player's bar against the computer only.
  void genderSignOnlyAgainstTheComputer() {
    _gender = QStringLiteral("female");
    auto vsAi = makeScreen(GameConfig::vsComputer(AiLevel::easy));
    auto two = makeScreen(GameConfig::twoPlayers());
    // Same bars, same names' widths: the one with the sign paints pink pixels.
    auto pinkPixels = [](PlayerBar* bar) {
      const QImage img = bar->grab().toImage();
      int n = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
          const QColor c = img.pixelColor(x, y);
          if (c.red() > 200 && c.green() < 140 && c.blue() > 110) ++n;
        }
      return n;
    };
    QVERIFY(pinkPixels(vsAi->bottomBar()) > 10);
    QCOMPARE(pinkPixels(two->bottomBar()), 0);
    QCOMPARE(pinkPixels(vsAi->topBar()), 0);
  }

  // Narrow windows stack everything; wide ones put the indicator and controls in a 340-wide side panel.
  void layoutFollowsTheWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("wide");
    QTest::newRow("phone") << QSize(400, 800) << false;
    QTest::newRow("desktop") << QSize(1280, 720) << true;
  }
  void layoutFollowsTheWindow() {
    QFETCH(QSize, size);
    QFETCH(bool, wide);
    auto screen = makeScreen(GameConfig::twoPlayers(), size);
    QCOMPARE(screen->isWideLayout(), wide);
    BoardArea* area = screen->boardArea();
    QCOMPARE(area->inset(), wide ? GameScreen::kWideInset : GameScreen::kNarrowInset);
    const QRect board = area->board()->geometry().translated(area->pos());
    QCOMPARE(board.width(), board.height());
    QVERIFY(board.width() >= 280);
    const QRect top = screen->topBar()->geometry();
    const QRect bottom = screen->bottomBar()->geometry();
    const QRect indicator = screen->turnIndicator()->geometry();
    QVERIFY(top.bottom() <= board.top() && board.bottom() <= bottom.top());
    if (wide) {
      QCOMPARE(top.width(), board.width());
      QVERIFY(indicator.right() < board.left());
      QCOMPARE(indicator.width(), GameScreen::kSidePanelWidth);
      QVERIFY(screen->soundTile()->geometry().right() < board.left());
    } else {
      QVERIFY(bottom.bottom() <= indicator.top());
      QVERIFY(indicator.bottom() <= screen->soundTile()->geometry().top());
      QVERIFY(screen->soundTile()->geometry().bottom() <= size.height());
    }
  }
};

QTEST_MAIN(TstGameScreen)
#include "tst_game_screen.moc"
