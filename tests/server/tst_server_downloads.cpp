// The downloads folder on the game port: files served over HTTPS with their length and type, everything
// that would leave the folder refused, HEAD and other methods, malformed heads, and WebSocket players
// still connecting on the same port.
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslSocket>
#include <QtTest>

#include "server_fixture.h"
#include "tls_front.h"

namespace {

// Parsed reply from rawRequest. When the answer has no blank line ending its head, or its status
// line has fewer than two words, `status` stays 0. A dropped or silent connection then fails a
// status comparison instead of matching an expected code.
struct HttpAnswer {
  int status = 0;
  // QMap::insert replaces an existing key, so if a header name repeats, only its last value is
  // kept.
  QMap<QByteArray, QByteArray> headers;  // names lower-cased
  QByteArray body;
};

// Starts from Qt's default configuration and adds the test CA from TestPki to the trusted list.
// The server's certificate then verifies while the default peer checks stay in force; every TLS
// connection in these tests uses this.
QSslConfiguration trustingTestCa() {
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  auto cas = ssl.caCertificates();
  cas += QSslCertificate::fromPath(TestPki::instance().caFile);
  ssl.setCaCertificates(cas);
  return ssl;
}

// Sends `request` as it is (no client-side clean-up of the path) and reads until the server closes. The
// server runs in this thread, so the wait spins the event loop.
HttpAnswer rawRequest(quint16 port, const QByteArray& request) {
  QSslSocket s;
  s.setSslConfiguration(trustingTestCa());
  QByteArray all;
  QEventLoop loop;
  // The request is written only after the handshake completes, as raw bytes with no path
  // normalisation.
  QObject::connect(&s, &QSslSocket::encrypted, [&] { s.write(request); });
  QObject::connect(&s, &QSslSocket::readyRead, [&] { all += s.readAll(); });
  QObject::connect(&s, &QSslSocket::disconnected, &loop, &QEventLoop::quit);
  // errorOccurred can fire while the socket is still open, for example just before the disconnect
  // that follows a remote close. The loop quits only once the socket is unconnected, so a refused
  // connection or a failed handshake also ends the wait.
  QObject::connect(&s, &QSslSocket::errorOccurred, &loop, [&] {
    if (s.state() == QAbstractSocket::UnconnectedState) loop.quit();
  });
  // A 10 s cap, so a server that never closes cannot hang the test; whatever has arrived by then
  // is parsed.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  s.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
  loop.exec();
  // Collects bytes that arrived together with the disconnect, after the last readyRead.
  all += s.readAll();
  HttpAnswer out;
  // The head ends at the first blank line; without one, an answer with status 0 is returned.
  const qsizetype end = all.indexOf("\r\n\r\n");
  if (end < 0) return out;
  // Splitting on '\n' leaves a trailing '\r' on each line, which the trimming below removes.
  const QList<QByteArray> lines = all.left(end).split('\n');
  // For example "HTTP/1.1 404 Not Found" splits into four words and gives status 404; a bare
  // "HTTP/1.1" is too short and leaves 0.
  const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
  if (statusLine.size() < 2) return out;
  out.status = statusLine[1].toInt();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    // A colon at index 0 or no colon skips the line. "Content-Length: 42\r" is stored as
    // "content-length" → "42".
    if (colon > 0) out.headers.insert(lines[i].left(colon).toLower(), lines[i].mid(colon + 1).trimmed());
  }
  // The body is everything after the blank line up to the close, whatever Content-Length says. Any
  // bytes sent after a HEAD or an error therefore show up here.
  out.body = all.mid(end + 4);
  return out;
}

HttpAnswer get(quint16 port, const QByteArray& target, const QByteArray& method = "GET") {
  return rawRequest(port, method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

// True only when the file opens and every byte is written; WriteOnly truncates an existing file.
bool writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

}  // namespace

// The folder tree and one shared server are built once in initTestCase and used by every test.
// slowPeersDropped and noFolderServesNothing start their own servers with other settings.
class TstServerDownloads : public QObject {
  Q_OBJECT

  // root/secret.txt sits beside the served folder root/downloads, which any escape would reach.
  QTemporaryDir _root;
  // Absolute path of the served folder; the server config and the expected file reads both use it.
  QString _dir;
  // The installer's exact bytes, kept to compare whole downloads and the HEAD length.
  QByteArray _big;
  std::unique_ptr<TestServer> _server;

  quint16 port() const { return _server->port(); }

 private slots:
  // Builds root/secret.txt beside the downloads folder, plus the manifest, the installer,
  // sub/inner.txt and two symbolic links. The server starts only after the whole tree exists.
  void initTestCase() {
    QVERIFY(TestPki::instance().ok);
    QVERIFY(_root.isValid());
    _dir = _root.filePath("downloads");
    QVERIFY(QDir().mkpath(_dir + "/sub"));
    QVERIFY(writeFile(_root.filePath("secret.txt"), "outside"));
    QVERIFY(writeFile(_dir + "/windows-version.json", "{\"version\":\"1.2.0\",\"url\":\"https://x/y.exe\"}"));
    QVERIFY(writeFile(_dir + "/sub/inner.txt", "inner"));
    // Larger than any one chunk or socket buffer, with no repeating period that would hide a lost chunk.
    QByteArray big;
    // Appends 32-byte SHA-256 digests until the size reaches 3 MiB + 17. 3145745 bytes needs 98305
    // digests, so the file is 3145760 bytes and its last digest is only partly needed.
    for (int i = 0; big.size() < 3 * 1024 * 1024 + 17; ++i)
      big += QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256);
    _big = big;
    QVERIFY(writeFile(_dir + "/tazra-setup.exe", _big));
    // link-out.txt points outside the served folder (to secret.txt); link-in.json below points to
    // a file inside it.
    QVERIFY(QFile::link(_root.filePath("secret.txt"), _dir + "/link-out.txt"));
    QVERIFY(QFile::link(_dir + "/windows-version.json", _dir + "/link-in.json"));
    _server = std::make_unique<TestServer>();
    // The downloads folder must be set before start.
    _server->cfg.downloadsDir = _dir;
    QVERIFY(_server->start());
  }

  // Each row gives the request target, the file in the folder whose bytes must come back, and the
  // expected Content-Type. The query row checks that text after '?' does not change which file is
  // chosen. The link row expects the manifest's own bytes.
  void servesFiles_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("manifest") << QByteArray("/downloads/tazra/windows-version.json") << "windows-version.json"
                              << QByteArray("application/json");
    QTest::newRow("query ignored") << QByteArray("/downloads/tazra/windows-version.json?ts=1734170000000")
                                   << "windows-version.json" << QByteArray("application/json");
    QTest::newRow("installer, many chunks") << QByteArray("/downloads/tazra/tazra-setup.exe")
                                            << "tazra-setup.exe" << QByteArray("application/octet-stream");
    QTest::newRow("link staying inside") << QByteArray("/downloads/tazra/link-in.json")
                                         << "windows-version.json" << QByteArray("application/json");
  }
  // Expected bytes are read from disk, then the length, type, no-store caching and body are
  // checked. Sizes are compared with QCOMPARE first, so a truncated transfer reports both lengths
  // before the full byte comparison.
  void servesFiles() {
    QFETCH(QByteArray, target);
    QFETCH(QString, file);
    QFETCH(QByteArray, type);
    QFile f(_dir + "/" + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray expected = f.readAll();
    const HttpAnswer a = get(port(), target);
    QCOMPARE(a.status, 200);
    QCOMPARE(a.headers.value("content-length"), QByteArray::number(expected.size()));
    QCOMPARE(a.headers.value("content-type"), type);
    QCOMPARE(a.headers.value("cache-control"), QByteArray("no-store"));
    QCOMPARE(a.body.size(), expected.size());
    QVERIFY(a.body == expected);
  }

  // What the client really uses: Qt's HTTPS client, certificate checks on.
  void qtClientDownloadsInstaller() {
    // QTRY_VERIFY_WITH_TIMEOUT spins the event loop for up to 20 s while the reply downloads the
    // whole installer.
    QNetworkAccessManager nam;
    QNetworkRequest req(
        QUrl(QStringLiteral("https://127.0.0.1:%1/downloads/tazra/tazra-setup.exe").arg(port())));
    req.setSslConfiguration(trustingTestCa());
    QNetworkReply* reply = nam.get(req);
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QVERIFY(reply->readAll() == _big);
    reply->deleteLater();
  }

  // Every escape attempt expects 404, the same answer as a missing file. "%2e%2e" and "%2E%2E%2F"
  // are percent-encoded ".." and "../", "%5c" is a backslash, and "%00" a NUL byte. Names in
  // subfolders and the folder itself are refused too, so only top-level files are served. The
  // lower-case "get" row gets 405, so method names are matched case-sensitively.
  void refuses_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    const int nf = 404;
    QTest::newRow("missing file") << QByteArray("GET") << QByteArray("/downloads/tazra/nothing.json") << nf;
    QTest::newRow("no name") << QByteArray("GET") << QByteArray("/downloads/tazra/") << nf;
    QTest::newRow("other path") << QByteArray("GET") << QByteArray("/downloads/other/windows-version.json")
                                << nf;
    QTest::newRow("root") << QByteArray("GET") << QByteArray("/") << nf;
    QTest::newRow("prefix without slash") << QByteArray("GET") << QByteArray("/downloads/tazra") << nf;
    QTest::newRow("dot dot") << QByteArray("GET") << QByteArray("/downloads/tazra/../secret.txt") << nf;
    QTest::newRow("encoded dots") << QByteArray("GET") << QByteArray("/downloads/tazra/%2e%2e/secret.txt")
                                  << nf;
    QTest::newRow("encoded slash") << QByteArray("GET") << QByteArray("/downloads/tazra/..%2fsecret.txt")
                                   << nf;
    QTest::newRow("encoded everything")
        << QByteArray("GET") << QByteArray("/downloads/tazra/%2E%2E%2Fsecret%2Etxt") << nf;
    QTest::newRow("backslash") << QByteArray("GET") << QByteArray("/downloads/tazra/..\\secret.txt") << nf;
    QTest::newRow("encoded backslash")
        << QByteArray("GET") << QByteArray("/downloads/tazra/..%5csecret.txt") << nf;
    QTest::newRow("absolute name") << QByteArray("GET") << QByteArray("/downloads/tazra//etc/passwd") << nf;
    QTest::newRow("encoded absolute")
        << QByteArray("GET") << QByteArray("/downloads/tazra/%2fetc%2fpasswd") << nf;
    QTest::newRow("sub folder file") << QByteArray("GET") << QByteArray("/downloads/tazra/sub/inner.txt")
                                     << nf;
    QTest::newRow("folder") << QByteArray("GET") << QByteArray("/downloads/tazra/sub") << nf;
    QTest::newRow("link leading outside")
        << QByteArray("GET") << QByteArray("/downloads/tazra/link-out.txt") << nf;
    QTest::newRow("nul byte") << QByteArray("GET")
                              << QByteArray("/downloads/tazra/windows-version.json%00.exe") << nf;
    QTest::newRow("POST") << QByteArray("POST") << QByteArray("/downloads/tazra/windows-version.json") << 405;
    QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray("/downloads/tazra/windows-version.json")
                            << 405;
    QTest::newRow("lower-case get") << QByteArray("get")
                                    << QByteArray("/downloads/tazra/windows-version.json") << 405;
  }
  // The body must be empty for every refusal. The separate check for "outside", the contents of
  // secret.txt, gives a leak its own message. A 405 must also list the allowed methods.
  void refuses() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    const HttpAnswer a = get(port(), target, method);
    QCOMPARE(a.status, status);
    QVERIFY2(!a.body.contains("outside"), "a file outside the folder leaked");
    QVERIFY(a.body.isEmpty());
    if (status == 405) QCOMPARE(a.headers.value("allow"), QByteArray("GET, HEAD"));
  }

  // rawRequest reads until the server closes, so any body bytes sent after the HEAD head would
  // appear in `body`.
  void headGivesLengthWithoutBody() {
    const HttpAnswer a = get(port(), "/downloads/tazra/tazra-setup.exe", "HEAD");
    QCOMPARE(a.status, 200);
    QCOMPARE(a.headers.value("content-length"), QByteArray::number(_big.size()));
    QCOMPARE(a.headers.value("content-type"), QByteArray("application/octet-stream"));
    QVERIFY(a.body.isEmpty());
  }

  // Both padded rows go 100 bytes past TlsFront::kMaxHeadBytes. The second never sends the blank
  // line, so the 431 must come once the limit is passed, not when the head ends.
  void badHeads_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n") << 400;
    QTest::newRow("no version") << QByteArray("GET /downloads/tazra/windows-version.json\r\n\r\n") << 400;
    QTest::newRow("header without colon")
        << QByteArray("GET /downloads/tazra/windows-version.json HTTP/1.1\r\nbroken\r\n\r\n") << 400;
    QTest::newRow("head too large") << QByteArray("GET / HTTP/1.1\r\nX-Pad: " +
                                                  QByteArray(TlsFront::kMaxHeadBytes + 100, 'a') + "\r\n\r\n")
                                    << 431;
    QTest::newRow("endless head, never finished")
        << QByteArray("GET / HTTP/1.1\r\nX-Pad: " + QByteArray(TlsFront::kMaxHeadBytes + 100, 'a')) << 431;
  }
  void badHeads() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QCOMPARE(rawRequest(port(), request).status, status);
  }

  // Peers that connect and never finish asking are dropped: silent TCP, a handshake never started, a
  // head never finished.
  void slowPeersDropped_data() {
    // `sent` is empty in the first two rows; in the plain-TCP row nothing is written at all.
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("tls");
    QTest::newRow("silent, no TLS") << QByteArray() << false;
    QTest::newRow("TLS, then nothing") << QByteArray() << true;
    QTest::newRow("TLS, half a head")
        << QByteArray("GET /downloads/tazra/windows-version.json HTTP/1.1\r\n") << true;
  }
  void slowPeersDropped() {
    QFETCH(QByteArray, sent);
    QFETCH(bool, tls);
    // A separate server with a 200 ms head timeout makes the drop quick and leaves the shared
    // server untouched.
    TestServer quick;
    quick.cfg.headTimeoutMs = 200;
    quick.cfg.downloadsDir = _dir;
    QVERIFY(quick.start());
    QSslSocket s;
    s.setSslConfiguration(trustingTestCa());
    if (tls) {
      s.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quick.port());
      QTRY_VERIFY(s.isEncrypted());
      s.write(sent);
    } else {
      // Plain TCP with no TLS handshake at all, for the case of a peer that never starts one.
      s.connectToHost(QStringLiteral("127.0.0.1"), quick.port());
      QTRY_COMPARE(s.state(), QAbstractSocket::ConnectedState);
    }
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), QAbstractSocket::UnconnectedState, 10000);
    // The dropped peer receives no answer at all, not even an error status for the half-sent head.
    QVERIFY(s.readAll().isEmpty());
  }

  void noFolderServesNothing() {
    // No downloadsDir is set here, so the manifest path answers 404.
    TestServer plain;
    QVERIFY(plain.start());
    QCOMPARE(get(plain.port(), "/downloads/tazra/windows-version.json").status, 404);
    // ... and the game still works there.
    TestClient c;
    QVERIFY(c.open(plain.port()));
    // The WebSocket game on the same port still answers hello.
    QVERIFY(!c.hello("g_plain", "لاعب").isEmpty());
  }

  void webSocketSharesThePort() {
    TestClient a;
    // Player a's game connection stays open across the HTTP request below and is used again after
    // it.
    QVERIFY(a.open(port()));
    QVERIFY(!a.hello("g_dl_a", "أحمد").isEmpty());
    // Downloads in between do not disturb the open game connection.
    QCOMPARE(get(port(), "/downloads/tazra/windows-version.json").status, 200);
    TestClient b;
    QVERIFY(b.open(port()));
    QVERIFY(!b.hello("g_dl_b", "سارة").isEmpty());
    a.send({{"type", "get_profile"}});
    QVERIFY(!a.waitFor("profile").isEmpty());
    // Other WebSocket paths are still turned away.
    TestClient stray;
    // Its open result is not checked; the test only needs the server to close this path.
    stray.open(port(), "/elsewhere");
    QVERIFY(stray.waitClosed());
  }

  void configOption_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    // Only an existing directory is accepted; a missing path and a regular file are both refused.
    QTest::newRow("folder") << QStringList{"--downloads-dir", _dir} << true;
    QTest::newRow("missing folder") << QStringList{"--downloads-dir", _dir + "/nope"} << false;
    QTest::newRow("a file") << QStringList{"--downloads-dir", _dir + "/windows-version.json"} << false;
  }
  void configOption() {
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QString error;
    // On refusal, the error text must name the option that caused it.
    const auto cfg = ServerConfig::fromArgs(args, &error);
    QCOMPARE(cfg.has_value(), ok);
    if (ok)
      QCOMPARE(cfg->downloadsDir, _dir);
    else
      QVERIFY(error.contains("--downloads-dir"));
  }

  void configFileKey() {
    QTemporaryDir d;
    // The config-file key has the same name as the command-line option, without the dashes.
    QVERIFY(writeFile(d.filePath("tazra.conf"), "downloads-dir = " + _dir.toUtf8() + "\n"));
    QString error;
    const auto cfg = ServerConfig::fromArgs({"--config", d.filePath("tazra.conf")}, &error);
    QVERIFY2(cfg, qPrintable(error));
    QCOMPARE(cfg->downloadsDir, _dir);
  }
};

QTEST_GUILESS_MAIN(TstServerDownloads)
#include "tst_server_downloads.moc"
