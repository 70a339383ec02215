// The connections on their I/O threads: the limits that refuse a connection with a close code, the bound on
// what waits to be sent to a peer that does not read, and many players over two threads with nothing lost.
#include <QFile>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

#include "server_fixture.h"

namespace {

qint64 rssKb() {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

}  // namespace

class TstServerTransport : public QObject {
  Q_OBJECT

  QString guestId() { return QString("g_io_%1_%2").arg(QCoreApplication::applicationPid()).arg(++_guest); }
  int _guest = 0;

 private slots:
  // Three connections at once against a limit that lets one or two in: the others are refused with the
  // limit's code and reason, the ones let in are served, and a refused connection holds no place.
  void limitsRefuseWithCode_data() {
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("admitted");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("total") << "max-connections" << 2 << int(ServerHub::kCloseServerFull) << "server full";
    QTest::newRow("new per second") << "new-conns-per-second" << 1 << int(ServerHub::kCloseTooManyNew)
                                    << "too many new connections from this address";
    QTest::newRow("open per address") << "conns-per-addr" << 2 << int(ServerHub::kCloseTooManyConnections)
                                      << "too many connections from this address";
  }
  void limitsRefuseWithCode() {
    QFETCH(QString, limit);
    QFETCH(int, admitted);
    QFETCH(int, code);
    QFETCH(QString, reason);
    TestServer server;
    server.cfg.threads = 2;
    if (limit == "max-connections") server.cfg.maxConnections = admitted;
    if (limit == "new-conns-per-second") server.cfg.newConnsPerSecond = admitted;
    if (limit == "conns-per-addr") server.cfg.connsPerAddr = admitted;
    QVERIFY(server.start());

    // All three handshakes in flight together: within a second, whatever the machine's load.
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<TestClient>());
    int opened = 0;
    for (auto& c : clients) c->begin(server.port());
    for (auto& c : clients) {
      // A refused client sees the close frame, maybe already; an admitted one is greeted.
      const QString id = c->waitOpen() ? c->hello(guestId(), "Player") : QString();
      if (!id.isEmpty()) {
        ++opened;
        continue;
      }
      QVERIFY(c->waitClosed());
      QCOMPARE(c->closeCode(), code);
      QCOMPARE(c->closeReason(), reason);
    }
    QCOMPARE(opened, admitted);

    if (limit == "new-conns-per-second") return;
    // A place freed by a player who leaves is taken by the next; the refused ones took none.
    for (auto& c : clients)
      if (c->isOpen()) {
        c->close();
        QVERIFY(c->waitClosed());
        break;
      }
    QTRY_COMPARE_WITH_TIMEOUT(server.hub().connectionCount(), admitted - 1, 5000);
    TestClient late;
    QVERIFY(late.open(server.port()));
    QVERIFY(!late.hello(guestId(), "Late").isEmpty());
  }

  // A player that asks and never reads: what waits for it is bounded, it is dropped, and the others are
  // served as before.
  void peerThatDoesNotReadIsDropped() {
    TestServer server;
    server.cfg.threads = 2;
    server.cfg.sendQueueKb = 16;
    // Without this the kernel's buffers would take megabytes before anything waits in the server.
    server.cfg.socketSendBuffer = 4096;
    server.cfg.rateBurst = 1000000;
    server.cfg.ratePerSecond = 1000000;
    QVERIFY(server.start());
    const quint16 port = server.port();
    const QString silentGuest = guestId();

    // The silent player runs on a thread of its own that stops handling events once it has asked: its socket
    // is never read again.
    std::atomic<bool> asked{false};
    QString silentId;
    QSemaphore release;
    std::unique_ptr<QThread> silent(QThread::create([&] {
      TestClient c;
      if (c.open(port)) silentId = c.hello(silentGuest, "Silent");
      // Each profile carries the whole catalogue: hundreds of them are far more than the queue allows.
      const QJsonObject again{{"type", "get_profile"}};
      for (int batch = 0; batch < 40 && !silentId.isEmpty(); ++batch) {
        for (int i = 0; i < 20; ++i) c.send(again);
        c.flush();
        QThread::msleep(10);
      }
      asked = true;
      release.acquire();
    }));
    const qint64 before = rssKb();
    silent->start();
    // The thread ends however the test ends.
    const auto ending = qScopeGuard([&] {
      release.release();
      silent->wait();
    });
    QTRY_VERIFY_WITH_TIMEOUT(asked.load(), 60000);
    QVERIFY(!silentId.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!server.hub().online(silentId), 30000);
    const qint64 grown = rssKb() - before;
    qInfo("the server process grew by %lld KiB while the silent player asked", grown);
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer keeps freed memory in quarantine, so the process size says nothing there.
    QVERIFY2(grown < 64 * 1024, qPrintable(QString::number(grown)));
#endif

    TestClient other;
    QVERIFY(other.open(port));
    QVERIFY(!other.hello(guestId(), "Other").isEmpty());
  }

  // Many players at once over two I/O threads, every game moving together: every move reaches both seats
  // once, in order, and the server's position agrees with both.
  void manyPlayersOverTwoThreads() {
    TestServer server;
    server.cfg.threads = 2;
    // No game may end by its clock or a grace period while a hundred others are read in turn.
    server.cfg.graceMs = 30000;
    server.cfg.moveSecondMs = 1000;
    QVERIFY(server.start());
    constexpr int kGames = 100;
    constexpr int kPlies = 6;
    std::vector<std::unique_ptr<TestClient>> clients;
    std::vector<std::unique_ptr<Seat>> seats;
    QSet<int> loops;
    for (int g = 0; g < kGames; ++g) {
      auto a = std::make_unique<TestClient>(), b = std::make_unique<TestClient>();
      QVERIFY(a->open(server.port()) && b->open(server.port()));
      QVERIFY(!a->hello(guestId(), "A").isEmpty() && !b->hello(guestId(), "B").isEmpty());
      auto sa = std::make_unique<Seat>(), sb = std::make_unique<Seat>();
      QVERIFY(meetFriendly(*a, *b, *sa, *sb));
      loops << server.hub().online(a->publicId)->loop << server.hub().online(b->publicId)->loop;
      clients.push_back(std::move(a));
      clients.push_back(std::move(b));
      seats.push_back(std::move(sa));
      seats.push_back(std::move(sb));
    }
    QCOMPARE(loops, (QSet<int>{0, 1}));

    QRandomGenerator rng(19);
    for (int ply = 0; ply < kPlies; ++ply) {
      for (int g = 0; g < kGames; ++g) {
        Seat& a = *seats[size_t(2 * g)];
        Seat& b = *seats[size_t(2 * g + 1)];
        Seat& mover = a.ctl.state.currentPlayer == a.me ? a : b;
        const QJsonObject mv = randomLegalMove(mover.ctl.state, rng);
        QVERIFY(!mv.isEmpty());
        mover.client->send({{"type", "move"}, {"move", mv}});
      }
      for (auto& s : seats) QVERIFY(readTurn(*s));
    }
    // One more round trip: whatever the server sent before its answer is in the inbox by then.
    for (auto& s : seats) {
      s->client->send({{"type", "get_state"}});
      const QJsonObject state = s->client->waitFor("state");
      QVERIFY(!state.isEmpty());
      for (const QJsonObject& m : std::as_const(s->client->inbox()))
        QVERIFY2(m.value("type").toString() != "move_applied", "a move arrived twice");
      const auto board =
          GameState::fromBoardJson(state.value("board"), state.value("currentPlayer").toInt(1));
      QVERIFY(board);
      QVERIFY(*board == s->ctl.state);
    }
  }
};

QTEST_GUILESS_MAIN(TstServerTransport)
#include "tst_server_transport.moc"
