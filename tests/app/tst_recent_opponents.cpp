// The recent opponents kept on the device: what a stored text decodes to (bad text never loses the
// store's other keys and never crashes), recording at the front with one entry per code, and the limit.
#include <QTemporaryDir>
#include <QtTest>

#include "services/recent_opponents.h"

Q_DECLARE_METATYPE(QList<RecentOpponent>)

class TstRecentOpponents : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  int _stores = 0;

  PreferenceStore freshStore() {
    return PreferenceStore::file(_dir.filePath(QString("prefs%1.ini").arg(++_stores)));
  }

 private slots:
  void decodesStoredText_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<RecentOpponent>>("expected");
    using L = QList<RecentOpponent>;
    QTest::newRow("empty") << QString() << L{};
    QTest::newRow("not JSON") << "[{\"publicId\":" << L{};
    QTest::newRow("an object, not a list") << R"({"publicId":"TZ-A"})" << L{};
    QTest::newRow("defaults") << R"([{"publicId":"TZ-A"}])" << L{{"TZ-A", "خصم", 0}};
    QTest::newRow("bad elements skipped")
        << R"([7,"x",null,{"name":"no code"},{"publicId":""},{"publicId":"TZ-B","name":"بدر","playedAt":5}])"
        << L{{"TZ-B", "بدر", 5}};
    QTest::newRow("a time of another type keeps the entry")
        << R"([{"publicId":"TZ-C","name":"سالم","playedAt":"soon"}])" << L{{"TZ-C", "سالم", 0}};
  }

  void decodesStoredText() {
    QFETCH(QString, stored);
    QFETCH(QList<RecentOpponent>, expected);
    const PreferenceStore store = freshStore();
    QVERIFY(store.write({{RecentOpponents::kKey, stored}, {"other_key", "kept"}}));
    QCOMPARE(RecentOpponents(store).load(), expected);
    // Recording over bad text starts a new list and leaves the other keys alone.
    QVERIFY(RecentOpponents(store).record("TZ-NEW", "ناصر", 9));
    QCOMPARE(RecentOpponents(store).load().first(), (RecentOpponent{"TZ-NEW", "ناصر", 9}));
    QCOMPARE(RecentOpponents(store).load().size(), expected.size() + 1);
    QCOMPARE(store.value("other_key").toString(), QStringLiteral("kept"));
  }

  void recordsNewestFirstOncePerCode() {
    const RecentOpponents recent(freshStore());
    QVERIFY(recent.record("TZ-AAA111", "أحمد", 1));
    QVERIFY(recent.record("TZ-BBB222", "بدر", 2));
    // The same player again, written differently: moves to the front with the new name and time.
    QVERIFY(recent.record("  tz-aaa111 ", "  أحمد الجديد ", 3));
    // A blank code records nothing; a blank name becomes "خصم".
    QVERIFY(recent.record("   ", "لا أحد", 4));
    QVERIFY(recent.record("TZ-CCC333", "  ", 5));
    const QList<RecentOpponent> expected{
        {"TZ-CCC333", "خصم", 5}, {"TZ-AAA111", "أحمد الجديد", 3}, {"TZ-BBB222", "بدر", 2}};
    QCOMPARE(recent.load(), expected);
  }

  void keepsTheTwelveNewest() {
    const RecentOpponents recent(freshStore());
    for (int i = 1; i <= 14; ++i) QVERIFY(recent.record(QString("TZ-%1").arg(i), QString::number(i), i));
    const QList<RecentOpponent> list = recent.load();
    QCOMPARE(list.size(), RecentOpponents::kMaxEntries);
    QCOMPARE(list.first().publicId, QStringLiteral("TZ-14"));
    QCOMPARE(list.last().publicId, QStringLiteral("TZ-3"));
  }
};

QTEST_GUILESS_MAIN(TstRecentOpponents)
#include "tst_recent_opponents.moc"
