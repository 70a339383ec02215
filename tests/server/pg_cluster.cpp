/*
 * Runs a private PostgreSQL server for the tests: start() creates a cluster with trust login for
 * the user tazra and starts it on a free loopback port, newDatabase() recreates a database there,
 * and the destructor stops the server only after a successful start(). Every program goes through
 * _run(), which switches to the postgres user when the process is root.
 */
#include "pg_cluster.h"

#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>

bool PgCluster::_run(const QStringList& cmd, QString* out) {
  QStringList argv = cmd;
  QString program = _bin + "/" + argv.takeFirst();
  if (_asPostgres) {
    argv = QStringList{"-u", "postgres", "--", program} + argv;
    program = "runuser";
  }
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, argv);
  // A timeout after 120 s, a crash and a nonzero exit all count as failure; output and errors are
  // merged, so out holds the whole log.
  const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (out) *out = QString::fromLocal8Bit(p.readAll());
  return ok;
}

bool PgCluster::start(QString* why) {
  const QStringList versions =
      QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  // Names come sorted, so the last folder that has initdb wins, e.g. 16 over 14.
  for (const QString& v : versions)
    if (QFile::exists("/usr/lib/postgresql/" + v + "/bin/initdb")) _bin = "/usr/lib/postgresql/" + v + "/bin";
  // why is written without a check, so callers must pass a valid pointer.
  if (_bin.isEmpty()) {
    *why = "PostgreSQL server programs are not installed";
    return false;
  }
  if (!QSqlDatabase::isDriverAvailable("QPSQL")) {
    *why = "the QPSQL driver is not installed";
    return false;
  }
  _asPostgres = geteuid() == 0;  // initdb refuses to run as root
  const QString dir = _dir.path();
  if (_asPostgres && QProcess::execute("chown", {"-R", "postgres", dir}) != 0) {
    *why = "cannot hand the cluster folder to the postgres user";
    return false;
  }
  QString log;
  if (!_run({"initdb", "-D", dir + "/data", "-A", "trust", "-U", "tazra", "--no-sync", "-E", "UTF8"}, &log)) {
    *why = "initdb failed: " + log.right(300);
    return false;
  }
  {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The probe closes at the end of the block, leaving the port free for the server to bind.
    _port = probe.serverPort();
  }
  const QString opts =
      QString("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off")
          .arg(_port)
          .arg(dir);
  if (!_run({"pg_ctl", "-D", dir + "/data", "-o", opts, "-l", dir + "/log", "-w", "-t", "60", "start"},
            &log)) {
    *why = "pg_ctl start failed: " + log.right(300);
    return false;
  }
  _running = true;
  return true;
}

QString PgCluster::newDatabase(const QString& name) {
  {
    QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "pg_admin");
    admin.setHostName("127.0.0.1");
    admin.setPort(_port);
    admin.setUserName("tazra");
    admin.setDatabaseName("postgres");
    // If the connection fails the address is still returned, for a database that may not exist.
    if (admin.open()) {
      // The name comes from the test itself, never from outside input.
      QSqlQuery(admin).exec("DROP DATABASE IF EXISTS " + name);
      QSqlQuery(admin).exec("CREATE DATABASE " + name);
      admin.close();
    }
  }
  QSqlDatabase::removeDatabase("pg_admin");
  return QString("postgres://tazra@127.0.0.1:%1/%2").arg(_port).arg(name);
}

PgCluster::~PgCluster() {
  if (_running) _run({"pg_ctl", "-D", _dir.path() + "/data", "-m", "immediate", "-w", "stop"});
}
