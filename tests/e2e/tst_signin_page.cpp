// The account service's sign-in page in a real chromium against the real tazra_server: the page sends the
// code, the code is read from the server's SMS outbox and typed, and the browser lands on the callback on
// the loopback interface with the program's state and a verification token that registers an account.
// A page opened with a link the program could not have made shows an error and never calls back, and a
// server that cannot send SMS is reported in words.

#include <QRegularExpression>
#include <QtTest>

#include "../app/online_test_support.h"
#include "browser_support.h"

using namespace browser_test;

class TstSigninPage : public QObject {
  Q_OBJECT

  online_test::TlsFixture _tls;
  QTemporaryDir _dir;
  std::unique_ptr<online_test::RealServer> _server;
  CallbackReceiver _receiver;

  QString outbox() const { return _dir.filePath("sms-outbox.jsonl"); }

  QString pageUrl(const QString& query) const {
    return QStringLiteral("https://127.0.0.1:%1/tazra-signin.html?%2").arg(_server->port()).arg(query);
  }

 private slots:
  void initTestCase() {
    QVERIFY2(browserReady(), "puppeteer-core is not installed: run scripts/setup");
    QVERIFY(_dir.isValid());
    QVERIFY(_tls.make());
    _server = std::make_unique<online_test::RealServer>(_tls, QStringList{"--sms-outbox", outbox()});
    QVERIFY2(_server->start(), qPrintable(_server->error()));
    QVERIFY(_receiver.listen());
  }

  void init() { _receiver.targets.clear(); }

  void verifiesAndHandsOver_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("wrongFirst");
    QTest::newRow("right code") << "+22236000001" << false;
    QTest::newRow("wrong code, then the right one") << "+22236000002" << true;
  }

  void verifiesAndHandsOver() {
    QFETCH(QString, phone);
    QFETCH(bool, wrongFirst);
    const QString state = randomState();
    QUrlQuery q;
    q.addQueryItem("port", QString::number(_receiver.port()));
    q.addQueryItem("state", state);
    q.addQueryItem("phone", QString(phone).replace('+', "%2B"));
    QStringList options;
    if (wrongFirst) options << "--wrong-first";
    const FlowResult r = runFlow(pageUrl(q.toString(QUrl::FullyEncoded)), outbox(), _tls.certPath, options,
                                 wrongFirst ? "wrong-first" : "right-code");
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("CALLBACK "), qPrintable(r.out + r.err));

    // Besides the callback the browser may ask the receiver for its icon.
    const QStringList callbacks = _receiver.targets.filter(QRegularExpression("^/cb[?]"));
    QCOMPARE(callbacks.size(), 1);
    const QUrl cb("http://127.0.0.1" + callbacks.first());
    QCOMPARE(cb.path(), QStringLiteral("/cb"));
    const QUrlQuery got(cb);
    QCOMPARE(got.queryItemValue("state"), state);
    const QString idToken = got.queryItemValue("idToken", QUrl::FullyDecoded);
    QVERIFY2(QRegularExpression("^[0-9a-f]{64}$").match(idToken).hasMatch(), qPrintable(idToken));

    // The token the page handed over is the server's: it registers the phone once.
    const QJsonObject body{{"idToken", idToken},
                           {"guestId", "signin-page-" + state},
                           {"name", QStringLiteral("سالم")},
                           {"password", "sesame-123"}};
    const QJsonObject reg = postAuth(_server->port(), "phone", body, {_tls.cert});
    QCOMPARE(reg.value("status").toInt(), 200);
    QCOMPARE(reg.value("ok").toBool(), true);
    QVERIFY(!reg.value("token").toString().isEmpty());
    QVERIFY(!reg.value("publicId").toString().isEmpty());
    const QJsonObject again = postAuth(_server->port(), "phone", body, {_tls.cert});
    QCOMPARE(again.value("error").toString(), QStringLiteral("bad_token"));
  }

  // Links the program never makes: the page refuses them before anything is sent anywhere.
  void refusesBadLinks_data() {
    QTest::addColumn<QString>("query");
    const QString port = QString::number(_receiver.port());
    QTest::newRow("state too short") << "port=" + port + "&state=abcdefghijklmnopqrstuvw";
    QTest::newRow("state with capitals") << "port=" + port + "&state=ABCDEFGHIJKLMNOPQRSTUVWX";
    QTest::newRow("state carrying a token")
        << "port=" + port + "&state=abcdefghijklmnopqrstuvwx%26idToken%3Dx";
    QTest::newRow("privileged port") << "port=80&state=abcdefghijklmnopqrstuvwx";
    QTest::newRow("port beyond range") << "port=65536&state=abcdefghijklmnopqrstuvwx";
    QTest::newRow("no port") << "state=abcdefghijklmnopqrstuvwx";
  }

  void refusesBadLinks() {
    QFETCH(QString, query);
    const FlowResult r =
        runFlow(pageUrl(query + "&phone=%2B22236000003"), outbox(), _tls.certPath, {"--expect-invalid"},
                "invalid-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("INVALID رابط غير صالح")), qPrintable(r.out));
    QVERIFY(_receiver.targets.isEmpty());
  }

  // A server with no way to send SMS: the page says so in the player's words and goes no further.
  void saysWhenPhoneSigninIsOff() {
    online_test::RealServer bare(_tls);
    bare.withoutSms();
    QVERIFY2(bare.start(), qPrintable(bare.error()));
    const QString url = QStringLiteral("https://127.0.0.1:%1/tazra-signin.html?port=%2&state=%3")
                            .arg(bare.port())
                            .arg(_receiver.port())
                            .arg(randomState()) +
                        "&phone=%2B22236000004";
    const FlowResult r = runFlow(url, outbox(), _tls.certPath, {"--expect-send-error"}, "phone-signin-off");
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out.trimmed(), QStringLiteral("SEND_ERROR الدخول بالهاتف غير متاح حالياً"));
    QVERIFY(_receiver.targets.filter(QRegularExpression("^/cb[?]")).isEmpty());
  }

  void cleanupTestCase() { _server.reset(); }
};

QTEST_GUILESS_MAIN(TstSigninPage)
#include "tst_signin_page.moc"
