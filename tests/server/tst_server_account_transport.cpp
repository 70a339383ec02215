// The account service's transport: request bodies and their limits, the sign-in page's files with their
// headers, and the SMS gateway with its key.
#include <QScopeGuard>
#include <QSslKey>
#include <QSslServer>
#include <QtTest>

#include "account_http.h"

// init gives each test a fresh TestServer; tests that need other settings drop it and start a new
// one with a changed cfg before making requests.
class TstServerAccountTransport : public QObject {
  Q_OBJECT

  QTemporaryDir _tmp;
  std::unique_ptr<TestServer> _server;
  quint16 port() const { return _server->port(); }

 private slots:
  void initTestCase() {
    QVERIFY(TestPki::instance().ok);
    QVERIFY(_tmp.isValid());
  }

  void init() {
    _server = std::make_unique<TestServer>();
    QVERIFY(_server->start());
  }

  void cleanup() { _server.reset(); }

  void gatewaySends() {
    const TestPki& pki = TestPki::instance();
    // Adds the test CA to the process-wide default configuration so the gateway's test certificate
    // verifies; the scope guard restores the old default on every return, failed checks included.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(saved); });
    QSslConfiguration trusting = saved;
    trusting.setCaCertificates(saved.caCertificates() + QSslCertificate::fromPath(pki.caFile));
    QSslConfiguration::setDefaultConfiguration(trusting);

    // A minimal HTTPS gateway on a free loopback port, serving the test certificate with its EC
    // key.
    QSslServer gateway;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificateChain(QSslCertificate::fromPath(pki.certFile));
    QFile keyFile(pki.keyFile);
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    ssl.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    gateway.setSslConfiguration(ssl);
    QVERIFY(gateway.listen(QHostAddress::LocalHost, 0));
    QList<QByteArray> requests;
    QByteArray answer = "200 OK";
    // Each connection buffers its bytes until the head is complete and Content-Length bytes of
    // body have arrived, then records the whole request, answers with the current `answer` and
    // closes.
    connect(&gateway, &QTcpServer::pendingConnectionAvailable, this, [&] {
      while (QTcpSocket* s = gateway.nextPendingConnection()) {
        auto buf = std::make_shared<QByteArray>();
        connect(s, &QTcpSocket::readyRead, s, [&, s, buf] {
          *buf += s->readAll();
          const qsizetype end = buf->indexOf("\r\n\r\n");
          const QByteArray lower = buf->toLower();
          const qsizetype at = lower.indexOf("content-length:");
          if (end < 0 || at < 0) return;
          // 15 is the length of "content-length:"; the value runs to the end of that header line.
          // A request without that header is never recorded or answered.
          const int length = lower.mid(at + 15, lower.indexOf("\r\n", at) - at - 15).trimmed().toInt();
          if (buf->size() < end + 4 + length) return;
          requests.append(*buf);
          s->write("HTTP/1.1 " + answer + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          s->disconnectFromHost();
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });

    // The server is rebuilt so the gateway settings apply from its start; codeGapMs 0 lets the
    // second send-code follow the first at once.
    _server.reset();
    _server = std::make_unique<TestServer>();
    _server->cfg.smsGateway = QString("https://127.0.0.1:%1/send").arg(gateway.serverPort());
    _server->cfg.smsGatewayKey = "test-key";
    _server->cfg.codeGapMs = 0;
    QVERIFY(_server->start());
    QCOMPARE(post(port(), "send-code", {{"phone", "+22212345678"}}).status, 200);
    // The gateway has already seen and recorded the request by the time post() returns.
    QCOMPARE(requests.size(), 1);
    const QByteArray req = requests.first();
    QVERIFY(req.startsWith("POST /send HTTP/1.1\r\n"));
    QVERIFY(req.contains("\r\nAuthorization: Bearer test-key\r\n"));
    const QJsonObject sent = QJsonDocument::fromJson(req.mid(req.indexOf("\r\n\r\n") + 4)).object();
    QCOMPARE(sent.value("to").toString(), QString("+22212345678"));
    // The SMS text is a fixed Arabic prefix followed by exactly six digits.
    QVERIFY(QRegularExpression("^رمز التحقق في تازرا: [0-9]{6}$")
                .match(sent.value("text").toString())
                .hasMatch());

    // From now on the gateway answers with a failure status, which reaches the client as
    // sms_failed.
    answer = "500 Internal Server Error";
    QCOMPARE(post(port(), "send-code", {{"phone", "+22212345678"}}).error(), QString("sms_failed"));
  }

  // The gateway's key never comes from the command line, which every local user can read.
  void gatewayKeyOnlyFromFileOrEnvironment() {
    QString error;
    // A key given as a flag is refused, and so is a gateway given without a key.
    QVERIFY(!ServerConfig::fromArgs({"--sms-gateway-key", "k"}, &error));
    QVERIFY(!ServerConfig::fromArgs({"--sms-gateway", "http://sms.example/send"}, &error));
    const QString file = _tmp.filePath("gateway.conf");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("sms-gateway = https://sms.example/send\nsms-gateway-key = from-file\n");
    f.close();
    // Cleared so the file is the only place the key can come from.
    qunsetenv("TAZRA_SMS_KEY");
    auto cfg = ServerConfig::fromArgs({"--config", file}, &error);
    QVERIFY(cfg);
    QCOMPARE(cfg->smsGatewayKey, QByteArray("from-file"));
    // Set only around this parse and cleared straight after, so later tests do not see it; the
    // gateway comes from the flag and the key from the environment.
    qputenv("TAZRA_SMS_KEY", "from-env");
    cfg = ServerConfig::fromArgs({"--sms-gateway", "https://sms.example/send"}, &error);
    qunsetenv("TAZRA_SMS_KEY");
    QVERIFY(cfg);
    QCOMPARE(cfg->smsGatewayKey, QByteArray("from-env"));
    QCOMPARE(cfg->smsGateway, QString("https://sms.example/send"));
  }

  void bodyLimits() {
    const QByteArray head = "POST /tazra-auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: ";
    // One KiB over the 16 KiB limit: answered 413 without the body being judged.
    const QByteArray big(17 * 1024, 'x');
    QCOMPARE(rawStatus(port(), head + QByteArray::number(big.size()) + "\r\n\r\n" + big), 413);
    // At the limit the body is read and judged.
    const QByteArray max(16 * 1024, ' ');
    // Exactly 16 KiB: "{}" padded with spaces, which is read in full and then refused as a bad
    // request.
    const Answer a = request(port(), "POST", "/tazra-auth/login", "{}" + max.left(max.size() - 2));
    QCOMPARE(a.status, 400);
    QCOMPARE(a.error(), QString("bad_request"));
    // A body that never comes in full meets the time limit.
    _server.reset();
    _server = std::make_unique<TestServer>();
    _server->cfg.headTimeoutMs = 300;
    QVERIFY(_server->start());
    // Declares 100 bytes but sends one; once the 300 ms limit passes the connection ends with no
    // status, read as 0, and a later GET still gets its 405.
    QCOMPARE(rawStatus(port(), head + "100\r\n\r\n{"), 0);
    QCOMPARE(request(port(), "GET", "/tazra-auth/login").status, 405);
  }

  // Clients that end their lines with a bare LF are answered, not held until the head time limit.
  void bareLineEnds_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("status");
    QTest::newRow("page") << QByteArray("GET /tazra-signin.html HTTP/1.1\nHost: 127.0.0.1\n\n") << 200;
    QTest::newRow("missing") << QByteArray("GET /tazra-signin/nothing.js HTTP/1.1\nHost: 127.0.0.1\n\n")
                             << 404;
    QTest::newRow("mixed") << QByteArray("GET /tazra-signin/nothing.js HTTP/1.1\r\nHost: 127.0.0.1\n\n")
                           << 404;
    // The body after a bare-LF head is still read by its Content-Length.
    QTest::newRow("body after it") << QByteArray("POST /tazra-auth/login HTTP/1.1\nContent-Length: 2\n\n{}")
                                   << 400;
  }
  void bareLineEnds() {
    QFETCH(QByteArray, raw);
    QFETCH(int, status);
    QCOMPARE(rawStatus(port(), raw), status);
  }

  // A hash finishes after its peer hung up: the answer is dropped and the server goes on.
  void answerAfterPeerLeft() {
    const QByteArray body = R"({"phone":"+22212345678","password":"secret1"})";
    QSslSocket s;
    s.setSslConfiguration(trustingTestCa());
    QEventLoop loop;
    QObject::connect(&s, &QSslSocket::encrypted, [&] {
      s.write("POST /tazra-auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
              QByteArray::number(body.size()) + "\r\n\r\n" + body);
    });
    QObject::connect(&s, &QSslSocket::encryptedBytesWritten, &loop, &QEventLoop::quit);
    // The loop ends once the encrypted request is written, or after 5 s at most.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    s.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port());
    loop.exec();
    QTest::qWait(50);  // lets the server read the request before the peer goes
    s.abort();
    // Hashes run one at a time, so this answer comes after the dropped one.
    const Answer a = post(port(), "login", {{"phone", "+22212345678"}, {"password", "secret1"}});
    // No account exists here, so wrong_credentials; getting any answer shows the server went on
    // after the dropped one.
    QCOMPARE(a.status, 400);
    QCOMPARE(a.error(), QString("wrong_credentials"));
  }

  void signinFiles_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QByteArray>("type");
    // The query string plays no part in finding the page.
    QTest::newRow("page") << "/tazra-signin.html?port=5000&state=x"
                          << ":/signin/tazra-signin.html" << QByteArray("text/html; charset=utf-8");
    QTest::newRow("font") << "/tazra-signin/Cairo_700Bold.ttf"
                          << ":/signin/Cairo_700Bold.ttf" << QByteArray("font/ttf");
    QTest::newRow("regular font") << "/tazra-signin/Cairo_400Regular.ttf"
                                  << ":/signin/Cairo_400Regular.ttf" << QByteArray("font/ttf");
    QTest::newRow("missing") << "/tazra-signin/nothing.js"
                             << "" << QByteArray();
    // A percent-encoded slash after ".." is answered 404.
    QTest::newRow("climbing") << "/tazra-signin/..%2Fserver.key"
                              << "" << QByteArray();
    // Only the listed fonts are served; another font of the same family is 404.
    QTest::newRow("other font") << "/tazra-signin/Cairo_900Black.ttf"
                                << "" << QByteArray();
  }
  void signinFiles() {
    QFETCH(QString, path);
    QFETCH(QString, resource);
    QFETCH(QByteArray, type);
    const Answer a = request(port(), "GET", path);
    if (resource.isEmpty()) {
      QCOMPARE(a.status, 404);
      return;
    }
    QCOMPARE(a.status, 200);
    // Header names are looked up in lower case.
    QCOMPARE(a.headers.value("content-type"), type);
    QCOMPARE(a.headers.value("cache-control"), QByteArray("no-store"));
    QCOMPARE(a.headers.value("content-security-policy"),
             QByteArray("default-src 'self'; frame-ancestors 'none'"));
    QCOMPARE(a.headers.value("x-content-type-options"), QByteArray("nosniff"));
    QVERIFY(!a.raw.isEmpty());
    // The body must equal the embedded resource byte for byte.
    QCOMPARE(a.raw, fileBytes(resource));
  }
};

QTEST_GUILESS_MAIN(TstServerAccountTransport)
#include "tst_server_account_transport.moc"
