// What the spectate screen does with each server word, fed through the connection's message stream: the
// list, the start of a watch, moves and rounds, the passing line, the end and what may not replace it,
// and the way back. The whole exchange with the real server is in tst_spectate_online.

#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app.h"
#include "move_generator.h"
#include "navigator.h"
#include "screens/game/framed_board.h"
#include "screens/game/game_controls.h"
#include "screens/game/online_overlays.h"
#include "screens/game/series_bar.h"
#include "screens/game/turn_indicator.h"
#include "screens/spectate/spectate_screen.h"
#include "screens/spectate/spectate_watch.h"
#include "services/app_session.h"
#include "services/identity_service.h"
#include "theme.h"

using View = SpectateScreen::View;

namespace {

// Builds the `spectate_started` word for game "g1". It has the initial board, "سالم" as player 1
// and "مريم" as player 2, round 1 of `rounds` and a 0–0 score. The expected texts below name these
// two players, so changing a name here changes every line they compare.
QJsonObject started(int rounds = 1, int currentPlayer = 1) {
  return {{"type", "spectate_started"},
          {"gameId", "g1"},
          {"board", GameState::initial().toBoardJson()},
          {"currentPlayer", currentPlayer},
          {"p1Name", "سالم"},
          {"p2Name", "مريم"},
          {"p1Skin", "stick_jade+dung_gold"},
          {"room", "room_oasis"},
          {"round", 1},
          {"rounds", rounds},
          {"scoreP1", 0},
          {"scoreP2", 0}};
}

// `fields` is taken by value, so the caller's object is left alone. Any "type" key already in it
// is overwritten by `type`.
QJsonObject typed(const char* type, QJsonObject fields = {}) {
  fields.insert("type", QString::fromLatin1(type));
  return fields;
}

}  // namespace

// `init()` gives each test a fresh `AppSession` with its own preference file. `feed()` raises the
// connection's message signal directly, so every server word a test sees is one it built itself.
class TstSpectateScreen : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  // Counts the sessions made so far, so each `init()` writes to a new file (p1.ini, then p2.ini,
  // and so on) and no preference carries over from the test before.
  int _n = 0;
  std::unique_ptr<AppSession> _session;

  // Every check right after a `feed()` assumes the screen has already handled the word by the time
  // the emit returns.
  void feed(const QJsonObject& m) { emit _session->online().messages(m); }

 private slots:
  // The shared preference store is pointed into the temporary directory before any session exists.
  // The fonts are registered once for all tests.
  void initTestCase() {
    QVERIFY(_dir.isValid());
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("shared.ini"))));
    registerTazraFonts();
  }

  void init() {
    _session = std::make_unique<AppSession>(
        IdentityService(PreferenceStore::file(_dir.filePath(QStringLiteral("p%1.ini").arg(++_n)))));
    // Loopback port 1: the tests hand the screen every server word themselves instead of taking it
    // from a live server.
    _session->online().setServerHost(QStringLiteral("127.0.0.1:1"));
  }

  void listCards() {
    SpectateScreen s(_session.get());
    s.resize(412, 860);
    s.show();
    QVERIFY(s.findChild<QWidget*>(QStringLiteral("spectateEmpty")));
    // Four entries, the last a bare number rather than an object; the count of 3 below shows it is
    // dropped.
    const QJsonArray matches{QJsonObject{{"gameId", "a"}, {"p1Name", "سالم"}, {"p2Name", "مريم"}},
                             QJsonObject{{"gameId", "b"}, {"round", 2}, {"rounds", 3}, {"spectators", 4}},
                             QJsonObject{{"gameId", "c"}, {"spectators", 2}}, QJsonValue(7)};
    feed(typed("matches_list", {{"matches", matches}}));
    QCOMPARE(s.matches().size(), 3);
    // Polled, because the cards may be built after the match list itself has changed.
    QTRY_COMPARE(s.findChildren<QAbstractButton*>(QStringLiteral("matchCard")).size(), 3);
    // The empty-list placeholder passes if it is either gone or hidden.
    QVERIFY(!s.findChild<QWidget*>(QStringLiteral("spectateEmpty")) ||
            !s.findChild<QWidget*>(QStringLiteral("spectateEmpty"))->isVisible());
    // The expected subtitles follow the fields present. With no round, rounds or spectators the
    // subtitle is empty. Round 2 of 3 with 4 watching gives "سلسلة 2/3 • 👁 4". Spectators alone
    // give "👁 2".
    QCOMPARE(SpectateScreen::matchSubtitle(s.matches().at(0)), QString());
    QCOMPARE(SpectateScreen::matchSubtitle(s.matches().at(1)), QStringLiteral("سلسلة 2/3 • 👁 4"));
    QCOMPARE(SpectateScreen::matchSubtitle(s.matches().at(2)), QStringLiteral("👁 2"));
    // A list without "matches" empties it.
    feed(typed("matches_list"));
    QVERIFY(s.matches().isEmpty());
  }

  // Each word carries every field a watching screen would act on, so only the list view itself
  // keeps them from taking effect.
  void gameWordsOnTheListAreIgnored() {
    SpectateScreen s(_session.get());
    for (const char* type :
         {"move_applied", "round_start", "round_over", "chat", "game_over", "spectate_ended"})
      feed(typed(type,
                 {{"roundWinner", 1}, {"winner", 1}, {"from", "x"}, {"text", "y"}, {"reason", "not_found"}}));
    QCOMPARE(s.view(), View::list);
    QVERIFY(!s.endText() && !s.bubble());
    // A start without a board is no start.
    QJsonObject noBoard = started();
    noBoard.remove("board");
    feed(noBoard);
    QCOMPARE(s.view(), View::list);
  }

  // `started(3, 2)` is a three-round series with player 2 to move. So the series bar shows, and
  // the turn line names "مريم". The board ignores the mouse because a watcher cannot move.
  void followsMovesAndRounds() {
    SpectateScreen s(_session.get());
    s.resize(412, 860);
    s.show();
    feed(started(3, 2));
    QCOMPARE(s.view(), View::watching);
    QCOMPARE(s.controller().state.currentPlayer, 2);
    QCOMPARE(s.game().p1Name, QStringLiteral("سالم"));
    QVERIFY(s.watchView()->seriesBar()->isVisible());
    QVERIFY(s.watchView()->turnLine()->text().contains(QStringLiteral("مريم")));
    QVERIFY(s.watchView()->boardArea()->board()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A local controller replays the same first legal move of player 2 from the same start. The
    // screen's board must come out identical to it.
    GameState expected = GameState::initial();
    expected.currentPlayer = 2;
    const Move move = MoveGenerator::allLegalMoves(expected, 2).front();
    feed(typed("move_applied", {{"gameId", "g1"}, {"byPlayer", 2}, {"move", move.toJson()}}));
    GameController mirror;
    mirror.syncState(expected);
    mirror.playFullMove(move);
    QCOMPARE(s.controller().state.toBoardJson(), mirror.state.toBoardJson());
    QCOMPARE(s.controller().lastMove.has_value(), true);
    // A word about another game changes nothing.
    feed(typed("round_start", {{"gameId", "other"}, {"round", 2}}));
    QCOMPARE(s.game().round, 1);

    feed(typed("round_over", {{"roundWinner", 2}, {"scoreP1", 0}, {"scoreP2", 1}}));
    // The name is wrapped in U+2068/U+2069 directional isolates, so a name in any script keeps its
    // place inside the Arabic sentence.
    QCOMPARE(*s.bubble(), QStringLiteral("فاز \u2068مريم\u2069 بالجولة"));
    // The `round_start` sends only scoreP1. scoreP2 stays at the 1 that `round_over` set, and the
    // board returns to the initial position for the new round.
    feed(typed("round_start", {{"round", 2}, {"currentPlayer", 1}, {"scoreP1", 0}}));
    QCOMPARE(s.game().round, 2);
    QCOMPARE(s.game().scoreP2, 1);  // one score alone does not count
    QCOMPARE(s.controller().state.toBoardJson(), GameState::initial().toBoardJson());
    QCOMPARE(*s.bubble(), QStringLiteral("الجولة 2"));
    // `roundWinner` 0 reads as a drawn round. In `move_timeout`, player 1 names "سالم".
    feed(typed("round_over", {{"roundWinner", 0}}));
    QCOMPARE(*s.bubble(), QStringLiteral("تعادل الجولة"));
    feed(typed("move_timeout", {{"player", 1}}));
    QCOMPARE(*s.bubble(), QStringLiteral("⏱ انتهى وقت \u2068سالم\u2069"));
  }

  // Only a catalogue gift shows a line, with its emoji and name. A gift of oud, or an id the
  // catalogue does not know, leaves no line and no floating bubble.
  void passingLine_data() {
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QString>("line");
    QTest::newRow("chat") << typed("chat", {{"from", "سالم"}, {"text", "بالتوفيق"}})
                          << QStringLiteral("\u2068سالم\u2069: بالتوفيق");
    QTest::newRow("reaction") << typed("reaction", {{"from", "مريم"}, {"emoji", "👏"}})
                              << QStringLiteral("\u2068مريم\u2069 👏");
    QTest::newRow("catalogue gift") << typed("gift_recv", {{"from", "سالم"}, {"giftId", "gift_rose"}})
                                    << QStringLiteral("\u2068سالم\u2069 🌹 وردة");
    QTest::newRow("oud gift") << typed("gift_recv", {{"from", "سالم"}, {"giftId", "oud"}, {"amount", 50}})
                              << QString();
    QTest::newRow("unknown gift") << typed("gift_recv", {{"from", "سالم"}, {"giftId", "gift_nope"}})
                                  << QString();
  }
  void passingLine() {
    QFETCH(QJsonObject, message);
    QFETCH(QString, line);
    SpectateScreen s(_session.get());
    s.resize(412, 860);
    s.show();
    feed(started());
    feed(message);
    // `value_or` turns "no bubble" into the empty string, so the rows that expect no line can
    // compare.
    QCOMPARE(s.bubble().value_or(QString()), line);
    QCOMPARE(s.watchView()->floatBubble()->isVisible(), !line.isEmpty());
  }

  // The first line is left to run below half its time before the second arrives. If the second
  // line only inherited the remaining time, it could not then show more than half.
  void aNewLineReplacesTheLastAndLivesItsOwnTime() {
    SpectateScreen s(_session.get());
    s.resize(412, 860);
    s.show();
    feed(started());
    feed(typed("chat", {{"from", "a"}, {"text", "one"}}));
    // Polled, not slept: a loaded machine must not turn this into a race.
    QTRY_VERIFY_WITH_TIMEOUT(s.bubbleMsLeft() < SpectateScreen::kBubbleMs / 2, 5000);
    feed(typed("chat", {{"from", "a"}, {"text", "two"}}));
    QVERIFY(s.bubble()->endsWith(QStringLiteral("two")));
    // The second line has its whole time of its own, then goes by itself.
    QVERIFY(s.bubbleMsLeft() > SpectateScreen::kBubbleMs / 2);
    QTRY_VERIFY_WITH_TIMEOUT(!s.bubble(), 5000);
    QVERIFY(!s.watchView()->floatBubble()->isVisible());
  }

  // A one-round game names only the winner, and a `game_over` without a winner is a draw. A series
  // adds the score line "1 - 2". `spectate_ended` with reason not_found reads as no longer
  // available; any other reason gives the plain ended text.
  void theEnd_data() {
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QJsonObject>("gameOver");
    QTest::addColumn<QString>("text");
    QTest::newRow("one round, player 1 wins")
        << 1 << typed("game_over", {{"winner", 1}, {"scoreP1", 1}, {"scoreP2", 0}})
        << QStringLiteral("🏆 فاز \u2068سالم\u2069");
    QTest::newRow("one round, draw") << 1 << typed("game_over", {})
                                     << QStringLiteral("🤝 انتهت بالتعادل");
    QTest::newRow("series, player 2 wins")
        << 3 << typed("game_over", {{"winner", 2}, {"scoreP1", 1}, {"scoreP2", 2}})
        << QStringLiteral("🏆 فاز \u2068مريم\u2069\nالنتيجة: 1 - 2");
    QTest::newRow("gone") << 1 << typed("spectate_ended", {{"reason", "not_found"}})
                          << QStringLiteral("المباراة لم تعد متاحة");
    QTest::newRow("ended otherwise") << 1 << typed("spectate_ended", {{"reason", "finished"}})
                                     << QStringLiteral("انتهت المباراة");
  }
  void theEnd() {
    QFETCH(int, rounds);
    QFETCH(QJsonObject, gameOver);
    QFETCH(QString, text);
    SpectateScreen s(_session.get());
    s.resize(412, 860);
    s.show();
    feed(started(rounds));
    // The series bar shows only when there is more than one round.
    QCOMPARE(s.watchView()->seriesBar()->isVisible(), rounds > 1);
    // Kept so the check after the end can prove the final word leaves the board as it stood.
    const QJsonArray board = s.controller().state.toBoardJson();
    feed(gameOver);
    QCOMPARE(s.endText().value_or(QString()), text);
    QVERIFY(s.watchView()->endOverlay()->isVisible());
    QCOMPARE(s.controller().state.toBoardJson(), board);
    // Nothing after the end replaces its text.
    feed(typed("spectate_ended", {{"reason", "not_found"}}));
    feed(typed("game_over", {{"winner", 2}}));
    QCOMPARE(s.endText().value_or(QString()), text);
    // "مباريات أخرى" goes back to the list.
    QTest::mouseClick(s.watchView()->endOverlay()->moreButton(), Qt::LeftButton);
    QCOMPARE(s.view(), View::list);
    QVERIFY(!s.endText());
    QVERIFY(!s.watchView()->isVisible());
  }

  // The screen is pushed on a real navigator, so the depth is 2. Back while watching does not pop
  // the screen: it returns to its list, and the navigator still shows it. The watch view's own
  // back button does the same. Only a back taken from the list pops to depth 1.
  void backWhileWatchingReturnsToTheList() {
    TazraApp app([] { return new QWidget; });
    app.resize(412, 860);
    app.show();
    Navigator* nav = app.navigator();
    SpectateScreen* s = openSpectateScreen(nav->current(), _session.get());
    QVERIFY(s);
    QCOMPARE(nav->depth(), 2);
    feed(started());
    QCOMPARE(s->view(), View::watching);
    QVERIFY(nav->back());
    QCOMPARE(s->view(), View::list);
    QCOMPARE(nav->current(), s);
    feed(started());
    QTest::mouseClick(s->watchView()->backButton(), Qt::LeftButton);
    QCOMPARE(s->view(), View::list);
    QCOMPARE(nav->current(), s);
    QVERIFY(nav->back());
    QCOMPARE(nav->depth(), 1);
  }
};

QTEST_MAIN(TstSpectateScreen)
#include "tst_spectate_screen.moc"
