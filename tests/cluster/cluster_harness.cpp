/*
 * Runs a throw-away cluster for tests and tears it down. start() goes strictly in order: it checks
 * that the programs exist and that the test certificate is present, then brings up PostgreSQL and
 * a fresh database, Redis, each node, and finally HAProxy. Each later step needs the ports or
 * addresses the earlier ones produced. Redis and the balancer get ports picked in advance with
 * freePort(). Each node picks its own port, which is read back from the node's output. All
 * processes write their data under the one temporary directory _dir, and the destructor stops them
 * in the reverse order.
 */
#include "cluster_harness.h"

#include <signal.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include "server_fixture.h"

namespace {

// Binding to port 0 lets the OS choose a free port; the probe closes when it goes out of scope, so
// the child can then bind the number returned.
quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// True once a loopback TCP connect completes within 500 ms; used to poll until HAProxy is
// listening.
bool accepts(quint16 port) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  return s.waitForConnected(500);
}

// Null or already-exited processes return at once, so the destructor can call this on nodes that
// never started. Otherwise it asks with terminate(), waits 5 s, and only then kills.
void stop(QProcess* p) {
  if (!p || p->state() == QProcess::NotRunning) return;
  p->terminate();
  if (!p->waitForFinished(5000)) {
    p->kill();
    p->waitForFinished(5000);
  }
}

}  // namespace

// The balancer goes first, then the nodes, then Redis; _pg and _dir are destroyed after this body
// by their own destructors.
ClusterHarness::~ClusterHarness() {
  stop(_lb.get());
  for (Node& n : _nodes) stop(n.proc.get());
  stop(_redis.get());
}

bool ClusterHarness::startRedisOnly(QString* why, bool* missing) {
  *missing = false;
  for (const char* program : {"redis-server", "redis-cli"}) {
    if (QStandardPaths::findExecutable(program).isEmpty()) {
      *missing = true;
      *why = QString("%1 is not installed (scripts/setup installs it)").arg(program);
      return false;
    }
  }
  return _startRedis(why);
}

// The port is kept (_startRedis only picks one when it is zero), so clients already configured
// reconnect to the same address. Persistence is off, so the new Redis is empty.
bool ClusterHarness::restartRedis(QString* why) {
  stop(_redis.get());
  return _startRedis(why);
}

bool ClusterHarness::start(int nodes, const QStringList& nodeOptions, QString* why, bool* missing) {
  *missing = false;
  for (const char* program : {"redis-server", "redis-cli", "haproxy"}) {
    if (QStandardPaths::findExecutable(program).isEmpty()) {
      *missing = true;
      *why = QString("%1 is not installed (scripts/setup installs it)").arg(program);
      return false;
    }
  }
  // The comma expression stores the message and then returns false.
  if (!TestPki::instance().ok) return *why = "no test certificate (openssl missing?)", false;
  if (!_pg.start(why)) {
    *missing = why->contains("not installed");
    return false;
  }
  _db = _pg.newDatabase("tazra_cluster");
  if (!_startRedis(why)) return false;
  // Nodes start one at a time in index order; on a failure the later entries keep a null proc,
  // which stop() tolerates.
  _nodes.resize(size_t(nodes));
  for (int i = 0; i < nodes; ++i)
    if (!_startNode(i, nodeOptions, why)) return false;
  return _startBalancer(why);
}

bool ClusterHarness::_startRedis(QString* why) {
  if (!_redisPort) _redisPort = freePort();
  _redis = std::make_unique<QProcess>();
  _redis->setProcessChannelMode(QProcess::MergedChannels);
  // With no save points and no append-only file, nothing survives a restart.
  _redis->start("redis-server", {"--port", QString::number(_redisPort), "--bind", "127.0.0.1", "--save", "",
                                 "--appendonly", "no", "--dir", _dir.path()});
  // Polls PING every 100 ms for up to 20 s, and stops early if redis-server has exited; the last
  // 400 characters of its output then go into *why.
  QDeadlineTimer deadline(20000);
  while (!deadline.hasExpired()) {
    if (redis({"PING"}) == "PONG") return true;
    if (_redis->state() == QProcess::NotRunning) break;
    QThread::msleep(100);
  }
  *why = "redis-server did not start: " + QString::fromLocal8Bit(_redis->readAll()).right(400);
  return false;
}

bool ClusterHarness::_startNode(int i, const QStringList& options, QString* why) {
  const TestPki& pki = TestPki::instance();
  Node& n = _nodes[size_t(i)];
  n.proc = std::make_unique<QProcess>();
  n.proc->setProcessChannelMode(QProcess::MergedChannels);
  // Each node gets its own data directory and id, for example "n2" under _dir/n2. All nodes share
  // the database and Redis.
  const QStringList args = QStringList{"--listen",
                                       "127.0.0.1:0",
                                       "--cert",
                                       pki.certFile,
                                       "--key",
                                       pki.keyFile,
                                       "--db",
                                       _db,
                                       "--data-dir",
                                       _dir.path() + "/" + nodeId(i),
                                       "--node-id",
                                       nodeId(i),
                                       "--redis",
                                       QString("redis://127.0.0.1:%1").arg(_redisPort),
                                       "--tournament-schedule",
                                       "off"} +
                           options;
  n.proc->start(TAZRA_SERVER_BIN, args);
  // The port line comes once the node has joined the cluster and listens.
  static const QRegularExpression re("listening on [^\\s]+:(\\d+)");
  QByteArray seen;
  QDeadlineTimer deadline(60000);
  while (!deadline.hasExpired() && n.proc->state() != QProcess::NotRunning) {
    n.proc->waitForReadyRead(200);
    seen += n.proc->readAll();
    if (const auto m = re.match(QString::fromUtf8(seen)); m.hasMatch()) {
      n.port = quint16(m.captured(1).toUInt());
      // What follows is kept for nodeLog().
      n.proc->setProperty("log", seen);
      return true;
    }
  }
  *why = QString("node %1 did not start: %2").arg(nodeId(i), QString::fromUtf8(seen).right(600));
  return false;
}

bool ClusterHarness::_startBalancer(QString* why) {
  _lbPort = freePort();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TAZRA_LB_BIND", QString("127.0.0.1:%1").arg(_lbPort));
  env.insert("TAZRA_LB_MAXCONN", "2000");  // within the descriptors a test process may have
  // Unused places point at a port nobody listens on: the health check keeps them out.
  const quint16 nowhere = freePort();
  // The configuration has three node slots; with two nodes, TAZRA_NODE3 gets `nowhere`.
  for (int i = 0; i < 3; ++i)
    env.insert(QString("TAZRA_NODE%1").arg(i + 1),
               QString("127.0.0.1:%1").arg(i < nodeCount() ? nodePort(i) : nowhere));
  _lb = std::make_unique<QProcess>();
  _lb->setProcessEnvironment(env);
  _lb->setProcessChannelMode(QProcess::MergedChannels);
  _lb->start("haproxy", {"-db", "-f", QString(TAZRA_SOURCE_DIR) + "/deploy/haproxy.cfg"});
  QDeadlineTimer deadline(20000);
  while (!deadline.hasExpired() && _lb->state() != QProcess::NotRunning) {
    if (accepts(_lbPort)) return true;
    QThread::msleep(100);
  }
  *why = "haproxy did not start: " + QString::fromLocal8Bit(_lb->readAll()).right(600);
  return false;
}

void ClusterHarness::kill(int i) {
  QProcess* p = _nodes[size_t(i)].proc.get();
  ::kill(pid_t(p->processId()), SIGKILL);
  p->waitForFinished(10000);
}

QString ClusterHarness::redis(const QStringList& args) {
  QProcess cli;
  // --raw prints replies bare, one element per line, so SMEMBERS output can be split on '\n'. A
  // reply that does not finish within 10 s gives an empty string.
  cli.start("redis-cli", QStringList{"-p", QString::number(_redisPort), "--raw"} + args);
  if (!cli.waitForFinished(10000)) return {};
  return QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
}

QString ClusterHarness::nodeLog(int i) const {
  QProcess* p = _nodes[size_t(i)].proc.get();
  // The saved startup output plus anything printed since, cut to the last 2000 characters.
  return QString::fromUtf8(p->property("log").toByteArray() + p->readAll()).right(2000);
}
