// The newcomer's way in: the welcome screen behind the real root gate, the guest path, and the gate's
// choice at the next start.

#include <QTemporaryDir>
#include <QtTest>

#include "app.h"
#include "elements/gold_button.h"
#include "home_test_support.h"
#include "messenger.h"
#include "navigator.h"
#include "screens/auth/auth_screen.h"
#include "screens/auth/outlined_button.h"
#include "screens/auth/welcome_screen.h"
#include "screens/home/home_screen.h"
#include "screens/root_gate.h"
#include "theme.h"

// Each test starts the real TazraApp over its own preference file in `_dir`, with the gate's
// builders pointing at this test's session; cleanup clears the gate session, both builders and the
// session after every test.
class TstWelcomeScreen : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  // Numbers each fresh preference file, so no test reads another's settings.
  int _stores = 0;
  std::unique_ptr<AppSession> _session;
  // Replaced at the next startApp; the gate's global pointer to it is cleared first, in cleanup or
  // by the test.
  std::unique_ptr<TestGateSession> _gateSession;

  PreferenceStore freshStore() {
    return PreferenceStore::file(_dir.filePath(QStringLiteral("prefs%1.ini").arg(++_stores)));
  }

  // The app as a fresh process over `store`: a new session, the real gate and its real screens.
  std::unique_ptr<TazraApp> startApp(const PreferenceStore& store) {
    _session = offlineSession(store);
    _gateSession = std::make_unique<TestGateSession>(_session.get());
    setGateSession(_gateSession.get());
    AppSession* s = _session.get();
    // The builders keep a raw pointer to the session, so they are cleared in cleanup before the
    // session is reset.
    RootGate::setWelcomeBuilder([s](std::function<void()> enter) { return new WelcomeScreen(enter, s); });
    RootGate::setHomeBuilder([s] { return new HomeScreen(s); });
    auto app = std::make_unique<TazraApp>();
    app->resize(480, 860);
    app->show();
    return app;
  }

  static RootGate* gateOf(TazraApp* app) { return app->findChild<RootGate*>(); }

  // Up to ten seconds for the gate to exist and finish loading; returns false on timeout, which
  // the tests check.
  static bool waitDecided(TazraApp* app) {
    return QTest::qWaitFor([app] { return gateOf(app) && !gateOf(app)->state().loading; }, 10000);
  }

 private slots:
  void initTestCase() {
    QVERIFY(_dir.isValid());
    // Shared settings written during the tests land in the temporary folder.
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("shared.ini"))));
    // Painted as in the program: its fonts, theme and right-to-left direction for the whole process.
    TazraApp::applyToApplication();
  }
  void cleanup() {
    setGateSession(nullptr);
    RootGate::setWelcomeBuilder(nullptr);
    RootGate::setHomeBuilder(nullptr);
    _session.reset();
  }

  void guestPathStoresTheGuestAndReachesHome() {
    const PreferenceStore store = freshStore();
    auto app = startApp(store);
    QVERIFY(waitDecided(app.get()));
    auto* welcome = qobject_cast<WelcomeScreen*>(gateOf(app.get())->page());
    QVERIFY2(welcome, "a new player sees the welcome screen");
    // The label is compared exactly, in the program's Arabic text.
    QCOMPARE(welcome->guestButton()->text(), QStringLiteral("الدخول كضيف"));

    QTest::mouseClick(welcome->guestButton(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<HomeScreen*>(gateOf(app.get())->page()));
    QVERIFY(!gateOf(app.get())->state().showWelcome);
    // The guest's entry is written to this test's own store under `tazra_entered`.
    QCOMPARE(store.value(QStringLiteral("tazra_entered")).toBool(), true);
    QVERIFY(_session->identity()->entered);
    // Home took the welcome screen's place: there is nothing to go back to.
    QCOMPARE(app->navigator()->depth(), 1);
  }

  // A row sets the entered flag, a token (a null string writes none at all) and whether home is
  // expected. A non-empty token alone is enough for home; an empty one counts as none.
  void gateDecidesAtTheNextStart_data() {
    QTest::addColumn<bool>("entered");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("home");
    QTest::newRow("new machine: welcome") << false << QString() << false;
    QTest::newRow("guest remembered: home") << true << QString() << true;
    QTest::newRow("account token without the entered flag: home") << false << QStringLiteral("tok-1") << true;
    QTest::newRow("empty token: welcome") << false << QStringLiteral("") << false;
  }
  void gateDecidesAtTheNextStart() {
    QFETCH(bool, entered);
    QFETCH(QString, token);
    QFETCH(bool, home);
    const PreferenceStore store = freshStore();
    std::vector<PreferenceStore::Change> changes;
    if (entered) changes.push_back({QStringLiteral("tazra_entered"), QVariant(true)});
    // isNull tells an unwritten token apart from an empty one that is written.
    if (!token.isNull()) changes.push_back({QStringLiteral("tazra_auth_token"), QVariant(token)});
    // Written on every row, so the rows differ only in the flag and the token.
    changes.push_back({QStringLiteral("tazra_player_gender"), QVariant(QStringLiteral("male"))});
    QVERIFY(store.write(changes));

    auto app = startApp(store);
    QVERIFY(waitDecided(app.get()));
    QWidget* page = gateOf(app.get())->page();
    QCOMPARE(qobject_cast<HomeScreen*>(page) != nullptr, home);
    QCOMPARE(qobject_cast<WelcomeScreen*>(page) != nullptr, !home);
  }

  void guestEnteredOnceIsRememberedAfterRestart() {
    const PreferenceStore store = freshStore();
    {
      auto app = startApp(store);
      QVERIFY(waitDecided(app.get()));
      auto* welcome = qobject_cast<WelcomeScreen*>(gateOf(app.get())->page());
      QVERIFY(welcome);
      // Called directly rather than through a click; the effect on the store is the same path.
      welcome->enterAsGuest();
      QTRY_VERIFY(qobject_cast<HomeScreen*>(gateOf(app.get())->page()));
      // Cleared before the first app goes out of scope and before startApp replaces the session it
      // points into.
      setGateSession(nullptr);
    }
    // A second start over the same store acts as a restart: the new session and gate read the flag
    // the first run wrote.
    auto app = startApp(store);
    QVERIFY(waitDecided(app.get()));
    QVERIFY(qobject_cast<HomeScreen*>(gateOf(app.get())->page()));
  }

  // "المتابعة برقم الهاتف" opens the sign-in screen in login; closing it without an account leaves the
  // player on the welcome screen, still not entered.
  void phoneEntryOpensTheSignInScreen() {
    auto app = startApp(freshStore());
    QVERIFY(waitDecided(app.get()));
    auto* welcome = qobject_cast<WelcomeScreen*>(gateOf(app.get())->page());
    QVERIFY(welcome);
    QCOMPARE(welcome->phoneButton()->objectName(), QStringLiteral("continueWithPhone"));
    welcome->continueWithPhone();
    // The sign-in screen is pushed above the welcome screen, not put in the gate's place.
    QPointer<AuthScreen> auth = qobject_cast<AuthScreen*>(app->navigator()->current());
    QVERIFY(auth);
    QCOMPARE(auth->mode(), AuthMode::login);
    QCOMPARE(auth->title(), QStringLiteral("تسجيل الدخول"));
    // The auth screen is deleted later, so its QPointer is only awaited to become null.
    QVERIFY(app->navigator()->back());
    QTRY_VERIFY(!auth);
    QCOMPARE(gateOf(app.get())->page(), welcome);
    QVERIFY(!_session->identity()->entered);
    QVERIFY(!_session->hasAccount());
  }

  void refusedWriteStillEntersButIsNotRemembered() {
    // A store whose folder is a plain file cannot be written.
    QFile blocker(_dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const PreferenceStore store = PreferenceStore::file(_dir.filePath(QStringLiteral("blocker/prefs.ini")));
    auto app = startApp(store);
    QVERIFY(waitDecided(app.get()));
    auto* welcome = qobject_cast<WelcomeScreen*>(gateOf(app.get())->page());
    QVERIFY(welcome);
    welcome->enterAsGuest();
    QTRY_VERIFY(qobject_cast<HomeScreen*>(gateOf(app.get())->page()));
    // Entering still reaches home, with the messenger showing a message.
    QVERIFY(app->messenger()->isShowing());
    // The flag was not stored, so the next start on this store would show the welcome screen
    // again.
    QVERIFY(!store.value(QStringLiteral("tazra_entered")).toBool());
  }
};

QTEST_MAIN(TstWelcomeScreen)
#include "tst_welcome_screen.moc"
