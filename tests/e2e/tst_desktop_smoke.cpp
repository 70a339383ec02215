// Two real desktop programs under Xvfb, each with its own preferences, are driven with xdotool like a
// player would: the online tile of the home screen, then "لعب عشوائي" in the lobby. They must meet in one
// game on the real server, which a third connection sees in the list of live games.

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>
#include <memory>

namespace {

// Where the 1280 × 720 window shows what the player clicks (desktop layout, window coordinates).
const QPoint kOnlineTile(900, 300);
// Both points are window coordinates handed to xdotool mousemove --window, so they stay valid
// wherever the window is placed.
const QPoint kRandomMatch(520, 295);
// Each program gets one of these names in its preferences, and gameListed looks for a live game
// between exactly these two.
const char* const kNames[] = {"سالم", "مريم"};

// Runs xdotool and returns its trimmed output. A run that does not finish within the timeout is
// killed and gives an empty string, as does a run with no output, so callers read empty as "not
// found".
QString run(const QStringList& args, int timeoutMs = 20000) {
  QProcess p;
  p.start(QStringLiteral(TAZRA_XDOTOOL), args);
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    return QString();
  }
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

// initTestCase starts the server and the monitor socket, the single test starts and drives the two
// programs, and cleanupTestCase kills whatever was started. All of this state lives in members
// shared across those slots.
class TstDesktopSmoke : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  std::unique_ptr<QProcess> _server;
  std::unique_ptr<QProcess> _programs[2];
  // The xdotool window id of each program, empty until startProgram finds a visible window for its
  // process.
  QString _windows[2];
  QWebSocket _monitor;
  // Every message the monitor receives, parsed as a JSON object. It is never cleared, so
  // gameListed scans all answers received so far.
  QList<QJsonObject> _received;

  quint16 port() const { return QString::fromLatin1(TAZRA_SERVER_HOST).section(':', 1).toUShort(); }

  // The server gets the test certificate and key, and a fresh SQLite store and data directory in
  // the temporary directory. Its two output streams are merged so the readiness word is found on
  // either one.
  bool startServer() {
    _server = std::make_unique<QProcess>();
    _server->setProcessChannelMode(QProcess::MergedChannels);
    const QString pki = QStringLiteral(TAZRA_PKI_DIR);
    _server->start(
        QStringLiteral(TAZRA_SERVER_BIN),
        {"--listen", QStringLiteral("127.0.0.1:%1").arg(port()), "--cert", pki + "/server.pem", "--key",
         pki + "/server.key", "--db", "sqlite:" + _dir.filePath("server.sqlite"), "--data-dir", _dir.path()});
    QByteArray out;
    // Polls for about ten seconds at 100 ms a step and stops early if the server exits. Output is
    // accumulated because one read can split the readiness word.
    for (int i = 0; i < 100 && _server->state() != QProcess::NotRunning; ++i) {
      _server->waitForReadyRead(100);
      out += _server->readAll();
      if (out.contains("listening")) return true;
    }
    qWarning("server did not start (is port %d taken?): %s", port(), out.constData());
    return false;
  }

  // A player who has entered before and chose a gender: the program opens on the home screen.
  bool startProgram(int i) {
    // Each program gets its own config directory through XDG_CONFIG_HOME, so the two keep separate
    // preference files.
    const QString config = _dir.filePath(QStringLiteral("player%1").arg(i));
    QDir().mkpath(config + "/Tazra");
    {
      QSettings prefs(config + "/Tazra/Tazra.conf", QSettings::IniFormat);
      prefs.setValue("tazra_entered", true);
      prefs.setValue("tazra_player_name", QString::fromUtf8(kNames[i]));
      prefs.setValue("tazra_player_gender", "male");
      // sync, and the end of the scope, put the file on disk before the program starts and reads
      // it.
      prefs.sync();
    }
    _programs[i] = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("QT_QPA_PLATFORM", "xcb");
    _programs[i]->setProcessEnvironment(env);
    _programs[i]->setProcessChannelMode(QProcess::ForwardedChannels);
    _programs[i]->start(QStringLiteral(TAZRA_DESKTOP_PATH), {});
    if (!_programs[i]->waitForStarted(10000)) return false;
    const QString pid = QString::number(_programs[i]->processId());
    // Waits up to 60 × 500 ms = 30 s for a visible window of that process. When several windows
    // match, the last line of output is used.
    for (int tries = 0; tries < 60 && _windows[i].isEmpty(); ++tries) {
      _windows[i] = run({"search", "--onlyvisible", "--pid", pid}).section('\n', -1);
      if (_windows[i].isEmpty()) QTest::qWait(500);
    }
    if (_windows[i].isEmpty()) return false;
    // The second window goes to x = 1300, past the 1280-pixel width of the first, so a click at
    // window coordinates on one program never lands on the other.
    run({"windowmove", _windows[i], QString::number(i * 1300), "0"});
    return true;
  }

  void click(int i, QPoint at) {
    run({"mousemove", "--window", _windows[i], QString::number(at.x()), QString::number(at.y()), "click",
         "1"});
  }

  // Screenshots are taken only when both the output directory and the import tool are set;
  // otherwise this does nothing.
  void shot(const QString& name) {
    const QString dir = qEnvironmentVariable("TAZRA_SHOTS_DIR");
    if (dir.isEmpty() || QStringLiteral(TAZRA_IMPORT_TOOL).isEmpty()) return;
    QDir().mkpath(dir);
    QProcess::execute(QStringLiteral(TAZRA_IMPORT_TOOL), {"-window", "root", dir + "/" + name + ".png"});
  }

  void send(const QJsonObject& m) {
    _monitor.sendTextMessage(QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact)));
  }

  // The live game the two players share, as the server lists it.
  bool gameListed() const {
    // Sets make the order of the names irrelevant, so either player may be p1.
    const QSet<QString> want{QString::fromUtf8(kNames[0]), QString::fromUtf8(kNames[1])};
    for (const QJsonObject& m : _received) {
      if (m.value("type").toString() != u"matches_list") continue;
      for (const QJsonValue& v : m.value("matches").toArray()) {
        const QJsonObject g = v.toObject();
        if (QSet<QString>{g.value("p1Name").toString(), g.value("p2Name").toString()} == want) return true;
      }
    }
    return false;
  }

 private slots:
  // The monitor trusts the test CA, waits up to 10 s to connect, and says hello as its own guest
  // so the server will answer its list requests.
  void initTestCase() {
    QVERIFY(_dir.isValid());
    QVERIFY(startServer());
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(QSslCertificate::fromPath(QStringLiteral(TAZRA_PKI_DIR) + "/ca.pem"));
    _monitor.setSslConfiguration(ssl);
    connect(&_monitor, &QWebSocket::textMessageReceived, this,
            [this](const QString& t) { _received << QJsonDocument::fromJson(t.toUtf8()).object(); });
    _monitor.open(QUrl(QStringLiteral("wss://%1/tazra-ws").arg(QStringLiteral(TAZRA_SERVER_HOST))));
    QTRY_VERIFY_WITH_TIMEOUT(_monitor.state() == QAbstractSocket::ConnectedState, 10000);
    send({{"type", "hello"},
          {"guestId", "smoke-monitor"},
          {"name", "monitor"},
          {"clientBuild", 0},
          {"platform", "linux"},
          {"skin", "stick_classic+dung_classic"}});
  }

  // Null pointers are skipped, so cleanup also works when startup failed partway.
  void cleanupTestCase() {
    for (auto& p : _programs)
      if (p) {
        p->kill();
        p->waitForFinished(5000);
      }
    if (_server) {
      _server->kill();
      _server->waitForFinished(5000);
    }
  }

  void twoProgramsMeetInOneGame() {
    for (int i = 0; i < 2; ++i) QVERIFY2(startProgram(i), "the desktop program showed no window");
    // The home screen connects by itself; give both programs time to draw and to say hello.
    QTest::qWait(5000);
    shot("smoke-1-home");
    for (int i = 0; i < 2; ++i) click(i, kOnlineTile);
    QTest::qWait(2500);
    shot("smoke-2-lobby");
    for (int i = 0; i < 2; ++i) click(i, kRandomMatch);
    bool met = false;
    // Polls up to 60 × 500 ms = 30 s, asking for the list again each time. Answers pile up in
    // _received, where gameListed finds them.
    for (int tries = 0; tries < 60 && !met; ++tries) {
      send({{"type", "list_matches"}});
      QTest::qWait(500);
      met = gameListed();
    }
    // The screenshot is taken before the verdict, so a failed pairing is still captured.
    shot("smoke-3-game");
    QVERIFY2(met, "the two programs were not paired into one game");
    // Both programs must still be running after they meet.
    for (auto& p : _programs) QCOMPARE(p->state(), QProcess::Running);
  }
};

QTEST_GUILESS_MAIN(TstDesktopSmoke)
#include "tst_desktop_smoke.moc"
