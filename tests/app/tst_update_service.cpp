// The update check against a real tazra_server serving the manifest: version comparison, which manifests
// offer an update and which do not, failures that stay silent, the installer's file name, and how the program
// ends once the installer runs.
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <cstddef>

#include "services/host_link.h"
#include "services/update_service.h"
#include "update_test_support.h"

using namespace online_test;
using namespace update_test;
// Registers std::optional<UpdateInfo> with Qt's meta-type system so that check_data can declare a
// column of that type and check can fetch it with QFETCH.
Q_DECLARE_METATYPE(std::optional<UpdateInfo>)

namespace {

// Runs one check and waits for its answer.
std::optional<UpdateInfo> askServer(UpdateService& service, bool* answered) {
  std::optional<UpdateInfo> result;
  *answered = false;
  // The callback writes into the local result through the reference capture, and the caller's flag
  // is polled for up to 15 seconds. If no answer comes in time, result stays empty and answered
  // stays false, so callers check the flag to tell "no offer" apart from "no answer".
  service.checkForUpdate([&](std::optional<UpdateInfo> offer) {
    result = std::move(offer);
    *answered = true;
  });
  (void)QTest::qWaitFor([&] { return *answered; }, 15000);
  return result;
}

// A TLS peer that answers a request with `answer` and then sends nothing more: what the real server never
// does, a download server that stalls.
class StallingPeer : public QTcpServer {
 public:
  // Holds a reference to the fixture, so the fixture must outlive the peer; the tests pass the
  // test object's own _tls.
  StallingPeer(const TlsFixture& tls, QByteArray answer) : _tls(tls), _answer(std::move(answer)) {}

 protected:
  // Each accepted connection gets its own QSslSocket parented to the peer, so the sockets are
  // deleted with it. The certificate and key must be set before startServerEncryption begins the
  // handshake.
  void incomingConnection(qintptr handle) override {
    auto* s = new QSslSocket(this);
    s->setSocketDescriptor(handle);
    s->setLocalCertificate(_tls.cert);
    s->setPrivateKey(_tls.key);
    connect(s, &QSslSocket::readyRead, s, [this, s] {
      // Replies once a read holds the blank line that ends the request headers. With an empty
      // answer nothing is ever written, and the client waits with no response at all.
      if (s->readAll().contains("\r\n\r\n")) s->write(_answer);
    });
    s->startServerEncryption();
  }

 private:
  const TlsFixture& _tls;
  QByteArray _answer;
};

// A host's side of the close request: counts the requests and answers as told.
int closeRequests = 0;
// Returned to the caller of requestClose: nonzero in the rows where the host takes the request,
// zero where it refuses.
int closeAnswer = 0;
// Records the engine pointer the host link passes, so exitProgram can check it is the one from the
// host description.
void* closeEngine = nullptr;
int requestClose(void* engine) {
  ++closeRequests;
  closeEngine = engine;
  return closeAnswer;
}

}  // namespace

// Every test that needs the network shares one TLS fixture and one download server; they are made
// once in initTestCase.
class TstUpdateService : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  // Each check row overwrites or removes the server's windows-version.json, so rows do not depend
  // on one another.
  std::unique_ptr<DownloadServer> _server;

  // Builds a service that points at the local server and trusts the test certificate, so TLS
  // verification succeeds. Each caller gets a fresh object.
  std::unique_ptr<UpdateService> makeService(const QString& current) {
    auto s = std::make_unique<UpdateService>();
    s->setDownloadHost(_server->host());
    s->addCaCertificates({_tls.cert});
    s->setCurrentVersion(current);
    return s;
  }

 private slots:
  void initTestCase() {
    // If the certificate or the server cannot be made, the whole test case stops here, before any
    // network test runs.
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _server = std::make_unique<DownloadServer>(_tls);
    QVERIFY2(_server->start(), "tazra_server with a downloads folder did not start");
  }

  // The rows expect versions to be compared part by part as numbers. For example, 1.2.10 against
  // 1.2.9 decides at the third part, where 10 > 9, although as text "10" sorts before "9". Missing
  // parts and non-numeric parts such as "x" or "0+7" count as 0, so 1.0.0+7 is not newer than
  // 1.0.0+6.
  void isNewer_data() {
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");
    QTest::newRow("1.2.10 > 1.2.9: numbers, not text") << "1.2.10"
                                                       << "1.2.9" << true;
    QTest::newRow("1.2 = 1.2.0") << "1.2"
                                 << "1.2.0" << false;
    QTest::newRow("1.2.0 = 1.2") << "1.2.0"
                                 << "1.2" << false;
    QTest::newRow("1.3 > 1.2.9: first difference decides") << "1.3"
                                                           << "1.2.9" << true;
    QTest::newRow("1.2.x = 1.2.0: x counts as 0") << "1.2.x"
                                                  << "1.2.0" << false;
    QTest::newRow("1.2.1 > 1.2.x") << "1.2.1"
                                   << "1.2.x" << true;
    QTest::newRow("1.2.0.1 > 1.2: the longer list counts") << "1.2.0.1"
                                                           << "1.2" << true;
    QTest::newRow("1.2 < 1.2.0.1") << "1.2"
                                   << "1.2.0.1" << false;
    QTest::newRow("same") << "1.0.0"
                          << "1.0.0" << false;
    QTest::newRow("older") << "1.0.9"
                           << "1.1.0" << false;
    QTest::newRow("2.0 > 1.99.99") << "2.0"
                                   << "1.99.99" << true;
    QTest::newRow("build suffix counts as 0") << "1.0.0+7"
                                              << "1.0.0+6" << false;
    QTest::newRow("anything > empty current") << "0.0.1"
                                              << "" << true;
    QTest::newRow("empty published") << ""
                                     << "1.0.0" << false;
  }
  // isNewer is static, so these rows need neither a server nor a service.
  void isNewer() {
    QFETCH(QString, published);
    QFETCH(QString, current);
    QFETCH(bool, newer);
    QCOMPARE(UpdateService::isNewer(published, current), newer);
  }

  void check_data() {
    // Each row's manifest is what the server returns for windows-version.json.
    QTest::addColumn<QByteArray>("manifest");  // empty: no manifest file (404)
    QTest::addColumn<QString>("current");
    QTest::addColumn<std::optional<UpdateInfo>>("expected");
    const QString url = "https://127.0.0.1/downloads/tazra/tazra-setup-1.2.0.exe";
    // Ten hexadecimal characters plus 54 nines make 64 characters, the length of a SHA-256 digest
    // written in hex.
    const QString digest = "0123abcdef" + QString(54, QLatin1Char('9'));
    auto json = [](const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    UpdateInfo full{"1.2.0", "إصلاحات وتحسينات", url, digest};
    // The manifest carries the digest in upper case, and the expected offer carries the lower-case
    // form.
    QTest::newRow("newer version offered, digest lower-cased") << json({{"version", "1.2.0"},
                                                                        {"url", url},
                                                                        {"notes", "إصلاحات وتحسينات"},
                                                                        {"sha256", digest.toUpper()}})
                                                               << "1.1.9" << std::optional<UpdateInfo>(full);
    UpdateInfo bare{"1.2.0", "", url, digest};
    QTest::newRow("notes absent: empty") << json({{"version", "1.2.0"}, {"url", url}, {"sha256", digest}})
                                         << "1.0.0" << std::optional<UpdateInfo>(bare);
    // Numbers in the JSON are expected back as the strings "2" and "3".
    UpdateInfo numeric{"2", "3", url, digest};
    QTest::newRow("values through their string form")
        << json({{"version", 2}, {"url", url}, {"notes", 3}, {"sha256", digest}}) << "1.9"
        << std::optional<UpdateInfo>(numeric);
    const std::optional<UpdateInfo> none;
    // An installer that cannot be checked is never run, so it is not offered either.
    QTest::newRow("digest absent") << json({{"version", "1.2.0"}, {"url", url}}) << "1.0.0" << none;
    QTest::newRow("digest empty") << json({{"version", "1.2.0"}, {"url", url}, {"sha256", ""}}) << "1.0.0"
                                  << none;
    // With 63 characters the digest is one short; the next row keeps the length at 64 but ends in
    // the non-hex letter g.
    QTest::newRow("digest too short")
        << json({{"version", "1.2.0"}, {"url", url}, {"sha256", digest.left(63)}}) << "1.0.0" << none;
    QTest::newRow("digest not hexadecimal")
        << json({{"version", "1.2.0"}, {"url", url}, {"sha256", digest.left(63) + "g"}}) << "1.0.0" << none;
    QTest::newRow("same version") << json({{"version", "1.2.0"}, {"url", url}, {"sha256", digest}}) << "1.2.0"
                                  << none;
    QTest::newRow("older version") << json({{"version", "1.1.0"}, {"url", url}, {"sha256", digest}})
                                   << "1.2.0" << none;
    QTest::newRow("no manifest: 404") << QByteArray() << "1.0.0" << none;
    QTest::newRow("bad JSON") << QByteArray("{\"version\":\"1.2.0\",\"url\":") << "1.0.0" << none;
    QTest::newRow("not an object") << QByteArray("[\"1.2.0\"]") << "1.0.0" << none;
    QTest::newRow("missing url") << json({{"version", "1.2.0"}, {"notes", "x"}, {"sha256", digest}})
                                 << "1.0.0" << none;
    QTest::newRow("empty url") << json({{"version", "1.2.0"}, {"url", ""}, {"sha256", digest}}) << "1.0.0"
                               << none;
    QTest::newRow("missing version") << json({{"url", url}, {"sha256", digest}}) << "1.0.0" << none;
    // The bytes 0xff 0xfe are not valid UTF-8.
    QTest::newRow("not UTF-8") << QByteArray("{\"version\":\"1.2.0\",\"url\":\"\xff\xfe\"}") << "1.0.0"
                               << none;
  }
  void check() {
    QFETCH(QByteArray, manifest);
    QFETCH(QString, current);
    QFETCH(std::optional<UpdateInfo>, expected);
    // An empty manifest removes the file, so the server answers with 404.
    if (manifest.isEmpty())
      _server->remove("windows-version.json");
    else
      QVERIFY(_server->put("windows-version.json", manifest));
    auto service = makeService(current);
    bool answered = false;
    const auto offer = askServer(*service, &answered);
    // An absent offer must still arrive through the callback; a timeout fails here rather than
    // passing as "no offer".
    QVERIFY(answered);
    QCOMPARE(offer.has_value(), expected.has_value());
    if (!expected) return;
    // Fields are compared one by one because UpdateInfo is compared nowhere else as a whole.
    QCOMPARE(offer->version, expected->version);
    QCOMPARE(offer->url, expected->url);
    QCOMPARE(offer->notes, expected->notes);
    QCOMPARE(offer->sha256, expected->sha256);
  }

  // Failures on the way give no offer, and still answer.
  void silentFailures_data() {
    // An empty host means the running server's own host.
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("trustCa");
    // This row uses the right host but does not add the test CA, so the TLS handshake is rejected.
    QTest::newRow("certificate not trusted") << QString() << false;
    // Port 1 on loopback has no listener, so the connection is refused.
    QTest::newRow("nobody listening") << QStringLiteral("127.0.0.1:1") << true;
    QTest::newRow("not a host") << QStringLiteral("exa mple:xx") << true;
  }
  void silentFailures() {
    QFETCH(QString, host);
    QFETCH(bool, trustCa);
    // If this manifest were reached it would offer an update (9.0.0 is newer than 1.0.0), so the
    // missing offer can only come from the failure.
    QVERIFY(_server->putManifest({{"version", "9.0.0"},
                                  {"url", "https://127.0.0.1/x.exe"},
                                  {"sha256", QString(64, QLatin1Char('a'))}}));
    UpdateService service;
    service.setDownloadHost(host.isEmpty() ? _server->host() : host);
    if (trustCa) service.addCaCertificates({_tls.cert});
    service.setCurrentVersion("1.0.0");
    bool answered = false;
    QVERIFY(!askServer(service, &answered));
    QVERIFY(answered);
  }

  // A service destroyed while asking never calls back.
  void destroyedWhileAsking() {
    QVERIFY(_server->putManifest({{"version", "9.0.0"},
                                  {"url", "https://127.0.0.1/x.exe"},
                                  {"sha256", QString(64, QLatin1Char('a'))}}));
    bool called = false;
    {
      // The service is destroyed at the end of this scope while its request is still pending.
      auto service = makeService("1.0.0");
      service->checkForUpdate([&](std::optional<UpdateInfo>) { called = true; });
    }
    // Gives a late reply 300 ms to reach a callback that must not run.
    QTest::qWait(300);
    QVERIFY(!called);
  }

  // A download that never starts, or stops half-way, ends in the platform's timeout text and leaves no
  // file behind.
  void downloadStalls_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("no response") << QByteArray();
    // The headers promise 100000 bytes but only ten follow.
    QTest::newRow("stalls after the first bytes")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n0123456789");
  }
  void downloadStalls() {
    QFETCH(QByteArray, answer);
    StallingPeer peer(_tls, answer);
    // Port 0 lets the system pick a free port, which is read back with serverPort.
    QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
    QTemporaryDir tmp;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates({_tls.cert});
    UpdateDownloader download(ssl);
    download.setFolder(tmp.path());
    // A 300 ms idle limit lets a stall end quickly, well inside the 10 second wait below.
    download.setIdleTimeoutMs(300);
    QSignalSpy failed(&download, &UpdateDownloader::failed);
    QSignalSpy progressed(&download, &UpdateDownloader::progressed);
    download.start({"1.4.0", "", QStringLiteral("https://127.0.0.1:%1/x.exe").arg(peer.serverPort()),
                    QString(64, QLatin1Char('a'))});
    QVERIFY(failed.wait(10000));
    // The failure text must equal the platform's message for ETIMEDOUT.
    QCOMPARE(failed.first().first().toString(), qt_error_string(ETIMEDOUT));
    // Progress is expected exactly when body bytes arrived: the ten bytes of the stalling row
    // report progress, and no response reports none.
    QCOMPARE(progressed.isEmpty(), answer.isEmpty());
    // Whatever was partly written must be deleted on failure.
    QVERIFY(QDir(tmp.path()).isEmpty());
    QVERIFY(!download.isRunning());
  }

  // Code downloaded from the network is never run unchecked, even when handed an offer without a digest.
  void downloadWithoutDigestRefused() {
    // The installer really is on the server, so the refusal can only come from the empty digest.
    QVERIFY(_server->put("tazra-setup.exe", installerBytes(1000)));
    QTemporaryDir tmp;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates({_tls.cert});
    UpdateDownloader download(ssl);
    download.setFolder(tmp.path());
    QSignalSpy failed(&download, &UpdateDownloader::failed);
    download.start({"1.4.0", "", _server->url("tazra-setup.exe"), QString()});
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.first().first().toString(), QStringLiteral("لا يوجد رمز تحقق للملف"));
    QVERIFY(QDir(tmp.path()).isEmpty());
  }

  // After the installer starts the program ends: through the host when one takes the request (a host with
  // its own message loop never sees Qt's exit), otherwise by ending Qt's event loop with the code.
  void exitProgram_data() {
    // The host column takes three values: 0 installs no host description, 1 gives a description
    // too short to contain request_close, and 2 gives the full description.
    QTest::addColumn<int>("host");  // 0: none, 1: without the request (older host), 2: with it
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("loopExit");  // 42: the loop went on until the test ended it
    QTest::newRow("host takes the request") << 2 << 1 << 1 << 42;
    QTest::newRow("host refuses: Qt's exit") << 2 << 0 << 1 << 7;
    QTest::newRow("older host: Qt's exit") << 1 << 1 << 0 << 7;
    QTest::newRow("no host: Qt's exit") << 0 << 1 << 0 << 7;
  }
  void exitProgram() {
    QFETCH(int, host);
    QFETCH(int, answer);
    QFETCH(int, requests);
    QFETCH(int, loopExit);
    int engine = 0;
    TazraAppHost description{};
    // For host 1, struct_size stops just before request_close, so the field lies outside the
    // declared size even though the pointer is set.
    description.struct_size = host == 2 ? sizeof(TazraAppHost) : offsetof(TazraAppHost, request_close);
    description.engine = &engine;
    description.request_close = &requestClose;
    HostLink::install(host ? &description : nullptr);
    // These globals persist across rows and must be reset before each one.
    closeRequests = 0;
    closeAnswer = answer;
    closeEngine = nullptr;
    // Posted with a zero delay so that exitProgram(7) runs only once exec has started the event
    // loop.
    QTimer::singleShot(0, [] { InstallerLauncher::system().exitProgram(7); });
    QTimer stop;
    stop.setSingleShot(true);
    // If the host took the close request, Qt's loop keeps running; this timer ends it with 42
    // after 500 ms, and that 42 is how the row tells the outcome apart.
    connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(42); });
    stop.start(500);
    const int code = QCoreApplication::exec();
    // The host link is cleared before the checks, so a failing QCOMPARE cannot leave the
    // description installed for later tests.
    HostLink::install(nullptr);
    QCOMPARE(code, loopExit);
    QCOMPARE(closeRequests, requests);
    if (requests) QCOMPARE(closeEngine, static_cast<void*>(&engine));
  }

  // With no setters called, the service must already carry a download host and the build's own
  // version.
  void buildSettings() {
    UpdateService service;
    QVERIFY(!service.downloadHost().isEmpty());
    QCOMPARE(service.currentVersion(), UpdateService::buildVersion());
    QVERIFY(!UpdateService::buildVersion().isEmpty());
  }

  // The rows expect only ASCII letters, digits, dots, dashes and underscores to survive. Slashes,
  // backslashes, colons, spaces and Arabic letters are dropped, so "../../" leaves "....".
  void installerFileName_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "1.2.10"
                           << "tazra-setup-1.2.10.exe";
    QTest::newRow("letters, dash, underscore") << "1.3.0-beta_2"
                                               << "tazra-setup-1.3.0-beta_2.exe";
    QTest::newRow("folder climbing removed") << "../../Windows/System32/x"
                                             << "tazra-setup-....WindowsSystem32x.exe";
    QTest::newRow("backslashes and drive removed") << "C:\\evil\\1.0"
                                                   << "tazra-setup-Cevil1.0.exe";
    QTest::newRow("spaces and Arabic removed") << "1.0 نسخة"
                                               << "tazra-setup-1.0.exe";
  }
  void installerFileName() {
    QFETCH(QString, version);
    QFETCH(QString, name);
    QCOMPARE(UpdateDownloader::installerFileName(version), name);
  }
};

// Runs the tests under a QCoreApplication without a GUI; exitProgram drives its event loop
// directly.
QTEST_GUILESS_MAIN(TstUpdateService)
#include "tst_update_service.moc"
