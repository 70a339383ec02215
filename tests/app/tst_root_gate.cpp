// The root gate: loading, the decision after the session started, and the one way from welcome to home.

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "error_view.h"
#include "home_test_support.h"
#include "progress_ring.h"
#include "screens/gate_session.h"
#include "screens/root_gate.h"

namespace {

// A session the test finishes by hand.
class ManualSession : public GateSession {
 public:
  bool skip = false;
  int starts = 0;
  std::function<void()> pending;
  QPointer<QObject> context;
  void start(QObject* ctx, std::function<void()> done) override {
    ++starts;
    context = ctx;
    pending = std::move(done);
  }
  bool canSkipWelcome() const override { return skip; }
  // What a real session does: answer later on the UI loop, unless the gate has gone.
  void finish() {
    if (context) QMetaObject::invokeMethod(context, pending, Qt::QueuedConnection);
  }
};

}  // namespace

class TstRootGate : public QObject {
  Q_OBJECT
  ManualSession session;
  int welcomeBuilds = 0;
  std::function<void()> enterApp;

 private slots:
  void init() {
    session = ManualSession();
    setGateSession(&session);
    welcomeBuilds = 0;
    RootGate::setWelcomeBuilder([this](std::function<void()> enter) {
      ++welcomeBuilds;
      enterApp = enter;
      auto* w = new QWidget;
      w->setObjectName(QStringLiteral("welcome"));
      return w;
    });
    RootGate::setHomeBuilder([] {
      auto* w = new QWidget;
      w->setObjectName(QStringLiteral("home"));
      return w;
    });
  }
  void cleanup() {
    setGateSession(nullptr);
    RootGate::setWelcomeBuilder(nullptr);
    RootGate::setHomeBuilder(nullptr);
  }

  void decides_data() {
    QTest::addColumn<bool>("canSkip");
    QTest::addColumn<QString>("page");
    QTest::newRow("new player: welcome") << false << QStringLiteral("welcome");
    QTest::newRow("guest or account holder: home") << true << QStringLiteral("home");
  }
  void decides() {
    QFETCH(bool, canSkip);
    QFETCH(QString, page);
    session.skip = canSkip;
    RootGate gate;
    QSignalSpy changed(&gate, &RootGate::stateChanged);
    // Loading until the session has started: a gold progress ring on night.
    QCOMPARE(session.starts, 1);
    QVERIFY(gate.state().loading);
    QVERIFY(!gate.state().showWelcome);
    QVERIFY(gate.page()->findChild<ProgressRing*>());
    session.finish();
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(!gate.state().loading);
    QCOMPARE(gate.state().showWelcome, !canSkip);
    QCOMPARE(gate.page()->objectName(), page);
  }

  void welcomeLeadsHomeOnce() {
    RootGate gate;
    session.finish();
    QTRY_VERIFY(!gate.state().loading);
    QCOMPARE(gate.page()->objectName(), QStringLiteral("welcome"));
    QPointer<QWidget> welcome = gate.page();
    enterApp();
    QCOMPARE(gate.page()->objectName(), QStringLiteral("home"));
    QVERIFY(!gate.state().showWelcome);
    QTRY_VERIFY(welcome.isNull());
    // A second way out changes nothing: the gate never goes back.
    QSignalSpy changed(&gate, &RootGate::stateChanged);
    enterApp();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(welcomeBuilds, 1);
  }

  void gateGoneBeforeSessionStarted() {
    auto* gate = new RootGate;
    delete gate;
    session.finish();
    QTest::qWait(20);  // the queued answer must find nothing to touch
    QCOMPARE(welcomeBuilds, 0);
  }

  void enterAfterGateGone() {
    auto* gate = new RootGate;
    session.finish();
    QTRY_VERIFY(!gate->state().loading);
    delete gate;
    enterApp();  // the welcome screen's way out outlived the gate
  }

  // Over a real session whose server accepts the connection and never answers, the gate moves on.
  void silentServerDoesNotHoldTheGate() {
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QTemporaryDir dir;
    AppSession app{IdentityService(PreferenceStore::file(dir.filePath(QStringLiteral("prefs.ini"))))};
    app.online().setServerHost(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    app.online().setWelcomeTimeout(300);
    TestGateSession real(&app);
    setGateSession(&real);
    RootGate gate;
    QTRY_VERIFY_WITH_TIMEOUT(!gate.state().loading, 5000);
    QCOMPARE(gate.page()->objectName(), QStringLiteral("welcome"));
    QVERIFY(!app.online().isConnected());
  }

  void failingHomeShowsErrorView() {
    installErrorView();
    RootGate::setHomeBuilder([]() -> QWidget* { throw std::runtime_error("home failed"); });
    session.skip = true;
    RootGate gate;
    session.finish();
    QTRY_VERIFY(!gate.state().loading);
    auto* view = qobject_cast<ErrorView*>(gate.page());
    QVERIFY(view);
    QVERIFY(view->details().startsWith(QStringLiteral("home failed")));
  }
};

QTEST_MAIN(TstRootGate)
#include "tst_root_gate.moc"
