// The bell: its badge follows the inbox on every change and is drawn where it says; pressing it opens the
// inbox popup, following actions only outside a game; the home screen and the game's title bar carry it.
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include "app.h"
#include "home_test_support.h"
#include "models/game_config.h"
#include "screens/game/game_screen.h"
#include "screens/home/home_screen.h"
#include "screens/notifications/notification_bell.h"
#include "screens/notifications/notifications_popup.h"
#include "services/notifications_state.h"
#include "services/sound_service.h"
#include "theme.h"

namespace {

QJsonObject snapshot(int unread) {
  return {{"type", "notifications"}, {"notifications", QJsonArray()}, {"unread", unread}};
}

QJsonObject push(qint64 id) {
  return {{"type", "notification"}, {"id", id}, {"title", QStringLiteral("إشعار")}};
}

// Pixels of the badge's red in the picture of the bell.
int badgePixels(NotificationBell& bell) {
  const QImage img = bell.grab().toImage();
  const QColor red = QColor::fromRgba(NotificationBell::kBadgeColor);
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (qAbs(c.red() - red.red()) < 12 && qAbs(c.green() - red.green()) < 12 &&
          qAbs(c.blue() - red.blue()) < 12)
        ++n;
    }
  return n;
}

}  // namespace

class TstNotificationBell : public QObject {
  Q_OBJECT
  QTemporaryDir _dir;

 private slots:
  void initTestCase() {
    QVERIFY(_dir.isValid());
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("shared.ini"))));
    registerTazraFonts();
  }

  void badgeFollowsTheCount_data() {
    QTest::addColumn<int>("unread");
    QTest::addColumn<QString>("badge");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("one") << 1 << "1";
    QTest::newRow("nine") << 9 << "9";
    QTest::newRow("ten") << 10 << "9+";
    QTest::newRow("twelve") << 12 << "9+";
  }

  // The count arrives after the bell is built: the badge text and its red pill follow, and go away again
  // once everything is read.
  void badgeFollowsTheCount() {
    QFETCH(int, unread);
    QFETCH(QString, badge);
    NotificationsState inbox;
    NotificationBell bell(argb(TazraPalette::lightGold), false, &inbox);
    bell.resize(48, 48);
    QVERIFY(bell.badgeText().isEmpty());
    QCOMPARE(badgePixels(bell), 0);

    QVERIFY(inbox.handle(snapshot(unread)));
    QCOMPARE(bell.badgeText(), badge);
    QCOMPARE(bell.badgeRect().isEmpty(), badge.isEmpty());
    if (badge.isEmpty()) {
      QCOMPARE(badgePixels(bell), 0);
    } else {
      QVERIFY(badgePixels(bell) > 20);
      // At the upper corner, inside the button.
      QVERIFY(bell.rect().contains(bell.badgeRect().toRect()));
      QVERIFY(bell.badgeRect().center().y() < bell.height() / 2.0);
    }

    inbox.markAllReadLocal();
    QVERIFY(bell.badgeText().isEmpty());
    QCOMPARE(badgePixels(bell), 0);
  }

  void pushesRaiseTheBadge() {
    NotificationsState inbox;
    NotificationBell bell(argb(TazraPalette::sand), true, &inbox);
    QCOMPARE(bell.toolTip(), QStringLiteral("الإشعارات"));
    for (int id = 1; id <= 9; ++id) QVERIFY(inbox.handle(push(id)));
    QCOMPARE(bell.badgeText(), QStringLiteral("9"));
    QVERIFY(inbox.handle(push(10)));
    QCOMPARE(bell.badgeText(), QStringLiteral("9+"));
  }

  void pressingOpensThePopup_data() {
    QTest::addColumn<bool>("inGame");
    QTest::newRow("home: actions followed") << false;
    QTest::newRow("in a game: actions off") << true;
  }

  // The popup opens over the bell's window with the badge cleared at once; a bell inside a game opens it
  // with its actions switched off.
  void pressingOpensThePopup() {
    QFETCH(bool, inGame);
    NotificationsState inbox;
    QVERIFY(inbox.handle(snapshot(4)));
    QWidget window;
    window.resize(480, 800);
    auto* bell = new NotificationBell(argb(TazraPalette::lightGold), inGame, &inbox, &window);
    bell->setGeometry(10, 10, 48, 48);
    window.show();
    QTest::mouseClick(bell, Qt::LeftButton);
    auto* popup = window.findChild<NotificationsPopup*>();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->followsActions(), !inGame);
    QCOMPARE(inbox.unread(), 0);
    QVERIFY(bell->badgeText().isEmpty());
  }

  void homeLayouts_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << QSize(480, 820);
    QTest::newRow("desktop") << QSize(1280, 720);
  }

  // Both home layouts carry one live bell on the session's inbox, actions followed.
  void homeLayouts() {
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const PreferenceStore store = PreferenceStore::file(dir.filePath("prefs.ini"));
    store.write({{QStringLiteral("tazra_entered"), QVariant(true)},
                 {QStringLiteral("tazra_player_gender"), QVariant(QStringLiteral("female"))}});
    auto session = offlineSession(store);
    bool started = false;
    session->start([&] { started = true; });
    QTRY_VERIFY_WITH_TIMEOUT(started, 10000);
    HomeScreen* home = nullptr;
    TazraApp app([&] { return home = new HomeScreen(session.get()); });
    app.resize(size);
    app.show();
    QCoreApplication::processEvents();
    QVERIFY(home);
    QTRY_COMPARE(home->isDesktop(), size.width() >= 900);
    const auto bells = home->findChildren<NotificationBell*>();
    QCOMPARE(bells.size(), 1);
    NotificationBell* bell = bells.first();
    QVERIFY(bell->isVisible());
    QVERIFY(!bell->inGame());
    QCOMPARE(bell->state(), &session->notifications());
    QVERIFY(session->notifications().handle(snapshot(3)));
    QCOMPARE(bell->badgeText(), QStringLiteral("3"));
  }

  // The game's title bar carries the bell with the in-game flag set, counting the screen's inbox.
  void gameTitleBarHasTheInGameBell() {
    QTemporaryDir dir;
    SoundService sound(PreferenceStore::file(dir.filePath("prefs.ini")));
    NotificationsState inbox;
    QVERIFY(inbox.handle(snapshot(12)));
    GameScreenEnv env;
    env.sound = &sound;
    env.notifications = &inbox;
    env.identity = [] { return std::optional<Identity>(Identity{}); };
    GameScreen screen(GameConfig::twoPlayers(), env);
    screen.resize(480, 820);
    screen.show();
    auto* bell = screen.findChild<NotificationBell*>(QStringLiteral("bell"));
    QVERIFY(bell);
    QCOMPARE(bell, screen.bell());
    QVERIFY(bell->inGame());
    QCOMPARE(bell->badgeText(), QStringLiteral("9+"));
    QVERIFY(bell->isVisible());
    QVERIFY(!bell->geometry().isEmpty());
  }
};

QTEST_MAIN(TstNotificationBell)
#include "tst_notification_bell.moc"
