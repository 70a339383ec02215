// tazra_load: opens N simulated players against a running tazra_server (or one it starts), pairs them,
// plays random legal moves and reports throughput, move round-trip times, server memory and any lost or
// doubled message. See server/README.md for the recorded figures.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "load_worker.h"

namespace {

// Port 0 means none was given, so the check in main requires either --port or --spawn. serverPid 0
// turns off memory readings.
struct Args {
  QString host = "127.0.0.1";
  int port = 0;
  QString ca;
  int games = 100;
  int seconds = 30;
  int intervalMs = 1000;
  int threads = 1;
  qint64 serverPid = 0;
  QString spawn, cert, key;
  QStringList serverArgs;  // more options for a spawned server (--server-arg X, repeated)
  int serverThreads = 0;   // --threads of a spawned server; 0 leaves its default
  int idle = 0;            // idle mode: this many greeted connections, and the server's memory for them
};

void usage() {
  std::fputs(
      "usage: tazra_load --ca CA.pem (--port P [--host H] [--server-pid PID] | --spawn tazra_server --cert C "
      "--key K)\n"
      "                  [--games N] [--seconds S] [--interval-ms MS] [--threads T] [--server-threads N]\n"
      "                  [--server-arg ARG ...]   (more options for a spawned server, one per --server-arg)\n"
      "       tazra_load ... --idle N   (N greeted connections that do nothing; prints the server's bytes "
      "per\n"
      "                                  idle connection; needs --spawn or --server-pid)\n",
      stderr);
}

// Reads the VmRSS value in kB from the Linux /proc status file: "VmRSS:   12345 kB" becomes 12345
// after mid(6), trimming and the split. The result is -1 for a pid of 0 or less, a file that
// cannot be read, or a missing line.
qint64 rssKb(qint64 pid) {
  QFile f(QString("/proc/%1/status").arg(pid));
  if (pid <= 0 || !f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

float percentile(std::vector<float>& v, double p) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5));
  std::nth_element(v.begin(), v.begin() + k, v.end());
  return v[k];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Args a;
  const QStringList args = app.arguments().mid(1);
  // Arguments are read as key-value pairs, and the loop stops before an unpaired last argument,
  // which the odd-count check below then rejects. An unknown key or a number that does not parse
  // prints the usage and returns 2.
  for (int i = 0; i + 1 < args.size(); i += 2) {
    const QString k = args[i], v = args[i + 1];
    bool ok = true;
    if (k == "--host")
      a.host = v;
    else if (k == "--port")
      a.port = v.toInt(&ok);
    else if (k == "--ca")
      a.ca = v;
    else if (k == "--games")
      a.games = v.toInt(&ok);
    else if (k == "--seconds")
      a.seconds = v.toInt(&ok);
    else if (k == "--interval-ms")
      a.intervalMs = v.toInt(&ok);
    else if (k == "--threads")
      a.threads = v.toInt(&ok);
    else if (k == "--server-pid")
      a.serverPid = v.toLongLong(&ok);
    else if (k == "--server-threads")
      a.serverThreads = v.toInt(&ok);
    else if (k == "--idle")
      a.idle = v.toInt(&ok);
    else if (k == "--spawn")
      a.spawn = v;
    else if (k == "--cert")
      a.cert = v;
    else if (k == "--key")
      a.key = v;
    else if (k == "--server-arg")
      a.serverArgs << v;
    else
      ok = false;
    if (!ok) {
      usage();
      return 2;
    }
  }
  // The interval must be at least 10 ms, and one of --port or --spawn must be given along with
  // --ca.
  if (args.size() % 2 != 0 || a.ca.isEmpty() || (a.port <= 0 && a.spawn.isEmpty()) || a.games < 1 ||
      a.threads < 1 || a.intervalMs < 10 || a.idle < 0 || a.serverThreads < 0) {
    usage();
    return 2;
  }
  // Each simulated player holds a socket, so the soft limit on open files is raised to the hard
  // limit; a failure here is ignored.
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) == 0) {
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
  }

  // The temporary directory lasts until main returns and holds the spawned server's SQLite file.
  QTemporaryDir dir;
  QProcess server;
  if (!a.spawn.isEmpty()) {
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Every simulated player comes from one address.
    QStringList serverArgs{"--listen", a.host + ":0", "--cert", a.cert, "--key", a.key, "--db",
                           "sqlite:" + dir.filePath("load.sqlite"), "--rate-burst", "200", "--conns-per-addr",
                           "1000000", "--guests-per-hour", "1000000", "--new-conns-per-second", "1000000",
                           "--max-connections", "1000000",
                           // the games still running at the end are ended at once by the stop
                           "--drain-ms", "0"};
    if (a.serverThreads > 0) serverArgs << "--threads" << QString::number(a.serverThreads);
    server.start(a.spawn, serverArgs + a.serverArgs);
    // The server has up to 15 s to write its first line of output.
    if (!server.waitForReadyRead(15000)) {
      std::fputs("tazra_load: the server did not start\n", stderr);
      return 1;
    }
    a.port = QString::fromUtf8(server.readLine()).trimmed().section(':', -1).toInt();
    a.serverPid = server.processId();
  }

  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  auto cas = ssl.caCertificates();
  // The given CA is added to the default ones so the wss handshake can verify the server's
  // certificate.
  cas += QSslCertificate::fromPath(a.ca);
  ssl.setCaCertificates(cas);

  // Idle mode rounds up to whole games: --idle 5 gives 3 games and 6 connections.
  if (a.idle > 0) a.games = (a.idle + 1) / 2;
  const int players = a.games * 2;
  // The server's memory before the first connection, once it has settled.
  QThread::msleep(a.idle > 0 ? 1000 : 0);
  const qint64 rssBefore = rssKb(a.serverPid);
  qint64 rssIdle = -1;
  // A base-36 millisecond timestamp tags this run, so guest ids differ from run to run.
  const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
  std::vector<QThread*> threads;
  std::vector<LoadWorker*> workers;
  int readyCount = 0, doneCount = 0;
  QElapsedTimer clock;
  clock.start();
  qint64 readyAt = -1, stopAt = -1;
  for (int t = 0; t < a.threads; ++t) {
    LoadOptions o;
    o.url = QUrl(QString("wss://%1:%2/tazra-ws").arg(a.host).arg(a.port));
    o.ssl = ssl;
    // Whole games per worker, so both players of a game usually sit in the same thread.
    const int gamesHere = a.games / a.threads + (t < a.games % a.threads ? 1 : 0);
    o.players = gamesHere * 2;
    // Spacing each thread's range by players / threads + 2 keeps the ranges apart. With 7 games
    // over 3 threads the stride is 14 / 3 + 2 = 6, so thread 0 uses 0–5, thread 1 uses 6–9 and
    // thread 2 uses 12–15.
    o.firstIndex = t * (players / a.threads + 2);
    o.runTag = tag;
    o.moveIntervalMs = a.intervalMs;
    o.idle = a.idle > 0;
    auto* w = new LoadWorker(o);
    auto* th = new QThread;
    w->moveToThread(th);
    QObject::connect(th, &QThread::started, w, &LoadWorker::begin);
    // Runs in the main thread; the measured window opens when the last worker reports ready.
    QObject::connect(w, &LoadWorker::ready, &app, [&] {
      if (++readyCount == a.threads) {
        readyAt = clock.elapsed();
        std::printf("all %d players greeted and queued after %.1f s\n", players, readyAt / 1000.0);
        std::fflush(stdout);
        if (a.idle > 0) {
          // Idle: let the server settle, read its memory, and stop.
          QTimer::singleShot(2000, &app, [&] {
            rssIdle = rssKb(a.serverPid);
            stopAt = clock.elapsed();
            for (LoadWorker* wk : workers) QMetaObject::invokeMethod(wk, "finish", Qt::QueuedConnection);
          });
          return;
        }
        // finish is queued so it runs in each worker's own thread, where its sockets live.
        QTimer::singleShot(a.seconds * 1000, &app, [&] {
          stopAt = clock.elapsed();
          for (LoadWorker* wk : workers) QMetaObject::invokeMethod(wk, "finish", Qt::QueuedConnection);
        });
      }
    });
    // The event loop ends only after every worker has emitted done.
    QObject::connect(w, &LoadWorker::done, &app, [&] {
      if (++doneCount == a.threads) app.quit();
    });
    workers.push_back(w);
    threads.push_back(th);
    th->start();
  }
  // Give up if the players cannot all get in.
  QTimer::singleShot(180000, &app, [&] {
    if (readyAt < 0) {
      std::fputs("tazra_load: not every player got in within 180 s\n", stderr);
      for (LoadWorker* wk : workers) QMetaObject::invokeMethod(wk, "finish", Qt::QueuedConnection);
    }
  });
  qint64 peakRss = 0;
  QTimer rssTimer;
  // Memory is sampled every 500 ms; a reading of -1 cannot lower the peak.
  QObject::connect(&rssTimer, &QTimer::timeout, [&] { peakRss = std::max(peakRss, rssKb(a.serverPid)); });
  rssTimer.start(500);
  app.exec();

  LoadStats total;
  for (size_t i = 0; i < workers.size(); ++i) {
    LoadWorker* w = workers[i];
    // The worker's sockets live in its thread, so the worker is read and freed there.
    QMetaObject::invokeMethod(
        w, [&total, w] { total.merge(w->stats); }, Qt::BlockingQueuedConnection);
    w->deleteLater();
    threads[i]->quit();
    threads[i]->wait();
  }
  // The window is zero when the players never all got in or no stop was recorded, and moves per
  // second is then reported as 0.
  const double window = readyAt < 0 || stopAt < 0 ? 0 : (stopAt - readyAt) / 1000.0;
  std::printf("players %d (connected %lld, greeted %lld), games started %lld, finished %lld\n", players,
              total.connected, total.greeted, total.gamesStarted, total.gamesFinished);
  std::printf("moves sent %lld, confirmed %lld, opponent moves seen %lld; %.0f moves/s over %.1f s\n",
              total.movesSent, total.echoes, total.opponentMoves, window > 0 ? total.echoes / window : 0,
              window);
  std::printf("move round trip: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", percentile(total.rttMs, 0.5),
              percentile(total.rttMs, 0.99),
              total.rttMs.empty() ? 0.0 : *std::max_element(total.rttMs.begin(), total.rttMs.end()));
  std::printf("lost or doubled: unanswered %lld, out-of-sequence %lld, invalid %lld, disconnects %lld\n",
              total.unanswered, total.desync, total.invalid, total.disconnects);
  if (a.serverPid > 0) std::printf("server memory: peak RSS %.1f MiB\n", peakRss / 1024.0);
  // The change in kB is converted to bytes and divided by the connections: a rise of 10,240 kB
  // over 1000 players gives about 10,486 bytes each.
  if (a.idle > 0 && rssBefore > 0 && rssIdle > 0)
    std::printf(
        "idle: %d connections greeted; server RSS %.1f MiB before, %.1f MiB with them: %.0f bytes each\n",
        players, rssBefore / 1024.0, rssIdle / 1024.0, double(rssIdle - rssBefore) * 1024.0 / players);
  for (QThread* t : threads) delete t;
  if (server.state() != QProcess::NotRunning) {
    // The stop ends every game still running and records its result before the server exits.
    QElapsedTimer stopping;
    stopping.start();
    server.terminate();
    // After terminate, the server gets up to 120 s to end its games and exit.
    const bool exited = server.waitForFinished(120000);
    if (exited && server.exitStatus() == QProcess::NormalExit)
      std::printf("server stopped with exit code %d in %.1f s\n", server.exitCode(),
                  stopping.elapsed() / 1000.0);
    else
      std::printf("server did not stop cleanly\n");
  }
  // Disconnects do not fail the run; only unanswered, desynced or invalid moves make the exit code
  // 1.
  const bool clean = total.unanswered == 0 && total.desync == 0 && total.invalid == 0;
  return clean ? 0 : 1;
}
