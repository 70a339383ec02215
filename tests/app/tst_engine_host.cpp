// The engine library driven as the hosts drive it, and the real tazra_desktop program.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "tazra_engine.h"

namespace {

struct Project {
  QByteArray library;
  std::vector<QByteArray> args;
  std::vector<const char*> argv;
  TazraProject project{};

  explicit Project(const QString& libraryPath, const QStringList& arguments = {})
      : library(libraryPath.toUtf8()) {
    for (const QString& a : arguments) args.push_back(a.toUtf8());
    for (const QByteArray& a : args) argv.push_back(a.constData());
    project.struct_size = sizeof(TazraProject);
    project.assets_path = "";
    project.icu_data_path = "";
    project.game_library_path = library.constData();
    project.argc = int(argv.size());
    project.argv = argv.data();
  }
};

void countFrame(void* user) {
  ++*static_cast<int*>(user);
}

// The host's side of the game library's close request: counts the requests, and notes any that came while
// the library was still inside its own call.
struct CloseRequests {
  int count = 0;
  bool fromInsideTheLibrary = false;
  int (*insideRequest)() = nullptr;
};

void countCloseRequest(void* user) {
  auto* requests = static_cast<CloseRequests*>(user);
  ++requests->count;
  if (requests->insideRequest && requests->insideRequest()) requests->fromInsideTheLibrary = true;
}

QProcessEnvironment offscreen() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return env;
}

}  // namespace

class TstEngineHost : public QObject {
  Q_OBJECT
 private slots:
  void missingLibraryFailsTheView() {
    Project p(QDir::temp().filePath(QStringLiteral("no-such-dir/app.so")));
    TazraEngine* engine = TazraEngineCreate(&p.project);
    QCOMPARE(engine, nullptr);
    QCOMPARE(TazraViewControllerCreate(1280, 720, engine), nullptr);
  }

  void libraryWithoutEntryPointIsRefused() {
    // The engine itself is a loadable library without the game's entry point.
    Project p(QStringLiteral(TAZRA_ENGINE_PATH));
    QCOMPARE(TazraEngineCreate(&p.project), nullptr);
  }

  void invalidProjectIsRefused() {
    Project p(QStringLiteral(TAZRA_APP_MODULE_PATH));
    p.project.struct_size = 4;
    QCOMPARE(TazraEngineCreate(&p.project), nullptr);
    QCOMPARE(TazraEngineCreate(nullptr), nullptr);
  }

  void runsTheGameLibrary() {
    Project p(QStringLiteral(TAZRA_APP_MODULE_PATH), {QStringLiteral("--sample"), QStringLiteral("بعرة")});
    TazraEngine* engine = TazraEngineCreate(&p.project);
    QVERIFY(engine);
    QVERIFY(!TazraViewControllerCreate(0, 720, nullptr));
    TazraViewController* vc = TazraViewControllerCreate(640, 480, engine);
    QVERIFY(vc);
    QCOMPARE(TazraViewControllerGetEngine(vc), engine);

    // Registrars by name: one per plug-in, the same on every request.
    TazraPluginRegistrar* audio = TazraEngineGetPluginRegistrar(engine, "AudioplayersWindowsPlugin");
    QVERIFY(audio);
    QCOMPARE(TazraEngineGetPluginRegistrar(engine, "AudioplayersWindowsPlugin"), audio);
    QVERIFY(TazraEngineGetPluginRegistrar(engine, "UrlLauncherWindows") != audio);

    // The library built its application view inside the view.
    TazraView* view = TazraViewControllerGetView(vc);
    QWidget* top = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("tazraEngineView")) top = w;
    QVERIFY(top);
    QVERIFY(top->findChild<QWidget*>(QStringLiteral("tazraApp")));
    QCOMPARE(top->size(), QSize(640, 480));

    // The first frame is drawn while the window is still hidden; the callback fires once.
    int frames = 0;
    TazraEngineSetNextFrameCallback(engine, &countFrame, &frames);
    TazraViewControllerForceRedraw(vc);
    QTRY_COMPARE(frames, 1);
    QVERIFY(!top->isVisible());
    TazraViewSetTitle(view, "tazra_desktop");
    TazraViewShow(view);
    QCOMPARE(top->windowTitle(), QStringLiteral("tazra_desktop"));
    QVERIFY(TazraViewGetNativeWindow(view));
    // A frame on screen calls a newly set callback.
    TazraEngineSetNextFrameCallback(engine, &countFrame, &frames);
    TazraViewControllerForceRedraw(vc);
    QTRY_COMPARE(frames, 2);
    QTest::qWait(50);
    QCOMPARE(frames, 2);

    TazraEngineReloadSystemFonts(engine);
    intptr_t result = 0;
    QVERIFY(!TazraViewControllerHandleTopLevelWindowProc(vc, nullptr, 0x001D, 0, 0, &result));
    QVERIFY(TazraGetDpiForMonitor(nullptr) >= 96);
    TazraViewControllerDestroy(vc);
    QVERIFY(!QApplication::topLevelWidgets().contains(top));
  }

  // The game library asks to end the program (an installer took over): the host's callback gets it, after
  // the library's call has returned; with no callback the request is refused.
  void closeRequestReachesTheHost_data() {
    QTest::addColumn<bool>("hostListens");
    QTest::newRow("host listens") << true;
    QTest::newRow("no host listening") << false;
  }
  void closeRequestReachesTheHost() {
    QFETCH(bool, hostListens);
    Project p(QStringLiteral(TAZRA_CLOSE_REQUEST_LIBRARY_PATH));
    QLibrary library(QStringLiteral(TAZRA_CLOSE_REQUEST_LIBRARY_PATH));
    auto answer = reinterpret_cast<int (*)()>(library.resolve("tazra_test_close_answer"));
    QVERIFY(answer);
    CloseRequests requests;
    requests.insideRequest = reinterpret_cast<int (*)()>(library.resolve("tazra_test_inside_request"));
    TazraEngine* engine = TazraEngineCreate(&p.project);
    QVERIFY(engine);
    if (hostListens) TazraEngineSetCloseRequestCallback(engine, &countCloseRequest, &requests);
    TazraViewController* vc = TazraViewControllerCreate(320, 200, engine);
    QVERIFY(vc);
    TazraViewShow(TazraViewControllerGetView(vc));
    QTRY_VERIFY(answer() != -1);
    QCOMPARE(answer(), hostListens ? 1 : 0);
    QTest::qWait(50);
    QCOMPARE(requests.count, hostListens ? 1 : 0);
    QVERIFY(!requests.fromInsideTheLibrary);
    TazraViewControllerDestroy(vc);
  }

  // Ended by the game library's request, the Linux host closes its window and exits with 0.
  void hostExitsZeroWhenTheGameLibraryAsks() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data")));
    for (const char* f : {TAZRA_DESKTOP_PATH, TAZRA_ENGINE_PATH})
      QVERIFY(QFile::copy(QString::fromUtf8(f), dir.filePath(QFileInfo(QString::fromUtf8(f)).fileName())));
    QVERIFY(QFile::copy(QStringLiteral(TAZRA_CLOSE_REQUEST_LIBRARY_PATH),
                        dir.filePath(QStringLiteral("data/app.so"))));
    QFile::setPermissions(dir.filePath(QStringLiteral("tazra_desktop")), QFile::ReadOwner | QFile::ExeOwner);
    QProcess host;
    host.setProcessEnvironment(offscreen());
    host.start(dir.filePath(QStringLiteral("tazra_desktop")), {});
    const bool ended = host.waitForFinished(30000);
    if (!ended) host.kill();
    QVERIFY2(ended, "the host did not end after the game library asked it to");
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);
  }

  void hostExitsOneWithoutGameLibrary() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* f : {TAZRA_DESKTOP_PATH, TAZRA_ENGINE_PATH})
      QVERIFY(QFile::copy(QString::fromUtf8(f), dir.filePath(QFileInfo(QString::fromUtf8(f)).fileName())));
    QFile::setPermissions(dir.filePath(QStringLiteral("tazra_desktop")), QFile::ReadOwner | QFile::ExeOwner);
    QProcess host;
    host.setProcessEnvironment(offscreen());
    host.start(dir.filePath(QStringLiteral("tazra_desktop")), {});
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 1);
    QVERIFY(host.readAllStandardError().contains("Failed to create view controller."));
  }

  // Closing must never crash, whatever the network is doing at that moment: each start connects, and
  // each close lands at a different point of that work.
  void hostStartsAndClosesAHundredTimes() {
    constexpr int kRuns = 100;
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = offscreen();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    QStringList failures;
    for (int i = 0; i < kRuns; ++i) {
      QProcess host;
      host.setProcessEnvironment(env);
      host.start(QStringLiteral(TAZRA_DESKTOP_PATH), {QStringLiteral("--tazra-close-after-first-frame")});
      if (!host.waitForFinished(30000)) {
        host.kill();
        host.waitForFinished();
        failures << QStringLiteral("run %1: still running after 30 s").arg(i);
      } else if (host.exitStatus() == QProcess::CrashExit) {
        failures << QStringLiteral("run %1: crashed").arg(i);
      } else if (host.exitCode() != 0) {
        failures << QStringLiteral("run %1: exit code %2").arg(i).arg(host.exitCode());
      }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
  }

  void hostOpensAndClosesWithZero() {
    QProcess host;
    host.setProcessEnvironment(offscreen());
    host.start(QStringLiteral(TAZRA_DESKTOP_PATH), {QStringLiteral("--tazra-close-after-first-frame")});
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);
  }
};

QTEST_MAIN(TstEngineHost)
#include "tst_engine_host.moc"
