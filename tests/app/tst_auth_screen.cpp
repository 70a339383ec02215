// The sign-in screen: what it refuses before asking anyone, what a change of mode keeps, the browser step
// with the real verifier (the page's address is caught, never opened: a test must not start a browser)
// and a real callback to it, and what a failed account request leaves behind.

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include "app.h"
#include "data/countries.h"
#include "home_test_support.h"
#include "navigator.h"
#include "screens/auth/auth_parts.h"
#include "screens/auth/auth_screen.h"
#include "services/app_session.h"
#include "services/auth_service.h"
#include "services/browser_phone_auth.h"

// Stands in for the system browser: keeps the addresses the program asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.append(url); }
};

class TstAuthScreen : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  int _stores = 0;
  UrlCatcher _browser;

  std::unique_ptr<AppSession> startedSession() {
    auto s = offlineSession(PreferenceStore::file(_dir.filePath(QStringLiteral("p%1.ini").arg(++_stores))));
    bool started = false;
    s->start([&] { started = true; });
    if (!QTest::qWaitFor([&] { return started; }, 10000)) return nullptr;
    return s;
  }

  // Presses the main button as the player does.
  static void pressMain(AuthScreen* screen) { static_cast<QAbstractButton*>(screen->mainButton())->click(); }

  // Starts the browser step and answers the caught page's callback with `idToken`.
  static bool verifyThroughBrowser(AuthScreen* screen, UrlCatcher& browser, const QString& idToken) {
    const int before = int(browser.urls.size());
    pressMain(screen);
    if (screen->step() != AuthScreen::Step::browser || browser.urls.size() != before + 1) return false;
    const QUrlQuery page(browser.urls.last());
    QNetworkAccessManager net;
    QUrl callback(QStringLiteral("http://127.0.0.1:%1/cb").arg(page.queryItemValue(QStringLiteral("port"))));
    callback.setQuery(
        QStringLiteral("state=%1&idToken=%2").arg(page.queryItemValue(QStringLiteral("state")), idToken));
    std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(callback)));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000)) return false;
    return QTest::qWaitFor([&] { return screen->step() == AuthScreen::Step::password; }, 10000);
  }

 private slots:
  void initTestCase() {
    QVERIFY(_dir.isValid());
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &_browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &_browser, "open");
    // No account service here: a closed loopback port refuses at once.
    AuthService::setHost(QStringLiteral("127.0.0.1:1"));
  }
  void cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    AuthService::setHost(QString());
  }

  void refusesBeforeAsking_data() {
    QTest::addColumn<AuthMode>("mode");
    QTest::addColumn<bool>("passwordStep");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("error");
    const QString both = QStringLiteral("أدخل رقم هاتفك وكلمة السر");
    const QString phone = QStringLiteral("أدخل رقم هاتفك");
    const QString shortPassword = QStringLiteral("كلمة السر قصيرة — ٦ أحرف على الأقل");
    QTest::newRow("login, 5 digits") << AuthMode::login << false << "12 345"
                                     << "secret1"
                                     << "" << both;
    QTest::newRow("login, no password") << AuthMode::login << false << "22334455"
                                        << ""
                                        << "" << both;
    QTest::newRow("register, 5 digits") << AuthMode::register_ << false << "12345"
                                        << ""
                                        << "" << phone;
    QTest::newRow("reset, 5 digits") << AuthMode::reset << false << "1-2-3-4-5"
                                     << ""
                                     << "" << phone;
    QTest::newRow("register, 5 characters") << AuthMode::register_ << true << ""
                                            << "abcde"
                                            << "abcde" << shortPassword;
    QTest::newRow("reset, 5 characters") << AuthMode::reset << true << ""
                                         << "abcde"
                                         << "abcde" << shortPassword;
    QTest::newRow("different confirmation") << AuthMode::register_ << true << ""
                                            << "abcdef"
                                            << "abcdeg" << QStringLiteral("كلمتا السر غير متطابقتين");
  }
  // Each refusal shows its text in the error box, keeps the screen idle and opens no page.
  void refusesBeforeAsking() {
    QFETCH(AuthMode, mode);
    QFETCH(bool, passwordStep);
    QFETCH(QString, phone);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, error);
    auto session = startedSession();
    QVERIFY(session);
    AuthScreen screen(mode, session.get());
    if (passwordStep) screen.showSample(AuthScreen::Step::password);
    screen.phoneField()->setText(phone);
    screen.passwordField()->setText(password);
    screen.confirmField()->setText(confirmation);
    const int pages = int(_browser.urls.size());
    pressMain(&screen);
    QCOMPARE(screen.error(), std::optional<QString>(error));
    QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("authError"))->text(), error);
    QVERIFY(!screen.findChild<QLabel*>(QStringLiteral("authError"))->isHidden());
    QVERIFY(!screen.busy());
    QCOMPARE(screen.step(), passwordStep ? AuthScreen::Step::password : AuthScreen::Step::phone);
    QCOMPARE(_browser.urls.size(), pages);
  }

  // A change of mode starts the form again but keeps what identifies the player: the number, the country
  // and the wilaya. The switch is not offered for a new password.
  void modeChangeKeepsPhoneCountryAndWilaya() {
    auto session = startedSession();
    QVERIFY(session);
    AuthScreen screen(AuthMode::login, session.get());
    screen.phoneField()->setText(QStringLiteral("22 33 44 55"));
    screen.selectCountry(2);
    screen.selectWilaya(QStringLiteral("nkc"));
    screen.passwordField()->setText(QStringLiteral("secret"));
    pressMain(&screen);  // a login on its way to the (absent) account service
    QVERIFY(screen.busy());
    screen.findChild<QAbstractButton*>(QStringLiteral("authSegmentRegister"))->click();
    QCOMPARE(screen.mode(), AuthMode::register_);
    QCOMPARE(screen.title(), QStringLiteral("حساب جديد"));
    QCOMPARE(screen.step(), AuthScreen::Step::phone);
    QVERIFY(!screen.busy());
    QVERIFY(!screen.error());
    QVERIFY(screen.passwordField()->text().isEmpty());
    QVERIFY(screen.confirmField()->text().isEmpty());
    QCOMPARE(screen.phoneField()->text(), QStringLiteral("22 33 44 55"));
    QCOMPARE(screen.country().dialCode, countries().at(2).dialCode);
    QCOMPARE(screen.wilaya(), std::optional<QString>(QStringLiteral("nkc")));
    // The abandoned login's answer finds a screen that has moved on.
    QTest::qWait(300);
    QVERIFY(!screen.error());
    QVERIFY(!screen.busy());

    screen.findChild<QAbstractButton*>(QStringLiteral("authSegmentLogin"))->click();
    screen.forgotButton()->click();
    QCOMPARE(screen.mode(), AuthMode::reset);
    QCOMPARE(screen.title(), QStringLiteral("كلمة سر جديدة"));
    QVERIFY(screen.findChild<QWidget*>(QStringLiteral("authSegmentLogin"))->parentWidget()->isHidden());
    QCOMPARE(screen.phoneField()->text(), QStringLiteral("22 33 44 55"));
    QCOMPARE(screen.wilaya(), std::optional<QString>(QStringLiteral("nkc")));
  }

  // The country box opens the sheet of the country table, 70 % of the screen high; a row chosen becomes
  // the dialling code of the number. The eye shows or hides both password fields at once.
  void countrySheetAndEye() {
    auto session = startedSession();
    QVERIFY(session);
    TazraApp app([] { return new QWidget; });
    app.resize(900, 600);
    app.show();
    QPointer<AuthScreen> screen =
        openAuthScreen(app.navigator()->current(), AuthMode::register_, {}, session.get());
    QVERIFY(screen);
    QCOMPARE(screen->country().dialCode, QStringLiteral("+222"));
    screen->findChild<QAbstractButton*>(QStringLiteral("authCountry"))->click();
    QPointer<auth_parts::CountrySheet> sheet = app.findChild<auth_parts::CountrySheet*>();
    QVERIFY(sheet);
    QCOMPARE(sheet->sheetRect().height(), int(sheet->height() * 0.7));
    QCOMPARE(sheet->sheetRect().bottom(), sheet->rect().bottom());
    QCOMPARE(sheet->rows().size(), countries().size());
    sheet->rows().at(1)->click();
    QTRY_VERIFY(!sheet);
    QCOMPARE(screen->country().dialCode, countries().at(1).dialCode);
    screen->phoneField()->setText(QStringLiteral("77 66 55 44"));
    pressMain(screen);
    QCOMPARE(QUrlQuery(_browser.urls.last()).queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded),
             countries().at(1).dialCode + QStringLiteral("77665544"));
    // Not on the browser step: the number is being verified.
    screen->openCountryPicker();
    QVERIFY(!app.findChild<auth_parts::CountrySheet*>());

    screen->showSample(AuthScreen::Step::password);
    QCOMPARE(screen->passwordField()->echoMode(), QLineEdit::Password);
    screen->passwordField()->actions().last()->trigger();
    QCOMPARE(screen->passwordField()->echoMode(), QLineEdit::Normal);
    QCOMPARE(screen->confirmField()->echoMode(), QLineEdit::Normal);
    screen->confirmField()->actions().last()->trigger();
    QCOMPARE(screen->passwordField()->echoMode(), QLineEdit::Password);
    QCOMPARE(screen->confirmField()->echoMode(), QLineEdit::Password);
  }

  // "إلغاء" on the browser step goes back to the number without an error and stops the callback server;
  // a real callback carrying the attempt's state moves the next attempt on to the password.
  void browserStepCancelsAndCompletes() {
    auto session = startedSession();
    QVERIFY(session);
    AuthScreen screen(AuthMode::register_, session.get());
    screen.phoneField()->setText(QStringLiteral("00 222 22 33 44 55"));
    const int pages = int(_browser.urls.size());
    pressMain(&screen);
    QCOMPARE(screen.step(), AuthScreen::Step::browser);
    QCOMPARE(_browser.urls.size(), pages + 1);
    const QUrlQuery page(_browser.urls.last());
    QCOMPARE(page.queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded),
             QStringLiteral("+22222334455"));
    QVERIFY(screen.verifier()->callbackPort() != 0);
    QVERIFY(screen.cancelBrowserButton()->isVisibleTo(&screen));
    screen.cancelBrowserButton()->click();
    QCOMPARE(screen.step(), AuthScreen::Step::phone);
    QVERIFY(!screen.error());
    QCOMPARE(screen.verifier()->callbackPort(), quint16(0));
    QTest::qWait(50);
    QVERIFY(!screen.error());

    QVERIFY(verifyThroughBrowser(&screen, _browser, QStringLiteral("tok123")));
    QCOMPARE(screen.verifiedToken(), std::optional<QString>(QStringLiteral("tok123")));
    QVERIFY(!screen.error());
    QVERIFY(screen.confirmField()->isVisibleTo(&screen));
    QCOMPARE(screen.verifier()->callbackPort(), quint16(0));
  }

  // Registering with a wilaya stores it before the account request, so it stays even when that request
  // fails; the failure is shown, the screen is idle again and keeps the verification for another try.
  void wilayaIsStoredBeforeTheAccountRequest() {
    auto session = startedSession();
    QVERIFY(session);
    QVERIFY(!session->identity()->wilaya);
    AuthScreen screen(AuthMode::register_, session.get());
    screen.phoneField()->setText(QStringLiteral("22334455"));
    screen.selectWilaya(QStringLiteral("nkc"));
    QVERIFY(verifyThroughBrowser(&screen, _browser, QStringLiteral("tok456")));
    screen.passwordField()->setText(QStringLiteral("secret7"));
    screen.confirmField()->setText(QStringLiteral("secret7"));
    pressMain(&screen);
    QVERIFY(screen.busy());
    QVERIFY(!screen.mainButton()->isEnabled());
    QCOMPARE(session->identity()->wilaya, std::optional<QString>(QStringLiteral("nkc")));
    QTRY_VERIFY_WITH_TIMEOUT(!screen.busy(), 20000);
    QCOMPARE(screen.error(),
             std::optional<QString>(QStringLiteral("تعذّر الاتصال بالخادم — تحقق من الإنترنت")));
    QCOMPARE(screen.step(), AuthScreen::Step::password);
    QCOMPARE(screen.verifiedToken(), std::optional<QString>(QStringLiteral("tok456")));
    QVERIFY(!session->hasAccount());
  }

  // Leaving the screen in the middle of the browser step stops the callback server with it, and the
  // caller hears that it closed.
  void closingCancelsTheAttempt() {
    auto session = startedSession();
    QVERIFY(session);
    TazraApp app([] { return new QWidget; });
    bool closed = false;
    QPointer<AuthScreen> screen = openAuthScreen(
        app.navigator()->current(), AuthMode::register_, [&] { closed = true; }, session.get());
    QVERIFY(screen);
    screen->phoneField()->setText(QStringLiteral("22334455"));
    pressMain(screen);
    const quint16 port = screen->verifier()->callbackPort();
    QVERIFY(port != 0);
    QVERIFY(app.navigator()->back());
    QTRY_VERIFY(!screen);
    QVERIFY(closed);
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(!probe.waitForConnected(2000));
  }
};

QTEST_MAIN(TstAuthScreen)
#include "tst_auth_screen.moc"
