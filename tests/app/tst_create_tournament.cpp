// The tournament creation form: what it asks the server for from what was chosen and typed, what it
// refuses before sending, and how it takes the server's answer.

#include <QJsonDocument>
#include <QLineEdit>
#include <QtTest>

#include "app.h"
#include "home_test_support.h"
#include "messenger.h"
#include "navigator.h"
#include "screens/tournaments/choice_chips.h"
#include "screens/tournaments/create_tournament_screen.h"
#include "screens/tournaments/tournament_detail_screen.h"
#include "screens/tournaments/tournaments_list_screen.h"
#include "services/app_session.h"
#include "theme.h"

namespace {

// A fixed clock in milliseconds, passed to request() so startsAt can be compared exactly: the
// default hour gives kNow + 3'600'000.
constexpr qint64 kNow = 1'800'000'000'000;

// Invalid JSON gives a null document, whose object() is empty.
QJsonObject msg(const QByteArray& json) {
  return QJsonDocument::fromJson(json).object();
}

}  // namespace

// Each test opens a fresh session and app over its own preference file. cleanup destroys the app
// before the session, so screens holding the raw session pointer go first.
class TstCreateTournament : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  // Counts opened forms, so each openForm writes to its own p<N>.ini and no test reads another
  // test's preferences.
  int _stores = 0;
  std::unique_ptr<AppSession> _session;
  std::unique_ptr<TazraApp> _app;
  // Set by the factory lambda when the app builds its root widget; the list screen is opened under
  // it.
  QWidget* _root = nullptr;
  TournamentsListScreen* _list = nullptr;

  // The app shell with the list and, over it, the form.
  CreateTournamentScreen* openForm() {
    // Both preferences are written before the session is built from the store, so it starts with
    // them already in place.
    const PreferenceStore store =
        PreferenceStore::file(_dir.filePath(QStringLiteral("p%1.ini").arg(++_stores)));
    store.write({{QStringLiteral("tazra_entered"), QVariant(true)},
                 {QStringLiteral("tazra_player_name"), QVariant(QStringLiteral("سالم"))}});
    _session = offlineSession(store);
    bool started = false;
    _session->start([&] { started = true; });
    // Gives up after ten seconds and returns null, so the caller's QVERIFY(form) fails instead of
    // using a session that never started.
    if (!QTest::qWaitFor([&] { return started; }, 10000)) return nullptr;
    _app = std::make_unique<TazraApp>([this] { return _root = new QWidget; });
    _app->resize(1280, 800);
    _app->show();
    _list = openTournamentsListScreen(_root, _session.get());
    _list->openCreate();
    // Null if the navigator's current screen is not the form, which again fails the caller's
    // QVERIFY.
    return qobject_cast<CreateTournamentScreen*>(_app->navigator()->current());
  }

  // Emits the online messages signal directly, as if the server had sent the message, with no
  // network involved.
  void feed(const QJsonObject& message) { emit _session->online().messages(message); }

  // Empty unless the messenger is showing, so "no notice" is checked as an empty string.
  QString notice() const {
    Messenger* m = _app->messenger();
    return m && m->isShowing() ? m->currentText() : QString();
  }

 private slots:
  // Points the shared preference store at the temporary directory, and registers the fonts once
  // for all tests.
  void initTestCase() {
    QVERIFY(_dir.isValid());
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("shared.ini"))));
    registerTazraFonts();
  }
  void cleanup() {
    _app.reset();
    _session.reset();
  }

  // An untouched form: eight players, single elimination, public, in an hour, free.
  void defaults() {
    CreateTournamentScreen* form = openForm();
    QVERIFY(form);
    CreateTournamentRequest expected;
    expected.capacity = 8;
    expected.visibility = QStringLiteral("public");
    expected.startsAt = kNow + 3'600'000;
    expected.format = QStringLiteral("single_elim");
    QCOMPARE(form->request(kNow), expected);
    QCOMPARE(form->feeHint(), QStringLiteral("بلا رسوم — للمتعة والمجد فقط."));
    QCOMPARE(form->feeLabel(), QStringLiteral("رسوم الدخول (بعرة)"));
    QCOMPARE(form->formatNote(), QStringLiteral("إقصاء مباشر: خسارة واحدة تُخرجك."));
    QVERIFY(!form->currencyShown());
    QVERIFY(!form->passwordShown());
    QCOMPARE(form->delayChips()->labels(), (QStringList{QStringLiteral("١٠ دقائق"), QStringLiteral("ساعة"),
                                                        QStringLiteral("٣ ساعات"), QStringLiteral("يوم")}));
  }

  // The fee as typed, the currency it is asked in, and what the form says about it.
  void fee_data() {
    // The field is trimmed (" 50 " gives 50), and text that is not a number gives 0. The currency
    // chips show whenever the fee is above zero, but a currency is sent only for oud: a baraa fee
    // sends an empty currency.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<qint64>("fee");
    QTest::addColumn<QString>("sentCurrency");
    QTest::addColumn<bool>("currencyShown");
    QTest::newRow("not a number") << "abc"
                                  << "baraa" << qint64(0) << "" << false;
    QTest::newRow("50 in oud") << " 50 "
                               << "oud" << qint64(50) << "oud" << true;
    QTest::newRow("0 in oud") << "0"
                              << "oud" << qint64(0) << "" << false;
    QTest::newRow("75 in baraa") << "75"
                                 << "baraa" << qint64(75) << "" << true;
  }
  void fee() {
    QFETCH(QString, typed);
    QFETCH(QString, currency);
    QFETCH(qint64, fee);
    QFETCH(QString, sentCurrency);
    QFETCH(bool, currencyShown);
    CreateTournamentScreen* form = openForm();
    QVERIFY(form);
    // The currency is chosen while a fee shows its chips, then the fee is typed.
    form->feeField()->setText(QStringLiteral("1"));
    // Chosen after typing "1" so the currency chips are showing; then the real text is typed.
    form->currencyChips()->choose(currency);
    form->feeField()->setText(typed);
    const CreateTournamentRequest r = form->request(kNow);
    QCOMPARE(r.entryFee, fee);
    QCOMPARE(r.feeCurrency, sentCurrency);
    QCOMPARE(form->currencyShown(), currencyShown);
    QCOMPARE(form->feeHint(), fee > 0 ? QStringLiteral("تُخصم من كل مشارك (وأنت منهم) ويأخذ البطلُ المجموع.")
                                      : QStringLiteral("بلا رسوم — للمتعة والمجد فقط."));
    // The label follows the chosen currency even when the fee is 0, as in the "0 in oud" row.
    QCOMPARE(form->feeLabel(), currency == QLatin1String("oud") ? QStringLiteral("رسوم الدخول (عود)")
                                                                : QStringLiteral("رسوم الدخول (بعرة)"));
  }

  // Everything chosen otherwise: trimmed texts, a day's delay, double elimination.
  void chosenRequest() {
    CreateTournamentScreen* form = openForm();
    QVERIFY(form);
    form->nameField()->setText(QStringLiteral("  كأس الواحة  "));
    form->descriptionField()->setText(QStringLiteral(" للأصدقاء "));
    form->capacityChips()->choose(QStringLiteral("32"));
    form->formatChips()->choose(QStringLiteral("double_elim"));
    // Delay chip values are minutes: 1440 × 60'000 ms = 86'400'000, which is the startsAt offset
    // checked below.
    form->delayChips()->choose(QStringLiteral("1440"));
    form->visibilityChips()->choose(QStringLiteral("private"));
    // The password field is shown only for private visibility.
    QVERIFY(form->passwordShown());
    form->passwordField()->setText(QStringLiteral(" sirr "));
    QCOMPARE(form->formatNote(),
             QStringLiteral("إقصاء مزدوج: لا تخرج إلا بخسارتين — لكل لاعب فرصة ثانية في قوس الخاسرين."));
    const CreateTournamentRequest r = form->request(kNow);
    QCOMPARE(r.name, QStringLiteral("كأس الواحة"));
    QCOMPARE(r.description, QStringLiteral("للأصدقاء"));
    QCOMPARE(r.capacity, 32);
    QCOMPARE(r.format, QStringLiteral("double_elim"));
    QCOMPARE(r.startsAt, kNow + 86'400'000);
    QCOMPARE(r.visibility, QStringLiteral("private"));
    QCOMPARE(r.password, QStringLiteral("sirr"));
    // The password stays, hidden, and still goes with another visibility.
    form->visibilityChips()->choose(QStringLiteral("friends"));
    QVERIFY(!form->passwordShown());
    QCOMPARE(form->request(kNow).password, QStringLiteral("sirr"));
  }

  // A name that is blank after trimming is refused, and so is a private tournament whose password
  // is blank after trimming; friends need no password. An empty notice means the request went out.
  void refusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("visibility");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("notice");
    QTest::newRow("name of spaces") << "   "
                                    << "public"
                                    << ""
                                    << "اكتب اسم البطولة";
    QTest::newRow("private without password") << "كأس"
                                              << "private"
                                              << "  "
                                              << "البطولة الخاصّة تحتاج كلمة سر";
    QTest::newRow("friends need none") << "كأس"
                                       << "friends"
                                       << ""
                                       << "";
    QTest::newRow("private with password") << "كأس"
                                           << "private"
                                           << "x"
                                           << "";
  }
  void refusals() {
    QFETCH(QString, name);
    QFETCH(QString, visibility);
    QFETCH(QString, password);
    QFETCH(QString, notice);
    CreateTournamentScreen* form = openForm();
    QVERIFY(form);
    form->nameField()->setText(name);
    form->visibilityChips()->choose(visibility);
    form->passwordField()->setText(password);
    form->submit();
    QCOMPARE(this->notice(), notice);
    // The form is submitting exactly when no notice was shown, and the button text changes to
    // match.
    QCOMPARE(form->isSubmitting(), notice.isEmpty());
    QCOMPARE(form->buttonText(),
             notice.isEmpty() ? QStringLiteral("جارٍ الإنشاء…") : QStringLiteral("إنشاء البطولة"));
  }

  // A refusal from the server frees the button and says why.
  void serverRefusals_data() {
    // Each known status has its own notice; an unknown status or a missing one gets the general
    // failure text.
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("notice");
    QTest::newRow("poor") << QByteArray(R"({"type":"tournament_result","status":"poor"})")
                          << "رصيدك لا يكفي لرسوم دخولك";
    QTest::newRow("bad_name") << QByteArray(R"({"type":"tournament_result","status":"bad_name"})")
                              << "اسم غير صالح";
    QTest::newRow("guest") << QByteArray(R"({"type":"tournament_result","status":"guest"})")
                           << "أنشئ حساباً لإنشاء بطولة";
    QTest::newRow("bad_request") << QByteArray(R"({"type":"tournament_result","status":"bad_request"})")
                                 << "تعذّر إنشاء البطولة";
    QTest::newRow("no status") << QByteArray(R"({"type":"tournament_result"})") << "تعذّر إنشاء البطولة";
  }
  void serverRefusals() {
    QFETCH(QByteArray, result);
    QFETCH(QString, notice);
    CreateTournamentScreen* form = openForm();
    QVERIFY(form);
    form->nameField()->setText(QStringLiteral("كأس"));
    form->submit();
    QVERIFY(form->isSubmitting());
    // A message of another type leaves the form waiting; only tournament_result ends the
    // submission.
    feed(msg(R"({"type":"tournaments","tournaments":[]})"));
    QVERIFY(form->isSubmitting());
    feed(msg(result));
    QVERIFY(!form->isSubmitting());
    QCOMPARE(this->notice(), notice);
    // After a refusal the form stays on top, so the user can correct it and send again.
    QCOMPARE(_app->navigator()->current(), form);
  }

  // "created" puts the new tournament's detail in the form's place: back from it is the list.
  void createdOpensTheDetail() {
    CreateTournamentScreen* form = openForm();
    QVERIFY(form);
    form->nameField()->setText(QStringLiteral("كأس"));
    form->submit();
    // The fractional id 27.9 is read as 27.
    feed(msg(R"({"type":"tournament_result","status":"created","id":27.9})"));
    Navigator* nav = _app->navigator();
    auto* detail = qobject_cast<TournamentDetailScreen*>(nav->current());
    QVERIFY(detail);
    QCOMPARE(detail->tournamentId(), 27);
    // The detail takes the form's place rather than going on top of it, so popping it returns to
    // the list.
    QCOMPARE(nav->depth(), 3);
    nav->pop();
    QCOMPARE(nav->current(), _list);
  }
};

// A full application main, since the app shows real widgets.
QTEST_MAIN(TstCreateTournament)
#include "tst_create_tournament.moc"
