// The toaster: each pushed notification is announced once the frame is done, over any screen, replacing
// the notice shown; two pushes in one frame leave the second; snapshots announce nothing; a destroyed
// toaster stops listening; the app shell's own toaster announces the session's pushes.
#include <QSignalSpy>
#include <QtTest>

#include "app.h"
#include "messenger.h"
#include "screens/notifications/notification_toaster.h"
#include "services/app_session.h"
#include "services/notifications_state.h"
#include "theme.h"

namespace {

QJsonObject push(qint64 id, const QString& title) {
  return {{"type", "notification"}, {"id", id}, {"title", title}};
}

}  // namespace

class TstNotificationToaster : public QObject {
  Q_OBJECT

  std::unique_ptr<QWidget> _screen;
  Messenger* _messenger = nullptr;
  NotificationsState _inbox;

  NotificationToaster::MessengerLookup lookup() {
    return [this] { return _messenger; };
  }

 private slots:
  void initTestCase() { registerTazraFonts(); }
  void init() {
    _screen = std::make_unique<QWidget>();
    _screen->resize(480, 800);
    _messenger = new Messenger(_screen.get());
    _screen->show();
    _inbox.clearLastLive();
  }
  void cleanup() { _screen.reset(); }

  // Taken at once, shown after the frame, right-aligned for the standard four seconds, replacing what
  // was shown.
  void announcesAfterTheFrame() {
    NotificationToaster toaster(&_inbox, nullptr, lookup());
    _messenger->showNotice(QStringLiteral("قديم"));
    QVERIFY(_inbox.handle(push(1, QStringLiteral("بطولة جديدة"))));
    QVERIFY(!_inbox.lastLive());
    QCOMPARE(_messenger->currentText(), QStringLiteral("قديم"));
    QTRY_COMPARE(_messenger->currentText(), QStringLiteral("🔔 بطولة جديدة"));
    QVERIFY(_messenger->isShowing());
    QCOMPARE(_messenger->currentAlignment(), Qt::AlignRight | Qt::AlignAbsolute);
    QCOMPARE(Messenger::kDefaultDurationMs, 4000);
  }

  void twoPushesInOneFrameLeaveTheSecond() {
    NotificationToaster toaster(&_inbox, nullptr, lookup());
    QSignalSpy shown(_messenger, &Messenger::noticeShown);
    QVERIFY(_inbox.handle(push(1, QStringLiteral("الأول"))));
    QVERIFY(_inbox.handle(push(2, QStringLiteral("الثاني"))));
    QCOMPARE(shown.count(), 0);
    QTRY_COMPARE(shown.count(), 2);
    QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("🔔 الأول"));
    QCOMPARE(_messenger->currentText(), QStringLiteral("🔔 الثاني"));
    QVERIFY(_messenger->isShowing());
  }

  // A snapshot or marking read is no push: nothing is announced.
  void otherChangesAnnounceNothing() {
    NotificationToaster toaster(&_inbox, nullptr, lookup());
    QSignalSpy shown(_messenger, &Messenger::noticeShown);
    QVERIFY(
        _inbox.handle(QJsonObject{{"type", "notifications"}, {"notifications", QJsonArray{push(3, "x")}}}));
    _inbox.markAllReadLocal();
    QTest::qWait(20);
    QCOMPARE(shown.count(), 0);
  }

  // Gone before its delayed notice runs, or before the push: nothing shown, and a later toaster still
  // finds the unannounced push.
  void destroyedToasterStopsListening() {
    QSignalSpy shown(_messenger, &Messenger::noticeShown);
    {
      NotificationToaster toaster(&_inbox, nullptr, lookup());
      QVERIFY(_inbox.handle(push(1, QStringLiteral("قبل"))));
    }
    QVERIFY(_inbox.handle(push(2, QStringLiteral("بعد"))));
    QTest::qWait(20);
    QCOMPARE(shown.count(), 0);
    QVERIFY(_inbox.lastLive());
  }

  // The notice area is looked up when the notice is due; with none (the app not built yet) the push is
  // dropped quietly.
  void noNoticeAreaIsHarmless() {
    NotificationToaster toaster(&_inbox, nullptr, [] { return static_cast<Messenger*>(nullptr); });
    QVERIFY(_inbox.handle(push(1, QStringLiteral("لا أحد"))));
    QTest::qWait(20);
    QVERIFY(!_inbox.lastLive());
  }

  // The app shell creates one toaster on the process's session: a push shows over its screens through
  // rootMessengerKey().
  void appShellAnnouncesTheSessionsPushes() {
    TazraApp app([] { return new QWidget; });
    app.resize(480, 800);
    app.show();
    QVERIFY(app.toaster());
    QCOMPARE(rootMessengerKey().currentState(), app.messenger());
    QVERIFY(AppSession::instance().notifications().handle(push(77, QStringLiteral("هدية من مريم"))));
    QTRY_COMPARE(app.messenger()->currentText(), QStringLiteral("🔔 هدية من مريم"));
    QVERIFY(app.messenger()->isVisible());
  }
};

QTEST_MAIN(TstNotificationToaster)
#include "tst_notification_toaster.moc"
