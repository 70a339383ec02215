// Watching a live game on a real tazra_server: two whole players meet and play by taps while a third
// finds their game in the list, follows it move by move with their chat and reactions to the end, and
// goes back to the list; opening on a game that is gone; a player's line dropping while watched.

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "elements/kit_button.h"
#include "elements/outside_text.h"
#include "online_play_support.h"
#include "screens/game/end_dialog.h"
#include "screens/game/game_controls.h"
#include "screens/game/online_fx/chat_sheet.h"
#include "screens/game/online_fx/reaction_bar.h"
#include "screens/game/online_overlays.h"
#include "screens/lobby/lobby_links.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/spectate/spectate_screen.h"
#include "screens/spectate/spectate_watch.h"
#include "theme.h"

using namespace online_test;
using namespace online_play;
using View = SpectateScreen::View;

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

// The summary of `gameId` in the list the screen holds, or an empty object.
QJsonObject summaryOf(const SpectateScreen& s, const QString& gameId) {
  for (const QJsonObject& m : s.matches())
    if (m.value("gameId").toString() == gameId) return m;
  return {};
}

}  // namespace

class TstSpectateOnline : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<RealServer> _server;
  int _stores = 0;

  std::unique_ptr<Player> player(const QString& name, const QString& host = QString()) {
    const PreferenceStore store =
        guestStore(_dir->filePath(QStringLiteral("prefs%1.ini").arg(++_stores)), name);
    return makePlayer(_tls, host.isEmpty() ? _server->host() : host, store);
  }

  // Both players through the lobby's friendly search into one game.
  static bool meetFriendly(Player& a, Player& b) {
    for (Player* p : {&a, &b}) {
      QWidget* tile = p->home->findChild<QWidget*>(QStringLiteral("tile0"));
      if (!tile) return false;
      QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
      auto* lobby = qobject_cast<LobbyScreen*>(p->top());
      if (!lobby || !QTest::qWaitFor([&] { return lobby->view() == LobbyScreen::View::menu; }, 10000))
        return false;
      QWidget* friendly = lobby->findChild<QWidget*>(QStringLiteral("lobbyFriendly"));
      QTest::mouseClick(friendly, Qt::LeftButton, {}, friendly->rect().center());
    }
    return QTest::qWaitFor([&] { return a.game() && b.game(); }, 10000);
  }

  // One move by taps from whoever is to move; false once the game is over on both sides.
  static bool playOne(Player& a, Player& b) {
    for (Player* p : {&a, &b}) {
      OnlineGameScreen* g = p->game();
      if (!g || g->onlineEnded() || g->inputLocked()) continue;
      if (g->controller().state.currentPlayer != g->config().yourPlayer) continue;
      const std::optional<Move> move = firstMove(*g);
      if (!move) continue;
      const QJsonArray before = g->controller().state.toBoardJson();
      tapMove(*g, *move);
      OnlineGameScreen* other = (p == &a ? b : a).game();
      QTest::qWaitFor(
          [&] { return other->onlineEnded() || other->controller().state.toBoardJson() != before; }, 5000);
      return true;
    }
    QTest::qWait(10);
    return !(a.game()->onlineEnded() && b.game()->onlineEnded());
  }

  static SpectateScreen* openSpectate(Player& p, const QString& gameId = QString()) {
    lobby_links::openSpectate(p.home, p.session.get(), gameId);
    return qobject_cast<SpectateScreen*>(p.top());
  }

 private slots:
  void initTestCase() {
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setShared(PreferenceStore::file(_dir->filePath("shared.ini")));
    registerTazraFonts();
    _server = std::make_unique<RealServer>(_tls, QStringList{"--grace-ms", "4000"});
    QVERIFY2(_server->start(), qPrintable(_server->error()));
  }

  void watchFromTheListToTheEnd() {
    auto a = player(QStringLiteral("سالم"));
    auto b = player(QStringLiteral("مريم"));
    auto c = player(QStringLiteral("متفرج"));
    QVERIFY(a && b && c);
    QVERIFY(meetFriendly(*a, *b));
    OnlineGameScreen* ga = a->game();
    OnlineGameScreen* gb = b->game();
    const QString gameId = ga->config().gameId.value_or(QString());
    QVERIFY(!gameId.isEmpty());
    // The first move is on the board before anyone watches: the spectator must get the position.
    QVERIFY(playOne(*a, *b));

    SpectateScreen* s = openSpectate(*c);
    QVERIFY(s);
    QCOMPARE(s->view(), View::list);
    QTRY_VERIFY(!summaryOf(*s, gameId).isEmpty());
    QAbstractButton* card = nullptr;
    QTRY_VERIFY((card = shown<QAbstractButton>(s, QStringLiteral("matchCard"))));
    QVERIFY(card->text().contains(QStringLiteral("سالم")) && card->text().contains(QStringLiteral("مريم")));
    click(card);
    QTRY_COMPARE(s->view(), View::watching);
    QVERIFY(s->watchView()->isVisible());
    QCOMPARE(s->game().gameId, gameId);
    const int p1OfA = ga->config().yourPlayer;
    QCOMPARE(s->game().nameOf(p1OfA), QStringLiteral("سالم"));
    QCOMPARE(s->game().nameOf(3 - p1OfA), QStringLiteral("مريم"));
    QCOMPARE(s->controller().state.toBoardJson(), ga->controller().state.toBoardJson());
    QCOMPARE(s->controller().state.currentPlayer, ga->controller().state.currentPlayer);
    // Watching shows in the list of everyone, the watcher's own too.
    s->refresh();
    QTRY_COMPARE(summaryOf(*s, gameId).value("spectators").toInt(), 1);

    // The board is for looking: a tap on it changes nothing.
    FramedBoardView* board = s->watchView()->boardArea()->board();
    QTest::mouseClick(board, Qt::LeftButton, {}, board->rect().center());
    QCOMPARE(s->controller().state.toBoardJson(), ga->controller().state.toBoardJson());

    // The players' chat and reactions pass over the board.
    ga->chatSheet()->open();
    ga->chatSheet()->input()->insert(QStringLiteral("بالتوفيق"));
    QTest::keyClick(ga->chatSheet()->input(), Qt::Key_Return);
    QTRY_VERIFY(s->bubble().value_or(QString()).contains(QStringLiteral("بالتوفيق")));
    QVERIFY(s->bubble()->contains(QStringLiteral("سالم")));
    QVERIFY(s->watchView()->floatBubble()->isVisible());
    ga->chatSheet()->close();
    click(gb->reactionsTile());
    QTRY_VERIFY(gb->reactionsOpen());
    const QList<KitButton*> chips = gb->reactionBar()->findChildren<KitButton*>();
    QVERIFY(!chips.isEmpty());
    click(chips.first());
    QTRY_VERIFY(s->bubble().value_or(QString()).startsWith(outside_text::isolated(QStringLiteral("مريم"))));

    // Move by move to the end, the watched copy always the players' position.
    for (int turn = 0; turn < 600 && playOne(*a, *b); ++turn) {
      if (!ga->onlineEnded())
        QTRY_COMPARE(s->controller().state.toBoardJson(), ga->controller().state.toBoardJson());
    }
    QTRY_VERIFY(ga->onlineEnded() && gb->onlineEnded());
    QTRY_VERIFY(s->endText().has_value());
    QVERIFY(s->watchView()->endOverlay()->isVisible());
    const QString aTitle = ga->endDialog() ? ga->endDialog()->title() : QString();
    if (aTitle.startsWith(QStringLiteral("🏆")))
      QVERIFY2(s->endText()->contains(QStringLiteral("سالم")), qPrintable(*s->endText()));
    else if (gb->endDialog() && gb->endDialog()->title().startsWith(QStringLiteral("🏆")))
      QVERIFY2(s->endText()->contains(QStringLiteral("مريم")), qPrintable(*s->endText()));
    else
      QCOMPARE(*s->endText(), QStringLiteral("🤝 انتهت بالتعادل"));
    // The end stays; a late word of the server does not replace it.
    const QString result = *s->endText();
    QTest::qWait(200);
    QCOMPARE(*s->endText(), result);

    // "مباريات أخرى": back to the list, which no longer holds the finished game.
    click(s->watchView()->endOverlay()->moreButton());
    QCOMPARE(s->view(), View::list);
    QVERIFY(!s->endText() && !s->bubble());
    QTRY_VERIFY(s->listPage()->isVisible());
    QTRY_VERIFY(shown<QWidget>(s, QStringLiteral("spectateEmpty")));
    QVERIFY(summaryOf(*s, gameId).isEmpty());
    // The back gesture on the list closes the screen.
    QVERIFY(c->nav()->back());
    QTRY_VERIFY(c->top() == c->home);
  }

  void leavingStopsWatchingAndGoneGamesLeaveTheList() {
    auto a = player(QStringLiteral("علي"));
    auto b = player(QStringLiteral("هدى"));
    auto c = player(QStringLiteral("متابع"));
    QVERIFY(a && b && c);

    // A game that does not exist: the list stays, empty, until it is refreshed.
    SpectateScreen* s = openSpectate(*c, QStringLiteral("no-such-game"));
    QVERIFY(s);
    QTest::qWait(300);
    QCOMPARE(s->view(), View::list);
    QVERIFY(shown<QWidget>(s, QStringLiteral("spectateEmpty")));

    QVERIFY(meetFriendly(*a, *b));
    const QString gameId = a->game()->config().gameId.value_or(QString());
    click(shown<QWidget>(s, QStringLiteral("spectateRefresh")));
    QTRY_VERIFY(!summaryOf(*s, gameId).isEmpty());

    // Straight onto the game by its id, as the friend-playing notice opens it.
    QVERIFY(c->nav()->back());
    QTRY_VERIFY(c->top() == c->home);
    s = openSpectate(*c, gameId);
    QVERIFY(s);
    QTRY_COMPARE(s->view(), View::watching);
    s->refresh();
    QTRY_COMPARE(summaryOf(*s, gameId).value("spectators").toInt(), 1);

    // The back gesture while watching goes to the list and tells the server.
    QVERIFY(c->nav()->back());
    QCOMPARE(s->view(), View::list);
    QCOMPARE(c->top(), s);
    QTRY_COMPARE(summaryOf(*s, gameId).value("spectators").toInt(-1), 0);

    // Closing the screen while watching tells the server too.
    s->watch(gameId);
    QTRY_COMPARE(s->view(), View::watching);
    auto* other = new SpectateScreen(c->session.get());
    QPointer<SpectateScreen> gone(s);
    c->nav()->pop();
    QTRY_VERIFY(!gone);
    other->refresh();
    QTRY_VERIFY(!summaryOf(*other, gameId).isEmpty());
    QTRY_COMPARE(summaryOf(*other, gameId).value("spectators").toInt(), 0);
    delete other;
  }

  void aPlayersLineDropsWhileWatched() {
    TcpRelay relay(_server->port());
    QVERIFY(relay.listen());
    auto a = player(QStringLiteral("متقطع"), relay.host());
    auto b = player(QStringLiteral("صابر"));
    auto c = player(QStringLiteral("مشاهد"));
    QVERIFY(a && b && c);
    QVERIFY(meetFriendly(*a, *b));
    const QString gameId = a->game()->config().gameId.value_or(QString());
    SpectateScreen* s = openSpectate(*c, gameId);
    QVERIFY(s);
    QTRY_COMPARE(s->view(), View::watching);

    relay.cut();
    QTRY_COMPARE(s->awayPlayer(), a->game()->config().yourPlayer);
    QVERIFY(s->watchView()->statusBanner()->text().contains(QStringLiteral("متقطع")));
    // The session comes back by itself within the grace period.
    QTRY_VERIFY_WITH_TIMEOUT(s->awayPlayer() == 0, 10000);
    QVERIFY(s->watchView()->statusBanner()->text().isEmpty());
    QVERIFY(!s->endText());
  }
};

QTEST_MAIN(TstSpectateOnline)
#include "tst_spectate_online.moc"
