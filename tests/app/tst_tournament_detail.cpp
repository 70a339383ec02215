// The tournament detail screen, connected to a small wss peer that plays the server's part: it records the
// requests the screen sends and sends the messages the server would (the tournament engine answers with
// the same words). Then the card's rows, the actions, the password dialog, the notices, the qualifiers,
// the bracket's titles and rows for both formats, and the inbox's tournament action opening the screen.
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app.h"
#include "elements/gold_button.h"
#include "navigator.h"
#include "online_play_support.h"
#include "online_test_support.h"
#include "screens/notifications/notif_card.h"
#include "screens/notifications/notifications_popup.h"
#include "screens/tournaments/qualifiers_view.h"
#include "screens/tournaments/tournament_detail_screen.h"
#include "screens/tournaments/tournament_info_card.h"
#include "services/app_session.h"
#include "services/notifications_state.h"
#include "services/online_service.h"

using namespace online_test;

namespace {

// The id every screen in these tests is opened for; tournament() stamps it on records that carry
// no id of their own, so detail messages match the open screen by default.
constexpr qint64 kId = 42;

// Keeps any "id" the caller gave, even one of the wrong type such as the text "42", and inserts
// kId only when none is given; a default name is added only when the caller set none.
QJsonObject tournament(QJsonObject fields = {}) {
  fields.insert("id", fields.contains("id") ? fields.value("id") : QJsonValue(kId));
  if (!fields.contains("name")) fields.insert("name", "كأس الصحراء");
  return fields;
}

// Wraps a record in a "tournament" message; `more` carries the sibling keys (registered,
// isRegistered, isOwner, children). The type and tournament keys are inserted last, so they
// replace any same-named keys in `more`.
QJsonObject detailMessage(const QJsonObject& t, QJsonObject more = {}) {
  more.insert("type", "tournament");
  more.insert("tournament", t);
  return more;
}

// Dereferences the parse result unchecked, so it may only be given records that
// TournamentDetail::fromJson accepts, such as the infoRows records.
TournamentDetail detailOf(const QJsonObject& t, const QJsonArray& matches = {}) {
  return *TournamentDetail::fromJson(QJsonObject{{"tournament", t}, {"matches", matches}});
}

// Compact JSON is what the peer sends as a text frame; the screen's own requests are compared as
// exact compact strings in the same form.
QString frameText(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

}  // namespace

// One peer and one OnlineService serve every test function, while each function builds its own
// screen through open(). The screen is destroyed in cleanup() and before each open(), so at most
// one screen reacts to the shared service's messages at a time.
class TstTournamentDetail : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  // Collects each text frame the client sends, in order, in `frames`; tests clear it and compare
  // against it.
  std::unique_ptr<FakePeer> _peer;
  // Created once by connectOnce() and reset only in cleanupTestCase(), before the peer it talks
  // to.
  std::unique_ptr<OnlineService> _online;
  // Rebuilt by open(); tests that need a navigator create their own screens instead.
  std::unique_ptr<TournamentDetailScreen> _screen;
  // Holds the shared preference file and the two account stores of the real-server test for the
  // whole run.
  QTemporaryDir _dir;

  // One connection for the whole run: opened, greeted and welcomed as the server does.
  bool connectOnce() {
    // Reuses the connection only while the service reports it as connected and the peer still has
    // its client; otherwise a new peer and service replace the old ones.
    if (_online && _online->isConnected() && _peer->hasClient()) return true;
    _peer = std::make_unique<FakePeer>(_tls);
    // A peer that cannot listen ends the attempt, and callers turn the false into a failed
    // QVERIFY.
    if (!_peer->listen()) return false;
    _online = std::make_unique<OnlineService>();
    _online->setServerHost(_peer->host());
    // The fixture's certificate is added as a CA so the TLS handshake with the local peer can
    // succeed.
    _online->addCaCertificates({_tls.cert});
    _online->connect();
    // Waits up to 10 s for both the connection and the client's first frame, and only then answers
    // as the server would.
    if (!QTest::qWaitFor([&] { return _online->isConnected() && !_peer->frames.isEmpty(); }, 10000))
      return false;
    // The welcome is sent once per connection, not once per screen.
    _peer->sendText(QStringLiteral("{\"type\":\"welcome\"}"));
    return true;
  }

  // A screen for tournament 42; true once its request reached the peer.
  bool open() {
    // The previous screen goes first so it cannot answer messages meant for the new one.
    _screen.reset();
    if (!connectOnce()) return false;
    // Cleared so that frames.first() is the new screen's request and sentSinceOpening() starts
    // empty.
    _peer->frames.clear();
    _screen = std::make_unique<TournamentDetailScreen>(kId, _online.get());
    _screen->resize(480, 900);
    // Any frame counts as the screen's request; acceptsOnlyItsOwnTournament checks its exact text.
    return QTest::qWaitFor([&] { return !_peer->frames.isEmpty(); }, 10000);
  }

  // Sends as the server does and waits for the screen to have handled it.
  void serverSends(const QJsonObject& message) {
    // This counter is connected after the screen already exists, and Qt calls slots for one signal
    // in the order they were connected, so `handled` rises only after earlier receivers have run.
    int handled = 0;
    auto link = QObject::connect(_online.get(), &OnlineService::messages, _online.get(),
                                 [&](const QJsonObject&) { ++handled; });
    _peer->sendText(frameText(message));
    // A timeout only warns, so the test's own checks that follow report what went wrong.
    if (!QTest::qWaitFor([&] { return handled > 0; }, 10000)) qWarning("the peer's message did not arrive");
    // The lambda captures the local `handled` by reference, so it must be disconnected before this
    // function returns.
    QObject::disconnect(link);
  }

  // The frames after the screen's first request.
  QStringList sentSinceOpening() const { return _peer->frames.mid(1); }

 private slots:
  // Makes the certificate, then points the shared preference store at a file in the temporary
  // directory so the run reads and writes only there.
  void initTestCase() {
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    QVERIFY(_dir.isValid());
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("shared.ini"))));
  }
  // Only the screen is dropped between test functions; the connection stays for the next one.
  void cleanup() { _screen.reset(); }
  // The service is released before the peer its socket is connected to.
  void cleanupTestCase() {
    _online.reset();
    _peer.reset();
  }

  // It asks for its tournament once, shows the wait until the answer, and takes only answers about it.
  void acceptsOnlyItsOwnTournament() {
    QVERIFY(open());
    // The request is compared as exact text: type first, then the numeric id.
    QCOMPARE(_peer->frames.first(), QStringLiteral("{\"type\":\"get_tournament\",\"id\":42}"));
    // Before any detail arrives, the title is a generic placeholder rather than the tournament's
    // name.
    QCOMPARE(_screen->title(), QStringLiteral("بطولة"));
    QVERIFY(_screen->findChild<QWidget*>("tournamentWaiting"));
    QVERIFY(!_screen->isTicking());

    // Each of the next four messages is rejected for a different reason: another id, no tournament
    // object, a record without an id, and an id given as text.
    serverSends(detailMessage(tournament({{"id", 7}, {"name", "أخرى"}})));
    serverSends(QJsonObject{{"type", "tournament"}, {"registered", 3}});
    serverSends(detailMessage(QJsonObject{{"name", "بلا رقم"}}));
    serverSends(detailMessage(tournament({{"id", "42"}})));
    // None of the four replaced the empty detail.
    QVERIFY(!_screen->detail());

    // `registered` comes from the message beside the record, not from inside it.
    serverSends(detailMessage(tournament({{"status", "registering"}, {"capacity", 8}}), {{"registered", 3}}));
    QVERIFY(_screen->detail());
    QCOMPARE(_screen->title(), QStringLiteral("كأس الصحراء"));
    // Ticking starts only once a detail is shown; it was off before the answer.
    QVERIFY(_screen->isTicking());
    QVERIFY(!_screen->findChild<QWidget*>("tournamentWaiting"));

    // A malformed record and another tournament leave what is shown.
    serverSends(detailMessage(tournament({{"name", "خطأ"}, {"capacity", "8"}})));
    serverSends(detailMessage(tournament({{"id", 43}, {"name", "غيرها"}})));
    // The name and count from the accepted message survive both rejected messages.
    QCOMPARE(_screen->detail()->tournament.name, QStringLiteral("كأس الصحراء"));
    QCOMPARE(_screen->detail()->registered, 3);
    // A newer record replaces the whole detail.
    serverSends(detailMessage(tournament({{"name", "كأس جديدة"}, {"status", "running"}})));
    QCOMPARE(_screen->title(), QStringLiteral("كأس جديدة"));
    // The newer message has no registered key, and the count falls to 0, showing the detail is
    // replaced as a whole rather than merged.
    QCOMPARE(_screen->detail()->registered, 0);
    // Taking or refusing messages never makes the screen ask again.
    QVERIFY(sentSinceOpening().isEmpty());
  }

  void infoRows_data() {
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QStringList>("rows");
    // Records here carry no registered key, so every case shows 0 registered against capacity 16.
    const QString players = QStringLiteral("المسجّلون: 0 / 16");
    // With no fee and no prize, the champion prize row shows a dash.
    QTest::newRow("server tournament, no fee, no prize")
        << tournament({{"capacity", 16}}) << QStringList{players, "🥇 جائزة البطل: —"};
    // An ownerId marks the tournament as player-made; with a fee and no prize, the champion prize
    // row gives way to a pooled-fee line built from the fee and its unit.
    QTest::newRow("player-made with a fee in oud and no prize: pooled fees")
        << tournament({{"capacity", 16}, {"ownerId", 1}, {"entryFee", 50}, {"feeCurrency", "oud"}})
        << QStringList{players, "رسوم الدخول: 50 عود", "جائزة الفائز: مجمّع الرسوم (50 عود × المشاركين)"};
    // Once any prize is set, the ordinary champion prize line returns and the pooled line
    // disappears.
    QTest::newRow("the same with an oud prize")
        << tournament(
               {{"capacity", 16}, {"ownerId", 1}, {"entryFee", 50}, {"feeCurrency", "oud"}, {"prizeOud", 5}})
        << QStringList{players, "رسوم الدخول: 50 عود", "🥇 جائزة البطل: 5 عود"};
    // Without an ownerId, a fee never turns into a pool; with no feeCurrency, the fee uses the
    // default unit that feeUnit() gives.
    QTest::newRow("server tournament with a fee keeps the prize line")
        << tournament({{"capacity", 16}, {"entryFee", 20}})
        << QStringList{players, "رسوم الدخول: 20 بعرة", "🥇 جائزة البطل: —"};
    // The full order: organiser, players, format, tier, the three place prizes with only their set
    // parts, then the item line.
    QTest::newRow("organiser, format, tier, every prize, item")
        << tournament({{"capacity", 16},
                       {"ownerId", 3},
                       {"ownerName", "سالم"},
                       {"format", "double_elim"},
                       {"tier", "legendary"},
                       {"prizeBaraa", 100},
                       {"prizeOud", 5},
                       {"prize2Baraa", 50},
                       {"prize3Oud", 2},
                       {"prizeItem", "frame_camel"}})
        << QStringList{"المنظّم: سالم",
                       players,
                       "النظام: إقصاء مزدوج (خسارتان للخروج)",
                       "المستوى: 👑 أسطوري",
                       "🥇 جائزة البطل: 100 بعرة • 5 عود",
                       "🥈 جائزة الوصيف: 50 بعرة",
                       "🥉 جائزة الثالث: 2 عود",
                       "🎁 جائزة حصرية للبطل من التطبيق (شارة/لقب/ثيم)"};
    // An ownerName with no ownerId adds no organiser row.
    QTest::newRow("organiser's name without its id is not shown")
        << tournament({{"capacity", 16}, {"ownerName", "سالم"}})
        << QStringList{players, "🥇 جائزة البطل: —"};
  }
  // The rows between the description and the schedule, and the card showing them in that order.
  void infoRows() {
    QFETCH(QJsonObject, record);
    QFETCH(QStringList, rows);
    QStringList texts;
    // Each row's text and name are joined, so a row that keeps a name apart compares as one line.
    for (const auto& row : tournament_info::rows(detailOf(record))) texts << row.text + row.name;
    QCOMPARE(texts, rows);

    // The same record then goes through a live screen to check its card.
    QVERIFY(open());
    serverSends(detailMessage(record));
    auto* card = _screen->findChild<TournamentInfoCard*>();
    QVERIFY(card);
    QStringList shown;
    // findChildren gives no visual order, so labels are sorted by their y position to read them
    // top to bottom.
    QList<QLabel*> labels = card->findChildren<QLabel*>(QRegularExpression("^tournamentRow_"));
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    for (QLabel* l : labels) shown << l->text();
    // The card shows exactly as many row labels as the model gives.
    QCOMPARE(shown.size(), rows.size());
    // Only the first eight characters of the last row are checked, so the label need only begin as
    // the model's row does.
    QVERIFY(shown.last().startsWith(rows.last().left(8)));
  }

  void actions_data() {
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QString>("button");  // the gold button's label; empty for none
    QTest::addColumn<QString>("card");    // the object name of the card shown instead; empty for none
    // Builds a message with isRegistered beside the record; the status and fee fields go inside
    // it.
    const auto with = [](QJsonObject t, bool registered) {
      return detailMessage(tournament(t), {{"isRegistered", registered}});
    };
    // A registered player during registration gets the withdraw label in place of the join label.
    QTest::newRow("registering, registered")
        << with({{"status", "registering"}}, true) << QStringLiteral("إلغاء التسجيل") << QString();
    QTest::newRow("registering, free")
        << with({{"status", "registering"}}, false) << QStringLiteral("سجّل الآن") << QString();
    // A fee in oud appears, with its unit, in the join button's label.
    QTest::newRow("registering, fee in oud")
        << with({{"status", "registering"}, {"entryFee", 50}, {"feeCurrency", "oud"}}, false)
        << QStringLiteral("سجّل (50 عود)") << QString();
    // Running and registered shows the playing notice card and no gold button.
    QTest::newRow("running, registered: the notice and no button")
        << with({{"status", "running"}}, true) << QString() << QStringLiteral("tournamentPlayingCard");
    QTest::newRow("running, not registered")
        << with({{"status", "running"}}, false) << QString() << QString();
    // A finished tournament shows the champion card only when a champion name is present; the next
    // row shows none even for a registered player.
    QTest::newRow("finished with a champion")
        << with({{"status", "finished"}, {"championName", "مريم"}}, false) << QString()
        << QStringLiteral("tournamentChampionCard");
    QTest::newRow("finished, no champion name")
        << with({{"status", "finished"}}, true) << QString() << QString();
    // Upcoming, and qualifying even when registered, show neither a button nor a card.
    QTest::newRow("upcoming") << with({{"status", "upcoming"}}, false) << QString() << QString();
    QTest::newRow("qualifying, registered")
        << with({{"status", "qualifying"}}, true) << QString() << QString();
  }
  void actions() {
    QFETCH(QJsonObject, message);
    QFETCH(QString, button);
    QFETCH(QString, card);
    QVERIFY(open());
    serverSends(message);
    const QList<GoldButton*> buttons = _screen->findChildren<GoldButton*>();
    // The screen shows at most one gold button, and none when the row names none.
    QCOMPARE(buttons.size(), button.isEmpty() ? 0 : 1);
    if (!button.isEmpty()) QCOMPARE(buttons.first()->accessibleName(), button);
    // Each of the two cards exists exactly when the row names it, so no state shows both.
    for (const char* name : {"tournamentPlayingCard", "tournamentChampionCard"})
      QCOMPARE(bool(_screen->findChild<QWidget*>(name)), card == QLatin1String(name));
  }

  void registering_data() {
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    // Inside this function `open` names the base record and hides the member open().
    const QJsonObject open{{"status", "registering"}};
    QJsonObject privateOne = open;
    privateOne.insert("visibility", "private");
    QJsonObject withPassword = privateOne;
    withPassword.insert("hasPassword", true);
    QJsonObject passwordButPublic = open;
    passwordButPublic.insert("hasPassword", true);
    // A public tournament joins at once with only the id in the request.
    QTest::newRow("public") << tournament(open) << false << QString()
                            << QStringLiteral("{\"type\":\"join_tournament\",\"id\":42}");
    QTest::newRow("private without a password registers directly")
        << tournament(privateOne) << false << QString()
        << QStringLiteral("{\"type\":\"join_tournament\",\"id\":42}");
    // hasPassword alone asks nothing; the dialog needs visibility "private" as well.
    QTest::newRow("a password flag on a public one asks nothing")
        << tournament(passwordButPublic) << false << QString()
        << QStringLiteral("{\"type\":\"join_tournament\",\"id\":42}");
    // The typed password is trimmed at both ends, but the space inside it is kept.
    QTest::newRow("private with a password, trimmed")
        << tournament(withPassword) << true << QStringLiteral("  سر 1 ")
        << QStringLiteral("{\"type\":\"join_tournament\",\"id\":42,\"password\":\"سر 1\"}");
    // A password that is only spaces trims to nothing, and the key is left out rather than sent
    // empty.
    QTest::newRow("an empty password leaves the key out")
        << tournament(withPassword) << true << QStringLiteral("   ")
        << QStringLiteral("{\"type\":\"join_tournament\",\"id\":42}");
  }
  void registering() {
    QFETCH(QJsonObject, record);
    QFETCH(bool, dialog);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QVERIFY(open());
    serverSends(detailMessage(record));
    auto* join = _screen->findChild<GoldButton*>("tournamentJoin");
    QVERIFY(join);
    // The space key presses the focused button, the same as a click.
    QTest::keyClick(join, Qt::Key_Space);
    QCOMPARE(bool(_screen->passwordDialog()), dialog);
    if (dialog) {
      TournamentPasswordDialog* d = _screen->passwordDialog();
      QCOMPARE(d->title(), QStringLiteral("بطولة خاصّة"));
      QCOMPARE(d->passwordField()->placeholderText(), QStringLiteral("كلمة السر"));
      QCOMPARE(d->joinButton()->text(), QStringLiteral("انضمّ"));
      // Nothing is sent while the dialog is still open.
      QVERIFY(sentSinceOpening().isEmpty());
      d->passwordField()->setText(typed);
      d->joinButton()->click();
    }
    // QTRY allows the request to leave later; the list must hold exactly this one frame.
    QTRY_COMPARE(sentSinceOpening(), QStringList{sent});
  }

  // Cancelling the dialog sends nothing; withdrawing sends the id.
  void cancelAndWithdraw() {
    QVERIFY(open());
    serverSends(detailMessage(
        tournament({{"status", "registering"}, {"visibility", "private"}, {"hasPassword", true}})));
    // pressJoin() takes the same path as the join button.
    _screen->pressJoin();
    QVERIFY(_screen->passwordDialog());
    _screen->passwordDialog()->findChild<QPushButton*>("tournamentPasswordCancel")->click();
    // QTRY is used because the dialog may go away only after the event loop runs.
    QTRY_VERIFY(!_screen->passwordDialog());

    // A registered flag swaps the join button for the withdraw button; the final compare, with its
    // single frame, also shows that the cancel sent nothing.
    serverSends(detailMessage(tournament({{"status", "registering"}}), {{"isRegistered", true}}));
    auto* leave = _screen->findChild<GoldButton*>("tournamentWithdraw");
    QVERIFY(leave);
    QTest::keyClick(leave, Qt::Key_Space);
    QTRY_COMPARE(sentSinceOpening(), QStringList{"{\"type\":\"leave_tournament\",\"id\":42}"});
  }

  void resultNotices_data() {
    QTest::addColumn<QJsonObject>("result");
    QTest::addColumn<QString>("notice");  // empty: ignored
    // Builds a result for kId; an undefined status leaves the key out entirely.
    const auto r = [](const QJsonValue& status) {
      QJsonObject o{{"type", "tournament_result"}, {"id", kId}};
      if (!status.isUndefined()) o.insert("status", status);
      return o;
    };
    // Statuses are matched exactly: "not_found" and "OK" (not "ok") get the same generic failure
    // text as a missing or numeric status.
    const QList<std::pair<const char*, const char*>> table{
        {"ok", "تسجيلك تمّ — بالتوفيق! 🏆"},
        {"left", "أُلغي تسجيلك (ورُدّت رسومك)"},
        {"already", "أنت مسجّل بالفعل"},
        {"full", "اكتمل عدد اللاعبين"},
        {"closed", "التسجيل مغلق"},
        {"guest", "أنشئ حساباً للمشاركة في البطولات"},
        {"poor", "رصيدك لا يكفي لرسوم الدخول"},
        {"wrong_password", "كلمة السر غير صحيحة"},
        {"not_friend", "هذه البطولة لأصدقاء المنشئ فقط"},
        {"no_wilaya", "حدّد ولايتك في ملفّك للمشاركة في تصفيتها"},
        {"wrong_wilaya", "هذه التصفية لأهل ولايتها فقط"},
        {"not_found", "تعذّرت العملية"},
        {"OK", "تعذّرت العملية"},
    };
    for (const auto& [status, text] : table)
      QTest::newRow(status) << r(QString(status)) << QString::fromUtf8(text);
    QTest::newRow("status missing") << r(QJsonValue::Undefined) << QStringLiteral("تعذّرت العملية");
    QTest::newRow("status a number") << r(1) << QStringLiteral("تعذّرت العملية");
    // A result for id 43 leaves the notice empty.
    QJsonObject other = r("ok");
    other.insert("id", 43);
    QTest::newRow("another tournament's result") << other << QString();
    // A result without any id is ignored in the same way.
    QJsonObject noId = r("ok");
    noId.remove("id");
    QTest::newRow("a result without id") << noId << QString();
  }
  // A result only shows its notice: nothing is asked again and the detail stays as it was.
  void resultNotices() {
    QFETCH(QJsonObject, result);
    QFETCH(QString, notice);
    QVERIFY(open());
    serverSends(detailMessage(tournament({{"status", "registering"}})));
    // Kept so the check after the result shows the detail was left as it was.
    const auto before = _screen->detail();
    serverSends(result);
    QCOMPARE(_screen->lastNotice(), notice);
    QCOMPARE(_screen->detail(), before);
    // The short wait gives a follow-up request time to leave, so the empty check means none was
    // sent.
    QTest::qWait(50);
    QVERIFY(sentSinceOpening().isEmpty());
  }

  void codeChip_data() {
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("shown");
    // The owner or a registered player sees the chip; anyone else does not.
    QTest::newRow("owner") << true << false << true;
    QTest::newRow("registered") << false << true << true;
    QTest::newRow("neither") << false << false << false;
  }
  // Shown to the owner and registered players; a tap copies the code and says so.
  void codeChip() {
    QFETCH(bool, owner);
    QFETCH(bool, registered);
    QFETCH(bool, shown);
    QVERIFY(open());
    serverSends(detailMessage(tournament({{"status", "registering"}, {"code", "K7Q2MZ"}}),
                              {{"isOwner", owner}, {"isRegistered", registered}}));
    // The chip exists only when shown, so its presence is compared directly with the row.
    auto* chip = _screen->findChild<CodeChip*>();
    QCOMPARE(bool(chip), shown);
    if (!chip) return;
    QCOMPARE(chip->accessibleName(), QStringLiteral("كود الدعوة: K7Q2MZ"));
    // The clipboard is cleared first so the compare proves the key press copied the code.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(chip, Qt::Key_Space);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("K7Q2MZ"));
    QCOMPARE(_screen->lastNotice(), QStringLiteral("نُسخ كود البطولة"));
  }

  // "R / T متأهّل", and a tap on a qualifier's row opens a new detail screen for it.
  void qualifiers() {
    // A full app is needed for its navigator; the factory gives a bare widget as the first screen.
    TazraApp app([] { return new QWidget; });
    app.resize(480, 860);
    app.show();
    // With no service, the screen is fed directly through handleMessage() and sends nothing.
    auto* screen = new TournamentDetailScreen(kId, nullptr);
    app.navigator()->push(screen);
    // The trailing 5 is not an object and is dropped, leaving three rows; only the first counts as
    // qualified, because the third's champion name is empty, which gives "1 / 3".
    const QJsonArray children{
        QJsonObject{{"id", 20}, {"wilayaName", "الترارزة"}, {"status", "finished"}, {"championName", "سالم"}},
        QJsonObject{{"id", 21}, {"wilayaName", "آدرار"}, {"status", "running"}},
        QJsonObject{{"id", 22}, {"wilayaName", "لعصابة"}, {"status", "finished"}, {"championName", ""}}, 5};
    screen->handleMessage(detailMessage(tournament({{"kind", "national"}, {"status", "qualifying"}}),
                                        {{"children", children}}));
    auto* view = screen->findChild<QualifiersView*>();
    QVERIFY(view);
    QCOMPARE(view->findChild<QLabel*>("qualifiersCount")->text(), QStringLiteral("1 / 3 متأهّل"));
    QCOMPARE(view->rows().size(), 3);
    // Row 1 is the child with id 21, which is still running.
    QTest::keyClick(view->rows().at(1), Qt::Key_Space);
    // The tap pushes a new detail screen for the child, and it becomes the navigator's current
    // screen.
    auto* opened = qobject_cast<TournamentDetailScreen*>(app.navigator()->current());
    QVERIFY(opened && opened != screen);
    QCOMPARE(opened->tournamentId(), 21);
  }

  // The inbox's "tournament:ID" action opens the detail screen for that id.
  void notificationOpensTheDetail() {
    TazraApp app([] { return new QWidget; });
    app.resize(1280, 720);
    app.show();
    NotificationsState inbox;
    // Never connected; it only gives the popup a service object to use.
    OnlineService offline;
    // handle() returns true when it took the notification list.
    QVERIFY(inbox.handle(QJsonObject{
        {"type", "notifications"},
        {"notifications", QJsonArray{QJsonObject{{"id", 1},
                                                 {"kind", "tournament_start"},
                                                 {"title", "مباراتك جاهزة"},
                                                 {"body", "خصمك: سالم"},
                                                 {"action", "tournament:77"},
                                                 {"createdAt", QDateTime::currentMSecsSinceEpoch()}}}}}));
    auto* popup = showNotificationsPopup(app.navigator()->current(), true, &inbox, &offline);
    QVERIFY(popup && !popup->cards().isEmpty());
    // Clicking the card runs its "tournament:77" action.
    QTest::mouseClick(popup->cards().first(), Qt::LeftButton);
    auto* opened = qobject_cast<TournamentDetailScreen*>(app.navigator()->current());
    QVERIFY(opened);
    QCOMPARE(opened->tournamentId(), 77);
  }

  // On the real server: a player with an account makes a private tournament; another opens its detail,
  // is refused with a wrong password, registers with the right one (the server's push shows them in it,
  // with the code), and withdraws.
  void registersOnTheRealServer() {
    // A real server on the fixture's certificate; start() failing reports the server's own error.
    RealServer server(_tls);
    QVERIFY2(server.start(), qPrintable(server.error()));
    // Each player gets a separate account store file, so the owner and the joiner are different
    // accounts.
    auto owner = online_play::makePlayer(
        _tls, server.host(),
        online_play::accountStore(_dir.filePath("owner.ini"), QStringLiteral("سالم"), server, _tls));
    auto joiner = online_play::makePlayer(
        _tls, server.host(),
        online_play::accountStore(_dir.filePath("joiner.ini"), QStringLiteral("مريم"), server, _tls));
    QVERIFY(owner && joiner);
    qint64 id = 0;
    QString code;
    // The owner's id comes from the "created" result, and the code comes from a later detail
    // message.
    QObject::connect(&owner->session->online(), &OnlineService::messages, owner->app.get(),
                     [&](const QJsonObject& m) {
                       if (m.value("type") == "tournament_result" && m.value("status") == "created")
                         id = m.value("id").toInteger();
                       if (m.value("type") == "tournament")
                         code = m.value("tournament").toObject().value("code").toString();
                     });
    // A private tournament with the password "sirr", starting an hour from now, single
    // elimination.
    owner->session->online().createTournament(QStringLiteral("كأس الحي"), QString(), 4, 0, "baraa", "private",
                                              "sirr", QDateTime::currentMSecsSinceEpoch() + 3600000,
                                              "single_elim");
    QTRY_VERIFY_WITH_TIMEOUT(id > 0, 15000);
    // The code arrives only in the detail the owner asks for after creation.
    owner->session->online().getTournament(id);
    QTRY_VERIFY_WITH_TIMEOUT(!code.isEmpty(), 15000);

    // A private tournament is not shown to others by its id, only found by its code.
    auto* screen = new TournamentDetailScreen(id, &joiner->session->online());
    joiner->nav()->push(screen);
    // Asked by id, the server refuses the joiner: the generic failure notice appears and no detail
    // is shown.
    QTRY_COMPARE_WITH_TIMEOUT(screen->lastNotice(), QStringLiteral("تعذّرت العملية"), 15000);
    QVERIFY(!screen->detail());
    // Finding by code delivers a detail whose id matches the screen's, so the screen takes it.
    joiner->session->online().findTournament(code);
    QTRY_VERIFY_WITH_TIMEOUT(screen->detail(), 15000);
    QCOMPARE(screen->title(), QStringLiteral("كأس الحي"));
    // One registrant is already counted before the joiner registers.
    QCOMPARE(screen->detail()->registered, 1);
    // No chip yet: the joiner is neither the owner nor registered.
    QVERIFY(!screen->findChild<CodeChip*>());
    // A QVERIFY inside this lambda returns only from the lambda, so a missing dialog records a
    // failure and the test goes on.
    const auto tryPassword = [&](const QString& password) {
      screen->pressJoin();
      QVERIFY(screen->passwordDialog());
      screen->passwordDialog()->passwordField()->setText(password);
      screen->passwordDialog()->confirm();
    };
    tryPassword(QStringLiteral("wrong"));
    QTRY_COMPARE_WITH_TIMEOUT(screen->lastNotice(), QStringLiteral("كلمة السر غير صحيحة"), 15000);
    // The right password with spaces around it; it is trimmed before it is sent.
    tryPassword(QStringLiteral(" sirr "));
    QTRY_COMPARE_WITH_TIMEOUT(screen->lastNotice(), QStringLiteral("تسجيلك تمّ — بالتوفيق! 🏆"), 15000);
    // The server's push updates both the player's own flag and the count.
    QTRY_VERIFY_WITH_TIMEOUT(screen->detail()->isRegistered && screen->detail()->registered == 2, 15000);
    QVERIFY(screen->findChild<CodeChip*>());
    QVERIFY(screen->findChild<GoldButton*>("tournamentWithdraw"));
    screen->withdraw();
    QTRY_COMPARE_WITH_TIMEOUT(screen->lastNotice(), QStringLiteral("أُلغي تسجيلك (ورُدّت رسومك)"), 15000);
    // Withdrawing brings the count back to 1 and clears the flag, so the join button returns.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->detail()->isRegistered && screen->detail()->registered == 1, 15000);
    QVERIFY(screen->findChild<GoldButton*>("tournamentJoin"));
  }
};

QTEST_MAIN(TstTournamentDetail)
#include "tst_tournament_detail.moc"
