// Online play end to end: two whole players (each with its own identity, session, app shell and home
// screen) on a real tazra_server, driven through the real screens: the home tile, the lobby's buttons and
// dialogs, taps on the board, the chat sheet, the reactions bar, the resign question and the challenge
// dialog.

#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "elements/kit_button.h"
#include "online_play_support.h"
#include "screens/game/end_dialog.h"
#include "screens/game/game_controls.h"
#include "screens/game/online_fx/chat_sheet.h"
#include "screens/game/online_fx/flight_layer.h"
#include "screens/game/online_fx/reaction_bar.h"
#include "screens/game/resign_dialog.h"
#include "screens/home/challenge_dialog.h"
#include "screens/lobby/join_room_dialog.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/lobby/private_room_chooser.h"
#include "screens/lobby/room_settings_dialog.h"
#include "theme.h"

using namespace online_test;
using namespace online_play;

namespace {

void click(QWidget* w) {
  QVERIFY2(w, "nothing to click");
  QVERIFY2(w->isVisible(), qPrintable(w->objectName() + " is not on screen"));
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

template <class T>
T* shown(QWidget* root, const QString& name = QString()) {
  for (T* w : root->findChildren<T*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

}  // namespace

class TstOnlinePlay : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<RealServer> _server;
  int _stores = 0;

  PreferenceStore store(const QString& name) {
    return guestStore(_dir->filePath(QStringLiteral("prefs%1.ini").arg(++_stores)), name);
  }
  std::unique_ptr<Player> player(const QString& name, const QString& host = QString()) {
    return makePlayer(_tls, host.isEmpty() ? _server->host() : host, store(name));
  }
  // Ranked play asks for an account.
  std::unique_ptr<Player> accountPlayer(const QString& name) {
    return makePlayer(
        _tls, _server->host(),
        accountStore(_dir->filePath(QStringLiteral("prefs%1.ini").arg(++_stores)), name, *_server, _tls));
  }

  // The home's "اللعب أونلاين" tile, then the lobby's menu.
  static LobbyScreen* openLobby(Player& p) {
    QWidget* tile = p.home->findChild<QWidget*>(QStringLiteral("tile0"));
    if (!tile) return nullptr;
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    auto* lobby = qobject_cast<LobbyScreen*>(p.top());
    if (!lobby || !QTest::qWaitFor([&] { return lobby->view() == LobbyScreen::View::menu; }, 10000))
      return nullptr;
    return lobby;
  }

  // Two players in one friendly game, both looking at it.
  bool meetFriendly(Player& a, Player& b) {
    for (Player* p : {&a, &b}) {
      LobbyScreen* lobby = openLobby(*p);
      if (!lobby) return false;
      QWidget* friendly = lobby->findChild<QWidget*>(QStringLiteral("lobbyFriendly"));
      QTest::mouseClick(friendly, Qt::LeftButton, {}, friendly->rect().center());
      if (lobby->view() != LobbyScreen::View::searching) return false;
    }
    return QTest::qWaitFor([&] { return a.game() && b.game(); }, 10000);
  }

  // Plays first legal moves, each side on its own turn, until both screens have the server's end.
  static bool playToTheEnd(Player& a, Player& b, int maxTurns = 600) {
    for (int turn = 0; turn < maxTurns; ++turn) {
      if (a.game()->onlineEnded() && b.game()->onlineEnded()) return true;
      Player* mover = nullptr;
      for (Player* p : {&a, &b}) {
        OnlineGameScreen* g = p->game();
        if (!g->onlineEnded() && !g->inputLocked() &&
            g->controller().state.currentPlayer == g->config().yourPlayer)
          mover = p;
      }
      if (!mover) {
        QTest::qWait(10);
        continue;
      }
      OnlineGameScreen* g = mover->game();
      const std::optional<Move> move = firstMove(*g);
      if (!move) {
        QTest::qWait(10);
        continue;
      }
      const int before = g->controller().state.currentPlayer;
      tapMove(*g, *move);
      // The other side shows the move before the next turn is chosen.
      OnlineGameScreen* other = (mover == &a ? b : a).game();
      QTest::qWaitFor(
          [&] {
            return other->onlineEnded() || g->onlineEnded() ||
                   (g->controller().state.currentPlayer != before &&
                    other->controller().state.currentPlayer != before);
          },
          5000);
    }
    return QTest::qWaitFor([&] { return a.game()->onlineEnded() && b.game()->onlineEnded(); }, 5000);
  }

  static QString endTitle(Player& p) {
    EndDialog* d = p.game() ? p.game()->endDialog() : nullptr;
    return d ? d->title() : QString();
  }

 private slots:
  void initTestCase() {
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setShared(PreferenceStore::file(_dir->filePath("shared.ini")));
    registerTazraFonts();
    // Short clocks and a short grace period keep the timeouts and the departures quick.
    _server = std::make_unique<RealServer>(
        _tls, QStringList{"--grace-ms", "3000", "--move-second-ms", "60", "--move-slack-ms", "100"});
    QVERIFY2(_server->start(), qPrintable(_server->error()));
  }

  void friendlySeriesWithChatAndReactions() {
    auto a = player(QStringLiteral("سالم"));
    auto b = player(QStringLiteral("مريم"));
    QVERIFY(a && b);
    const qint64 baraaBefore = a->session->profile().baraa();
    QVERIFY(meetFriendly(*a, *b));
    OnlineGameScreen* ga = a->game();
    OnlineGameScreen* gb = b->game();
    // The game opened above the lobby, which went back to its menu.
    QCOMPARE(a->nav()->depth(), 3);
    QCOMPARE(ga->config().yourPlayer + gb->config().yourPlayer, 3);
    QCOMPARE(ga->config().gameId, gb->config().gameId);
    QCOMPARE(ga->config().opponentName, QStringLiteral("مريم"));
    QCOMPARE(gb->config().opponentPublicId.value_or(QString()), a->publicId());

    // Chat: typed in the sheet, sent with Enter, shown to the other as unread.
    click(ga->chatTile());
    QTRY_VERIFY(ga->chatSheet()->isOpen());
    // Typed text (key clicks carry Latin-1 only): what an input method hands the line.
    ga->chatSheet()->input()->insert(QStringLiteral("  بالتوفيق  "));
    QTest::keyClick(ga->chatSheet()->input(), Qt::Key_Return);
    QTRY_COMPARE(gb->chatMessages().size(), 1);
    QCOMPARE(gb->chatMessages().first().text, QStringLiteral("بالتوفيق"));
    QVERIFY(!gb->chatMessages().first().mine);
    QCOMPARE(gb->unreadChat(), 1);
    QCOMPARE(ga->chatMessages().first().from, QStringLiteral("أنت"));
    ga->chatSheet()->close();

    // A reaction flies on both screens.
    click(gb->reactionsTile());
    QTRY_VERIFY(gb->reactionsOpen());
    const QList<KitButton*> chips = gb->reactionBar()->findChildren<KitButton*>();
    QVERIFY(!chips.isEmpty());
    click(chips.first());
    QTRY_VERIFY(ga->flightLayer()->activeCount() > 0);

    // The whole game, move by move through the server, to the same result on both sides.
    QVERIFY(playToTheEnd(*a, *b));
    QTRY_VERIFY(ga->endDialog() && gb->endDialog());
    QVERIFY(!endTitle(*a).isEmpty());
    const bool aWon = endTitle(*a).startsWith(QStringLiteral("🏆"));
    const bool bWon = endTitle(*b).startsWith(QStringLiteral("🏆"));
    QVERIFY2(!(aWon && bWon), qPrintable(endTitle(*a) + " / " + endTitle(*b)));
    if (endTitle(*a).startsWith(QStringLiteral("🤝")))
      QVERIFY(endTitle(*b).startsWith(QStringLiteral("🤝")));
    // The result reached the profile: the match award is in the wallet the home card shows.
    QTRY_VERIFY(a->session->profile().baraa() > baraaBefore);
    QTRY_COMPARE(a->session->profile().stats().games, 1);

    // "القائمة" closes the game; the lobby is in front again, at its menu.
    click(ga->endDialog()->menuButton());
    QTRY_VERIFY(qobject_cast<LobbyScreen*>(a->top()));
    QCOMPARE(qobject_cast<LobbyScreen*>(a->top())->view(), LobbyScreen::View::menu);
    QTRY_VERIFY(!a->home->inGame());
  }

  void privateRoomWithPasswordTimesOut() {
    auto a = player(QStringLiteral("صاحب الغرفة"));
    auto b = player(QStringLiteral("ضيف الغرفة"));
    QVERIFY(a && b);
    LobbyScreen* lobbyA = openLobby(*a);
    QVERIFY(lobbyA);
    click(lobbyA->findChild<QWidget*>(QStringLiteral("lobbyPrivateRoom")));
    QWidget* root = a->app.get();
    QTRY_VERIFY(shown<QWidget>(root, QStringLiteral("chooserCreate")));
    click(shown<QWidget>(root, QStringLiteral("chooserCreate")));
    QTRY_VERIFY(shown<RoomSettingsDialog>(root));
    RoomSettingsDialog* settings = shown<RoomSettingsDialog>(root);
    settings->selectRounds(3);
    settings->selectSeconds(15);
    QTest::keyClicks(settings->passwordField(), QStringLiteral("sesame"));
    settings->confirm();
    QTRY_COMPARE(lobbyA->view(), LobbyScreen::View::waitingRoom);
    const QString code = lobbyA->code();
    QCOMPARE(code.size(), 6);

    LobbyScreen* lobbyB = openLobby(*b);
    QVERIFY(lobbyB);
    // A wrong password first: the server's refusal, and the lobby stays at its menu.
    for (const QString& password : {QStringLiteral("wrong"), QStringLiteral("sesame")}) {
      lobbyB->joinRoom();
      JoinRoomDialog* join = shown<JoinRoomDialog>(b->app.get());
      QVERIFY(join);
      QTest::keyClicks(join->codeField(), QStringLiteral(" ") + code.toLower() + QStringLiteral(" "));
      QTest::keyClicks(join->passwordField(), password);
      join->confirm();
      if (password == u"wrong") {
        QTRY_VERIFY(!b->app->messenger()->currentText().isEmpty());
        QCOMPARE(lobbyB->view(), LobbyScreen::View::menu);
        QVERIFY(!b->game());
      }
    }
    QTRY_VERIFY(a->game() && b->game());
    OnlineGameScreen* ga = a->game();
    QCOMPARE(ga->config().rounds, 3);
    QCOMPARE(ga->config().secondsPerMove, 15);
    QCOMPARE(ga->secondsLeft().value_or(-1), 15);
    QCOMPARE(lobbyA->view(), LobbyScreen::View::menu);
    // Nobody moves: the first mover's clock runs out, rounds go on the clock until the series is decided.
    QTRY_VERIFY_WITH_TIMEOUT(ga->round() >= 2 || ga->myScore() + ga->opponentScore() >= 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(ga->onlineEnded() && b->game()->onlineEnded(), 20000);
    QCOMPARE(ga->myScore() + ga->opponentScore(), b->game()->myScore() + b->game()->opponentScore());
    QVERIFY(ga->endDialog()->text().contains(QStringLiteral("نتيجة السلسلة: ")));
  }

  void rankedSearchAndResign() {
    auto a = accountPlayer(QStringLiteral("مصنّف أ"));
    auto b = accountPlayer(QStringLiteral("مصنّف ب"));
    QVERIFY(a && b);
    for (Player* p : {a.get(), b.get()}) {
      LobbyScreen* lobby = openLobby(*p);
      QVERIFY(lobby);
      click(lobby->findChild<QWidget*>(QStringLiteral("lobbyRanked")));
      QCOMPARE(lobby->view(), LobbyScreen::View::searching);
      QVERIFY(lobby->rankedSearch());
    }
    QTRY_VERIFY_WITH_TIMEOUT(a->game() && b->game(), 15000);
    QVERIFY(a->game()->config().ranked && b->game()->config().ranked);

    // Leaving a running game asks first; cancelling keeps playing, confirming resigns.
    a->game()->leave();
    QVERIFY(a->game()->resignDialog());
    click(a->game()->resignDialog()->cancelButtonWidget());
    QTRY_VERIFY(!a->game()->resignDialog());
    QVERIFY(!a->game()->onlineEnded());
    a->game()->leave();
    click(a->game()->resignDialog()->resignButton());
    QTRY_VERIFY(b->game()->onlineEnded());
    QCOMPARE(endTitle(*b), QStringLiteral("🏆 انسحب الخصم"));
    QTRY_VERIFY(!a->game() && !a->home->inGame());
  }

  void dropAndReturnWithinGrace() {
    TcpRelay relay(_server->port());
    QVERIFY(relay.listen());
    auto a = player(QStringLiteral("متقطع"), relay.host());
    auto b = player(QStringLiteral("صابر"));
    QVERIFY(a && b);
    QVERIFY(meetFriendly(*a, *b));
    OnlineGameScreen* ga = a->game();
    OnlineGameScreen* gb = b->game();
    // One move on the board first, so coming back must bring the position, not the opening.
    Player& first = ga->config().yourPlayer == 1 ? *a : *b;
    const std::optional<Move> move = firstMove(*first.game());
    QVERIFY(move);
    tapMove(*first.game(), *move);
    QTRY_COMPARE(ga->controller().state.currentPlayer, 2);
    QTRY_COMPARE(gb->controller().state.currentPlayer, 2);

    relay.cut();
    QTRY_VERIFY(gb->opponentAway());
    QVERIFY(!gb->onlineEnded());
    // The session reconnects by itself; the same screen carries on with the server's position.
    QTRY_VERIFY_WITH_TIMEOUT(!gb->opponentAway(), 10000);
    QCOMPARE(a->game(), ga);
    QTRY_COMPARE(ga->controller().state.toBoardJson(), gb->controller().state.toBoardJson());
    QVERIFY(!ga->onlineEnded() && !gb->onlineEnded());
    QCOMPARE(a->nav()->depth(), 3);  // no second game screen

    // Still one game: the other side can move and the returned player sees it.
    Player& second = ga->config().yourPlayer == 2 ? *a : *b;
    const std::optional<Move> reply = firstMove(*second.game());
    QVERIFY(reply);
    tapMove(*second.game(), *reply);
    QTRY_COMPARE(ga->controller().state.currentPlayer, 1);
    QTRY_COMPARE(ga->controller().state.toBoardJson(), gb->controller().state.toBoardJson());
  }

  void restartInTheMiddleOfAGame() {
    TcpRelay relay(_server->port());
    QVERIFY(relay.listen());
    const PreferenceStore storeA = store(QStringLiteral("عائد"));
    auto a = makePlayer(_tls, relay.host(), storeA);
    auto b = player(QStringLiteral("منتظر"));
    QVERIFY(a && b);
    QVERIFY(meetFriendly(*a, *b));
    const QString gameId = a->game()->config().gameId.value_or(QString());
    QVERIFY(!gameId.isEmpty());
    Player& first = a->game()->config().yourPlayer == 1 ? *a : *b;
    tapMove(*first.game(), *firstMove(*first.game()));
    QTRY_COMPARE(b->game()->controller().state.currentPlayer, 2);

    // The program dies with its line (nothing said to the server) and starts again with the same identity.
    relay.setRefusing(true);
    relay.cut();
    a.reset();
    QTRY_VERIFY(b->game()->opponentAway());
    auto again = makePlayer(_tls, _server->host(), storeA);
    QVERIFY(again);
    QTRY_VERIFY(again->game());
    QCOMPARE(again->game()->config().gameId.value_or(QString()), gameId);
    QTRY_COMPARE(again->game()->controller().state.toBoardJson(),
                 b->game()->controller().state.toBoardJson());
    QTRY_VERIFY(!b->game()->opponentAway());
  }

  void dropWithoutReturnEndsTheGame() {
    TcpRelay relay(_server->port());
    QVERIFY(relay.listen());
    auto a = player(QStringLiteral("غائب"), relay.host());
    auto b = player(QStringLiteral("باقٍ"));
    QVERIFY(a && b);
    QVERIFY(meetFriendly(*a, *b));
    OnlineGameScreen* gb = b->game();
    relay.setRefusing(true);
    relay.cut();
    QTRY_VERIFY(gb->opponentAway());
    QVERIFY(!gb->onlineEnded());
    // The grace period (3 s here) runs out: only then is it over, as a win for the one who stayed.
    QTRY_VERIFY_WITH_TIMEOUT(gb->onlineEnded(), 10000);
    QCOMPARE(endTitle(*b), QStringLiteral("🏆 غادر الخصم"));
    // The one who stayed is free to play again at once.
    click(gb->endDialog()->menuButton());
    QTRY_VERIFY(!b->home->inGame());
    LobbyScreen* lobby = qobject_cast<LobbyScreen*>(b->top());
    QVERIFY(lobby);
    click(lobby->findChild<QWidget*>(QStringLiteral("lobbyFriendly")));
    QTest::qWait(300);
    QCOMPARE(lobby->view(), LobbyScreen::View::searching);
    lobby->cancelSearch();
  }

  void returnAfterTheGraceEndsTheScreen() {
    TcpRelay relay(_server->port());
    QVERIFY(relay.listen());
    auto a = player(QStringLiteral("متأخر"), relay.host());
    auto b = player(QStringLiteral("حاضر"));
    QVERIFY(a && b);
    QVERIFY(meetFriendly(*a, *b));
    OnlineGameScreen* ga = a->game();
    relay.setRefusing(true);
    relay.cut();
    QTRY_VERIFY_WITH_TIMEOUT(b->game()->onlineEnded(), 10000);
    QVERIFY(!ga->onlineEnded());
    // The line comes back after the game is gone: the server says nothing of it, and the screen stops
    // waiting instead of hanging on a game that no longer exists.
    relay.setRefusing(false);
    QTRY_VERIFY_WITH_TIMEOUT(a->session->online().isConnected(), 10000);
    QVERIFY(ga->checkingReturn());
    QTRY_VERIFY_WITH_TIMEOUT(ga->onlineEnded(), OnlineGameScreen::kReturnCheckMs + 3000);
    QCOMPARE(endTitle(*a), QStringLiteral("🏳\uFE0F انتهت"));
  }

  void homeOpensOneGameAndAsksOnlyWhenItShould() {
    auto a = player(QStringLiteral("وحيد"));
    QVERIFY(a);
    HomeScreen* home = a->home;
    // A challenge without a code asks nothing; a malformed match opens nothing.
    home->handleMessage({{"type", "challenge"}, {"fromName", "x"}});
    home->handleMessage({{"type", "challenge"}, {"fromName", "x"}, {"code", ""}});
    QVERIFY(!home->challengeDialog());
    home->handleMessage({{"type", "match_found"}, {"gameId", "g1"}, {"yourPlayer", "2"}});
    QCOMPARE(a->nav()->depth(), 1);
    QVERIFY(!home->inGame());

    home->handleMessage({{"type", "match_found"}, {"gameId", "g1"}, {"yourPlayer", 2}});
    OnlineGameScreen* game = a->game();
    QVERIFY(game);
    QVERIFY(home->inGame());
    QVERIFY(game->flipBoard());
    // While it is open a second announcement and a challenge change nothing.
    home->handleMessage({{"type", "match_found"}, {"gameId", "g2"}, {"yourPlayer", 1}});
    home->handleMessage({{"type", "challenge"}, {"fromName", "x"}, {"code", "ABC123"}});
    QCOMPARE(a->nav()->depth(), 2);
    QCOMPARE(a->game(), game);
    QVERIFY(!home->challengeDialog());

    // Once it is closed the home answers again; "لاحقاً" lets a challenge go without a word to the server.
    game->leave();
    QVERIFY(game->resignDialog());
    click(game->resignDialog()->resignButton());
    QTRY_VERIFY(!home->inGame());
    QCOMPARE(a->nav()->depth(), 1);
    home->handleMessage({{"type", "challenge"}, {"fromName", "<b>x</b>"}, {"code", "ABC123"}});
    QVERIFY(home->challengeDialog());
    QVERIFY(ChallengeDialog::text(QStringLiteral("<b>x</b>")).contains(QStringLiteral("<b>x</b>")));
    click(home->challengeDialog()->laterButton());
    QTRY_VERIFY(!home->challengeDialog());
  }

  void challengeAcceptedFromTheHomeDialog() {
    auto a = player(QStringLiteral("متحدٍّ"));
    auto b = player(QStringLiteral("متحدّى"));
    QVERIFY(a && b);
    a->session->online().friendRequest(b->publicId());
    QTRY_COMPARE(b->session->profile().incoming().size(), 1);
    b->session->online().friendAccept(a->publicId());
    QTRY_COMPARE(a->session->profile().friends().size(), 1);
    QTRY_VERIFY(a->session->profile().friends().first().online);

    a->session->online().friendChallenge(b->publicId());
    QTRY_VERIFY(b->home->challengeDialog());
    ChallengeDialog* dialog = b->home->challengeDialog();
    QVERIFY(dialog->isVisible());
    click(dialog->acceptButton());
    QTRY_VERIFY(a->game() && b->game());
    QCOMPARE(b->game()->config().opponentName, QStringLiteral("متحدٍّ"));
    // Friends already: no friend button on the opponent's bar.
    QVERIFY(!b->game()->friendRequestSent());
  }
};

QTEST_MAIN(TstOnlinePlay)
#include "tst_online_play.moc"
