// The store: what each card offers for the wallet, what is owned and what is worn; equipping through the
// session; the purchase answers (a reveal of the new item, or a notice) and the events it leaves to other
// screens; the home screen's third tab. Offline, the server's answers are fed to the profile mirror; then
// one player buys for real from a real tazra_server, whose books must still balance.

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "app.h"
#include "elements/desert_scaffold.h"
#include "home_test_support.h"
#include "messenger.h"
#include "navigator.h"
#include "online_play_support.h"
#include "screens/home/home_screen.h"
#include "screens/store/purchase_reveal.h"
#include "screens/store/store_card.h"
#include "screens/store/store_screen.h"
#include "server_db_support.h"
#include "services/app_session.h"
#include "theme.h"

// Lets `CosmeticType` be a QTest data column and be read back with `QFETCH`.
Q_DECLARE_METATYPE(CosmeticType)

namespace {

// The expected action texts in turn: worn, a room that is already owned, and ready to wear.
const QString kEquipped = QStringLiteral("مجهّز");
const QString kOwnedRoom = QStringLiteral("مملوكة — اخترها عند إنشاء غرفة");
const QString kEquip = QStringLiteral("تجهيز");

// A `profile` word with a fixed public id and name, a wallet in both currencies, and the list of
// owned ids.
QJsonObject profile(qint64 baraa, qint64 oud, const QStringList& owned) {
  return {{"type", "profile"},
          {"publicId", "TZ-ST0RE1"},
          {"name", "سالم"},
          {"wallet", QJsonObject{{"baraa", baraa}, {"oud", oud}}},
          {"owned", QJsonArray::fromStringList(owned)}};
}

// A purchase answer. Whatever the status, the wallet it carries is 100 baraa and 0 oud, so after
// the purchase answer is handled the baraa chip reads "100".
QJsonObject buyAnswer(const QString& status, const QString& item, const QStringList& owned) {
  return {{"type", "profile_update"},
          {"reason", "buy"},
          {"status", status},
          {"item", item},
          {"owned", QJsonArray::fromStringList(owned)},
          {"wallet", QJsonObject{{"baraa", 100}, {"oud", 0}}}};
}

}  // namespace

// Each test builds its own session and app through `openStore()`. `cleanup()` destroys the app
// before the session, because the home screen was given the session's raw pointer and must not
// outlive it.
class TstStoreScreen : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  // Makes the certificate that the real-server test needs; no other test uses it.
  online_test::TlsFixture _tls;
  // Numbers every preference file, the offline ones and the online one alike, so no two tests
  // share a file.
  int _stores = 0;
  std::unique_ptr<AppSession> _session;
  std::unique_ptr<TazraApp> _app;
  // Set by the app's factory lambda when the home screen is built. The app owns that widget.
  HomeScreen* _home = nullptr;

  // A started guest session with the app shell at home, and the store pushed on it.
  StoreScreen* openStore(const QJsonObject& profileMessage = profile(0, 0, {})) {
    // The player's name and gender are written before the session starts, so `start()` finds an
    // existing guest rather than a blank one.
    const PreferenceStore store =
        PreferenceStore::file(_dir.filePath(QStringLiteral("p%1.ini").arg(++_stores)));
    store.write({{QStringLiteral("tazra_entered"), QVariant(true)},
                 {QStringLiteral("tazra_player_name"), QVariant(QStringLiteral("سالم"))},
                 {QStringLiteral("tazra_player_gender"), QVariant(QStringLiteral("male"))}});
    _session = offlineSession(store);
    bool started = false;
    _session->start([&] { started = true; });
    // `start()` completes through its callback. After 10 s without it, `nullptr` is returned, so
    // the caller's `QVERIFY(store)` fails instead of the test dereferencing nothing.
    if (!QTest::qWaitFor([&] { return started; }, 10000)) return nullptr;
    // The profile is handled before the app exists, so the store's very first grid already
    // reflects that wallet and those owned items.
    _session->profile().handle(profileMessage);
    _app = std::make_unique<TazraApp>([this] {
      _home = new HomeScreen(_session.get());
      return _home;
    });
    _app->resize(1280, 800);
    _app->show();
    _home->onTab(StoreScreen::kSection);
    // Null if anything other than the store ended up on top of the navigator.
    return qobject_cast<StoreScreen*>(_app->navigator()->current());
  }

  QString notice() const {
    Messenger* m = _app->messenger();
    // Gives the empty string when nothing is showing, so "no notice" is compared as `QString()`.
    return m && m->isShowing() ? m->currentText() : QString();
  }

 private slots:
  void initTestCase() {
    QVERIFY(_dir.isValid());
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("shared.ini"))));
    registerTazraFonts();
  }
  void cleanup() {
    _app.reset();
    _session.reset();
  }

  // The third tab opens the store highlighted; leaving it highlights home again.
  void homeTabOpensTheStore() {
    StoreScreen* store = openStore();
    QVERIFY(store);
    QCOMPARE(_home->selectedTab(), StoreScreen::kSection);
    QCOMPARE(store->findChild<DesertScaffold*>()->currentSection(), StoreScreen::kSection);
    _app->navigator()->popToFirst();
    QCOMPARE(_home->selectedTab(), 0);
  }

  // A new player wears the defaults: only "stick_default" is equipped on the first tab, and every other
  // stick is for sale, none to equip.
  void defaultIdentityOnTheStickTab() {
    StoreScreen* store = openStore();
    QVERIFY(store);
    QCOMPARE(store->currentType(), CosmeticType::stickSkin);
    // The built-in stick catalogue has 14 items, and only `stick_default` is worn and highlighted.
    QCOMPARE(store->cards().size(), 14);
    for (StoreCard* card : store->cards()) {
      const bool worn = card->item().id == QLatin1String("stick_default");
      QCOMPARE(card->action(), worn ? StoreAction::equipped : StoreAction::buy);
      QCOMPARE(card->highlighted(), worn);
      if (worn) QCOMPARE(card->actionText(), kEquipped);
    }
  }

  void actions_data() {
    QTest::addColumn<CosmeticType>("type");
    QTest::addColumn<QStringList>("owned");
    QTest::addColumn<QString>("wornFrame");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");
    const auto frame = CosmeticType::frame, room = CosmeticType::room;
    // Free, so owned without being listed: never priced.
    QTest::newRow("frame_none worn") << frame << QStringList{} << QString() << "frame_none" << kEquipped;
    QTest::newRow("frame_none with another frame worn") << frame << QStringList{"frame_gold"} << "frame_gold"
                                                        << "frame_none" << kEquip;
    QTest::newRow("owned frame worn") << frame << QStringList{"frame_gold"} << "frame_gold"
                                      << "frame_gold" << kEquipped;
    QTest::newRow("frame for oud") << frame << QStringList{} << QString() << "frame_camel"
                                   << "75 عود";
    // Rooms are chosen when a room is made: never worn here.
    QTest::newRow("room_default") << room << QStringList{} << QString() << "room_default" << kOwnedRoom;
    QTest::newRow("owned room") << room << QStringList{"room_golden"} << QString() << "room_golden"
                                << kOwnedRoom;
    QTest::newRow("room for baraa") << room << QStringList{} << QString() << "room_oasis"
                                    << "10000 بعرة";
    QTest::newRow("owned dung") << CosmeticType::dungSkin << QStringList{"dung_golden"} << QString()
                                << "dung_golden" << kEquip;
    QTest::newRow("board theme for baraa")
        << CosmeticType::boardTheme << QStringList{} << QString() << "board_marble"
        << "6500 بعرة";
  }
  void actions() {
    QFETCH(CosmeticType, type);
    QFETCH(QStringList, owned);
    QFETCH(QString, wornFrame);
    QFETCH(QString, id);
    QFETCH(QString, text);
    // The wallet is large in both currencies, so every card that has a price shows that price.
    StoreScreen* store = openStore(profile(100000, 1000, owned));
    QVERIFY(store);
    // Only frames listed as owned are set here, and the session must accept each of them.
    if (!wornFrame.isEmpty()) QVERIFY(_session->setFrame(wornFrame));
    store->selectType(type);
    StoreCard* card = store->card(id);
    QVERIFY2(card, qPrintable(id));
    QCOMPARE(card->actionText(), text);
    // On the room tab, no card may ever read as worn.
    if (type == CosmeticType::room)
      for (StoreCard* c : store->cards()) QVERIFY(c->action() != StoreAction::equipped);
  }

  void affordability_data() {
    QTest::addColumn<qint64>("baraa");
    QTest::addColumn<qint64>("oud");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("enabled");
    // These rows sit on the boundary: 2499 against a price of 2500 is disabled, and exactly 2500
    // is enabled. With 100000 baraa, stick_acacia's 15-oud price still fails on 14 oud.
    QTest::newRow("2499 baraa, 2500 asked") << qint64(2499) << qint64(0) << "stick_emerald" << false;
    QTest::newRow("2499 baraa, 800 asked") << qint64(2499) << qint64(0) << "stick_atay" << true;
    QTest::newRow("exactly the price") << qint64(2500) << qint64(0) << "stick_emerald" << true;
    // Each price is held against its own currency.
    QTest::newRow("baraa does not pay oud") << qint64(100000) << qint64(14) << "stick_acacia" << false;
    QTest::newRow("15 oud, 15 asked") << qint64(0) << qint64(15) << "stick_acacia" << true;
  }
  void affordability() {
    QFETCH(qint64, baraa);
    QFETCH(qint64, oud);
    QFETCH(QString, id);
    QFETCH(bool, enabled);
    StoreScreen* store = openStore(profile(baraa, oud, {}));
    QVERIFY(store);
    // The chips show the bare balances.
    QCOMPARE(store->baraaChip()->text(), QString::number(baraa));
    QCOMPARE(store->oudChip()->text(), QString::number(oud));
    StoreCard* card = store->card(id);
    QVERIFY(card && card->button());
    // The card must be a buy card; otherwise its button's enabled state would say nothing about
    // affordability.
    QCOMPARE(card->action(), StoreAction::buy);
    QCOMPARE(card->button()->isEnabled(), enabled);
  }

  // Equipping goes through the session's identity, and the grid follows it.
  void equipChangesTheIdentity_data() {
    QTest::addColumn<CosmeticType>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("previous");
    QTest::newRow("stick") << CosmeticType::stickSkin << "stick_royal"
                           << "stick_default";
    QTest::newRow("dung") << CosmeticType::dungSkin << "dung_golden"
                          << "dung_default";
    QTest::newRow("board") << CosmeticType::boardTheme << "board_night"
                           << "board_default";
    QTest::newRow("frame") << CosmeticType::frame << "frame_gold"
                           << "frame_none";
  }
  void equipChangesTheIdentity() {
    QFETCH(CosmeticType, type);
    QFETCH(QString, id);
    QFETCH(QString, previous);
    StoreScreen* store = openStore(profile(0, 0, {id}));
    QVERIFY(store);
    store->selectType(type);
    QCOMPARE(store->card(id)->actionText(), kEquip);
    QTest::mouseClick(store->card(id)->button(), Qt::LeftButton);
    // `equippedId` reads the identity for that type, so the click is proven to have changed the
    // session, not just the card.
    QCOMPARE(StoreScreen::equippedId(_session->identity(), type), id);
    QCOMPARE(store->card(id)->actionText(), kEquipped);
    QVERIFY(store->card(id)->highlighted());
    // The item that was worn before now reads as ready to wear.
    QCOMPARE(store->card(previous)->actionText(), kEquip);
  }

  // A successful purchase of a catalogue item is revealed; anything else is a short notice.
  void purchaseAnswers_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("shownNotice");
    QTest::newRow("bought") << "ok"
                            << "stick_atay" << QString();
    QTest::newRow("bought, not in the catalogue") << "ok"
                                                  << "stick_unheard_of" << QStringLiteral("تمّ الشراء ✅");
    QTest::newRow("already owned") << "owned"
                                   << "stick_atay" << QStringLiteral("تملكه بالفعل");
    QTest::newRow("not enough") << "insufficient"
                                << "stick_atay" << QStringLiteral("الرصيد لا يكفي");
    QTest::newRow("unknown status") << "unknown"
                                    << "stick_x" << QStringLiteral("تعذّر الشراء");
  }
  void purchaseAnswers() {
    QFETCH(QString, status);
    QFETCH(QString, item);
    QFETCH(QString, shownNotice);
    StoreScreen* store = openStore(profile(900, 0, {}));
    QVERIFY(store);
    // Cleared first, so a notice left from opening the store cannot pass for one caused by the
    // answer.
    _app->messenger()->hideNotice();
    QVERIFY(_session->profile().handle(
        buyAnswer(status, item, status == "ok" ? QStringList{item} : QStringList{})));
    // With the store in front, it takes the purchase event itself and leaves nothing pending.
    QVERIFY(!_session->profile().event());
    if (shownNotice.isEmpty()) {
      QVERIFY(store->reveal());
      QCOMPARE(store->reveal()->item().id, item);
      QVERIFY(store->reveal()->isVisible());
      QCOMPARE(notice(), QString());
      // The wallet and the new ownership show at once behind the reveal.
      QCOMPARE(store->baraaChip()->text(), QStringLiteral("100"));
      // Behind the reveal, the chip already shows the answer's 100 baraa, and the bought card
      // already reads as ready to wear.
      QCOMPARE(store->card(item)->actionText(), kEquip);
    } else {
      QVERIFY(!store->reveal());
      QCOMPARE(notice(), shownNotice);
    }
  }

  // Events of other kinds, and purchases answered while another screen is in front, stay pending.
  void otherEventsAreLeftAlone() {
    StoreScreen* store = openStore(profile(900, 0, {}));
    QVERIFY(store);
    _app->messenger()->hideNotice();
    // A daily reward is not the store's to take: it stays pending as an event and shows neither a
    // notice nor a reveal.
    QVERIFY(_session->profile().handle(
        QJsonObject{{"type", "profile_update"}, {"reason", "daily"}, {"baraaAwarded", 50}}));
    QVERIFY(_session->profile().event());
    QCOMPARE(_session->profile().event()->kind, QStringLiteral("daily"));
    QCOMPARE(notice(), QString());
    QVERIFY(!store->reveal());

    _session->profile().clearEvent();
    // A plain widget covers the store. A successful purchase answered now stays pending as an
    // event, with no reveal behind it.
    _app->navigator()->push(new QWidget);
    QVERIFY(_session->profile().handle(buyAnswer("ok", "stick_atay", {"stick_atay"})));
    QVERIFY(_session->profile().event());
    QVERIFY(!store->reveal());
  }

  // The reveal goes on a tap, or by itself.
  void revealCloses() {
    StoreScreen* store = openStore(profile(900, 0, {}));
    QVERIFY(store);
    QVERIFY(_session->profile().handle(buyAnswer("ok", "stick_atay", {"stick_atay"})));
    // The `QPointer` becomes null only when the reveal is deleted, so the waits below prove the
    // reveal is destroyed, not merely hidden.
    QPointer<PurchaseReveal> reveal = store->reveal();
    QVERIFY(reveal);
    // A tap near the reveal's top-left corner is enough to close it.
    QTest::mouseClick(reveal, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!reveal);

    QVERIFY(_session->profile().handle(buyAnswer("ok", "dung_golden", {"stick_atay", "dung_golden"})));
    reveal = store->reveal();
    QVERIFY(reveal);
    QCOMPARE(reveal->item().id, QStringLiteral("dung_golden"));
    // The second reveal is never touched; it must go by itself within three times its shown time.
    QTRY_VERIFY_WITH_TIMEOUT(!reveal, 3 * PurchaseReveal::kShownMs);
  }

  void revealEntryCurve_data() {
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<double>("scale");
    // The expected values fit opacity = t and scale = 0.4 + 0.6·t, each clamped to 0..1. For
    // example, t = 0.5 gives a scale of 0.7. t = 1.3 gives 1.18, clamped to 1. t = −0.8 gives
    // −0.08, clamped to 0.
    QTest::newRow("start") << 0.0 << 0.0 << 0.4;
    QTest::newRow("half") << 0.5 << 0.5 << 0.7;
    // The elastic curve overshoots both ways; neither leaves 0..1.
    QTest::newRow("overshoot") << 1.3 << 1.0 << 1.0;
    QTest::newRow("undershoot") << -0.8 << 0.0 << 0.0;
  }
  void revealEntryCurve() {
    QFETCH(double, t);
    QFETCH(double, opacity);
    QFETCH(double, scale);
    QCOMPARE(PurchaseReveal::opacityAt(t), opacity);
    QCOMPARE(PurchaseReveal::scaleAt(t), scale);
  }

  // On a phone the row of tabs scrolls, and the chosen tab is always in view (right to left included).
  void chosenTabStaysInView() {
    StoreScreen* store = openStore();
    QVERIFY(store);
    // At 360 wide the tab row no longer fits, and the wait below holds until its scroll bar has
    // some range.
    _app->resize(360, 640);
    auto* row = store->findChild<QScrollArea*>(QStringLiteral("storeTabs"));
    QVERIFY(row);
    QTRY_VERIFY(row->horizontalScrollBar()->maximum() > 0);
    // The order jumps from one end of the row to the other and back, so scrolling is checked in
    // both directions.
    for (CosmeticType type : {CosmeticType::room, CosmeticType::stickSkin, CosmeticType::boardTheme}) {
      store->selectType(type);
      auto* tab = store->findChild<QWidget*>(QStringLiteral("storeTab_") + cosmeticTypeName(type));
      QVERIFY(tab);
      // Polled, because the row may reach the chosen tab only after the selection.
      QTRY_VERIFY2(
          row->viewport()->rect().contains(QRect(tab->mapTo(row->viewport(), QPoint(0, 0)), tab->size())),
          qPrintable(cosmeticTypeName(type)));
    }
  }

  // A server catalogue replaces the built-in one in the grid.
  void serverCatalogue() {
    QJsonObject message = profile(5000, 0, {});
    message.insert("catalog",
                   QJsonArray{QJsonObject{{"id", "stick_default"}, {"type", "stickSkin"}, {"name", "عود"}},
                              QJsonObject{{"id", "stick_new"},
                                          {"type", "stickSkin"},
                                          {"name", "جديد"},
                                          {"price", 1200},
                                          {"currency", "baraa"},
                                          {"rarity", "epic"}}});
    StoreScreen* store = openStore(message);
    QVERIFY(store);
    // The grid holds only the two sticks the server sent. It is 5000 baraa against a price of
    // 1200, so stick_new is enabled.
    QCOMPARE(store->cards().size(), 2);
    QCOMPARE(store->card("stick_new")->actionText(), QStringLiteral("1200 بعرة"));
    QVERIFY(store->card("stick_new")->button()->isEnabled());
    store->selectType(CosmeticType::room);
    // The server catalogue has no rooms, so the room tab is empty. The built-in rooms are not
    // mixed back in.
    QVERIFY(store->cards().isEmpty());
  }

  // A real purchase: the price button sends "buy_item", the server takes the price and answers, the store
  // reveals the item, which can then be worn. A refusal by the server is a notice. The books balance.
  void buysFromTheRealServer() {
    // The test certificate is made with openssl; without it there is no TLS server to run.
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    online_test::RealServer server(_tls);
    QVERIFY2(server.start(), qPrintable(server.error()));
    auto p = online_play::makePlayer(
        _tls, server.host(),
        online_play::guestStore(_dir.filePath(QStringLiteral("online%1.ini").arg(++_stores)),
                                QStringLiteral("سالم")));
    QVERIFY(p);
    const QString id = p->publicId();
    // Money as an operator grants it: the balance and its ledger row together.
    const quint16 port = server.port();
    // The server is stopped before its database is edited. It restarts on the same port, so the
    // player's configured host reaches it again. The grant adds both the balance and a matching
    // ledger row, so `ledgerProblems()` still finds the books balanced.
    server.stop();
    QCOMPARE(
        runSql(server.dbPath(),
               {QStringLiteral("UPDATE players SET baraa = baraa + 1000 WHERE public_id = '%1'").arg(id),
                QStringLiteral("INSERT INTO ledger (public_id, currency, amount, reason, ref, created_at)"
                               " VALUES ('%1', 'baraa', 1000, 'opening', 'store-test', 0)")
                    .arg(id)}),
        QString());
    QVERIFY(server.start(port));
    QTRY_VERIFY_WITH_TIMEOUT(p->session->online().isConnected(), 15000);

    p->home->onTab(StoreScreen::kSection);
    auto* store = qobject_cast<StoreScreen*>(p->top());
    QVERIFY(store);
    // The daily reward of the first start comes on top of the grant.
    QTRY_VERIFY_WITH_TIMEOUT(p->session->profile().baraa() >= 1000, 10000);
    // Read only after the grant has arrived. The first start's daily reward may already be
    // included, so the test works from this figure rather than from 1000.
    const qint64 before = p->session->profile().baraa();
    QCOMPARE(store->baraaChip()->text(), QString::number(before));
    // After the grant and any daily reward, stick_emerald's price must still be out of reach,
    // while stick_atay's is affordable.
    QVERIFY(!store->card(QStringLiteral("stick_emerald"))->button()->isEnabled());
    QAbstractButton* price = store->card(QStringLiteral("stick_atay"))->button();
    QVERIFY(price && price->isEnabled());
    QTest::mouseClick(price, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(store->reveal(), 10000);
    QCOMPARE(store->reveal()->item().id, QStringLiteral("stick_atay"));
    // The chip must show exactly 800 less than before, and the session must record the item as
    // owned.
    QCOMPARE(store->baraaChip()->text(), QString::number(before - 800));
    QVERIFY(p->session->profile().owns(QStringLiteral("stick_atay")));
    QTest::mouseClick(store->reveal(), Qt::LeftButton);
    QTRY_VERIFY(!store->reveal());

    QTest::mouseClick(store->card(QStringLiteral("stick_atay"))->button(), Qt::LeftButton);
    QCOMPARE(p->session->identity()->stickSkin, QStringLiteral("stick_atay"));
    QCOMPARE(store->card(QStringLiteral("stick_atay"))->actionText(), kEquipped);

    // The button guards the wallet; the server guards it too.
    p->session->online().buyItem(QStringLiteral("stick_emerald"));
    QTRY_COMPARE_WITH_TIMEOUT(p->app->messenger()->currentText(), QStringLiteral("الرصيد لا يكفي"), 10000);
    QCOMPARE(store->baraaChip()->text(), QString::number(before - 800));
    QVERIFY(!p->session->profile().owns(QStringLiteral("stick_emerald")));
    // An empty result means the server's ledger raised no complaint.
    QCOMPARE(server.ledgerProblems(), QString());
  }
};

QTEST_MAIN(TstStoreScreen)
#include "tst_store_screen.moc"
