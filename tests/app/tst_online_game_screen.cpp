// The online game screen's own handling of server messages, each delivered on the session's message
// stream as the connection would: moves of the opponent and the echo of ours, the server's position,
// rounds, endings, the countdown, the away and reconnection banners, other games' messages, moves that
// do not fit the board, wrong JSON types, chat, flying reactions and gifts, the friend badge and leaving.
// Sending gifts is tst_online_gifts; the same screen against the real server is tst_online_game_server.
#include <QJsonDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "elements/outside_text.h"
#include "messenger.h"
#include "move_generator.h"
#include "navigator.h"
#include "screens/game/end_dialog.h"
#include "screens/game/friend_badge.h"
#include "screens/game/game_controls.h"
#include "screens/game/online_fx/chat_sheet.h"
#include "screens/game/online_fx/flight_layer.h"
#include "screens/game/online_fx/gift_burst.h"
#include "screens/game/online_fx/reaction_bar.h"
#include "screens/game/online_game_screen.h"
#include "screens/game/online_overlays.h"
#include "screens/game/online_texts.h"
#include "screens/game/player_bar.h"
#include "screens/game/series_bar.h"
#include "screens/game/turn_indicator.h"
#include "services/app_session.h"
#include "services/recent_opponents.h"
#include "services/sound_service.h"

namespace {

// Qt's fromJson returns a null document for malformed text, and object() on it is empty, so a typo
// in a literal here behaves like the message {} rather than failing the test.
QJsonObject json(const QString& text) {
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Compact text so the move can be spliced into the raw-string message literals, for example
// between "move": and the closing brace of a move_applied message.
QString moveJsonText(const Move& m) {
  return QString::fromUtf8(QJsonDocument(m.toJson()).toJson(QJsonDocument::Compact));
}

// Any legal move will do for these tests; front() needs the side to move to have at least one
// legal move, which each position used here has.
Move firstMove(const GameState& s) {
  return MoveGenerator::allLegalMoves(s, s.currentPlayer).front();
}

// Takes the state by value, so the caller's position is untouched. It then hands the turn over the
// way the screen is expected to: 3 - 1 gives 2 and 3 - 2 gives 1. A QCOMPARE against it therefore
// checks both the board and whose turn it is.
GameState after(GameState s, const Move& m) {
  MoveGenerator::applyMove(s, m);
  s.currentPlayer = 3 - s.currentPlayer;
  return s;
}

}  // namespace

// Each slot builds a fresh screen through open(), while the sound service and the session are
// shared by every slot for the whole run. Anything a slot leaves in the session, such as the
// friends list, is seen by the slots after it.
class TstOnlineGameScreen : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  // Created once in initTestCase and handed to every screen through GameScreenEnv.
  std::unique_ptr<SoundService> _sound;
  // Owns the online service whose messages and connection signals the tests emit by hand.
  std::unique_ptr<AppSession> _session;
  // Kept here so open(), cleanup() and cleanupTestCase() can destroy the previous screen.
  std::unique_ptr<OnlineGameScreen> _screen;

  // The defaults give player 1, one round and no clock (0 seconds per move). youStart follows from
  // the player: only player 1 starts. The game id "g1" is what the message filtering rows are
  // matched against, and the public id is what the friend badge and the recent opponents list use.
  GameConfig config(int yourPlayer = 1, int rounds = 1, int secondsPerMove = 0) {
    GameConfig c(GameMode::online);
    c.yourPlayer = yourPlayer;
    c.youStart = yourPlayer == 1;
    c.rounds = rounds;
    c.secondsPerMove = secondsPerMove;
    c.opponentName = QStringLiteral("بدر");
    c.opponentPublicId = QStringLiteral("TZ-OPP001");
    c.gameId = QStringLiteral("g1");
    return c;
  }

  // The old screen is destroyed before the new one is built, so only one screen is alive when a
  // message is delivered. show() is needed because several checks read isVisible().
  OnlineGameScreen* open(const GameConfig& c) {
    _screen.reset();
    GameScreenEnv env;
    env.sound = _sound.get();
    _screen = std::make_unique<OnlineGameScreen>(c, _session.get(), env);
    _screen->resize(420, 820);
    _screen->show();
    return _screen.get();
  }

  // Emits the session's own messages signal, the path a server message takes, so the screen
  // handles it exactly as it would a real one.
  void deliver(const QJsonObject& m) { emit _session->online().messages(m); }
  void deliver(const QString& text) { deliver(json(text)); }

 private slots:
  // Every preference file lives in the temporary directory, so a run reads and writes nothing
  // outside it.
  void initTestCase() {
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath("shared.ini")));
    _sound = std::make_unique<SoundService>(PreferenceStore::file(_dir.filePath("sound.ini")),
                                            QStringLiteral(":/no-sounds"));
    // Never connected: requests are dropped, the messages come from the test.
    _session = std::make_unique<AppSession>(IdentityService(PreferenceStore::file(_dir.filePath("me.ini"))));
    _session->online().setServerHost(QStringLiteral("127.0.0.1:1"));
  }

  // Runs after each slot, so no screen from one test is still listening when the next test emits
  // signals. cleanupTestCase does the same while the session the screen points to still exists.
  void cleanup() { _screen.reset(); }
  void cleanupTestCase() { _screen.reset(); }

  // Opening alone must record the opponent: the check on RecentOpponents expects the configured
  // public id at the head of the list. The room id set here is shown by the room banner under its
  // display name.
  void opensFacingTheOpponent() {
    GameConfig c = config();
    c.room = QStringLiteral("room_oasis");
    c.opponentTitle = QStringLiteral("<b>bold</b>");
    auto* s = open(c);
    QCOMPARE(s->bottomBar()->player(), 1);
    QCOMPARE(s->bottomBar()->name(), QStringLiteral("أنت"));
    QCOMPARE(s->topBar()->name(), QStringLiteral("بدر"));
    QVERIFY(s->topBar()->leadingWidget() && s->bottomBar()->leadingWidget());
    QCOMPARE(s->turnIndicator()->text(), QStringLiteral("دورك"));
    QCOMPARE(s->friendBadge()->look(), FriendBadge::Look::add);
    QVERIFY(!s->seriesBar()->isVisibleTo(s));  // one round, no clock
    QVERIFY(s->roomBanner());
    QCOMPARE(s->roomBanner()->roomName(), QStringLiteral("مجلس الواحة"));
    QCOMPARE(RecentOpponents().load().first().publicId, QStringLiteral("TZ-OPP001"));
    // Voice starts off: the microphone tile offers to join, the opponent's tile waits for voice.
    QCOMPARE(s->voiceTile()->label(), QStringLiteral("صوت"));
    QVERIFY(s->voiceTile()->isVisibleTo(s));
    QVERIFY(!s->opponentVoiceTile()->isVisibleTo(s));
  }

  // As player 2 the board is flipped. The first legal move belongs to player 1, so tapping its
  // source before the opponent has moved must select nothing. Once move_applied arrives with
  // byPlayer 1, the state equals after(initial, theirs) with player 2 to move, and a tap then
  // selects.
  void secondPlayerWaitsForTheFirstMove() {
    auto* s = open(config(2));
    QVERIFY(s->flipBoard());
    QCOMPARE(s->bottomBar()->player(), 2);
    QCOMPARE(s->turnIndicator()->text(), onlineTurnText(false, QStringLiteral("بدر")));
    const Move theirs = firstMove(GameState::initial());
    s->tapNode(theirs.fromR, theirs.fromC);
    QVERIFY(!s->controller().selectedR);
    deliver(R"({"type":"move_applied","byPlayer":1,"move":)" + moveJsonText(theirs) + "}");
    QCOMPARE(s->controller().state, after(GameState::initial(), theirs));
    QCOMPARE(s->turnIndicator()->text(), QStringLiteral("دورك"));
    const Move mine = firstMove(s->controller().state);
    s->tapNode(mine.fromR, mine.fromC);
    QVERIFY(s->controller().selectedR);
  }

  // Two taps play our move locally. The server's echo carries byPlayer 1, which is our own player,
  // so the board must neither change again nor enter the waiting-for-state mode that a misfit move
  // would start.
  void echoOfOwnMoveChangesNothing() {
    auto* s = open(config(1));
    const Move mine = firstMove(GameState::initial());
    s->tapNode(mine.fromR, mine.fromC);
    s->tapNode(mine.toR, mine.toC);
    const GameState played = s->controller().state;
    QCOMPARE(played, after(GameState::initial(), mine));
    deliver(R"({"type":"move_applied","byPlayer":1,"move":)" + moveJsonText(mine) + "}");
    QCOMPARE(s->controller().state, played);
    QVERIFY(!s->awaitingState());
  }

  // Each fragment ends with a comma so it splices in before "byPlayer". The empty row leaves the
  // id out, and that message is still applied. A numeric id is treated as another game.
  void messagesOfOtherGamesAreIgnored_data() {
    QTest::addColumn<QString>("gameId");
    QTest::addColumn<bool>("applied");
    QTest::newRow("this game") << R"("gameId":"g1",)" << true;
    QTest::newRow("no id") << QString() << true;
    QTest::newRow("another game") << R"("gameId":"g2",)" << false;
    QTest::newRow("another type") << R"("gameId":1,)" << false;
  }

  // The same fragment is checked on a move and on game_over. For the rejected rows the board stays
  // initial and the game does not end.
  void messagesOfOtherGamesAreIgnored() {
    QFETCH(QString, gameId);
    QFETCH(bool, applied);
    auto* s = open(config(2));
    const Move theirs = firstMove(GameState::initial());
    deliver(R"({"type":"move_applied",)" + gameId + R"("byPlayer":1,"move":)" + moveJsonText(theirs) + "}");
    QCOMPARE(s->controller().state == GameState::initial(), !applied);
    deliver(R"({"type":"game_over",)" + gameId + R"("winner":2,"reason":"resign"})");
    QCOMPARE(s->onlineEnded(), applied);
  }

  // Each row is a move_applied for player 1 that the local rules cannot play on the initial board.
  // Some rows omit path or captured altogether.
  void moveThatDoesNotFitIsNotPlayed_data() {
    QTest::addColumn<QString>("move");
    QTest::newRow("from an empty node") << R"({"fromR":4,"fromC":4,"toR":3,"toC":4,"path":[[3,4]]})";
    QTest::newRow("off the board") << R"({"fromR":12,"fromC":4,"toR":3,"toC":4})";
    QTest::newRow("the local side's piece") << R"({"fromR":3,"fromC":4,"toR":4,"toC":4,"path":[[4,4]]})";
    QTest::newRow("a jump over nothing") << R"({"fromR":3,"fromC":4,"toR":5,"toC":4,"captured":[[4,4]]})";
  }

  // A rejected move leaves the board as it was and starts waiting for the server. The state
  // message then carries the position after the first legal move with currentPlayer 2; since we
  // are player 2, the board is replaced, the waiting ends and the indicator shows our turn.
  void moveThatDoesNotFitIsNotPlayed() {
    QFETCH(QString, move);
    auto* s = open(config(2));
    deliver(R"({"type":"move_applied","byPlayer":1,"move":)" + move + "}");
    QCOMPARE(s->controller().state, GameState::initial());
    QVERIFY(s->awaitingState());
    // The server's position replaces the board.
    const GameState server = after(GameState::initial(), firstMove(GameState::initial()));
    QJsonObject state{{"type", "state"}, {"board", server.toBoardJson()}, {"currentPlayer", 2}};
    deliver(state);
    QCOMPARE(s->controller().state, server);
    QVERIFY(!s->awaitingState());
    QCOMPARE(s->turnIndicator()->text(), QStringLiteral("دورك"));
  }

  // Every row has one field of the wrong JSON type or shape, or lacks its type entirely.
  void wrongJsonTypesChangeNothing_data() {
    QTest::addColumn<QString>("message");
    QTest::newRow("byPlayer text") << R"({"type":"move_applied","byPlayer":"1","move":{"fromR":2}})";
    QTest::newRow("move a list") << R"({"type":"move_applied","byPlayer":1,"move":[2,4]})";
    QTest::newRow("board an object") << R"({"type":"state","board":{"a":1},"currentPlayer":1})";
    QTest::newRow("board short") << R"({"type":"state","board":[[1,2]],"currentPlayer":1})";
    QTest::newRow("currentPlayer text") << R"({"type":"state","board":[],"currentPlayer":"2"})";
    QTest::newRow("round text") << R"({"type":"round_start","round":"2","youStart":true})";
    QTest::newRow("scores text") << R"({"type":"round_over","roundWinner":1,"scoreP1":"1","scoreP2":0})";
    QTest::newRow("winner text") << R"({"type":"game_over","winner":"1","reason":"win"})";
    QTest::newRow("winner fraction") << R"({"type":"game_over","winner":1.5,"reason":"win"})";
    QTest::newRow("seconds text") << R"({"type":"opponent_away","seconds":"30"})";
    QTest::newRow("amount text") << R"({"type":"gift_recv","giftId":"oud","amount":"lots"})";
    QTest::newRow("emoji object") << R"({"type":"reaction","emoji":{"x":1}})";
    QTest::newRow("type a number") << R"({"type":7,"winner":1})";
    QTest::newRow("nothing") << R"({})";
  }

  // Opened with 3 rounds and 15 seconds per move, so the round, the scores, the clock state, the
  // away flag and the gift burst all have a value that a wrongly accepted message could change.
  void wrongJsonTypesChangeNothing() {
    QFETCH(QString, message);
    auto* s = open(config(2, 3, 15));
    deliver(message);
    QCOMPARE(s->controller().state, GameState::initial());
    QVERIFY(!s->onlineEnded());
    QCOMPARE(s->round(), 1);
    QCOMPARE(s->myScore() + s->opponentScore(), 0);
    QVERIFY(!s->opponentAway());
    QVERIFY(!s->giftBurst()->isShowing());
  }

  // Our move is on the board when round_start arrives. youStart false means the board goes back to
  // the initial position with player 2 to move. We are player 1, so scoreP2 1 is the opponent's
  // score, and the series bar shows round 2 of 3 with "0 - 1".
  void roundStartResetsTheBoard() {
    auto* s = open(config(1, 3, 0));
    const Move mine = firstMove(GameState::initial());
    s->tapNode(mine.fromR, mine.fromC);
    s->tapNode(mine.toR, mine.toC);
    deliver(R"({"type":"round_start","round":2,"youStart":false,"scoreP1":0,"scoreP2":1})");
    GameState expected = GameState::initial();
    expected.currentPlayer = 2;
    QCOMPARE(s->controller().state, expected);
    QCOMPARE(s->round(), 2);
    QCOMPARE(s->opponentScore(), 1);
    QCOMPARE(s->floatBubble()->text(), QStringLiteral("الجولة 2"));
    QCOMPARE(s->seriesBar()->roundText(), QStringLiteral("الجولة 2/3"));
    QCOMPARE(s->seriesBar()->scoreText(), QStringLiteral("0 - 1"));
  }

  // notices() opens as player 2, so roundWinner 2 is our win, roundWinner 1 our loss, and a
  // move_timeout for player 2 is our own time running out. Chat shows the sender isolated ahead of
  // the text.
  void notices_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("notice");
    QTest::newRow("drawn round") << R"({"type":"round_over","roundWinner":0})"
                                 << "تعادل الجولة";
    QTest::newRow("round won") << R"({"type":"round_over","roundWinner":2})"
                               << "فزت بالجولة 🎉";
    QTest::newRow("round lost") << R"({"type":"round_over","roundWinner":1})"
                                << "خسرت الجولة";
    QTest::newRow("my time") << R"({"type":"move_timeout","player":2})"
                             << "⏱ انتهى وقتك!";
    QTest::newRow("their time") << R"({"type":"move_timeout","player":1})"
                                << "⏱ انتهى وقت الخصم";
    QTest::newRow("refused") << R"({"type":"invalid_move"})"
                             << "حركة مرفوضة — أُعيدت المزامنة";
    QTest::newRow("chat") << R"({"type":"chat","from":"بدر","text":"مرحبا"})"
                          << outside_text::isolated("بدر") + ": مرحبا";
  }

  // Each message must leave its text in the float bubble and the bubble shown.
  void notices() {
    QFETCH(QString, message);
    QFETCH(QString, notice);
    auto* s = open(config(2));
    deliver(message);
    QCOMPARE(s->floatBubble()->text(), notice);
    QVERIFY(s->floatBubble()->isVisible());
  }

  // The local side is player 1 in every row, so winner 1 is us and winner 2 the opponent. Only the
  // series row, opened with 3 rounds, adds the series score line below the text. The flag carries
  // U+FE0F, the emoji presentation selector.
  void endings_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString flag = QStringLiteral("🏳\uFE0F");
    QTest::newRow("no winner, any reason")
        << R"({"type":"game_over","winner":0,"reason":"win"})" << 1 << "🤝 تعادل"
        << "مباراة متكافئة لم تُحسَم — تعادلتما!";
    QTest::newRow("opponent resigned")
        << R"({"type":"game_over","winner":1,"reason":"resign"})" << 1 << "🏆 انسحب الخصم"
        << "فُزت بانسحاب الخصم";
    QTest::newRow("I resigned") << R"({"type":"game_over","winner":2,"reason":"resign"})" << 1
                                << flag + " انسحبت"
                                << "غادرت المباراة";
    QTest::newRow("I was away too long")
        << R"({"type":"game_over","winner":2,"reason":"disconnect"})" << 1 << flag + " انتهت"
        << "انتهت المباراة";
    QTest::newRow("lost") << R"({"type":"game_over","winner":2,"reason":"win"})" << 1 << "🙁 خسرت"
                          << "حظًّا أوفر في المرة القادمة";
    QTest::newRow("series") << R"({"type":"game_over","winner":1,"reason":"resign","scoreP1":2,"scoreP2":1})"
                            << 3 << "🏆 انسحب الخصم"
                            << "فُزت بانسحاب الخصم\nنتيجة السلسلة: 2 - 1";
    QTest::newRow("opponent disconnected") << R"({"type":"opponent_disconnected"})" << 1 << "🏆 غادر الخصم"
                                           << "فُزت — غادر خصمك";
    QTest::newRow("opponent left") << R"({"type":"opponent_left"})" << 1 << "🏆 غادر الخصم"
                                   << "فُزت — غادر خصمك";
  }

  // A 10-second clock is set so the check that secondsLeft becomes empty shows the ending stops
  // it. An online ending offers no new game. After the first ending, a second game_over and a
  // round_start change neither the dialog nor the round.
  void endings() {
    QFETCH(QString, message);
    QFETCH(int, rounds);
    QFETCH(QString, title);
    QFETCH(QString, text);
    auto* s = open(config(1, rounds, 10));
    deliver(message);
    QVERIFY(s->onlineEnded());
    QVERIFY(s->inputLocked());
    QVERIFY(!s->secondsLeft());
    QVERIFY(s->endDialog());
    QCOMPARE(s->endDialog()->title(), title);
    QCOMPARE(s->endDialog()->text(), text);
    QVERIFY(!s->endDialog()->newGameButton());
    // Only the first ending counts; later rounds are not started either.
    deliver(R"({"type":"game_over","winner":2,"reason":"win"})");
    deliver(R"({"type":"round_start","round":2,"youStart":true})");
    QCOMPARE(s->endDialog()->title(), title);
    QCOMPARE(s->round(), 1);
    // Leaving after the end asks nothing.
    QSignalSpy left(s, &GameScreen::left);
    s->endDialog()->menuButton()->click();
    QCOMPARE(left.count(), 1);
    QVERIFY(!s->resignDialog());
  }

  // The clock starts at the full 15. A state message with secondsLeft 6 overrides it, and the
  // local tick must bring it to 5 within 5 s, which turns the bar urgent. A later secondsLeft 1
  // ticks down to 0, and the countdown then stops. Our move afterwards restarts the opponent's
  // full 15 and the countdown runs again.
  void countdown() {
    auto* s = open(config(1, 1, 15));
    QCOMPARE(s->secondsLeft(), std::optional<int>(15));
    QVERIFY(s->seriesBar()->isVisibleTo(s));
    QVERIFY(!s->seriesBar()->isUrgent());
    // The server's clock wins; red from 5 seconds down.
    GameState position = GameState::initial();
    QJsonObject state{
        {"type", "state"}, {"board", position.toBoardJson()}, {"currentPlayer", 1}, {"secondsLeft", 6}};
    deliver(state);
    QCOMPARE(s->secondsLeft(), std::optional<int>(6));
    QVERIFY(!s->seriesBar()->isUrgent());
    QTRY_COMPARE_WITH_TIMEOUT(s->secondsLeft(), std::optional<int>(5), 5000);
    QVERIFY(s->seriesBar()->isUrgent());
    state["secondsLeft"] = 1;
    deliver(state);
    QTRY_COMPARE_WITH_TIMEOUT(s->secondsLeft(), std::optional<int>(0), 5000);
    QVERIFY(!s->countdownRunning());
    // Our turn done: the opponent's full time starts.
    const Move mine = firstMove(position);
    s->tapNode(mine.fromR, mine.fromC);
    s->tapNode(mine.toR, mine.toC);
    QCOMPARE(s->secondsLeft(), std::optional<int>(15));
    QVERIFY(s->countdownRunning());
  }

  // While the opponent is away, the clock is held at 15 while the banner counts the grace seconds
  // down, 30 then 29. opponent_back with secondsLeft 9 resumes the clock at 9. Without secondsLeft
  // it restarts at the full 15.
  void opponentAwayHoldsTheClock() {
    auto* s = open(config(1, 1, 15));
    deliver(R"({"type":"opponent_away","seconds":30})");
    QVERIFY(s->opponentAway());
    QVERIFY(s->statusBanner()->isVisible());
    QCOMPARE(s->statusBanner()->text(), opponentAwayText(30));
    QVERIFY(!s->countdownRunning());
    QCOMPARE(s->secondsLeft(), std::optional<int>(15));
    QTRY_COMPARE_WITH_TIMEOUT(s->statusBanner()->text(), opponentAwayText(29), 5000);
    QCOMPARE(s->secondsLeft(), std::optional<int>(15));
    deliver(R"({"type":"opponent_back","secondsLeft":9})");
    QVERIFY(!s->opponentAway());
    QVERIFY(!s->statusBanner()->isVisible());
    QCOMPARE(s->secondsLeft(), std::optional<int>(9));
    QVERIFY(s->countdownRunning());
    QVERIFY(!s->onlineEnded());
    // Without a time the full one starts again.
    deliver(R"({"type":"opponent_away","seconds":5})");
    deliver(R"({"type":"opponent_back"})");
    QCOMPARE(s->secondsLeft(), std::optional<int>(15));
  }

  // Both disconnected and connecting show the lost-connection text. Only connected clears and
  // hides the banner, and none of the three ends the game.
  void ownConnectionBanner() {
    auto* s = open(config());
    emit _session->online().connection(ConnState::disconnected);
    QCOMPARE(s->statusBanner()->text(), connectionLostText());
    emit _session->online().connection(ConnState::connecting);
    QCOMPARE(s->statusBanner()->text(), connectionLostText());
    emit _session->online().connection(ConnState::connected);
    QVERIFY(s->statusBanner()->text().isEmpty());
    QVERIFY(!s->statusBanner()->isVisible());
    QVERIFY(!s->onlineEnded());
  }

  // Two messages arrive unread. Opening the sheet clears the count, and a third arriving while the
  // sheet is open is not counted. Sending adds our own entry, so the list holds 4: three received
  // and one sent, with only the last marked mine.
  void chat() {
    auto* s = open(config());
    deliver(R"({"type":"chat","from":"بدر","text":"أهلاً"})");
    deliver(R"({"type":"chat","from":"بدر","text":"بالتوفيق"})");
    QCOMPARE(s->unreadChat(), 2);
    QCOMPARE(s->chatTile()->badge(), 2);
    s->chatTile()->click();
    QVERIFY(s->chatSheet()->isOpen());
    QCOMPARE(s->unreadChat(), 0);
    QCOMPARE(s->chatTile()->badge(), 0);
    deliver(R"({"type":"chat","from":"بدر","text":"ثالثة"})");
    QCOMPARE(s->unreadChat(), 0);
    emit s->chatSheet()->sendRequested(QStringLiteral("شكراً"));
    QCOMPARE(s->chatMessages().size(), 4);
    QCOMPARE(s->chatMessages().last().from, QStringLiteral("أنت"));
    QVERIFY(s->chatMessages().last().mine);
    QVERIFY(!s->chatMessages().first().mine);
  }

  // The injected clock lets flights land on demand. Our picked emoji flies at once, but of the
  // received reaction and the one without an emoji only one adds a flight, giving 2. An unknown
  // gift id and an oud with amount 0 add none; the rose makes 3. Launched at 0, the rose lands
  // once now passes kTravelMs. The oud launched at kTravelMs + 10 lands by 2 × kTravelMs + 20. Its
  // amount 30.7 is shown as 30, and with no "from" the sender falls back to the opponent label.
  void reactionsAndGiftsFly() {
    auto* s = open(config());
    qint64 now = 0;
    s->flightLayer()->setClock([&now] { return now; });
    // The reactions bar opens from its control and closes once an emoji is sent.
    s->reactionsTile()->click();
    QVERIFY(s->reactionsOpen() && s->reactionBar()->isVisible());
    emit s->reactionBar()->picked(QStringLiteral("👏"));
    QVERIFY(!s->reactionsOpen());
    QCOMPARE(s->flightLayer()->activeCount(), 1);
    deliver(R"({"type":"reaction","emoji":"🔥"})");
    deliver(R"({"type":"reaction"})");
    QCOMPARE(s->flightLayer()->activeCount(), 2);
    deliver(R"({"type":"gift_recv","giftId":"gift_unknown","from":"بدر"})");
    deliver(R"({"type":"gift_recv","giftId":"oud","amount":0})");
    QCOMPARE(s->flightLayer()->activeCount(), 2);
    deliver(R"({"type":"gift_recv","giftId":"gift_rose","from":"بدر"})");
    QCOMPARE(s->flightLayer()->activeCount(), 3);
    // The burst shows when the gift lands.
    QVERIFY(!s->giftBurst()->isShowing());
    now = flight::kTravelMs + 10;
    s->flightLayer()->tick();
    QVERIFY(s->giftBurst()->isShowing());
    QCOMPARE(s->giftBurst()->item().id, QStringLiteral("gift_rose"));
    QCOMPARE(s->giftBurst()->sender(), QStringLiteral("بدر"));
    deliver(R"({"type":"gift_recv","giftId":"oud","amount":30.7})");
    now += flight::kTravelMs + 10;
    s->flightLayer()->tick();
    QCOMPARE(s->giftBurst()->item(), oudGiftItem(30));
    QCOMPARE(s->giftBurst()->sender(), QStringLiteral("الخصم"));
  }

  // Without a public id no badge is offered. A click sends the request and disables the badge. The
  // screen changes to the friend mark only when a "friends" message arrives after the profile
  // already lists the opponent. The friends list is emptied again at the end because the session
  // outlives this test.
  void friendBadge() {
    GameConfig c = config();
    c.opponentPublicId.reset();
    QCOMPARE(open(c)->friendBadge()->look(), FriendBadge::Look::none);
    auto* s = open(config());
    QCOMPARE(s->friendBadge()->look(), FriendBadge::Look::add);
    s->friendBadge()->click();
    QVERIFY(s->friendRequestSent());
    QCOMPARE(s->friendBadge()->look(), FriendBadge::Look::sent);
    QVERIFY(!s->friendBadge()->isEnabled());
    QCOMPARE(s->snack()->currentText(), "أُرسل طلب صداقة إلى " + outside_text::isolated("بدر"));
    QVERIFY(_session->profile().handle(json(R"({"type":"friends","friends":[{"publicId":"TZ-OPP001"}]})")));
    deliver(R"({"type":"friends"})");
    QCOMPARE(s->friendBadge()->look(), FriendBadge::Look::friendMark);
    QCOMPARE(s->friendBadge()->toolTip(), QStringLiteral("صديق"));
    QVERIFY(_session->profile().handle(json(R"({"type":"friends","friends":[]})")));
  }

  // After a reconnection the server sends the game again; the open screen ends up with its board,
  // scores, round and clock.
  void comingBackTakesTheServersGame() {
    // We are player 2 in a 3-round game. A repeated match_found for the same game does not restart
    // the screen. round_start moves it to round 3 at 1-1, and the state message sets the board,
    // our turn and a clock of 7, with input unlocked.
    auto* s = open(config(2, 3, 20));
    const GameState server = after(GameState::initial(), firstMove(GameState::initial()));
    deliver(R"({"type":"match_found","gameId":"g1","yourPlayer":2,"rounds":3,"secondsPerMove":20})");
    deliver(R"({"type":"round_start","gameId":"g1","round":3,"youStart":false,"scoreP1":1,"scoreP2":1})");
    QJsonObject state{{"type", "state"},
                      {"gameId", "g1"},
                      {"board", server.toBoardJson()},
                      {"currentPlayer", 2},
                      {"secondsLeft", 7}};
    deliver(state);
    QCOMPARE(s->controller().state, server);
    QCOMPARE(s->round(), 3);
    QCOMPARE(s->myScore(), 1);
    QCOMPARE(s->opponentScore(), 1);
    QCOMPARE(s->secondsLeft(), std::optional<int>(7));
    QCOMPARE(s->turnIndicator()->text(), QStringLiteral("دورك"));
    QVERIFY(!s->inputLocked());
  }

  // Opened after the game's own messages went by: the board is held until the server's whole position,
  // round and scores included, has come.
  void lateScreenWaitsForTheWholeGame() {
    // resync() puts the screen into waiting with input locked. The state message then carries
    // round 4 and scores 2-1, and since we are player 1, myScore is 2.
    auto* s = open(config(1, 5, 0));
    s->resync();
    QVERIFY(s->awaitingState());
    QVERIFY(s->inputLocked());
    const GameState server = after(GameState::initial(), firstMove(GameState::initial()));
    deliver(QJsonObject{{"type", "state"},
                        {"gameId", "g1"},
                        {"board", server.toBoardJson()},
                        {"currentPlayer", 2},
                        {"round", 4},
                        {"scoreP1", 2},
                        {"scoreP2", 1}});
    QVERIFY(!s->awaitingState());
    QCOMPARE(s->controller().state, server);
    QCOMPARE(s->round(), 4);
    QCOMPARE(s->myScore(), 2);
    QCOMPARE(s->opponentScore(), 1);
  }

  // After our line returns, a game the server no longer announces ends the screen; one it announces goes on.
  void returnWithoutTheGameEndsIt() {
    // Each disconnect followed by connect starts a return check, and a match_found for g1 ends it
    // with the game going on. Without one, the screen ends itself after kReturnCheckMs; the extra
    // 2000 ms is margin for the timer.
    auto* s = open(config());
    emit _session->online().connection(ConnState::disconnected);
    emit _session->online().connection(ConnState::connected);
    QVERIFY(s->checkingReturn());
    deliver(R"({"type":"match_found","gameId":"g1","yourPlayer":1})");
    QVERIFY(!s->checkingReturn());
    emit _session->online().connection(ConnState::disconnected);
    emit _session->online().connection(ConnState::connected);
    QVERIFY(s->checkingReturn());
    QTRY_VERIFY_WITH_TIMEOUT(s->onlineEnded(), OnlineGameScreen::kReturnCheckMs + 2000);
    QVERIFY(s->endDialog());
  }

  // leave() during play asks before resigning. A game_over closes that question and shows the end
  // dialog; winner 1 is us, so the title is a win.
  void endWhileAskingClosesTheQuestion() {
    auto* s = open(config());
    s->leave();
    QVERIFY(s->resignDialog());
    deliver(R"({"type":"game_over","winner":1,"reason":"win"})");
    QVERIFY(!s->resignDialog());
    QVERIFY(s->endDialog());
    QCOMPARE(s->endDialog()->title(), QStringLiteral("🏆 فُزت!"));
  }

  // Opened from inside a screen with a navigator of its own, the game still covers everything; leaving
  // it after the end goes back to where it was opened.
  void opensAboveEverything() {
    // The outer root page holds a navigator of its own whose root is inner. The screen opened from
    // inner must be pushed on the outer navigator, so outer.current() is the screen. Leaving after
    // the end pops back to depth 1.
    Navigator outer;
    QWidget* inner = nullptr;
    outer.setRoot([&]() -> QWidget* {
      auto* page = new QWidget;
      auto* nav = new Navigator(page);
      nav->setRoot([&]() -> QWidget* { return inner = new QWidget; });
      return page;
    });
    outer.resize(420, 820);
    outer.show();
    QVERIFY(inner);
    OnlineGameScreen* s = openOnlineGameScreen(inner, config(), _session.get());
    QVERIFY(s);
    QCOMPARE(outer.current(), s);
    // Emitted directly rather than through deliver(), which only concerns the shared screen; this
    // screen is owned by the navigator.
    emit _session->online().messages(json(R"({"type":"game_over","winner":1,"reason":"win"})"));
    s->endDialog()->menuButton()->click();
    QCOMPARE(outer.depth(), 1);
  }

  // The back button opens the resign question without leaving, and cancel keeps the game running.
  // handleBack() opens the same question. Resigning emits left exactly once and ends the game.
  void leavingBeforeTheEndAsksFirst() {
    auto* s = open(config());
    QSignalSpy left(s, &GameScreen::left);
    s->backButton()->click();
    QVERIFY(s->resignDialog());
    QCOMPARE(left.count(), 0);
    // Cancel comes first and keeps the game.
    s->resignDialog()->cancelButtonWidget()->click();
    QVERIFY(!s->resignDialog());
    QVERIFY(!s->onlineEnded());
    QCOMPARE(left.count(), 0);
    s->handleBack();
    QVERIFY(s->resignDialog());
    s->resignDialog()->resignButton()->click();
    QCOMPARE(left.count(), 1);
    QVERIFY(s->onlineEnded());
  }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot in
// declaration order, feeding each slot the rows of its _data slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstOnlineGameScreen)
#include "tst_online_game_screen.moc"
