// The history and the replay against a real tazra_server on loopback: friendly series played by taps on
// the board and ended by a resignation, then found in "سجل المباريات" (opened from the home screen), a
// page at a time, and replayed from the list and from the end dialog to the position the game ended on.

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "online_play_support.h"
#include "screens/game/end_dialog.h"
#include "screens/game/resign_dialog.h"
#include "screens/history/history_screen.h"
#include "screens/history/replay_screen.h"
#include "screens/lobby/lobby_screen.h"
#include "services/local_records.h"
#include "theme.h"

using namespace online_test;
using namespace online_play;

namespace {

constexpr int kWait = 15000;

void click(QWidget* w) {
  QVERIFY2(w, "nothing to click");
  QVERIFY2(w->isVisible(), qPrintable(w->objectName() + " is not on screen"));
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// What one finished series left behind: its id and the position both players last saw.
struct Played {
  QString gameId;
  GameState last;
  int moves = 0;
};

}  // namespace

class TstHistoryOnline : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<RealServer> _server;
  std::unique_ptr<Player> _a, _b;
  int _stores = 0;

  std::unique_ptr<Player> player(const QString& name) {
    auto p = makePlayer(_tls, _server->host(),
                        guestStore(_dir->filePath(QStringLiteral("prefs%1.ini").arg(++_stores)), name));
    if (p) p->session->setLocalRecordsDir(_dir->filePath(QStringLiteral("records%1").arg(_stores)));
    return p;
  }

  static bool meetFriendly(Player& a, Player& b) {
    for (Player* p : {&a, &b}) {
      p->nav()->popToFirst();
      QWidget* tile = p->home->findChild<QWidget*>(QStringLiteral("tile0"));
      if (!tile) return false;
      QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
      auto* lobby = qobject_cast<LobbyScreen*>(p->top());
      if (!lobby || !QTest::qWaitFor([&] { return lobby->view() == LobbyScreen::View::menu; }, kWait))
        return false;
      QWidget* friendly = lobby->findChild<QWidget*>(QStringLiteral("lobbyFriendly"));
      QTest::mouseClick(friendly, Qt::LeftButton, {}, friendly->rect().center());
    }
    return QTest::qWaitFor([&] { return a.game() && b.game(); }, kWait);
  }

  // `moves` first legal moves by taps, each side on its turn, then `a` resigns; `b` keeps its end dialog.
  static std::optional<Played> playAndResign(Player& a, Player& b, int moves) {
    Played out;
    out.gameId = a.game()->config().gameId.value_or(QString());
    for (int i = 0; i < moves; ++i) {
      Player* mover = nullptr;
      if (!QTest::qWaitFor(
              [&] {
                for (Player* p : {&a, &b}) {
                  OnlineGameScreen* g = p->game();
                  if (g && !g->inputLocked() && g->controller().state.currentPlayer == g->config().yourPlayer)
                    mover = p;
                }
                return mover != nullptr;
              },
              kWait))
        return std::nullopt;
      const std::optional<Move> move = firstMove(*mover->game());
      if (!move) return std::nullopt;
      const int before = mover->game()->controller().state.currentPlayer;
      tapMove(*mover->game(), *move);
      Player* other = mover == &a ? &b : &a;
      if (!QTest::qWaitFor([&] { return other->game()->controller().state.currentPlayer != before; }, kWait))
        return std::nullopt;
      ++out.moves;
    }
    out.last = b.game()->controller().state;
    a.game()->leave();
    if (!a.game()->resignDialog()) return std::nullopt;
    QTest::mouseClick(a.game()->resignDialog()->resignButton(), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return b.game() && b.game()->endDialog(); }, kWait)) return std::nullopt;
    return out;
  }

  // The replay reached its record and shows, at its end, the position the game ended on.
  static QString replayFault(ReplayScreen* replay, const Played& played) {
    if (!replay) return QStringLiteral("no replay screen");
    if (!QTest::qWaitFor([&] { return replay->view() != ReplayScreen::View::waiting; }, kWait))
      return QStringLiteral("no answer");
    if (replay->view() != ReplayScreen::View::replay) return replay->failure();
    if (replay->record()->id != played.gameId) return QStringLiteral("record of ") + replay->record()->id;
    if (int(replay->record()->rounds.front().moves.size()) != played.moves)
      return QStringLiteral("move count");
    replay->toEnd();
    if (!(replay->currentStep().state.cells == played.last.cells))
      return QStringLiteral("last position differs");
    return {};
  }

 private slots:
  void initTestCase() {
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setShared(PreferenceStore::file(_dir->filePath("shared.ini")));
    registerTazraFonts();
    _server = std::make_unique<RealServer>(_tls);
    QVERIFY2(_server->start(), qPrintable(_server->error()));
    _a = player(QStringLiteral("سالم"));
    _b = player(QStringLiteral("مريم"));
    QVERIFY(_a && _b);
  }

  // The end dialog of the finished series offers its replay; it opens in place of the game.
  void endDialogOpensTheReplay() {
    QVERIFY(meetFriendly(*_a, *_b));
    const std::optional<Played> played = playAndResign(*_a, *_b, 4);
    QVERIFY(played);
    EndDialog* end = _b->game()->endDialog();
    QVERIFY(end->reviewButton());
    QVERIFY(end->reviewButton()->text() != QStringLiteral("لعبة جديدة"));
    click(end->reviewButton());
    auto* replay = qobject_cast<ReplayScreen*>(_b->top());
    QCOMPARE(replayFault(replay, *played), QString());
    QVERIFY(!_b->game());
    QVERIFY(replay->record()->player1 == QStringLiteral("مريم") ||
            replay->record()->player2 == QStringLiteral("مريم"));
  }

  // The list, from the home screen's button: the newest series first; a page of one, then "المزيد"; a
  // tap on a row opens its replay.
  void historyListsAndOpensFinishedGames() {
    QVERIFY(meetFriendly(*_a, *_b));
    const std::optional<Played> newest = playAndResign(*_a, *_b, 2);
    QVERIFY(newest);
    _b->nav()->popToFirst();
    _a->nav()->popToFirst();
    QTRY_VERIFY(!_a->home->inGame());

    click(_a->home->findChild<QWidget*>(QStringLiteral("homeHistory")));
    auto* history = qobject_cast<HistoryScreen*>(_a->top());
    QVERIFY(history);
    QTRY_VERIFY_WITH_TIMEOUT(history->onlineEntries().has_value(), kWait);
    QVERIFY(history->onlineEntries()->size() >= 2);
    QCOMPARE(history->onlineEntries()->first().id, newest->gameId);

    // One at a time.
    auto* paged = new HistoryScreen(&_a->session->online(), &_a->session->localRecords(), _a->publicId(), 1);
    _a->nav()->push(paged);
    QTRY_VERIFY_WITH_TIMEOUT(paged->onlineEntries().has_value(), kWait);
    QCOMPARE(paged->onlineEntries()->size(), 1);
    QCOMPARE(paged->onlineEntries()->first().id, newest->gameId);
    QVERIFY(!paged->nextCursor().isEmpty());
    QPushButton* more = paged->findChild<QPushButton*>(QStringLiteral("historyMore"));
    click(more);
    QTRY_COMPARE_WITH_TIMEOUT(paged->onlineEntries()->size(), 2, kWait);
    QVERIFY(paged->onlineEntries()->at(1).id != newest->gameId);
    QVERIFY(paged->nextCursor().isEmpty());

    // The newest row opens the replay of that series.
    QWidget* row = nullptr;
    QTRY_VERIFY(row = [&]() -> QWidget* {
      for (QWidget* w : paged->findChildren<QWidget*>(QStringLiteral("historyRow")))
        if (w->isVisible() && w->property("gameId").toString() == newest->gameId) return w;
      return nullptr;
    }());
    click(row);
    QCOMPARE(replayFault(qobject_cast<ReplayScreen*>(_a->top()), *newest), QString());
  }

  // A record the server does not have: said so, with a way to try again.
  void unknownRecordIsSaid() {
    _a->nav()->popToFirst();
    auto* replay = new ReplayScreen(&_a->session->online(), QStringLiteral("no-such-game"));
    _a->nav()->push(replay);
    QTRY_VERIFY_WITH_TIMEOUT(replay->view() == ReplayScreen::View::failed, kWait);
    QVERIFY(!replay->failure().isEmpty());
    QVERIFY(replay->findChild<QPushButton*>(QStringLiteral("replayRetry")));
  }
};

QTEST_MAIN(TstHistoryOnline)
#include "tst_history_online.moc"
