// tazra_desktop for Windows, run under Wine with a stand-in engine library that records what it was asked.
// host_driver (a Win32 program) starts the host as a player would, looks at its window, sends it messages,
// closes it and reports; the stand-in engine's log shows the host's side of the conversation.
#include <QDir>
#include <QFile>
#include <QMultiMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

const QString kWine = QStringLiteral(TAZRA_WINE);
const QString kWineServer = QStringLiteral(TAZRA_WINESERVER);
const QString kWindowsBuild = QStringLiteral(TAZRA_WINDOWS_BUILD_DIR);
const QString kWinePrefix = QStringLiteral(TAZRA_WINE_PREFIX);
const QString kWorkRoot = QStringLiteral(TAZRA_WINDOWS_WORK_DIR);

const QStringList kPluginOrder = {"audio_playback", "connectivity",       "file_selector",
                                  "identity_auth",  "identity_core",      "realtime_media",
                                  "voice_client",   "permission_handler", "url_launcher"};

// Wine sees the Unix file system as drive Z:.
QString windowsPath(const QString& path) {
  return "Z:" + QDir::toNativeSeparators(QDir(path).absolutePath());
}

// host_driver's escape form: every non-ASCII UTF-16 unit (lone surrogates included) as %uXXXX.
QString escaped(const QString& text) {
  QString out;
  for (QChar c : text) {
    if (c == u'%') {
      out += "%%";
    } else if (c.unicode() > 0x7e || c.unicode() < 0x20) {
      out += QString("%u%1").arg(c.unicode(), 4, 16, QChar('0'));
    } else {
      out += c;
    }
  }
  return out;
}

QStringList linesWith(const QStringList& lines, const QString& prefix) {
  QStringList out;
  for (const QString& line : lines) {
    if (line.startsWith(prefix)) out << line;
  }
  return out;
}

struct Run {
  QMultiMap<QString, QString> report;  // host_driver's "key value" lines
  QStringList log;                     // the stand-in engine's lines, in order
  int driverExit = -1;

  QString value(const QString& key) const { return report.value(key); }
  QStringList stderrLines() const {
    QStringList lines = report.values("stderr");
    std::reverse(lines.begin(), lines.end());  // QMultiMap keeps the latest first
    return lines;
  }
  QStringList logWith(const QString& prefix) const { return linesWith(log, prefix); }
  qsizetype indexOf(const QString& line) const { return log.indexOf(line); }
};

}  // namespace

class WindowsHostTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir work_{kWorkRoot + "/run-XXXXXX"};
  QString install_;  // a complete program folder: host, engine library, data/app.so
  int runs_ = 0;
  std::optional<Run> normalRun_;  // one ordinary start, looked at by several tests

  // A player's start on a 150 % display: shown at the first frame, resized, sent messages and closed.
  const Run& normalRun() {
    if (!normalRun_) normalRun_ = drive("run", install_, {}, {{"TAZRA_TEST_ENGINE_DPI", "144"}});
    return *normalRun_;
  }

  QProcessEnvironment wineEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WINEPREFIX", kWinePrefix);
    env.insert("WINEDEBUG", "-all");
    env.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");  // no Mono or Gecko prompts
    env.insert("LC_ALL", "C.UTF-8");
    return env;
  }

  static bool execute(QProcess& process, const QString& program, const QStringList& arguments) {
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) {
      process.kill();
      process.waitForFinished();
      return false;
    }
    return process.exitStatus() == QProcess::NormalExit;
  }

  // A program folder as a player would unpack it, minus what `without` names.
  QString makeInstall(const QString& name, const QStringList& without = {}) {
    const QString dir = work_.filePath(name);
    QDir().mkpath(dir + "/data/assets");
    const QMap<QString, QString> files = {
        {"tazra_desktop.exe", kWindowsBuild + "/host/tazra_desktop.exe"},
        {"tazra_engine.dll", kWindowsBuild + "/test-engine/tazra_engine.dll"},
        {"dwmapi.dll", kWindowsBuild + "/test-dwmapi/dwmapi.dll"},  // only used when overridden
    };
    for (auto it = files.begin(); it != files.end(); ++it) {
      if (!without.contains(it.key())) QFile::copy(it.value(), dir + "/" + it.key());
    }
    for (const QString& data : {QStringLiteral("data/app.so"), QStringLiteral("data/icudtl.dat")}) {
      if (without.contains(data)) continue;
      QFile file(dir + "/" + data);
      if (file.open(QIODevice::WriteOnly)) file.write("stand-in\n");
    }
    return dir;
  }

  Run drive(const QString& scenario, const QString& installDir, const QStringList& arguments = {},
            const QMap<QString, QString>& engineSettings = {}) {
    const QString logFile = work_.filePath(QString("engine-%1.log").arg(++runs_));
    QProcessEnvironment env = wineEnvironment();
    env.insert("TAZRA_TEST_ENGINE_LOG", windowsPath(logFile));
    for (auto it = engineSettings.begin(); it != engineSettings.end(); ++it) env.insert(it.key(), it.value());

    QStringList driverArguments = {windowsPath(kWindowsBuild + "/host_driver.exe"), scenario,
                                   escaped(windowsPath(installDir + "/tazra_desktop.exe"))};
    for (const QString& argument : arguments) driverArguments << escaped(argument);

    Run run;
    QProcess process;
    process.setProcessEnvironment(env);
    if (!execute(process, kWine, driverArguments)) return run;
    run.driverExit = process.exitCode();
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
      const QString trimmed = line.trimmed();
      if (trimmed.isEmpty()) continue;
      const qsizetype space = trimmed.indexOf(' ');
      run.report.insert(trimmed.left(space), space < 0 ? QString() : trimmed.mid(space + 1));
    }
    QFile log(logFile);
    if (log.open(QIODevice::ReadOnly)) {
      for (const QByteArray& line : log.readAll().split('\n')) {
        if (!line.trimmed().isEmpty()) run.log << QString::fromUtf8(line).trimmed();
      }
    }
    return run;
  }

  static void verifyClosedCleanly(const Run& run) {
    QCOMPARE(run.value("exit"), QString("0"));
    QCOMPARE(run.value("window_left"), QString("0"));
    QVERIFY2(run.indexOf("view_destroy") >= 0, qPrintable(run.log.join('\n')));
    QVERIFY(run.indexOf("engine_destroy") > run.indexOf("view_destroy"));
  }

 private slots:
  void initTestCase() {
    QVERIFY2(QFile::exists(kWindowsBuild + "/host/tazra_desktop.exe"), "the mingw build did not run");
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "run under xvfb-run");
    QVERIFY(work_.isValid());
    QProcess process;
    process.setProcessEnvironment(wineEnvironment());
    // A server left over from an earlier run would still talk to that run's display.
    execute(process, kWineServer, {"-k"});
    if (!QFile::exists(kWinePrefix + "/system.reg")) {
      QVERIFY2(execute(process, kWine, {"wineboot", "--init"}), "cannot create the Wine prefix");
    }
    // The program folder's name is not ASCII: paths reach the engine in UTF-8.
    install_ = makeInstall(QString::fromUtf8("تازرة"));
  }

  void cleanupTestCase() {
    QProcess process;
    process.setProcessEnvironment(wineEnvironment());
    execute(process, kWineServer, {"-k"});
  }

  void windowScaledByMonitorDpi_data() {
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("rect");
    QTest::newRow("100 %") << "96"
                           << "10 10 1280 720";
    QTest::newRow("125 %") << "120"
                           << "12 12 1600 900";
    QTest::newRow("150 %") << "144"
                           << "15 15 1920 1080";
  }

  void windowScaledByMonitorDpi() {
    QFETCH(QString, dpi);
    QFETCH(QString, rect);
    const Run run =
        drive("hidden", install_, {}, {{"TAZRA_TEST_ENGINE_DPI", dpi}, {"TAZRA_TEST_ENGINE_FRAME", "never"}});
    QCOMPARE(run.value("window"), QString("1"));
    QCOMPARE(run.logWith("dpi_query"), QStringList{"dpi_query monitor=1 answer=" + dpi});
    QCOMPARE(run.value("window_rect"), rect);
    verifyClosedCleanly(run);
  }

  void startsEngineAndShowsWindowAtFirstFrame() {
    const Run& run = normalRun();
    QCOMPARE(run.value("visible"), QString("1"));
    QCOMPARE(run.value("window_rect"), QString("15 15 1920 1080"));

    // The engine is made from the "data" folder beside the executable, not the working directory.
    QVERIFY(run.log.contains("project_assets data\\assets"));
    QVERIFY(run.log.contains("project_icu data\\icudtl.dat"));
    QVERIFY(run.log.contains("project_library data\\app.so"));

    // The view gets the whole client area, becomes the only child and covers it.
    const QStringList client = run.value("client").split(' ');
    QCOMPARE(run.logWith("view_create"), QStringList{"view_create " + client[2] + " " + client[3]});
    QCOMPARE(run.value("child"), run.value("client"));
    QCOMPARE(run.value("child_class"), QString("TAZRA_TEST_ENGINE_VIEW"));

    QStringList registered;
    for (const QString& line : run.logWith("registrar ")) registered << line.mid(10);
    QCOMPARE(registered, kPluginOrder);

    // Plug-ins before the view is embedded and focused; the frame callback before the redraw it waits for.
    const auto at = [&](const QString& line) { return run.indexOf(line); };
    QVERIFY(at("registrar url_launcher") < at("child_focus"));
    QVERIFY(at("child_focus") < at("frame_callback_set"));
    QVERIFY(at("frame_callback_set") < at("force_redraw"));
    QCOMPARE(run.logWith("force_redraw").size(), 1);
    // Hidden until the engine's first frame, shown by it.
    QVERIFY(at("force_redraw") < at("frame visible=0"));
    QCOMPARE(run.logWith("after_frame"), QStringList{"after_frame visible=1"});
    QVERIFY2(run.stderrLines().isEmpty(), qPrintable(run.stderrLines().join('\n')));
    // Started normally with its output redirected, the host leaves the streams alone.
    QVERIFY(run.logWith("resync_output").isEmpty());
    verifyClosedCleanly(run);
  }

  void windowMessages() {
    const Run& run = normalRun();
    QCOMPARE(run.value("visible"), QString("1"));

    // WM_SIZE: the child follows the client area.
    QVERIFY(run.value("resized_client") != run.value("client"));
    QCOMPARE(run.value("resized_child"), run.value("resized_client"));
    const QStringList resized = run.value("resized_client").split(' ');
    QVERIFY(run.log.contains("child_size " + resized[2] + " " + resized[3]));

    // A message the view handles is answered with the view's result, not the window's.
    QCOMPARE(run.value("handled_by_view"), QString::number(0x4242));

    // WM_FONTCHANGE is offered to the view first, then the engine reloads its fonts once.
    QCOMPARE(run.logWith("reload_fonts").size(), 1);
    QVERIFY(run.indexOf("offered_fontchange") < run.indexOf("reload_fonts"));

    // WM_DPICHANGED: the window takes the suggested rectangle and the child follows.
    QCOMPARE(run.value("dpi_changed_rect"), QString("40 50 1100 800"));
    QCOMPARE(run.value("dpi_changed_child").split(' ').mid(0, 2), QStringList({"0", "0"}));
    QVERIFY(run.value("dpi_changed_child") != run.value("resized_child"));
    verifyClosedCleanly(run);
  }

  void argumentsHandedOverInUtf8_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("utf8");  // what the engine must receive, hex
    QTest::newRow("none") << QStringList{} << QStringList{};
    QTest::newRow("ascii, spaces, quotes, backslashes")
        << QStringList{"--level", "hard", "two words", R"(say "hi")", R"(C:\dir\)"}
        << QStringList{"2d2d6c6576656c", "68617264", "74776f20776f726473", "7361792022686922",
                       "433a5c6469725c"};
    QTest::newRow("Arabic and emoji") << QStringList{QString::fromUtf8("بعرة"), QString::fromUtf8("عود 🐪")}
                                      << QStringList{"d8a8d8b9d8b1d8a9", "d8b9d988d8af20f09f90aa"};
    QTest::newRow("invalid UTF-16 becomes empty, the rest goes on")
        << QStringList{"a", QString(QChar(0xD800)) + "x", "", QString(QChar(0xDC00)), "z"}
        << QStringList{"61", "", "", "", "7a"};
  }

  void argumentsHandedOverInUtf8() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, utf8);
    const Run run = drive("hidden", install_, arguments, {{"TAZRA_TEST_ENGINE_FRAME", "never"}});
    QCOMPARE(run.value("window"), QString("1"));
    QCOMPARE(run.logWith("argc"), QStringList{"argc " + QString::number(utf8.size())});
    QStringList received;
    for (const QString& line : run.logWith("arg [")) received << line.mid(5).chopped(1);
    QCOMPARE(received, utf8);
    verifyClosedCleanly(run);
  }

  void staysHiddenWithoutFrame() {
    const Run run = drive("hidden", install_, {}, {{"TAZRA_TEST_ENGINE_FRAME", "never"}});
    QCOMPARE(run.value("window"), QString("1"));
    QCOMPARE(run.value("visible"), QString("0"));
    QVERIFY(run.logWith("frame visible").isEmpty());
    verifyClosedCleanly(run);  // closing a window never shown still ends the program with 0
  }

  // The game library's request to end the program (the installer has started) closes the window and ends
  // the host with 0, as the player's close does; Qt's own exit could not end the host's message loop.
  void closesWhenTheGameLibraryAsks() {
    const Run run = drive("request_close", install_);
    QCOMPARE(run.value("visible"), QString("1"));
    QVERIFY2(run.indexOf("close_callback_set") >= 0, qPrintable(run.log.join('\n')));
    QVERIFY(run.indexOf("close_callback_set") < run.indexOf("force_redraw"));
    QCOMPARE(run.value("request_answer"), QString("1"));
    QCOMPARE(run.logWith("close_requested").size(), 1);
    QVERIFY(run.indexOf("close_requested") < run.indexOf("view_destroy"));
    verifyClosedCleanly(run);
  }

  void failedStartExitsWithOneWithoutWindow_data() {
    QTest::addColumn<QStringList>("without");
    QTest::addColumn<QString>("engineFailure");
    QTest::addColumn<QString>("message");
    QTest::newRow("no game library") << QStringList{"data/app.so"} << ""
                                     << "";
    QTest::newRow("view cannot be made") << QStringList{} << "view"
                                         << "Failed to create view controller.";
    QTest::newRow("no engine library") << QStringList{"tazra_engine.dll"} << ""
                                       << "tazra_desktop: cannot load ";
  }

  void failedStartExitsWithOneWithoutWindow() {
    QFETCH(QStringList, without);
    QFETCH(QString, engineFailure);
    QFETCH(QString, message);
    const QString dir =
        makeInstall(QString("broken-%1").arg(QTest::currentDataTag()).replace(' ', '-'), without);
    const Run run = drive("fail", dir, {}, {{"TAZRA_TEST_ENGINE_FAIL", engineFailure}});
    QCOMPARE(run.value("started"), QString("1"));
    QCOMPARE(run.value("exit"), QString("1"));
    QCOMPARE(run.value("visible_seen"), QString("0"));
    QCOMPARE(run.value("window_left"), QString("0"));
    QVERIFY(run.logWith("frame visible").isEmpty());
    if (!message.isEmpty()) {
      QVERIFY2(run.stderrLines().join('\n').contains(message), qPrintable(run.stderrLines().join('\n')));
    }
    // Whatever the engine did create is shut down again.
    QCOMPARE(run.logWith("engine_destroy").size(), run.logWith("view_create").size());
  }

  void titleBarFollowsTheSystemTheme_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("atStart");  // DWMWA_USE_IMMERSIVE_DARK_MODE (20) calls at creation
    QTest::addColumn<QStringList>("onSwitch");
    const QString dark = "dwm_attribute 20 size=4 value=1";
    const QString light = "dwm_attribute 20 size=4 value=0";
    QTest::newRow("dark, then light") << "dark"
                                      << "light" << QStringList{dark} << QStringList{light};
    QTest::newRow("light, then dark") << "light"
                                      << "dark" << QStringList{light} << QStringList{dark};
    QTest::newRow("unreadable value leaves the title bar alone")
        << "none"
        << "dark" << QStringList{} << QStringList{dark};
    QTest::newRow("value removed while running") << "dark"
                                                 << "none" << QStringList{dark} << QStringList{};
  }

  void titleBarFollowsTheSystemTheme() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, atStart);
    QFETCH(QStringList, onSwitch);
    const Run run =
        drive("theme", install_, {before, after},
              {{"WINEDLLOVERRIDES", "mscoree,mshtml=;dwmapi=n,b"}, {"TAZRA_TEST_ENGINE_FRAME", "never"}});
    QCOMPARE(run.value("window"), QString("1"));
    const qsizetype switched = run.indexOf("driver_theme_switched");
    QVERIFY2(switched > 0, qPrintable(run.log.join('\n')));
    QCOMPARE(linesWith(run.log.mid(0, switched), "dwm_attribute"), atStart);
    QCOMPARE(linesWith(run.log.mid(switched), "dwm_attribute"), onSwitch);
    verifyClosedCleanly(run);
  }

  void diagnosticsReachTheConsoleItWasStartedFrom() {
    // No standard handles, as from a command prompt: the host attaches to its parent's console.
    const QString dir = makeInstall("console-no-engine", {"tazra_engine.dll"});
    const Run run = drive("console", dir);
    QCOMPARE(run.value("exit"), QString("1"));
    const QStringList console = run.report.values("console");
    QVERIFY2(console.join('\n').contains("tazra_desktop: cannot load "), qPrintable(console.join('\n')));
    QVERIFY(console.join('\n').contains("tazra_engine.dll"));
  }

  void debuggerWithoutConsoleGetsOwnConsole() {
    const Run run = drive("debugger", install_, {}, {{"TAZRA_TEST_ENGINE_FRAME", "never"}});
    QCOMPARE(run.value("started"), QString("1"));
    QCOMPARE(run.value("window"), QString("1"));
    QCOMPARE(run.value("exit"), QString("0"));
    // The new console's streams are handed to the engine before anything else happens.
    QCOMPARE(run.logWith("resync_output").size(), 1);
    QCOMPARE(run.log.indexOf("resync_output"), 0);
  }

  void windowClassLivesWithWindowObjects() {
    QProcess process;
    process.setProcessEnvironment(wineEnvironment());
    QVERIFY(execute(process, kWine,
                    {windowsPath(kWindowsBuild + "/window_class_probe.exe"),
                     windowsPath(kWindowsBuild + "/test-engine/tazra_engine.dll")}));
    QCOMPARE(process.exitCode(), 0);
    const QString expected =
        "registered_before 0\nfirst_created 1\nregistered_after_first 1\nclass_icon 1\nsecond_created 1\n"
        "registered_after_first_gone 1\nregistered_while_second_alive 1\nregistered_after_last_gone 0\n"
        "recreated 1\nregistered_again 1\nhandle_cleared_by_wm_destroy 1\nregistered_after_closed_and_gone "
        "0\n"
        "failing_created 0\n";
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).remove('\r'), expected);
  }

  void resources() {
    QProcess process;
    process.setProcessEnvironment(wineEnvironment());
    QVERIFY(execute(process, kWine,
                    {windowsPath(kWindowsBuild + "/host_driver.exe"), "resources",
                     escaped(windowsPath(install_ + "/tazra_desktop.exe"))}));
    QMap<QString, QString> report;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
      const qsizetype space = line.indexOf(' ');
      if (space > 0) report.insert(line.left(space), line.mid(space + 1).trimmed());
    }
    QCOMPARE(report.value("fixed_file_version"), QString("1.0.0.6"));
    QCOMPARE(report.value("version_FileVersion"), QString("1.0.0+6"));
    QCOMPARE(report.value("version_ProductVersion"), QString("1.0.0+6"));
    QCOMPARE(report.value("version_ProductName"), QString("tazra_desktop"));
    QCOMPARE(report.value("version_InternalName"), QString("tazra_desktop"));
    QCOMPARE(report.value("version_FileDescription"), QString("tazra_desktop"));
    QCOMPARE(report.value("version_OriginalFilename"), QString("tazra_desktop.exe"));
    QCOMPARE(report.value("icon_101"), QString("1"));
    const QString manifest = report.value("manifest");
    QVERIFY(manifest.contains(R"(level="asInvoker")"));
    QVERIFY(manifest.contains(">PerMonitorV2</dpiAwareness>"));
    QVERIFY(manifest.contains("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"));  // Windows 10
  }
};

QTEST_GUILESS_MAIN(WindowsHostTest)
#include "tst_windows_host.moc"
