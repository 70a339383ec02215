// Sending gifts from an online game, offline: the gifts bar (the oud gift first, then the catalogue with
// prices), the balance check before a priced gift, the two bars never open together, and the gift of oud:
// only to a real player, only from an account holder, and its question (amounts, buttons, the fee note).
// The same against the real server is tst_online_gifts_server.
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "home_test_support.h"
#include "screens/auth/require_account.h"
#include "screens/friends/confirm_dialog.h"
#include "screens/game/game_controls.h"
#include "screens/game/online_fx/flight_layer.h"
#include "screens/game/online_fx/gift_bar.h"
#include "screens/game/online_fx/gift_burst.h"
#include "screens/game/online_fx/oud_gift_dialog.h"
#include "screens/game/online_fx/reaction_bar.h"
#include "screens/game/online_game_screen.h"
#include "screens/game/online_overlays.h"
#include "services/app_session.h"
#include "services/sound_service.h"
#include "theme.h"

namespace {

// Malformed text gives an empty object, because QJsonDocument::fromJson returns a null document
// whose object() is empty.
QJsonObject json(const QString& text) {
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Scans the bar's chips in order and returns the first whose GiftBar::chipId matches, or nullptr
// when none does.
QAbstractButton* chipOf(GiftBar* bar, const QString& id) {
  for (QAbstractButton* chip : bar->chips())
    if (GiftBar::chipId(chip) == id) return chip;
  return nullptr;
}

// Looks the preset up by object name, so 25 finds "oudAmount25". It returns nullptr when the
// dialog has no preset for that amount.
QPushButton* amountButton(OudGiftDialog* d, qint64 amount) {
  return d->findChild<QPushButton*>(QStringLiteral("oudAmount%1").arg(amount));
}

}  // namespace

// One guest session, started in initTestCase, serves every test. The game screen is rebuilt by
// each open() and dropped in cleanup, so no screen outlives its test.
class TstOnlineGifts : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  // Numbers each session's preference file (p1.ini, p2.ini, …). Each session then starts from its
  // own settings and never reads another's token.
  int _stores = 0;
  std::unique_ptr<SoundService> _sound;
  std::unique_ptr<AppSession> _session;
  // Holds a raw pointer to the session it was built with. It must be destroyed before that
  // session.
  std::unique_ptr<OnlineGameScreen> _screen;
  // Milliseconds on the test's own clock. The flight layer and the gift burst read it live through
  // the lambdas set in open(), and land() moves it forward.
  qint64 _now = 0;

  // A started session of its own that never connects; an account holder when `account`.
  std::unique_ptr<AppSession> session(bool account) {
    // A new file per call keeps the account's token and username out of the guest session's
    // settings.
    const PreferenceStore store =
        PreferenceStore::file(_dir.filePath(QStringLiteral("p%1.ini").arg(++_stores)));
    std::vector<PreferenceStore::Change> changes{
        {QStringLiteral("tazra_entered"), QVariant(true)},
        {QStringLiteral("tazra_player_name"), QVariant(QStringLiteral("سالم"))}};
    // Only with the token and username does the session count as an account holder. Without them
    // the oud gift asks the player to sign in.
    if (account) {
      changes.push_back({QStringLiteral("tazra_auth_token"), QVariant(QStringLiteral("t0k3n"))});
      changes.push_back({QStringLiteral("tazra_auth_username"), QVariant(QStringLiteral("+22222334455"))});
    }
    store.write(changes);
    auto s = offlineSession(store);
    // The start callback flips a local flag, and qWaitFor keeps processing events until it does.
    // After 10 s nullptr comes back, which the callers check with QVERIFY.
    bool started = false;
    s->start([&] { started = true; });
    if (!QTest::qWaitFor([&] { return started; }, 10000)) return nullptr;
    return s;
  }

  // A whole opponent with a public id, so the oud gift has someone to receive it.
  // oudGiftWantsARealPlayer takes that id away.
  GameConfig config() {
    GameConfig c(GameMode::online);
    c.yourPlayer = 1;
    c.youStart = true;
    c.opponentName = QStringLiteral("بدر");
    c.opponentPublicId = QStringLiteral("TZ-OPP001");
    c.gameId = QStringLiteral("g1");
    return c;
  }

  // The screen with the wallet holding `baraa` and `oud`, its flights and burst on the test's clock.
  OnlineGameScreen* open(qint64 baraa, qint64 oud, const GameConfig& c) {
    // The previous screen goes first, so only one screen is alive when the wallet changes and the
    // new one is built.
    _screen.reset();
    // The wallet is set before the screen exists, so the screen starts from these balances.
    _session->profile().handle(QJsonObject{{"type", "profile_update"},
                                           {"reason", "gift"},
                                           {"wallet", QJsonObject{{"baraa", baraa}, {"oud", oud}}}});
    GameScreenEnv env;
    env.sound = _sound.get();
    _screen = std::make_unique<OnlineGameScreen>(c, _session.get(), env);
    _screen->resize(420, 820);
    _screen->show();
    // The clock restarts at zero for every screen. Both lambdas capture this, so later changes to
    // _now reach them without setting the clocks again.
    _now = 0;
    _screen->flightLayer()->setClock([this] { return _now; });
    _screen->giftBurst()->setClock([this] { return _now; });
    return _screen.get();
  }
  // The usual case: a real opponent with a public id.
  OnlineGameScreen* open(qint64 baraa, qint64 oud) { return open(baraa, oud, config()); }

  void land() {
    // Going 10 ms past the travel time means the next tick finds every active flight finished. It
    // lands them, and the tests see the burst start.
    _now += flight::kTravelMs + 10;
    _screen->flightLayer()->tick();
  }

 private slots:
  void initTestCase() {
    QVERIFY(_dir.isValid());
    registerTazraFonts();
    // Right-to-left layout is what makes each chip sit left of the one before it, which the bar
    // test checks by x position.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath("shared.ini")));
    _sound = std::make_unique<SoundService>(PreferenceStore::file(_dir.filePath("sound.ini")),
                                            QStringLiteral(":/no-sounds"));
    // The shared session is a guest's. oudGiftAsksAGuestForAnAccount relies on that.
    _session = session(false);
    QVERIFY(_session);
  }
  void cleanup() { _screen.reset(); }
  // The screen goes before the session because it keeps a raw pointer to it.
  void cleanupTestCase() {
    _screen.reset();
    _session.reset();
  }

  // The oud gift leads; then the thirteen gifts in catalogue order, each with its price or "مجاناً",
  // reading from the right like the page.
  void barOffersOudThenTheCatalogue() {
    GiftBar bar;
    bar.resize(bar.sizeHint());
    bar.show();
    QSignalSpy picked(&bar, &GiftBar::picked);
    QSignalSpy oud(&bar, &GiftBar::oudPicked);
    const QList<QAbstractButton*> chips = bar.chips();
    // One chip for the oud gift plus one for each catalogue gift.
    QCOMPARE(chips.size(), 1 + giftCatalog().size());
    QCOMPARE(GiftBar::chipId(chips.first()), QStringLiteral("oud"));
    for (int i = 0; i < giftCatalog().size(); ++i) {
      QCOMPARE(GiftBar::chipId(chips[i + 1]), giftCatalog()[i].id);
      // Right to left: a later chip has a smaller x than the chip before it.
      QVERIFY(chips[i + 1]->x() < chips[i]->x());
    }
    QCOMPARE(GiftBar::priceText(*giftById(QStringLiteral("gift_heart"))), QStringLiteral("مجاناً"));
    QCOMPARE(GiftBar::priceText(*giftById(QStringLiteral("gift_cup"))), QStringLiteral("1800"));
    // The oud chip emits only oudPicked and the tent chip only picked, so each spy counts one.
    QTest::mouseClick(chips.first(), Qt::LeftButton);
    QTest::mouseClick(chipOf(&bar, QStringLiteral("gift_tent")), Qt::LeftButton);
    QCOMPARE(oud.size(), 1);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.first().first().toString(), QStringLiteral("gift_tent"));

    // Narrower than its chips, the strip brings the chip the keyboard reaches into view.
    GiftBar narrow;
    // Sized at its minimum hint, the strip is narrower than its chips, so the last chip starts out
    // of view.
    narrow.resize(narrow.minimumSizeHint());
    narrow.show();
    narrow.activateWindow();
    // Focus moves only in an active window. Without this, setFocus would not scroll the strip.
    QVERIFY(QTest::qWaitForWindowActive(&narrow));
    QAbstractButton* last = narrow.chips().last();
    QTRY_VERIFY(last->visibleRegion().isEmpty());
    last->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!last->visibleRegion().isEmpty());
    // Scrolling to the last chip pushes the first out of view. Backtab focus has to bring it back.
    QVERIFY(narrow.chips().first()->visibleRegion().isEmpty());
    narrow.chips().first()->setFocus(Qt::BacktabFocusReason);
    QTRY_VERIFY(!narrow.chips().first()->visibleRegion().isEmpty());
    QVERIFY(last->visibleRegion().isEmpty());
  }

  // A priced gift leaves only when the wallet holds its price in its currency; a free one always.
  void giftNeedsItsPrice_data() {
    QTest::addColumn<QString>("giftId");
    QTest::addColumn<qint64>("baraa");
    QTest::addColumn<qint64>("oud");
    QTest::addColumn<QString>("refusal");
    const QString noBaraa = QStringLiteral("رصيدك من البعرة لا يكفي");
    const QString noOud = QStringLiteral("رصيدك من العود لا يكفي");
    QTest::newRow("free, empty wallet") << "gift_rose" << qint64(0) << qint64(0) << QString();
    // The currencies never stand in for each other: 299 baraa is refused even with 5000 oud beside
    // it.
    QTest::newRow("baraa one short") << "gift_camel" << qint64(299) << qint64(5000) << noBaraa;
    QTest::newRow("baraa exact") << "gift_camel" << qint64(300) << qint64(0) << QString();
    QTest::newRow("oud one short, rich in baraa") << "gift_legend" << qint64(100000) << qint64(99) << noOud;
    // Exact balances pass: 300 baraa for the camel, 5 oud for the crown.
    QTest::newRow("oud exact") << "gift_crown" << qint64(0) << qint64(5) << QString();
  }
  void giftNeedsItsPrice() {
    QFETCH(QString, giftId);
    QFETCH(qint64, baraa);
    QFETCH(qint64, oud);
    QFETCH(QString, refusal);
    auto* s = open(baraa, oud);
    s->giftsTile()->click();
    QVERIFY(s->giftsOpen() && s->giftBar()->isVisible());
    QTest::mouseClick(chipOf(s->giftBar(), giftId), Qt::LeftButton);
    // A refusal shows the text in the floating bubble, starts no flight and leaves the bar open,
    // so another chip can be tried.
    if (!refusal.isEmpty()) {
      QCOMPARE(s->floatBubble()->text(), refusal);
      QCOMPARE(s->flightLayer()->activeCount(), 0);
      QVERIFY(s->giftsOpen());
      return;
    }
    // Sent: it flies from our bar, the bar closes, and it bursts from "أنت" where it lands.
    QCOMPARE(s->flightLayer()->activeCount(), 1);
    QVERIFY(!s->giftsOpen() && !s->giftBar()->isVisible());
    QVERIFY(!s->floatBubble()->isShowing());
    QVERIFY(!s->giftBurst()->isShowing());
    land();
    QVERIFY(s->giftBurst()->isShowing());
    QCOMPARE(s->giftBurst()->item(), *giftById(giftId));
    QCOMPARE(gift_burst::caption(s->giftBurst()->sender(), s->giftBurst()->item()),
             QStringLiteral("أهديت ") + giftById(giftId)->name);
    // The server changes the wallet, not the screen.
    QCOMPARE(_session->profile().baraa(), baraa);
    QCOMPARE(_session->profile().oud(), oud);
  }

  void barsAreExclusive() {
    auto* s = open(0, 0);
    s->reactionsTile()->click();
    QVERIFY(s->reactionsOpen());
    // Opening one bar closes the other, and only the open bar's tile is active.
    s->giftsTile()->click();
    QVERIFY(s->giftsOpen() && !s->reactionsOpen());
    QVERIFY(s->giftBar()->isVisible() && !s->reactionBar()->isVisible());
    QVERIFY(s->giftsTile()->isActive() && !s->reactionsTile()->isActive());
    s->reactionsTile()->click();
    QVERIFY(s->reactionsOpen() && !s->giftsOpen());
    QVERIFY(!s->giftBar()->isVisible());
    // A second tap on an open tile closes it, leaving both bars shut.
    s->giftsTile()->click();
    s->giftsTile()->click();
    QVERIFY(!s->giftsOpen() && !s->reactionsOpen());
    // Once the game is over the bar no longer opens.
    s->handleMessage(json(R"({"type":"game_over","winner":1,"reason":"win"})"));
    s->giftsTile()->click();
    QVERIFY(!s->giftsOpen());
  }

  // Against the computer's stand-in or an unknown player there is nobody to receive oud.
  void oudGiftWantsARealPlayer_data() {
    // "absent" leaves the optional id without a value, and "empty" gives it an empty string. Both
    // must be refused the same way.
    QTest::addColumn<bool>("empty");
    QTest::newRow("absent") << false;
    QTest::newRow("empty") << true;
  }
  void oudGiftWantsARealPlayer() {
    QFETCH(bool, empty);
    GameConfig c = config();
    if (empty)
      c.opponentPublicId = QString();
    else
      c.opponentPublicId.reset();
    auto* s = open(0, 500, c);
    s->giftsTile()->click();
    QTest::mouseClick(s->giftBar()->chips().first(), Qt::LeftButton);
    QCOMPARE(s->floatBubble()->text(), QStringLiteral("إهداء العيدان للاعب حقيقي فقط"));
    // The real-player check comes before the account check: neither the sign-in question nor the
    // oud dialog appears.
    QVERIFY(!s->findChild<ConfirmDialog*>());
    QVERIFY(!s->oudGiftDialog());
  }

  // A guest is asked to sign in first; declining gives nothing.
  void oudGiftAsksAGuestForAnAccount() {
    auto* s = open(0, 500);
    s->giftsTile()->click();
    QTest::mouseClick(s->giftBar()->chips().first(), Qt::LeftButton);
    // QPointer turns null once the dialog is deleted, which QTRY_VERIFY waits for after cancel.
    QPointer<ConfirmDialog> ask = s->findChild<ConfirmDialog*>(QStringLiteral("requireAccountDialog"));
    QVERIFY(ask && ask->isVisible());
    QCOMPARE(ask->text(), requireAccountText(QStringLiteral("إهداء العيدان")));
    ask->cancelButtonWidget()->click();
    QTRY_VERIFY(!ask);
    QVERIFY(!s->oudGiftDialog());
    QCOMPARE(s->flightLayer()->activeCount(), 0);
  }

  // The question's buttons at the edges of the balance and of the largest gift.
  void oudDialogLimits_data() {
    QTest::addColumn<qint64>("balance");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<bool>("give");
    QTest::addColumn<qint64>("largestPayable");
    QTest::newRow("empty wallet, first amount")
        << qint64(0) << qint64(5) << true << false << false << qint64(0);
    // With a balance of 4 the default 5 cannot be given and plus stays off. Of the presets only 1
    // fits, so largestPayable is 1.
    QTest::newRow("balance four") << qint64(4) << qint64(5) << true << false << false << qint64(1);
    QTest::newRow("balance five") << qint64(5) << qint64(5) << true << false << true << qint64(5);
    // At 1, minus is off because 1 is the floor. With 30 oud, 25 is the largest preset payable,
    // since the next one, 50, is over.
    QTest::newRow("one oud") << qint64(30) << qint64(1) << false << true << true << qint64(25);
    QTest::newRow("two oud") << qint64(30) << qint64(2) << true << true << true << qint64(25);
    // 1999 is not a preset, so no preset is checked. With 5000 oud the cap is the largest preset,
    // 2000, where plus turns off.
    QTest::newRow("below the largest gift")
        << qint64(5000) << qint64(1999) << true << true << true << qint64(2000);
    QTest::newRow("the largest gift")
        << qint64(5000) << qint64(2000) << true << false << true << qint64(2000);
  }
  void oudDialogLimits() {
    QFETCH(qint64, balance);
    QFETCH(qint64, amount);
    QFETCH(bool, minus);
    QFETCH(bool, plus);
    QFETCH(bool, give);
    QFETCH(qint64, largestPayable);
    QWidget host;
    host.resize(700, 700);
    host.show();
    auto* d = new OudGiftDialog(balance, &host);
    QCOMPARE(OudGiftDialog::title(), QStringLiteral("إهداء عيدان 🪵"));
    QCOMPARE(d->balanceLine(), QStringLiteral("رصيدك: %1 عود").arg(balance));
    // Whatever the balance, the dialog opens at 5.
    QCOMPARE(d->amount(), qint64(5));
    d->setAmount(amount);
    QCOMPARE(d->amountLine(), QString::number(amount));
    QCOMPARE(d->minusButton()->isEnabled(), minus);
    QCOMPARE(d->plusButton()->isEnabled(), plus);
    QCOMPARE(d->giveButton()->isEnabled(), give);
    QVERIFY(d->cancelButtonWidget()->isEnabled());
    const QList<qint64> offered{1, 5, 10, 25, 50, 100, 250, 500, 1000, 2000};
    QCOMPARE(oud_gift::amounts(), offered);
    QCOMPARE(d->amountButtons().size(), offered.size());
    for (qint64 a : offered) {
      // A preset is enabled exactly when it is at most largestPayable, and checked only when it
      // equals the current amount.
      QCOMPARE(amountButton(d, a)->isEnabled(), a <= largestPayable);
      QCOMPARE(amountButton(d, a)->isChecked(), a == amount);
    }
    delete d;
  }

  // The game keeps 10%, rounded, and always leaves the receiver at least one.
  void oudFee_data() {
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("fee");
    QTest::newRow("one") << qint64(1) << 10 << qint64(0);
    QTest::newRow("four rounds down") << qint64(4) << 10 << qint64(0);
    QTest::newRow("five rounds half up") << qint64(5) << 10 << qint64(1);
    QTest::newRow("fifteen") << qint64(15) << 10 << qint64(2);
    QTest::newRow("largest") << qint64(2000) << 10 << qint64(200);
    QTest::newRow("whole fee leaves one") << qint64(3) << 100 << qint64(2);
    QTest::newRow("no fee") << qint64(50) << 0 << qint64(0);
  }
  void oudFee() {
    QFETCH(qint64, amount);
    QFETCH(int, percent);
    QFETCH(qint64, fee);
    QCOMPARE(oud_gift::feeOf(amount, percent), fee);
    QWidget host;
    host.resize(700, 700);
    host.show();
    // With 5000 oud every tested amount is payable. The third argument sets the fee percentage.
    auto* d = new OudGiftDialog(5000, &host, percent);
    d->setAmount(amount);
    // At 0% there is no note. Otherwise the note shows the amount less the fee: 15 at 10% reaches
    // the receiver as 13.
    if (percent < 1) {
      QVERIFY(d->noteLine().isEmpty());
    } else {
      QCOMPARE(d->noteLine(),
               QStringLiteral("عمولة اللعبة %1% — سيصل المُهدى له %2 عوداً، يستعمله داخل اللعبة فقط.")
                   .arg(percent)
                   .arg(amount - fee));
    }
    delete d;
  }

  // An account holder picks an amount and gives it: the bar closes and the log flies and bursts from "أنت";
  // cancelling gives nothing.
  void oudGiftFromAnAccount() {
    // The account session is swapped into _session so open() uses it. `account` now holds the
    // guest session until the swap back.
    auto account = session(true);
    QVERIFY(account);
    std::swap(_session, account);
    auto* s = open(0, 30);
    s->giftsTile()->click();
    QTest::mouseClick(s->giftBar()->chips().first(), Qt::LeftButton);
    QPointer<OudGiftDialog> d = s->oudGiftDialog();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->balanceLine(), QStringLiteral("رصيدك: 30 عود"));
    d->cancelButtonWidget()->click();
    QTRY_VERIFY(!d);
    QVERIFY(s->giftsOpen());
    QCOMPARE(s->flightLayer()->activeCount(), 0);

    // Cancelling left the bar open, so the oud chip is tapped again without the tile.
    QTest::mouseClick(s->giftBar()->chips().first(), Qt::LeftButton);
    d = s->oudGiftDialog();
    QVERIFY(d);
    // A wallet update while the question is open reaches it.
    _session->profile().handle(
        QJsonObject{{"type", "profile_update"}, {"wallet", QJsonObject{{"baraa", 0}, {"oud", 26}}}});
    QCOMPARE(d->balanceLine(), QStringLiteral("رصيدك: 26 عود"));
    QVERIFY(!amountButton(d, 50)->isEnabled());
    // Plus adds one to the preset: 25 becomes 26, which equals the balance, so plus turns off.
    amountButton(d, 25)->click();
    d->plusButton()->click();
    QCOMPARE(d->amount(), qint64(26));
    QVERIFY(!d->plusButton()->isEnabled());
    d->giveButton()->click();
    QTRY_VERIFY(!d);
    QVERIFY(!s->giftsOpen());
    QCOMPARE(s->flightLayer()->activeCount(), 1);
    land();
    QVERIFY(s->giftBurst()->isShowing());
    QCOMPARE(s->giftBurst()->sender(), QStringLiteral("أنت"));
    // The sender's own burst carries the whole 26. The fee (3 at 10%) shows only on the receiver's
    // side.
    QCOMPARE(s->giftBurst()->item(), oudGiftItem(26));
    QCOMPARE(_session->profile().oud(), qint64(26));
    // The screen points at the account session, which dies when `account` is swapped back and goes
    // out of scope. It has to go first.
    _screen.reset();
    std::swap(_session, account);
  }
};

// The .moc include supplies the meta-object code that Q_OBJECT needs for a class declared in this
// .cpp.
QTEST_MAIN(TstOnlineGifts)
#include "tst_online_gifts.moc"
