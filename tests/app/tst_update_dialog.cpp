// The update dialog: its texts in every state, what may close it, and the whole update against a real
// tazra_server serving the installer: HTTP errors, digest mismatch, an upper-case digest accepted, the
// installer started with its switches and the program ended, and the offers that are refused.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "screens/update/update_check.h"
#include "screens/update/update_dialog.h"
#include "services/update_service.h"
#include "theme.h"
#include "update_test_support.h"

using namespace online_test;
using namespace update_test;
// Registers std::optional<double> with the meta-type system so that QTest::addColumn and QFETCH
// can carry it in downloadingStates_data. Without it, that data table cannot store its fraction
// column.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Records what the dialog asks of the system instead of doing it.
class RecordingLauncher : public InstallerLauncher {
 public:
  // Records the call instead of running anything. The file's bytes are read at the moment of the
  // call, so the test sees what was on disk when the installer would have started. A non-empty
  // startError makes the call fail with that text, which stands for an installer that cannot be
  // launched.
  bool start(const QString& path, const QStringList& args, QString* error) override {
    started = true;
    startedPath = path;
    startedArgs = args;
    startedContent.clear();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) startedContent = f.readAll();
    if (!startError.isEmpty()) *error = startError;
    return startError.isEmpty();
  }
  // Keeps the exit code instead of ending the test process. The update tests wait for this value
  // to learn that the dialog ended the program.
  void exitProgram(int code) override { exitCode = code; }

  bool started = false;
  QString startedPath;
  QStringList startedArgs;
  QByteArray startedContent;
  // Empty means start succeeds; any text is handed back as the launch error.
  QString startError;
  // Stays empty until exitProgram is called, so has_value() tells whether the dialog ended the
  // program.
  std::optional<int> exitCode;
};

// Builds an offer whose fixed URL is never fetched by the tests that use it, because they only
// inspect texts and states. The last field, which retryAfterFailure fills with a digest, is left
// empty here.
UpdateInfo offer(const QString& version, const QString& notes = {}) {
  return UpdateInfo{version, notes, QStringLiteral("https://127.0.0.1/x.exe"), QString()};
}

}  // namespace

// Every test function shares one certificate and one DownloadServer, both started in initTestCase.
// _installer holds the exact bytes served as tazra-setup.exe, so launches can be compared against
// it.
class TstUpdateDialog : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  std::unique_ptr<DownloadServer> _server;
  QByteArray _installer;

  // Adds the test's self-made certificate to the default TLS configuration. retryAfterFailure
  // builds its dialog without an UpdateService, so it needs this to trust the local server.
  QSslConfiguration trusting() const {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates({_tls.cert});
    return ssl;
  }

 private slots:
  void initTestCase() {
    registerTazraFonts();
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _server = std::make_unique<DownloadServer>(_tls);
    QVERIFY2(_server->start(), "tazra_server with a downloads folder did not start");
    // Several chunks on the way, so progress moves before it reaches the end.
    _installer = installerBytes(2 * 1024 * 1024 + 123);
    // Serves the installer under the name that the update rows and homeCheck point their manifests
    // at.
    QVERIFY(_server->put("tazra-setup.exe", _installer));
  }

  void texts_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::newRow("version and notes") << "1.2.0"
                                       << "لوحات جديدة"
                                       << "يتوفّر إصدار جديد 1.2.0"
                                       << "لوحات جديدة";
    // Empty notes make the dialog fall back to its default body text.
    QTest::newRow("no notes: the default text") << "1.2.0"
                                                << ""
                                                << "يتوفّر إصدار جديد 1.2.0"
                                                << "حدّث اللعبة للحصول على آخر الميزات والإصلاحات.";
    // Empty version leaves the title without a number.
    QTest::newRow("no version: the title alone") << ""
                                                 << "x"
                                                 << "يتوفّر إصدار جديد"
                                                 << "x";
  }
  void texts() {
    QFETCH(QString, version);
    QFETCH(QString, notes);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QWidget home;
    home.resize(800, 600);
    UpdateDialog d(offer(version, notes), &home);
    QCOMPARE(d.titleText(), title);
    QCOMPARE(d.bodyText(), body);
    QCOMPARE(d.findChild<QLabel*>("updateNotes")->text(), body);
    QCOMPARE(d.laterButton()->text(), QStringLiteral("لاحقاً"));
    QCOMPARE(d.updateButton()->text(), QStringLiteral("تحديث الآن"));
    QCOMPARE(d.layoutDirection(), Qt::RightToLeft);
    QVERIFY(!d.isDownloading());
    // The progress bar stays hidden until a download starts.
    QVERIFY(!d.progressBar()->isVisibleTo(&d));
  }

  void downloadingStates_data() {
    QTest::addColumn<std::optional<double>>("fraction");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("barMaximum");  // 0: moving without a value
    QTest::newRow("before the first fraction") << std::optional<double>() << "جارٍ التنزيل…" << 0;
    // Once a fraction is known, the bar counts in thousandths (maximum 1000). With no fraction,
    // the maximum stays 0, which QProgressBar shows as a busy indicator.
    QTest::newRow("nothing yet") << std::optional<double>(0.0) << "التنزيل 0%" << 1000;
    QTest::newRow("40 %") << std::optional<double>(0.4) << "التنزيل 40%" << 1000;
    // The percentage is rounded to the nearest whole number: 0.404 gives 40.4, so 40%, while 0.995
    // gives 99.5, so 100%.
    QTest::newRow("rounded down") << std::optional<double>(0.404) << "التنزيل 40%" << 1000;
    QTest::newRow("rounded up") << std::optional<double>(0.995) << "التنزيل 100%" << 1000;
    QTest::newRow("done") << std::optional<double>(1.0) << "التنزيل 100%" << 1000;
  }
  void downloadingStates() {
    QFETCH(std::optional<double>, fraction);
    QFETCH(QString, status);
    QFETCH(int, barMaximum);
    QWidget home;
    UpdateDialog d(offer("1.2.0"), &home);
    d.showDownloading(fraction);
    QCOMPARE(d.progressText(), status);
    QCOMPARE(d.findChild<QLabel*>("updateStatus")->text(), status);
    QVERIFY(d.progressBar()->isVisibleTo(&d));
    QCOMPARE(d.progressBar()->maximum(), barMaximum);
    // No actions while downloading.
    QVERIFY(!d.laterButton()->isVisibleTo(&d));
    QVERIFY(!d.updateButton()->isVisibleTo(&d));
  }

  void errorState() {
    QWidget home;
    UpdateDialog d(offer("1.2.0"), &home);
    // The error arrives in the middle of a download. The dialog must leave the downloading state:
    // the bar is hidden, "later" is back, and the action becomes a retry.
    d.showDownloading(0.5);
    d.showError("HTTP 500");
    // showError prefixes the raw reason with the dialog's failure text.
    QCOMPARE(d.error().value_or(QString()), QStringLiteral("تعذّر التحديث: HTTP 500"));
    auto* label = d.findChild<QLabel*>("updateError");
    QVERIFY(label->isVisibleTo(&d));
    QCOMPARE(label->text(), QStringLiteral("تعذّر التحديث: HTTP 500"));
    QVERIFY(label->styleSheet().contains("color:#FF6F60"));
    QCOMPARE(d.updateButton()->text(), QStringLiteral("إعادة المحاولة"));
    QVERIFY(d.laterButton()->isVisibleTo(&d));
    QVERIFY(!d.progressBar()->isVisibleTo(&d));
  }

  // Every way of closing: refused while downloading, honoured otherwise.
  void closing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("downloading");
    // Builds eight rows in all. "later" has no downloading row because that button is hidden while
    // downloading, and the card tap is only tried while offered.
    for (const char* how : {"escape", "close", "outside tap", "later"}) {
      QTest::addRow("%s, offered", how) << QString::fromLatin1(how) << false;
      if (QByteArray(how) != "later")
        QTest::addRow("%s, downloading", how) << QString::fromLatin1(how) << true;
    }
    QTest::newRow("tap on the card, offered") << "card tap" << false;
  }
  void closing() {
    QFETCH(QString, how);
    QFETCH(bool, downloading);
    QWidget home;
    home.resize(800, 600);
    home.show();
    // A QPointer is used because a close may delete the dialog; d.isNull() then counts as closed.
    QPointer<UpdateDialog> d = new UpdateDialog(offer("1.2.0"), &home);
    QSignalSpy dismissed(d.data(), &UpdateDialog::dismissed);
    if (downloading) d->showDownloading(0.4);
    if (how == "escape") {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(d, &esc);
    } else if (how == "close") {
      d->close();
    } else if (how == "outside tap") {
      // (5,5) lies near the dialog's corner and serves as the outside tap. The card-tap row clicks
      // the card's centre instead.
      QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
    } else if (how == "card tap") {
      QTest::mouseClick(d, Qt::LeftButton, {}, d->findChild<QWidget*>("updateCard")->geometry().center());
    } else {
      QTest::mouseClick(d->laterButton(), Qt::LeftButton);
    }
    // A close is expected only when nothing is downloading and the click did not land on the card
    // itself.
    const bool closes = !downloading && how != "card tap";
    // Runs pending deleteLater calls so that a dialog which deleted itself is already null when
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(d.isNull() || !d->isVisible(), closes);
    // dismissed fires exactly once for every honoured close and never for a refused one.
    QCOMPARE(dismissed.size() == 1, closes);
  }

  // The whole update against the server; the launcher records instead of running anything.
  void update_data() {
    QTest::addColumn<QString>("file");  // on the server
    QTest::addColumn<QString>("digest");
    QTest::addColumn<QString>("urlScheme");
    QTest::addColumn<QString>("startError");
    QTest::addColumn<QString>("error");  // empty: the update goes through
    // This digest must match the file served in initTestCase, so installerBytes has to return the
    // same bytes for the same size.
    const QString good = sha256Hex(installerBytes(2 * 1024 * 1024 + 123));
    QTest::newRow("upper-case digest accepted") << "tazra-setup.exe" << good.toUpper() << "https"
                                                << ""
                                                << "";
    QTest::newRow("lower-case digest") << "tazra-setup.exe" << good << "https"
                                       << ""
                                       << "";
    QTest::newRow("download 404") << "missing.exe" << good << "https"
                                  << ""
                                  << "تعذّر التحديث: HTTP 404";
    // 64 hex characters is the length of a SHA-256 digest, so this row tests the comparison rather
    // than the format.
    QTest::newRow("digest mismatch") << "tazra-setup.exe" << QString(64, QLatin1Char('0')) << "https"
                                     << ""
                                     << "تعذّر التحديث: فشل التحقق من سلامة الملف";
    QTest::newRow("plain http refused") << "tazra-setup.exe" << good << "http"
                                        << ""
                                        << "تعذّر التحديث: عنوان التنزيل غير آمن";
    // The launcher fails, so the downloaded file stays and its message is appended to the failure
    // text.
    QTest::newRow("installer cannot start: stay") << "tazra-setup.exe" << good << "https"
                                                  << "No such program"
                                                  << "تعذّر التحديث: No such program";
  }
  void update() {
    QFETCH(QString, file);
    QFETCH(QString, digest);
    QFETCH(QString, urlScheme);
    QFETCH(QString, startError);
    QFETCH(QString, error);
    QTemporaryDir tmp;
    QWidget home;
    home.resize(800, 600);
    QString url = _server->url(file);
    url.replace(0, 5, urlScheme);
    // From the manifest through the real check, as a player gets it.
    const QJsonObject manifest{{"version", "1.3.0"}, {"url", url}, {"sha256", digest}};
    QVERIFY(_server->putManifest(manifest));
    UpdateService service;
    service.setDownloadHost(_server->host());
    // 1.2.9 is below the manifest's 1.3.0, so the check yields an offer for every row.
    service.setCurrentVersion("1.2.9");
    service.addCaCertificates({_tls.cert});
    std::optional<UpdateInfo> info;
    bool answered = false;
    // A separate flag is used because an answer may legitimately be an empty optional.
    service.checkForUpdate([&](std::optional<UpdateInfo> o) {
      info = std::move(o);
      answered = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return answered; }, 15000));
    QVERIFY(info);
    // The service's TLS configuration already trusts the test certificate, so the dialog's
    // download can reach the local server.
    auto* d = new UpdateDialog(*info, &home, service.sslConfiguration());
    d->setDownloadFolder(tmp.path());
    RecordingLauncher launcher;
    launcher.startError = startError;
    d->setLauncher(&launcher);
    QList<int> seen;  // the bar's values, in thousandths
    // Values are recorded only once the bar has a maximum, which leaves out the busy phase before
    // the first fraction.
    connect(d->progressBar(), &QProgressBar::valueChanged, this, [&](int v) {
      if (d->progressBar()->maximum() > 0) seen << v;
    });

    QTest::mouseClick(d->updateButton(), Qt::LeftButton);
    QVERIFY(d->isDownloading());
    QCOMPARE(d->progressText(), QStringLiteral("جارٍ التنزيل…"));
    // A failure ends with the dialog no longer downloading; a success ends with exitProgram
    // called. The wait accepts either.
    QVERIFY(QTest::qWaitFor([&] { return !d->isDownloading() || launcher.exitCode.has_value(); }, 30000));
    // The file name carries the offered version, so manifest version 1.3.0 gives
    // tazra-setup-1.3.0.exe.
    const QString installer = QDir(tmp.path()).filePath("tazra-setup-1.3.0.exe");

    if (error.isEmpty()) {
      QCOMPARE(launcher.startedPath, installer);
      QCOMPARE(launcher.startedArgs,
               QStringList({"/SILENT", "/SUPPRESSMSGBOXES", "/CLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS"}));
      // The bytes read at launch equal the served installer, so the file was complete before it
      // was started.
      QVERIFY(launcher.startedContent == _installer);
      QCOMPARE(launcher.exitCode, std::optional<int>(0));
      QCOMPARE(d->progress(), std::optional<double>(1.0));
      QVERIFY(!seen.isEmpty());
      QCOMPARE(seen.last(), 1000);
      // The bar never moves backwards.
      for (qsizetype i = 1; i < seen.size(); ++i) QVERIFY(seen[i] >= seen[i - 1]);
      QVERIFY(!d->error());
      return;
    }
    QCOMPARE(d->error().value_or(QString()), error);
    QVERIFY(!d->isDownloading());
    QCOMPARE(d->updateButton()->text(), QStringLiteral("إعادة المحاولة"));
    QVERIFY(d->updateButton()->isVisibleTo(d));
    // A failed update never ends the program.
    QVERIFY(!launcher.exitCode);
    // Only an installer that was started may stay; nothing half-written or mismatching is left.
    QCOMPARE(QFileInfo::exists(installer), !startError.isEmpty());
    QCOMPARE(launcher.started, !startError.isEmpty());
  }

  // After a failure the same dialog tries again and gets through.
  void retryAfterFailure() {
    QTemporaryDir tmp;
    QWidget home;
    // Clears any earlier late.exe so the first attempt surely gets a 404.
    _server->remove("late.exe");
    UpdateInfo info{"1.3.1", "", _server->url("late.exe"), sha256Hex(_installer)};
    // The dialog is built directly from an UpdateInfo, so trusting() supplies the certificate that
    // the service would otherwise provide.
    auto* d = new UpdateDialog(info, &home, trusting());
    d->setDownloadFolder(tmp.path());
    RecordingLauncher launcher;
    d->setLauncher(&launcher);
    d->startUpdate();
    QVERIFY(QTest::qWaitFor([&] { return !d->isDownloading(); }, 30000));
    QCOMPARE(d->error().value_or(QString()), QStringLiteral("تعذّر التحديث: HTTP 404"));
    QVERIFY(_server->put("late.exe", _installer));
    QTest::mouseClick(d->updateButton(), Qt::LeftButton);
    // Clicking retry clears the previous error at once.
    QVERIFY(!d->error());
    QVERIFY(QTest::qWaitFor([&] { return launcher.exitCode.has_value(); }, 30000));
    QCOMPARE(launcher.startedPath, QDir(tmp.path()).filePath("tazra-setup-1.3.1.exe"));
  }

  // The home screen's check: the dialog appears over it after its first frame only when offered.
  void homeCheck_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("digest");
    QTest::addColumn<bool>("offered");
    QTest::newRow("newer published") << "1.0.0" << true << true;
    QTest::newRow("same version") << "1.5.0" << true << false;
    // It could only ever end in an error: the installer is never run unchecked.
    QTest::newRow("newer, without a digest: not offered") << "1.0.0" << false << false;
  }
  void homeCheck() {
    QFETCH(QString, current);
    QFETCH(bool, digest);
    QFETCH(bool, offered);
    QJsonObject manifest{{"version", "1.5.0"}, {"url", _server->url("tazra-setup.exe")}};
    // Without the digest row, the manifest offers a newer version with no sha256 at all.
    if (digest) manifest["sha256"] = sha256Hex(_installer);
    QVERIFY(_server->putManifest(manifest));
    QWidget home;
    home.resize(800, 600);
    auto* service = new UpdateService;
    service->setDownloadHost(_server->host());
    service->addCaCertificates({_tls.cert});
    service->setCurrentVersion(current);
    // The test treats the service's destruction as the sign that the check has finished.
    QPointer<UpdateService> alive = service;
    checkForUpdateAfterFirstFrame(&home, service);
    // While home is still hidden, the service must survive and no dialog may appear; this proves
    // the check waits for the first frame.
    QTest::qWait(50);
    QVERIFY2(alive, "the check started before the first frame");
    QVERIFY(!home.findChild<UpdateDialog*>());
    home.show();
    QVERIFY(QTest::qWaitFor([&] { return alive.isNull(); }, 15000));
    // Lets any dialog posted after the answer be created before the lookup.
    QCoreApplication::processEvents();
    auto* d = home.findChild<UpdateDialog*>();
    QCOMPARE(d != nullptr, offered);
    if (offered) {
      QCOMPARE(d->titleText(), QStringLiteral("يتوفّر إصدار جديد 1.5.0"));
      QVERIFY(d->isVisible());
    }
  }
};

// QTEST_MAIN creates the application object the widgets need. The .moc include supplies the
// meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(TstUpdateDialog)
#include "tst_update_dialog.moc"
