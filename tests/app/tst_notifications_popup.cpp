// The inbox popup: its size and anchor, the list following the inbox, the cards, which taps follow an
// action, the ways it closes, and what it tells a real tazra_server (the badge stays cleared once the
// server has answered).
#include <QAbstractButton>
#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "online_test_support.h"
#include "screens/notifications/notif_card.h"
#include "screens/notifications/notifications_popup.h"
#include "services/app_session.h"
#include "services/notifications_state.h"
#include "theme.h"

using namespace online_test;

namespace {

QJsonObject item(qint64 id, const QString& kind, const QString& body = {},
                 const std::optional<QString>& action = std::nullopt) {
  QJsonObject o{{"id", id},
                {"kind", kind},
                {"title", QStringLiteral("عنوان %1").arg(id)},
                {"body", body},
                {"createdAt", QDateTime::currentMSecsSinceEpoch() - 90 * 60 * 1000}};
  if (action) o.insert("action", *action);
  return o;
}

QJsonObject snapshot(const QJsonArray& items) {
  return {{"type", "notifications"}, {"notifications", items}};
}

struct Opened {
  QWidget* context;
  qint64 id;
};

}  // namespace

class TstNotificationsPopup : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  QTemporaryDir _dir;
  int _stores = 0;
  std::unique_ptr<QWidget> _window;
  QWidget* _context = nullptr;
  NotificationsState _inbox;
  QList<Opened> _opened;

  // A popup over a plain window, with no connection behind it (the requests are dropped).
  NotificationsPopup* open(bool follow, QSize size = {480, 800}) {
    _window = std::make_unique<QWidget>();
    _window->resize(size);
    _context = new QWidget(_window.get());
    _window->show();
    auto* popup = showNotificationsPopup(_context, follow, &_inbox, &_offline);
    popup->finishAppearance();
    return popup;
  }

  OnlineService _offline;

 private slots:
  void initTestCase() {
    registerTazraFonts();
    QVERIFY(_dir.isValid());
    _offline.setServerHost(QStringLiteral("127.0.0.1:1"));
    setTournamentOpener([this](QWidget* context, qint64 id) { _opened.append({context, id}); });
  }
  void init() {
    _opened.clear();
    QVERIFY(_inbox.handle(snapshot({})));
  }
  void cleanup() { _window.reset(); }

  void panelSize_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("list");
    QTest::addColumn<QSize>("panel");
    const int header = NotificationsPopup::kHeaderHeight + 1 + NotificationsPopup::kBottomInset;
    QTest::newRow("desktop: fixed width") << QSize(1280, 720) << 200 << QSize(400, header + 200);
    QTest::newRow("420 wide is wide") << QSize(420, 800) << 100 << QSize(400, header + 100);
    QTest::newRow("419 wide: screen less 24") << QSize(419, 800) << 100 << QSize(395, header + 100);
    QTest::newRow("phone") << QSize(360, 640) << 50 << QSize(336, header + 50);
    QTest::newRow("long list: 72 % of the height") << QSize(480, 1000) << 5000 << QSize(400, 720);
  }
  void panelSize() {
    QFETCH(QSize, screen);
    QFETCH(int, list);
    QFETCH(QSize, panel);
    QCOMPARE(NotificationsPopup::panelSize(screen, list), panel);
  }

  // The panel grows from 94 % at its top-left anchor and fades in; it ends at the top-left corner of the
  // screen, laid out right to left.
  void appearsAnchoredTopLeft() {
    _window = std::make_unique<QWidget>();
    _window->resize(480, 800);
    _window->show();
    auto* popup = showNotificationsPopup(_window.get(), true, &_inbox, &_offline);
    QVERIFY(popup->appearance() < 1);
    QTRY_COMPARE(popup->appearance(), 1.0);
    const QRect panel = popup->panel()->geometry();
    QCOMPARE(panel.topLeft(), QPoint(NotificationsPopup::kMargin, NotificationsPopup::kMargin));
    QCOMPARE(panel.width(), 400);
    QVERIFY(panel.height() <= 0.72 * 800);
    QCOMPARE(popup->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(popup->geometry(), _window->rect());
  }

  // Empty inbox: the "nothing yet" line. The list then follows the inbox while the panel is open, newest
  // first, and a snapshot that empties it brings the line back.
  void listFollowsTheInbox() {
    auto* popup = open(true);
    QVERIFY(popup->showsEmptyText());
    QVERIFY(popup->cards().isEmpty());
    auto* empty = popup->findChild<QLabel*>(QStringLiteral("notificationsEmpty"));
    QVERIFY(empty && empty->isVisible());
    QCOMPARE(empty->text(), QStringLiteral("لا إشعارات بعد."));
    const int emptyHeight = popup->panel()->height();

    QJsonObject pushed = item(9, "gift");
    pushed.insert("type", "notification");
    QVERIFY(_inbox.handle(snapshot({item(2, "update"), item(1, "maintenance")})));
    QVERIFY(_inbox.handle(pushed));
    QVERIFY(!popup->showsEmptyText());
    QList<qint64> ids;
    for (NotifCard* card : popup->cards()) ids << card->notification().id;
    QCOMPARE(ids, QList<qint64>({9, 2, 1}));
    // 8 pixels between cards, and the panel grew to hold them.
    QCoreApplication::processEvents();
    const auto cards = popup->cards();
    QVERIFY(popup->panel()->height() > emptyHeight);
    QCOMPARE(cards[1]->geometry().top() - cards[0]->geometry().bottom() - 1, NotificationsPopup::kCardGap);

    QVERIFY(_inbox.handle(snapshot({})));
    QVERIFY(popup->showsEmptyText());
    QVERIFY(popup->cards().isEmpty());
  }

  void cardParts_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("showsBody");
    QTest::addColumn<bool>("chevron");
    QTest::newRow("title only") << QString() << QString() << false << false;
    QTest::newRow("with body") << "نص" << QString() << true << false;
    QTest::newRow("with action") << QString() << "tournament:5" << false << true;
    // Any action gets the chevron and reacts, even one the client does not follow.
    QTest::newRow("unknown action") << "نص"
                                    << "shop:1" << true << true;
  }
  void cardParts() {
    QFETCH(QString, body);
    QFETCH(QString, action);
    QFETCH(bool, showsBody);
    QFETCH(bool, chevron);
    QVERIFY(_inbox.handle(
        snapshot({item(1, "gift", body, action.isEmpty() ? std::nullopt : std::optional<QString>(action))})));
    auto* popup = open(true);
    QCOMPARE(popup->cards().size(), 1);
    NotifCard* card = popup->cards().first();
    QCOMPARE(card->showsBody(), showsBody);
    QCOMPARE(card->hasChevron(), chevron);
    QCOMPARE(card->reacts(), chevron);
    QCOMPARE(card->ageText(), QStringLiteral("منذ 1 ساعة"));
    QCOMPARE(card->cursor().shape(), chevron ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }

  void tappingACard_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("follow");
    QTest::addColumn<qint64>("opened");  // -1: nothing opened, the panel stays
    QTest::newRow("tournament 42") << "tournament:42" << true << qint64(42);
    QTest::newRow("tournament letters") << "tournament:abc" << true << qint64(-1);
    QTest::newRow("tournament, nothing after") << "tournament:" << true << qint64(-1);
    QTest::newRow("in a game") << "tournament:42" << false << qint64(-1);
    QTest::newRow("another action") << "profile:42" << true << qint64(-1);
    QTest::newRow("no action") << QString() << true << qint64(-1);
  }
  void tappingACard() {
    QFETCH(QString, action);
    QFETCH(bool, follow);
    QFETCH(qint64, opened);
    QVERIFY(_inbox.handle(snapshot(
        {item(1, "tournament_open", {}, action.isEmpty() ? std::nullopt : std::optional<QString>(action))})));
    QPointer<NotificationsPopup> popup = open(follow);
    QSignalSpy closed(popup.data(), &NotificationsPopup::closed);
    QTest::mouseClick(popup->cards().first(), Qt::LeftButton);
    if (opened < 0) {
      QVERIFY(_opened.isEmpty());
      QCOMPARE(closed.count(), 0);
      QVERIFY(popup && popup->isVisible());
    } else {
      QCOMPARE(_opened.size(), 1);
      QCOMPARE(_opened.first().id, opened);
      QCOMPARE(_opened.first().context, _context);
      QCOMPARE(closed.count(), 1);
      QTRY_VERIFY(!popup);
    }
  }

  void closing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << "button";
    QTest::newRow("escape") << "escape";
    QTest::newRow("tap outside the panel") << "outside";
  }
  void closing() {
    QFETCH(QString, how);
    QVERIFY(_inbox.handle(snapshot({item(1, "gift")})));
    QPointer<NotificationsPopup> popup = open(true);
    // A tap inside the panel, on a card without an action, leaves it open.
    QTest::mouseClick(popup->cards().first(), Qt::LeftButton);
    QTest::mouseClick(popup->panel(), Qt::LeftButton, {}, QPoint(popup->panel()->width() / 2, 20));
    QVERIFY(popup && popup->isVisible());
    if (how == "button")
      QTest::mouseClick(popup->findChild<QAbstractButton*>(QStringLiteral("notificationsClose")),
                        Qt::LeftButton);
    else if (how == "escape")
      QTest::keyClick(popup.data(), Qt::Key_Escape);
    else
      QTest::mouseClick(popup.data(), Qt::LeftButton, {}, QPoint(popup->width() - 5, popup->height() - 5));
    QTRY_VERIFY(!popup);
  }

  // Against the real server: a friend request lands in the other player's inbox as a push; opening the
  // popup clears the badge at once, and the inbox the server then sends, and any later one, has nothing
  // unread left.
  void realServerMarksTheInboxRead() {
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    RealServer server(_tls);
    QVERIFY2(server.start(), qPrintable(server.error()));
    auto session = [&] {
      auto s = std::make_unique<AppSession>(
          IdentityService(PreferenceStore::file(_dir.filePath(QStringLiteral("p%1.ini").arg(++_stores)))));
      s->online().setServerHost(server.host());
      s->online().addCaCertificates({_tls.cert});
      s->start();
      return s;
    };
    auto alice = session();
    auto bob = session();
    QTRY_VERIFY_WITH_TIMEOUT(alice->profile().loaded() && bob->profile().loaded(), 10000);

    alice->online().friendRequest(bob->profile().publicId());
    QTRY_COMPARE_WITH_TIMEOUT(bob->notifications().unread(), 1, 10000);
    QCOMPARE(bob->notifications().items().first().kind, QStringLiteral("friend_request"));

    QStringList after;
    connect(&bob->online(), &OnlineService::messages, this,
            [&](const QJsonObject& m) { after << m.value("type").toString(); });
    _window = std::make_unique<QWidget>();
    _window->resize(480, 800);
    _window->show();
    auto* popup = showNotificationsPopup(_window.get(), true, &bob->notifications(), &bob->online());
    QVERIFY(popup);
    QCOMPARE(bob->notifications().unread(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(after.contains("notifications"), 10000);
    QCOMPARE(bob->notifications().unread(), 0);
    QCOMPARE(bob->notifications().items().size(), 1);
    QVERIFY(bob->notifications().items().first().read);
    QCOMPARE(popup->cards().size(), 1);

    // The server kept it: a later inbox counts nothing unread either.
    after.clear();
    bob->online().getNotifications();
    QTRY_VERIFY_WITH_TIMEOUT(after.contains("notifications"), 10000);
    QCOMPARE(bob->notifications().unread(), 0);
  }
};

QTEST_MAIN(TstNotificationsPopup)
#include "tst_notifications_popup.moc"
