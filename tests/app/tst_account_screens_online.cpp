// The account screens against the real server: a new account made through the sign-in screen (the page's
// part, sending and checking the SMS code, is played by the test; the code is read from the server's
// outbox), signed out from the profile screen (which revokes the account token on the server), signed in
// again with phone and password, and deleted from the profile.

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtTest>

#include "app.h"
#include "navigator.h"
#include "online_test_support.h"
#include "screens/auth/auth_screen.h"
#include "screens/profile/account_dialogs.h"
#include "screens/profile/profile_screen.h"
#include "services/app_session.h"
#include "services/auth_service.h"

using namespace online_test;

namespace {
constexpr int kWait = 20000;
}

// Stands in for the system browser: keeps the addresses the program asked to open.
class PageCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.append(url); }
};

class TstAccountScreensOnline : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  QTemporaryDir _dir;
  PageCatcher _browser;
  QNetworkAccessManager _net;

  // One request to the account service as the sign-in page makes it; the answer's JSON object.
  QJsonObject post(const QString& host, const QString& path, const QJsonObject& body) {
    QNetworkRequest request(QUrl(QStringLiteral("https://%1/tazra-auth/%2").arg(host, path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificate(_tls.cert);
    request.setSslConfiguration(ssl);
    std::unique_ptr<QNetworkReply> reply(
        _net.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, kWait)) return {};
    return QJsonDocument::fromJson(reply->readAll()).object();
  }

  // The last code the server "sent" to `phone`.
  static QString lastCode(const QString& outbox, const QString& phone) {
    QFile file(outbox);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString code;
    static const QRegularExpression digits(QStringLiteral("(\\d{6})"));
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QJsonObject message = QJsonDocument::fromJson(line).object();
      if (message.value("to").toString() == phone)
        code = digits.match(message.value("text").toString()).captured(1);
    }
    return code;
  }

 private slots:
  void initTestCase() {
    QVERIFY(_tls.make());
    QVERIFY(_dir.isValid());
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &_browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &_browser, "open");
    AuthService::addCaCertificates({_tls.cert});
  }
  void cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    AuthService::setHost(QString());
  }

  void registerThenSignOutFromTheProfile() {
    const QString outbox = _dir.filePath(QStringLiteral("outbox.jsonl"));
    RealServer server(_tls, {QStringLiteral("--sms-outbox"), outbox});
    QVERIFY2(server.start(), qPrintable(server.error()));
    AuthService::setHost(server.host());
    AppSession session(IdentityService(PreferenceStore::file(_dir.filePath(QStringLiteral("p.ini")))));
    session.online().setServerHost(server.host());
    session.online().addCaCertificates({_tls.cert});
    bool started = false;
    session.start([&] { started = true; });
    QTRY_VERIFY_WITH_TIMEOUT(started, kWait);
    QVERIFY(session.online().isConnected());

    TazraApp app([] { return new QWidget; });
    app.resize(900, 600);
    app.show();
    QPointer<AuthScreen> auth = openAuthScreen(app.navigator()->current(), AuthMode::register_, {}, &session);
    QVERIFY(auth);
    auth->phoneField()->setText(QStringLiteral("22 33 44 55"));
    static_cast<QAbstractButton*>(auth->mainButton())->click();
    QCOMPARE(auth->step(), AuthScreen::Step::browser);
    QCOMPARE(_browser.urls.size(), 1);
    const QUrlQuery page(_browser.urls.last());
    const QString phone = page.queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded);
    QCOMPARE(phone, QStringLiteral("+22222334455"));

    // The page's part: the code by SMS, checked for a verification token, handed back to the program.
    QCOMPARE(post(server.host(), QStringLiteral("send-code"), {{"phone", phone}}).value("ok").toBool(), true);
    const QJsonObject checked = post(server.host(), QStringLiteral("check-code"),
                                     {{"phone", phone}, {"code", lastCode(outbox, phone)}});
    QVERIFY2(checked.value("ok").toBool(), QJsonDocument(checked).toJson().constData());
    QUrl callback(QStringLiteral("http://127.0.0.1:%1/cb").arg(page.queryItemValue(QStringLiteral("port"))));
    callback.setQuery(
        QStringLiteral("state=%1&idToken=%2")
            .arg(page.queryItemValue(QStringLiteral("state")), checked.value("idToken").toString()));
    std::unique_ptr<QNetworkReply> reply(_net.get(QNetworkRequest(callback)));
    QTRY_COMPARE_WITH_TIMEOUT(auth->step(), AuthScreen::Step::password, kWait);

    auth->passwordField()->setText(QStringLiteral("secret77"));
    auth->confirmField()->setText(QStringLiteral("secret77"));
    static_cast<QAbstractButton*>(auth->mainButton())->click();
    QTRY_VERIFY_WITH_TIMEOUT(!auth, kWait);
    QVERIFY(session.hasAccount());
    QVERIFY(app.messenger()->currentText().contains(QStringLiteral("تقدمك محمي الآن ✅")));
    const QString token = *session.identity()->token;

    QPointer<ProfileScreen> profile = openProfileScreen(app.navigator()->current(), &session);
    QVERIFY(profile);
    QCOMPARE(profile->accountCard()->objectName(), QStringLiteral("accountCardRegistered"));
    QVERIFY(profile->findChild<QLabel*>(QStringLiteral("profileUsername"))->text().contains(phone));
    profile->accountCard()->findChild<QPushButton*>(QStringLiteral("profileSignOut"))->click();
    auto* dialog = profile->findChild<SignOutDialog*>();
    QVERIFY(dialog);
    dialog->confirmButton()->click();
    QVERIFY(!session.hasAccount());
    QTRY_COMPARE(profile->accountCard()->objectName(), QStringLiteral("accountCardGuest"));

    // The server no longer takes the old token (the sign-out request runs on its own, unawaited).
    QString error;
    for (int i = 0; i < 4 && error != u"unauthorized"; ++i) {
      if (i) QTest::qWait(300);
      error =
          post(server.host(), QStringLiteral("delete-account"), {{"token", token}, {"password", "wrong-one"}})
              .value("error")
              .toString();
    }
    QCOMPARE(error, QStringLiteral("unauthorized"));

    // Back in through the sign-in screen's login, then the account deleted from the profile: a wrong
    // password is refused inside the dialog, the right one deletes it for good.
    auth = openAuthScreen(app.navigator()->current(), AuthMode::login, {}, &session);
    QVERIFY(auth);
    auth->phoneField()->setText(QStringLiteral("0022222334455"));
    auth->passwordField()->setText(QStringLiteral("secret77"));
    static_cast<QAbstractButton*>(auth->mainButton())->click();
    QTRY_VERIFY_WITH_TIMEOUT(!auth, kWait);
    QVERIFY(session.hasAccount());
    QVERIFY(app.messenger()->currentText().startsWith(QStringLiteral("أهلاً بعودتك يا ")));
    QTRY_COMPARE(profile->accountCard()->objectName(), QStringLiteral("accountCardRegistered"));

    profile->accountCard()->findChild<QPushButton*>(QStringLiteral("profileDelete"))->click();
    QPointer<DeleteAccountDialog> deleting = profile->findChild<DeleteAccountDialog*>();
    QVERIFY(deleting);
    deleting->passwordField()->setText(QStringLiteral("not-the-one"));
    deleting->confirmButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!deleting->busy(), kWait);
    QCOMPARE(deleting->errorLabel()->text(), QStringLiteral("رقم الهاتف أو كلمة السر غير صحيحة"));
    QVERIFY(session.hasAccount());
    deleting->passwordField()->setText(QStringLiteral("secret77"));
    deleting->confirmButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!deleting, kWait);
    QVERIFY(!session.hasAccount());
    QCOMPARE(app.messenger()->currentText(), QStringLiteral("تم حذف حسابك نهائياً"));
    QTRY_COMPARE(profile->accountCard()->objectName(), QStringLiteral("accountCardGuest"));
    QCOMPARE(post(server.host(), QStringLiteral("login"), {{"phone", phone}, {"password", "secret77"}})
                 .value("error")
                 .toString(),
             QStringLiteral("wrong_credentials"));
  }
};

QTEST_MAIN(TstAccountScreensOnline)
#include "tst_account_screens_online.moc"
