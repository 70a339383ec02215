// The tournaments list fed the messages the server sends: its cards, the empty state, a malformed list,
// the code search with its pending flag, the champion's greeting, and the hub row that opens it; then
// against a real tazra_server, a tournament created from the form, listed and found by its code.

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app.h"
#include "home_test_support.h"
#include "messenger.h"
#include "navigator.h"
#include "online_play_support.h"
#include "screens/tournaments/choice_chips.h"
#include "screens/tournaments/create_tournament_screen.h"
#include "screens/tournaments/tournament_badges.h"
#include "screens/tournaments/tournament_card.h"
#include "screens/tournaments/tournament_detail_screen.h"
#include "screens/tournaments/tournament_dialogs.h"
#include "screens/tournaments/tournaments_list_screen.h"
#include "screens/tournaments/tournaments_screen.h"
#include "services/app_session.h"
#include "theme.h"

namespace {

QJsonObject msg(const QByteArray& json) {
  return QJsonDocument::fromJson(json).object();
}

QJsonObject list(const QByteArray& records) {
  return msg(R"({"type":"tournaments","tournaments":[)" + records + "]}");
}

}  // namespace

class TstTournamentsList : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  int _stores = 0;
  std::unique_ptr<AppSession> _session;
  std::unique_ptr<TazraApp> _app;
  QWidget* _root = nullptr;

  // A started guest session with the app shell and the list pushed on it.
  TournamentsListScreen* openList() {
    const PreferenceStore store =
        PreferenceStore::file(_dir.filePath(QStringLiteral("p%1.ini").arg(++_stores)));
    store.write({{QStringLiteral("tazra_entered"), QVariant(true)},
                 {QStringLiteral("tazra_player_name"), QVariant(QStringLiteral("سالم"))}});
    _session = offlineSession(store);
    bool started = false;
    _session->start([&] { started = true; });
    if (!QTest::qWaitFor([&] { return started; }, 10000)) return nullptr;
    _app = std::make_unique<TazraApp>([this] { return _root = new QWidget; });
    _app->resize(1280, 800);
    _app->show();
    return openTournamentsListScreen(_root, _session.get());
  }

  void feed(const QJsonObject& message) { emit _session->online().messages(message); }

  QString notice() const {
    Messenger* m = _app->messenger();
    return m && m->isShowing() ? m->currentText() : QString();
  }

  QWidget* current() const { return _app->navigator()->current(); }
  // The id of the detail screen in front; -1 when another page is.
  static qint64 detailShown(QWidget* page) {
    auto* detail = qobject_cast<TournamentDetailScreen*>(page);
    return detail ? detail->tournamentId() : -1;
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

  // Only a progress indicator until the first list; then one card per record in the order received,
  // entries that are not objects skipped, and the clock started.
  void cardsInOrder() {
    TournamentsListScreen* screen = openList();
    QVERIFY(screen);
    QVERIFY(!screen->tournaments());
    QVERIFY(screen->findChild<QWidget*>(QStringLiteral("tournamentsWaiting"))->isVisible());
    QVERIFY(!screen->isRefreshing());
    feed(list(R"({"id":3,"name":"ج","status":"running"}, 7, "x", {"id":1,"name":"أ"}, {"id":2,"name":"ب"})"));
    QCOMPARE(screen->tournaments()->size(), 3);
    const QList<TournamentCard*> cards = screen->cards();
    QCOMPARE(cards.size(), 3);
    QCOMPARE(cards[0]->tournament().id, 3);
    QCOMPARE(cards[1]->tournament().id, 1);
    QCOMPARE(cards[2]->tournament().id, 2);
    QVERIFY(screen->isRefreshing());
    QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("tournamentsEmpty")));
  }

  // What a card says about its tournament.
  void cardFacts_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("facts");
    QTest::addColumn<QString>("tier");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");
    QTest::newRow("fee in oud wins over the prize")
        << QByteArray(
               R"({"capacity":8,"entryFee":50,"feeCurrency":"oud","prizeBaraa":900,"status":"registering"})")
        << "8 لاعباً | 50 عود"
        << ""
        << ""
        << "التسجيل مفتوح";
    QTest::newRow("free with a prize and an item")
        << QByteArray(R"({"capacity":16,"prizeBaraa":5000,"prizeOud":50,"prizeItem":"frame_camel",
                          "kind":"national","tier":"legendary","status":"qualifying"})")
        << "16 لاعباً | 5000 بعرة • 50 عود | 🎁 جائزة حصرية"
        << "👑 أسطوري"
        << "🇲🇷 وطنية"
        << "تصفيات الولايات";
    QTest::newRow("nothing to win, unknown status")
        << QByteArray(R"({"capacity":4,"kind":"state","tier":"silver","status":"Running"})") << "4 لاعباً"
        << "🥈 فضي"
        << "🏳 تصفية ولاية"
        << "";
  }
  void cardFacts() {
    QFETCH(QByteArray, record);
    QFETCH(QString, facts);
    QFETCH(QString, tier);
    QFETCH(QString, kind);
    QFETCH(QString, status);
    TournamentsListScreen* screen = openList();
    QVERIFY(screen);
    feed(list(record));
    QCOMPARE(screen->cards().size(), 1);
    TournamentCard* card = screen->cards().first();
    QCOMPARE(card->factsText(), facts);
    auto* tierBadge = card->findChild<TournamentTierBadge*>();
    QCOMPARE(tierBadge ? tierBadge->text() : QString(), tier);
    auto* kindBadge = card->findChild<TournamentKindBadge*>();
    QCOMPARE(kindBadge ? kindBadge->text() : QString(), kind);
    QCOMPARE(card->findChild<TournamentStatusChip*>()->text(), status);
    if (status.isEmpty()) QCOMPARE(card->scheduleText(), QString());
  }

  // The finished line names the champion; a registering tournament counts down.
  void scheduleLines() {
    TournamentsListScreen* screen = openList();
    QVERIFY(screen);
    const qint64 inTwoDays = QDateTime::currentMSecsSinceEpoch() + 2 * 86'400'000LL + 60'000;
    feed(list(R"({"status":"finished","championName":"مريم"},{"status":"registering","startsAt":)" +
              QByteArray::number(inTwoDays) + "}"));
    QCOMPARE(screen->cards()[0]->scheduleText(), QStringLiteral("انتهت — البطل: مريم"));
    QCOMPARE(screen->cards()[1]->scheduleText(), QStringLiteral("تبدأ خلال 2 يوماً"));
  }

  void emptyState() {
    TournamentsListScreen* screen = openList();
    QVERIFY(screen);
    feed(list(""));
    QCOMPARE(screen->tournaments()->size(), 0);
    QWidget* empty = screen->findChild<QWidget*>(QStringLiteral("tournamentsEmpty"));
    QVERIFY(empty && empty->isVisible());
    QStringList lines;
    for (const QLabel* l : empty->findChildren<QLabel*>()) lines << l->text();
    QVERIFY(lines.contains(QStringLiteral("لا بطولات مجدولة حالياً.")));
    QVERIFY(lines.contains(QStringLiteral("ترقّب البطولات الأسبوعية بجوائز 🏆")));
    QVERIFY(screen->findChild<QWidget*>(QStringLiteral("createTournamentButton"))->isVisible());
  }

  // One record with a text where an integer belongs spoils the message: the list shown stays.
  void malformedListIsIgnored() {
    TournamentsListScreen* screen = openList();
    QVERIFY(screen);
    feed(list(R"({"id":1,"name":"أ"})"));
    feed(list(R"({"id":2},{"id":3,"capacity":"8"})"));
    QCOMPARE(screen->cards().size(), 1);
    QCOMPARE(screen->cards().first()->tournament().id, 1);
  }

  void cardOpensItsDetail() {
    TournamentsListScreen* screen = openList();
    QVERIFY(screen);
    feed(list(R"({"id":41,"name":"أ"})"));
    screen->cards().first()->setFocus();
    QTest::keyClick(screen->cards().first(), Qt::Key_Return);
    QCOMPARE(detailShown(current()), 41);
    QVERIFY(_app->navigator()->pop());
    QCOMPARE(current(), screen);
  }

  // The dialog turns what is typed into capitals; "بحث" trims it and starts a search.
  void codeDialog() {
    TournamentsListScreen* screen = openList();
    QVERIFY(screen);
    screen->openCodeDialog();
    auto* dialog = screen->findChild<TournamentCodeDialog*>();
    QVERIFY(dialog);
    QTest::keyClicks(dialog->codeField(), QStringLiteral(" abc2x9 "));
    QCOMPARE(dialog->codeField()->text(), QStringLiteral(" ABC2X9 "));
    QSignalSpy searched(dialog, &TournamentCodeDialog::searched);
    dialog->searchButton()->click();
    QCOMPARE(searched.size(), 1);
    QCOMPARE(searched.first().first().toString(), QStringLiteral("ABC2X9"));
    QVERIFY(screen->searchPending());
    QTRY_VERIFY(!screen->findChild<TournamentCodeDialog*>());
  }

  // The flag waits for a "tournament" or a "no_code": other results leave it set, and without it
  // neither opens nor tells anything.
  void pendingSearch() {
    TournamentsListScreen* screen = openList();
    QVERIFY(screen);
    screen->search(QStringLiteral("   "));
    QVERIFY(!screen->searchPending());
    feed(msg(R"({"type":"tournament","tournament":{"id":9}})"));
    QCOMPARE(current(), screen);
    feed(msg(R"({"type":"tournament_result","status":"no_code"})"));
    QCOMPARE(notice(), QString());

    screen->search(QStringLiteral("abc234"));
    QVERIFY(screen->searchPending());
    feed(msg(R"({"type":"tournament_result","id":4,"status":"full"})"));
    QVERIFY(screen->searchPending());
    QCOMPARE(notice(), QString());
    feed(msg(R"({"type":"tournament","tournament":{"id":12},"registered":3})"));
    QVERIFY(!screen->searchPending());
    QCOMPARE(detailShown(current()), 12);
    _app->navigator()->pop();

    screen->search(QStringLiteral("zzzzzz"));
    feed(msg(R"({"type":"tournament_result","status":"no_code"})"));
    QVERIFY(!screen->searchPending());
    QCOMPARE(notice(), QStringLiteral("لا بطولة بهذا الكود"));

    // A detail without a numeric id clears the flag and opens nothing.
    screen->search(QStringLiteral("abc234"));
    feed(msg(R"({"type":"tournament","tournament":{"id":"12"}})"));
    QVERIFY(!screen->searchPending());
    QCOMPARE(current(), screen);
  }

  void championGreeting_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("with a prize") << QByteArray(
                                         R"({"type":"tournament_won","name":"كأس الصحراء","prizeBaraa":1000,
                                                    "prizeOud":10})")
                                  << "فزت ببطولة «كأس الصحراء»\nالجائزة: 1000 بعرة • 10 عود";
    QTest::newRow("nameless, no prize")
        << QByteArray(R"({"type":"tournament_won"})") << "فزت ببطولة «البطولة»";
  }
  void championGreeting() {
    QFETCH(QByteArray, message);
    QFETCH(QString, text);
    TournamentsListScreen* screen = openList();
    QVERIFY(screen);
    feed(msg(message));
    auto* dialog = screen->findChild<TournamentWonDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("🏆 بطل البطولة!"));
    QCOMPARE(dialog->text(), text);
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("tournamentWonOk"));
    QCOMPARE(ok->text(), QStringLiteral("رائع"));
    ok->click();
    QTRY_VERIFY(!screen->findChild<TournamentWonDialog*>());
  }

  // The hub's "البطولات" row leads here; back leads to the hub.
  void hubRowOpensTheList() {
    QVERIFY(openList());
    TournamentsScreen* hub = openTournamentsScreen(_root, _session.get());
    QVERIFY(hub);
    hub->openTournaments();
    QVERIFY(qobject_cast<TournamentsListScreen*>(current()));
    _app->navigator()->pop();
    QCOMPARE(current(), hub);
  }

  // A player with an account makes a private tournament from the form: the server creates it, the form
  // gives way to its detail, and back on the list the new tournament is there with its code. Another player
  // finds it by that code typed in small letters; a wrong code and a guest's creation are refused.
  void createAndFindOnTheRealServer() {
    online_test::TlsFixture tls;
    QVERIFY2(tls.make(), "openssl could not make the test certificate");
    online_test::RealServer server(tls);
    QVERIFY2(server.start(), qPrintable(server.error()));
    auto owner = online_play::makePlayer(tls, server.host(),
                                         online_play::accountStore(_dir.filePath(QStringLiteral("owner.ini")),
                                                                   QStringLiteral("سالم"), server, tls));
    auto guest = online_play::makePlayer(
        tls, server.host(),
        online_play::guestStore(_dir.filePath(QStringLiteral("guest.ini")), QStringLiteral("بدر")));
    QVERIFY(owner && guest);

    TournamentsListScreen* list = openTournamentsListScreen(owner->home, owner->session.get());
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->tournaments().has_value(), 15000);
    const qsizetype before = list->tournaments()->size();
    list->openCreate();
    auto* form = qobject_cast<CreateTournamentScreen*>(owner->top());
    QVERIFY(form);
    form->nameField()->setText(QStringLiteral("كأس الاختبار"));
    form->capacityChips()->choose(QStringLiteral("4"));
    form->visibilityChips()->choose(QStringLiteral("private"));
    form->passwordField()->setText(QStringLiteral("sirr"));
    form->submit();
    QTRY_VERIFY_WITH_TIMEOUT(detailShown(owner->top()) > 0, 15000);
    const qint64 id = detailShown(owner->top());
    QVERIFY(id > 0);
    owner->nav()->pop();
    QCOMPARE(owner->top(), list);
    // Back on the list, it asks again and the new tournament is among the cards.
    QTRY_COMPARE_WITH_TIMEOUT(list->tournaments()->size(), before + 1, 15000);
    TournamentCard* made = nullptr;
    for (TournamentCard* c : list->cards())
      if (c->tournament().id == id) made = c;
    QVERIFY(made);
    const Tournament t = made->tournament();
    QCOMPARE(t.name, QStringLiteral("كأس الاختبار"));
    QCOMPARE(t.state(), TournamentStatus::registering);
    QVERIFY(t.ownerId && t.isPrivate() && t.hasPassword);
    QCOMPARE(made->factsText(), QStringLiteral("4 لاعباً"));
    QVERIFY(t.code && t.code->size() == 6);

    TournamentsListScreen* other = openTournamentsListScreen(guest->home, guest->session.get());
    QTRY_VERIFY_WITH_TIMEOUT(other->tournaments().has_value(), 15000);
    other->search(QStringLiteral("zzzzzz"));
    QTRY_COMPARE_WITH_TIMEOUT(guest->app->messenger()->currentText(), QStringLiteral("لا بطولة بهذا الكود"),
                              15000);
    QVERIFY(!other->searchPending());
    other->search(QStringLiteral(" ") + t.code->toLower());
    QTRY_COMPARE_WITH_TIMEOUT(detailShown(guest->top()), id, 15000);
    guest->nav()->pop();

    other->openCreate();
    auto* refused = qobject_cast<CreateTournamentScreen*>(guest->top());
    QVERIFY(refused);
    refused->nameField()->setText(QStringLiteral("بطولتي"));
    refused->submit();
    QTRY_COMPARE_WITH_TIMEOUT(guest->app->messenger()->currentText(),
                              QStringLiteral("أنشئ حساباً لإنشاء بطولة"), 15000);
    QVERIFY(!refused->isSubmitting());
    QCOMPARE(server.ledgerProblems(), QString());
  }
};

QTEST_MAIN(TstTournamentsList)
#include "tst_tournaments_list.moc"
