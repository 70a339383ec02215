// The profile screen's account part: the card follows the identity (a guest's invitation, an account's
// name and actions), signing out returns to the guest card at once, and the delete dialog keeps a refusal
// in view and its buttons still while the request runs.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app.h"
#include "home_test_support.h"
#include "messenger.h"
#include "navigator.h"
#include "screens/auth/auth_screen.h"
#include "screens/profile/account_dialogs.h"
#include "screens/profile/profile_screen.h"
#include "services/app_session.h"
#include "services/auth_service.h"

class TstProfileScreen : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  int _stores = 0;

  // A started session over a store of its own; signed in with an account when `username` is given.
  std::unique_ptr<AppSession> startedSession(const QString& username = {}) {
    const PreferenceStore store =
        PreferenceStore::file(_dir.filePath(QStringLiteral("p%1.ini").arg(++_stores)));
    std::vector<PreferenceStore::Change> changes{
        {QStringLiteral("tazra_entered"), QVariant(true)},
        {QStringLiteral("tazra_player_name"), QVariant(QStringLiteral("سالم"))}};
    if (!username.isEmpty()) {
      changes.push_back({QStringLiteral("tazra_auth_token"), QVariant(QStringLiteral("t0k3n"))});
      changes.push_back({QStringLiteral("tazra_auth_username"), QVariant(username)});
    }
    store.write(changes);
    auto s = offlineSession(store);
    bool started = false;
    s->start([&] { started = true; });
    if (!QTest::qWaitFor([&] { return started; }, 10000)) return nullptr;
    return s;
  }

 private slots:
  void initTestCase() {
    QVERIFY(_dir.isValid());
    // No account service here: a closed loopback port refuses at once.
    AuthService::setHost(QStringLiteral("127.0.0.1:1"));
  }
  void cleanupTestCase() { AuthService::setHost(QString()); }

  // An account holder sees who is signed in; signing out (even with the account service unreachable)
  // turns the card into the guest's invitation without reopening the screen.
  void accountCardFollowsTheIdentity() {
    auto session = startedSession(QStringLiteral("+22222334455"));
    QVERIFY(session);
    TazraApp app([] { return new QWidget; });
    app.resize(900, 600);
    app.show();
    QPointer<ProfileScreen> screen = openProfileScreen(app.navigator()->current(), session.get());
    QVERIFY(screen);
    QCOMPARE(screen->accountCard()->objectName(), QStringLiteral("accountCardRegistered"));
    auto* user = screen->findChild<QLabel*>(QStringLiteral("profileUsername"));
    QVERIFY(user && user->text().contains(QStringLiteral("+22222334455")));
    QVERIFY(user->text().startsWith(QStringLiteral("مسجّل باسم «")));

    screen->accountCard()->findChild<QPushButton*>(QStringLiteral("profileSignOut"))->click();
    auto* dialog = screen->findChild<SignOutDialog*>();
    QVERIFY(dialog);
    dialog->confirmButton()->click();
    QVERIFY(!session->hasAccount());
    QTRY_COMPARE(screen->accountCard()->objectName(), QStringLiteral("accountCardGuest"));
    QTRY_VERIFY(!screen->findChild<QLabel*>(QStringLiteral("profileUsername")));

    // The guest's button opens the sign-in screen in login.
    screen->signIn();
    auto* auth = qobject_cast<AuthScreen*>(app.navigator()->current());
    QVERIFY(auth);
    QCOMPARE(auth->mode(), AuthMode::login);
  }

  void deleteDialogShowsRefusalsAndHoldsWhileBusy() {
    auto session = startedSession(QStringLiteral("+22222334455"));
    QVERIFY(session);
    TazraApp app([] { return new QWidget; });
    app.resize(900, 600);
    app.show();
    QPointer<ProfileScreen> screen = openProfileScreen(app.navigator()->current(), session.get());
    QVERIFY(screen);
    screen->accountCard()->findChild<QPushButton*>(QStringLiteral("profileDelete"))->click();
    QPointer<DeleteAccountDialog> dialog = screen->findChild<DeleteAccountDialog*>();
    QVERIFY(dialog);
    dialog->confirmButton()->click();
    QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("أدخل كلمة السر"));
    QVERIFY(!dialog->errorLabel()->isHidden());
    QVERIFY(!dialog->busy());

    dialog->passwordField()->setText(QStringLiteral("secret7"));
    dialog->confirmButton()->click();
    QVERIFY(dialog->busy());
    QVERIFY(!dialog->confirmButton()->isEnabled());
    QVERIFY(!dialog->cancelButtonWidget()->isEnabled());
    QVERIFY(dialog->errorLabel()->isHidden());
    // Escape cannot close it while the request runs.
    dialog->cancel();
    QTest::qWait(20);
    QVERIFY(dialog && dialog->isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(!dialog->busy(), 20000);
    QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("تعذّر الاتصال بالخادم — تحقق من الإنترنت"));
    QVERIFY(!dialog->errorLabel()->isHidden());
    QVERIFY(dialog->confirmButton()->isEnabled());
    QVERIFY(dialog->cancelButtonWidget()->isEnabled());
    QVERIFY(session->hasAccount());
    QCOMPARE(screen->accountCard()->objectName(), QStringLiteral("accountCardRegistered"));
    dialog->cancelButtonWidget()->click();
    QTRY_VERIFY(!dialog);
  }
};

QTEST_MAIN(TstProfileScreen)
#include "tst_profile_screen.moc"
