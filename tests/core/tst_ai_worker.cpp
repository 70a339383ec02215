// The background worker: answers arrive on the receiver's thread, from a private copy of the position,
// on the calling thread when no worker can start, and never to a receiver that is gone.

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <atomic>

#include "ai_bench.h"
#include "ai_worker.h"

namespace {

bool sameMove(const Move& a, const Move& b) {
  return a.fromR == b.fromR && a.fromC == b.fromC && a.toR == b.toR && a.toC == b.toC &&
         a.captured == b.captured && a.path == b.path && a.promotes == b.promotes;
}

// At easy the search stops at depth 2 long before its budget, so a seeded request has one answer.
AiRequest seededRequest(uint64_t seed) {
  return AiRequest{aiBenchSuite()[2], AiLevel::easy, 2, seed};
}

}  // namespace

class TestAiWorker : public QObject {
  Q_OBJECT

 private slots:
  void answersOnTheReceiversThread() {
    AiWorker worker;
    QSignalSpy spy(&worker, &AiWorker::moveChosen);
    QThread* answeredOn = nullptr;
    connect(&worker, &AiWorker::moveChosen, this, [&] { answeredOn = QThread::currentThread(); });
    const quint64 ticket = worker.request(seededRequest(8));
    QCOMPARE(worker.latestTicket(), ticket);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(answeredOn, QThread::currentThread());
    QCOMPARE(spy.at(0).at(0).value<quint64>(), ticket);
    const auto move = spy.at(0).at(1).value<std::optional<Move>>();
    QVERIFY(move);
    QVERIFY(sameMove(*move, *tazraAiEntry(seededRequest(8))));
    QCOMPARE(worker.pending(), 0);
  }

  void searchesOffTheCallingThread() {
    std::atomic<bool> elsewhere = false;
    QThreadPool pool;
    QObject receiver;
    bool done = false;
    // A probe job on the same pool shows where jobs run.
    QVERIFY(runAiRequest(
        seededRequest(1), &receiver, [&](std::optional<Move>) { done = true; }, &pool));
    pool.start([&] { elsewhere = QThread::currentThread() != thread(); });
    QTRY_VERIFY(done);
    pool.waitForDone();
    QVERIFY(elsewhere);
  }

  void runsOnTheCallingThreadWithoutAWorker() {
    AiWorker worker;
    worker.setThreadPool(nullptr);
    QSignalSpy spy(&worker, &AiWorker::moveChosen);
    worker.request(seededRequest(4));
    // Computed already, but handed over from the event loop like a background answer.
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE(spy.count(), 1);
    QVERIFY(sameMove(*spy.at(0).at(1).value<std::optional<Move>>(), *tazraAiEntry(seededRequest(4))));
  }

  void noMoveIsAnAnswerToo() {
    AiWorker worker;
    QSignalSpy spy(&worker, &AiWorker::moveChosen);
    GameState blocked;
    blocked.cells[squareOf(0, 1)] = 2;
    blocked.cells[squareOf(1, 1)] = 1;
    blocked.cells[squareOf(2, 1)] = 1;
    worker.request(AiRequest{blocked, AiLevel::hard, 2, 1});
    QTRY_COMPARE(spy.count(), 1);
    QVERIFY(!spy.at(0).at(1).value<std::optional<Move>>());
  }

  void theRequestKeepsItsOwnPosition() {
    AiWorker worker;
    QSignalSpy spy(&worker, &AiWorker::moveChosen);
    GameState s = GameState::initial();
    s.currentPlayer = 2;
    AiRequest request{s, AiLevel::hard, 2, 3};
    worker.request(request);
    // The caller's copies change at once; the answer is still the book reply to the initial position.
    request.state.cells.fill(0);
    s.cells.fill(0);
    QTRY_COMPARE(spy.count(), 1);
    const auto move = spy.at(0).at(1).value<std::optional<Move>>();
    QVERIFY(move);
    QCOMPARE(move->fromR, 3);
    QCOMPARE(move->fromC, 5);
  }

  void laterRequestsCarryNewerTickets() {
    AiWorker worker;
    QSignalSpy spy(&worker, &AiWorker::moveChosen);
    const quint64 first = worker.request(seededRequest(1));
    const quint64 second = worker.request(seededRequest(2));
    QVERIFY(second > first);
    QCOMPARE(worker.latestTicket(), second);
    QTRY_COMPARE(spy.count(), 2);
    // Both searches finish; only the caller decides that the first answer is late.
    QList<quint64> tickets{spy.at(0).at(0).value<quint64>(), spy.at(1).at(0).value<quint64>()};
    std::sort(tickets.begin(), tickets.end());
    QCOMPARE(tickets, (QList<quint64>{first, second}));
  }

  void aGoneReceiverGetsNothing_data() {
    QTest::addColumn<bool>("background");
    QTest::newRow("background thread") << true;
    QTest::newRow("calling thread") << false;
  }
  void aGoneReceiverGetsNothing() {
    QFETCH(bool, background);
    QThreadPool pool;
    int calls = 0;
    auto* receiver = new QObject;
    runAiRequest(
        AiRequest{aiBenchSuite()[0], AiLevel::easy, 2, 9}, receiver, [&](std::optional<Move>) { ++calls; },
        background ? &pool : nullptr);
    delete receiver;
    pool.waitForDone();
    QTest::qWait(50);
    QCOMPARE(calls, 0);
  }
};

QTEST_GUILESS_MAIN(TestAiWorker)
#include "tst_ai_worker.moc"
