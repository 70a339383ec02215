// Gifts in an online game on a real tazra_server, sent by taps on the gifts bar of a whole player: a
// catalogue gift reaches the opponent's screen as a burst and a spectator's as a floating line and costs
// the sender its price; a gift the wallet cannot pay never leaves; a gift of oud from an account holder
// arrives with the game's fee taken, and spectators see nothing of it. The books balance afterwards.
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "online_play_support.h"
#include "screens/game/game_controls.h"
#include "screens/game/online_fx/gift_bar.h"
#include "screens/game/online_fx/gift_burst.h"
#include "screens/game/online_fx/oud_gift_dialog.h"
#include "screens/game/online_overlays.h"
#include "screens/lobby/lobby_links.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/spectate/spectate_screen.h"
#include "server_db_support.h"
#include "theme.h"

using namespace online_test;
using namespace online_play;

namespace {

void click(QWidget* w) {
  QVERIFY2(w, "nothing to click");
  QVERIFY2(w->isVisible(), qPrintable(w->objectName() + " is not on screen"));
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Opens the gifts bar of `g` if closed and taps the chip of `giftId` ("oud" for the gift of oud).
void tapGift(OnlineGameScreen* g, const QString& giftId) {
  if (!g->giftsOpen()) click(g->giftsTile());
  QVERIFY(g->giftsOpen());
  for (QAbstractButton* chip : g->giftBar()->chips())
    if (GiftBar::chipId(chip) == giftId) {
      // The strip scrolls sideways: bring the chip into view first, as a player would.
      chip->setFocus(Qt::TabFocusReason);
      QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
      return;
    }
  QFAIL(qPrintable("no chip " + giftId));
}

}  // namespace

class TstOnlineGiftsServer : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<RealServer> _server;
  int _stores = 0;

  std::unique_ptr<Player> player(const QString& name) {
    return makePlayer(_tls, _server->host(),
                      guestStore(_dir->filePath(QStringLiteral("prefs%1.ini").arg(++_stores)), name));
  }
  std::unique_ptr<Player> accountPlayer(const QString& name) {
    return makePlayer(
        _tls, _server->host(),
        accountStore(_dir->filePath(QStringLiteral("prefs%1.ini").arg(++_stores)), name, *_server, _tls));
  }

  // Gives `p` money the way balances held before the ledger stand in it (an "opening" row), with the
  // server stopped; the player's session comes back by itself and reads the new wallet.
  bool grant(Player& p, qint64 baraa, qint64 oud) {
    const QString id = p.publicId();
    // The day's reward comes just after the profile: counted before, not mistaken for the grant.
    QTest::qWaitFor([&] { return p.session->profile().baraa() > 0; }, 5000);
    const qint64 wantBaraa = p.session->profile().baraa() + baraa;
    const qint64 wantOud = p.session->profile().oud() + oud;
    const quint16 port = _server->port();
    _server->stop();
    const QString row = QStringLiteral(
        "INSERT INTO ledger (public_id, currency, amount, reason, ref, created_at) VALUES ('%1', '%2', %3, "
        "'opening', '', 0)");
    const QString error = runSql(
        _server->dbPath(),
        {QStringLiteral("UPDATE players SET baraa = baraa + %1, oud = oud + %2 WHERE public_id = '%3'")
             .arg(baraa)
             .arg(oud)
             .arg(id),
         row.arg(id, QStringLiteral("baraa")).arg(baraa), row.arg(id, QStringLiteral("oud")).arg(oud)});
    if (!error.isEmpty()) {
      qWarning() << error;
      return false;
    }
    if (!_server->start(port)) return false;
    return QTest::qWaitFor(
        [&] { return p.session->profile().baraa() == wantBaraa && p.session->profile().oud() == wantOud; },
        15000);
  }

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

  // `c` watching the game `a` plays.
  static SpectateScreen* watch(Player& c, Player& a) {
    lobby_links::openSpectate(c.home, c.session.get(), a.game()->config().gameId.value_or(QString()));
    auto* s = qobject_cast<SpectateScreen*>(c.top());
    if (!s || !QTest::qWaitFor([&] { return s->view() == SpectateScreen::View::watching; }, 10000))
      return nullptr;
    return s;
  }

  // The gift ids that reach `p`, in order.
  static std::shared_ptr<QStringList> giftsReaching(Player& p) {
    auto got = std::make_shared<QStringList>();
    QObject::connect(&p.session->online(), &OnlineService::messages, p.app.get(),
                     [got](const QJsonObject& m) {
                       if (m.value("type").toString() == u"gift_recv")
                         got->append(m.value("giftId").toString());
                     });
    return got;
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

  void cleanupTestCase() {
    if (_server) QCOMPARE(_server->ledgerProblems(), QString());
  }

  void giftsThroughTheBar() {
    auto a = player(QStringLiteral("سالم"));
    auto b = player(QStringLiteral("مريم"));
    auto c = player(QStringLiteral("متفرج"));
    QVERIFY(a && b && c);
    QVERIFY(grant(*a, 1000, 3));
    QVERIFY(meetFriendly(*a, *b));
    SpectateScreen* s = watch(*c, *a);
    QVERIFY(s);
    const auto atB = giftsReaching(*b);
    const auto atC = giftsReaching(*c);
    OnlineGameScreen* ga = a->game();
    OnlineGameScreen* gb = b->game();
    const qint64 baraa = a->session->profile().baraa();
    const qint64 oud = a->session->profile().oud();

    // A camel for 300 baraa: the opponent's screen bursts with it, the spectator reads it, the sender pays.
    tapGift(ga, QStringLiteral("gift_camel"));
    QVERIFY(!ga->giftsOpen());
    QTRY_VERIFY_WITH_TIMEOUT(gb->giftBurst()->isShowing(), 10000);
    QCOMPARE(gb->giftBurst()->item().id, QStringLiteral("gift_camel"));
    QCOMPARE(gb->giftBurst()->sender(), QStringLiteral("سالم"));
    QTRY_VERIFY(s->bubble().value_or(QString()).contains(QStringLiteral("🐪 جمل")));
    QTRY_COMPARE(a->session->profile().baraa(), baraa - 300);
    QCOMPARE(a->session->profile().oud(), oud);

    // A crown (5 oud) with 3 oud never leaves; the free rose after it is the next thing to arrive.
    tapGift(ga, QStringLiteral("gift_crown"));
    QCOMPARE(ga->floatBubble()->text(), QStringLiteral("رصيدك من العود لا يكفي"));
    tapGift(ga, QStringLiteral("gift_rose"));
    QTRY_COMPARE(*atB, (QStringList{"gift_camel", "gift_rose"}));
    QTRY_COMPARE(*atC, (QStringList{"gift_camel", "gift_rose"}));
    QTRY_COMPARE(gb->giftBurst()->item().id, QStringLiteral("gift_rose"));
    QCOMPARE(a->session->profile().baraa(), baraa - 300);
    QCOMPARE(a->session->profile().oud(), oud);
  }

  void oudFromAnAccountHolder() {
    auto a = accountPlayer(QStringLiteral("أحمد"));
    auto b = player(QStringLiteral("فاطمة"));
    auto c = player(QStringLiteral("متفرجة"));
    QVERIFY(a && b && c);
    QVERIFY(a->session->hasAccount());
    QVERIFY(grant(*a, 0, 40));
    QVERIFY(meetFriendly(*a, *b));
    SpectateScreen* s = watch(*c, *a);
    QVERIFY(s);
    const auto atC = giftsReaching(*c);
    OnlineGameScreen* ga = a->game();
    OnlineGameScreen* gb = b->game();
    const qint64 aOud = a->session->profile().oud();
    const qint64 bOud = b->session->profile().oud();

    tapGift(ga, QStringLiteral("oud"));
    QPointer<OudGiftDialog> d = ga->oudGiftDialog();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->balanceLine(), oud_gift::balanceText(aOud));
    click(d->findChild<QPushButton*>(QStringLiteral("oudAmount25")));
    QCOMPARE(d->noteLine(), oud_gift::feeNote(25));
    click(d->giveButton());
    QTRY_VERIFY(!d);
    QVERIFY(!ga->giftsOpen());

    // 25 leave the sender; the opponent gets 25 less the fee of 3 (round(2.5)), and sees them arrive.
    QTRY_VERIFY_WITH_TIMEOUT(gb->giftBurst()->isShowing(), 10000);
    QCOMPARE(gb->giftBurst()->item(), oudGiftItem(22));
    QTRY_COMPARE(a->session->profile().oud(), aOud - 25);
    QTRY_COMPARE(b->session->profile().oud(), bOud + 22);
    // The spectator is told and shows nothing.
    QTRY_COMPARE(*atC, QStringList{"oud"});
    QVERIFY(!s->bubble().value_or(QString()).contains(QStringLiteral("🪵")));
  }
};

QTEST_MAIN(TstOnlineGiftsServer)
#include "tst_online_gifts_server.moc"
