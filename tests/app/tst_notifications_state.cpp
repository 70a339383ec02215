// The inbox mirror: snapshots, pushes, the unread count, marking read, and the record's derived texts.
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include "services/notifications_state.h"

namespace {
// Invalid or non-object JSON gives an empty object, so each call here relies on well-formed
// literals.
QJsonObject msg(const char* json) {
  return QJsonDocument::fromJson(QByteArray(json)).object();
}
}  // namespace

class TstNotificationsState : public QObject {
  Q_OBJECT

 private slots:
  // An empty object still yields a record with defaults. A string id or a fractional createdAt
  // rejects the whole record. A non-boolean read is accepted but leaves the record unread.
  void recordDefaults() {
    const auto n = AppNotification::fromJson(QJsonObject());
    QVERIFY(n);
    QCOMPARE(n->kind, QStringLiteral("announcement"));
    QCOMPARE(n->id, qint64(0));
    QVERIFY(!n->action);
    QVERIFY(!n->read);
    QVERIFY(!AppNotification::fromJson(msg(R"({"id":"1"})")));
    QVERIFY(!AppNotification::fromJson(msg(R"({"createdAt":1.5})")));
    QVERIFY(!AppNotification::fromJson(msg(R"({"read":"true"})"))->read);
  }

  // Example from the third row: the count "7" is a string, so it is ignored and the one unread
  // item is counted instead, giving 1.
  void snapshotCount_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("unread");
    QTest::newRow("server count wins")
        << R"({"notifications":[{"id":1},{"id":2,"read":true}],"unread":5})" << 2 << 5;
    QTest::newRow("missing count is counted")
        << R"({"notifications":[{"id":1},{"id":2,"read":true},{"id":3}]})" << 3 << 2;
    QTest::newRow("count that is not an integer is counted")
        << R"({"notifications":[{"id":1}],"unread":"7"})" << 1 << 1;
    QTest::newRow("not a list gives an empty inbox") << R"({"notifications":{},"unread":0})" << 0 << 0;
    QTest::newRow("non-object elements skipped") << R"({"notifications":[3,{"id":4},"x"]})" << 1 << 1;
  }

  // The type key is added here so each row holds only the payload. Every row must be accepted and
  // emit changed exactly once. No snapshot sets a live notification; only a single push does that.
  void snapshotCount() {
    QFETCH(QString, json);
    QFETCH(int, items);
    QFETCH(int, unread);
    NotificationsState s;
    QSignalSpy changed(&s, &NotificationsState::changed);
    QJsonObject m = QJsonDocument::fromJson(json.toUtf8()).object();
    m.insert("type", "notifications");
    QVERIFY(s.handle(m));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(s.items().size(), items);
    QCOMPARE(s.unread(), unread);
    QVERIFY(!s.lastLive());
  }

  // Trace: the snapshot gives [2, 1] with a server count of 0. Pushing id 3 puts it in front,
  // raises unread to 1 and makes it the live one. Pushing id 2 again removes the old copy and puts
  // the new one in front, giving [2, 3, 1], and unread becomes 2. Clearing the live notification
  // emits no change.
  void pushGoesToTheFrontWithoutDuplicates() {
    NotificationsState s;
    QVERIFY(s.handle(
        msg(R"({"type":"notifications","notifications":[{"id":2,"title":"old"},{"id":1}],"unread":0})")));
    QVERIFY(s.handle(msg(R"({"type":"notification","id":3,"kind":"gift","title":"هدية"})")));
    QCOMPARE(s.items().size(), 3);
    QCOMPARE(s.items().first().id, qint64(3));
    QCOMPARE(s.unread(), 1);
    QCOMPARE(s.lastLive()->title, QStringLiteral("هدية"));
    // The same id again replaces the old copy but still counts.
    QVERIFY(s.handle(msg(R"({"type":"notification","id":2,"title":"new"})")));
    QCOMPARE(s.items().size(), 3);
    QCOMPARE(s.items().first().title, QStringLiteral("new"));
    QCOMPARE(s.items().at(1).id, qint64(3));
    QCOMPARE(s.unread(), 2);
    QSignalSpy changed(&s, &NotificationsState::changed);
    s.clearLastLive();
    QVERIFY(!s.lastLive());
    QCOMPARE(changed.count(), 0);
  }

  // A snapshot with a single bad element (the string id "6") is rejected whole, not applied in
  // part. A push with a text createdAt and an unknown type are refused too. None of them emits
  // changed or alters the items, the count or the live notification.
  void malformedMessagesLeaveTheInbox() {
    NotificationsState s;
    QVERIFY(s.handle(msg(R"({"type":"notifications","notifications":[{"id":1}],"unread":1})")));
    QSignalSpy changed(&s, &NotificationsState::changed);
    QVERIFY(!s.handle(msg(R"({"type":"notifications","notifications":[{"id":5},{"id":"6"}]})")));
    QVERIFY(!s.handle(msg(R"({"type":"notification","id":7,"createdAt":"now"})")));
    QVERIFY(!s.handle(msg(R"({"type":"profile"})")));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(s.items().size(), 1);
    QCOMPARE(s.unread(), 1);
    QVERIFY(!s.lastLive());
  }

  // With no server count, the snapshot counts two unread. Marking all read locally zeroes that
  // count, flags each item and emits one signal.
  void markAllRead() {
    NotificationsState s;
    QVERIFY(s.handle(msg(R"({"type":"notifications","notifications":[{"id":1},{"id":2}]})")));
    QSignalSpy changed(&s, &NotificationsState::changed);
    s.markAllReadLocal();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(s.unread(), 0);
    for (const AppNotification& n : s.items()) QVERIFY(n.read);
  }

  // Zero gives empty text, and any count above nine collapses to "9+".
  void badge_data() {
    QTest::addColumn<int>("unread");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "";
    QTest::newRow("nine") << 9 << "9";
    QTest::newRow("ten") << 10 << "9+";
    QTest::newRow("twelve") << 12 << "9+";
  }

  void badge() {
    QFETCH(int, unread);
    QFETCH(QString, text);
    QCOMPARE(NotificationsState::badgeText(unread), text);
  }

  // Only "tournament:" followed by digits yields an id. The empty optional is compared as -1.
  void actions_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<qint64>("tournament");  // -1: nothing to open
    QTest::newRow("tournament 42") << "tournament:42" << qint64(42);
    QTest::newRow("letters") << "tournament:abc" << qint64(-1);
    QTest::newRow("nothing after the colon") << "tournament:" << qint64(-1);
    QTest::newRow("other action") << "store:1" << qint64(-1);
  }

  void actions() {
    QFETCH(QString, action);
    QFETCH(qint64, tournament);
    AppNotification n;
    n.action = action;
    QCOMPARE(n.tournamentId().value_or(-1), tournament);
  }

  // The age comes from the difference in milliseconds from createdAt, rounded down to whole units.
  // For example, 90 minutes reads as 1 hour, and 3 days plus 5 ms reads as 3 days.
  void age_data() {
    QTest::addColumn<qint64>("ago");
    QTest::addColumn<QString>("text");
    QTest::newRow("30 seconds") << qint64(30'000) << "الآن";
    QTest::newRow("5 minutes") << qint64(5 * 60'000) << "منذ 5 دقيقة";
    QTest::newRow("90 minutes") << qint64(90 * 60'000) << "منذ 1 ساعة";
    QTest::newRow("3 days") << qint64(3 * 86'400'000LL + 5) << "منذ 3 يوماً";
  }

  void age() {
    QFETCH(qint64, ago);
    QFETCH(QString, text);
    AppNotification n;
    n.createdAt = 1'700'000'000'000LL;
    QCOMPARE(n.ageText(n.createdAt + ago), text);
  }

  // Known kinds get their own icon and colour; an unknown kind falls back to the campaign icon.
  void kindLook() {
    AppNotification n;
    n.kind = "tournament_won";
    QCOMPARE(n.kindIcon(), QStringLiteral("emoji_events"));
    n.kind = "gift";
    QCOMPARE(n.kindColor(), QRgb(0xFF7AC47A));
    n.kind = "maintenance";
    QCOMPARE(n.kindColor(), QRgb(0xFFCDBE9E));
    n.kind = "whatever";
    QCOMPARE(n.kindIcon(), QStringLiteral("campaign"));
  }
};

// Runs without a widget application, since only signals and plain values are checked.
QTEST_GUILESS_MAIN(TstNotificationsState)
#include "tst_notifications_state.moc"
