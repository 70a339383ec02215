// The pauses between reconnection attempts: doubling up to the longest, each shortened by a random share
// of at most half, and back to the first once the server has answered.
#include <QtTest>

#include "services/reconnect_backoff.h"

class TstReconnectBackoff : public QObject {
  Q_OBJECT

 private slots:
  void pausesDoubleUpToTheLongest_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("longest");
    QTest::addColumn<QList<int>>("full");  // the undisturbed pause before each attempt
    QTest::newRow("the program's own")
        << 1000 << 30000 << QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
    QTest::newRow("shortened for tests") << 50 << 400 << QList<int>{50, 100, 200, 400, 400};
    QTest::newRow("longest below first is the first") << 500 << 100 << QList<int>{500, 500};
    QTest::newRow("nothing below a millisecond") << 0 << 3 << QList<int>{1, 2, 3, 3};
  }

  void pausesDoubleUpToTheLongest() {
    QFETCH(int, first);
    QFETCH(int, longest);
    QFETCH(QList<int>, full);
    ReconnectBackoff b;
    b.setDelays(first, longest);
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < full.size(); ++i) {
        QCOMPARE(b.full(), full.at(i));
        const int pause = b.next();
        QVERIFY2(pause >= full.at(i) / 2 && pause <= full.at(i),
                 qPrintable(QStringLiteral("attempt %1: %2 ms").arg(i).arg(pause)));
      }
      b.reset();  // the server answered: the same climb again
    }
  }

  // A long outage never overflows the doubling, and the pauses stay spread rather than all alike.
  void longOutageStaysAtTheLongestWithJitter() {
    ReconnectBackoff b;
    QSet<int> seen;
    for (int i = 0; i < 1000; ++i) {
      const int pause = b.next();
      QVERIFY(pause >= ReconnectBackoff::kFirstMs / 2 && pause <= ReconnectBackoff::kLongestMs);
      if (i >= 100) seen.insert(pause);
    }
    QCOMPARE(b.full(), ReconnectBackoff::kLongestMs);
    QVERIFY2(seen.size() > 100, "no jitter at the longest pause");
    QVERIFY(*std::min_element(seen.begin(), seen.end()) >= ReconnectBackoff::kLongestMs / 2);
  }
};

QTEST_GUILESS_MAIN(TstReconnectBackoff)
#include "tst_reconnect_backoff.moc"
