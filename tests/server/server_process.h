#pragma once
// The shipped tazra_server as its own process on a loopback port with a temporary SQLite file, for tests
// that need what only a process has: signals, an exit code, its own event loop apart from the clients'.

#include <signal.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "server_fixture.h"

class ServerProcess {
 public:
  ~ServerProcess() {
    if (_proc.state() != QProcess::NotRunning) {
      _proc.kill();
      _proc.waitForFinished(5000);
    }
  }

  // Starts the server with `extra` options on a free port; false with error() on failure.
  bool start(const QStringList& extra) {
    _proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _proc.start(TAZRA_SERVER_BIN,
                QStringList{"--listen", "127.0.0.1:0", "--cert", TestPki::instance().certFile, "--key",
                            TestPki::instance().keyFile, "--db", "sqlite:" + dbPath(), "--data-dir",
                            _dir.path(), "--tournament-schedule", "off", "--guests-per-hour", "1000000",
                            "--conns-per-addr", "1000"} +
                    extra);
    static const QRegularExpression re("listening on [^\\s]+:(\\d+)");
    QByteArray out;
    while (_proc.waitForReadyRead(15000)) {
      out += _proc.readAllStandardOutput();
      if (const auto m = re.match(QString::fromUtf8(out)); m.hasMatch()) {
        _port = quint16(m.captured(1).toUInt());
        return true;
      }
    }
    _error = "no port line: " + QString::fromUtf8(out);
    return false;
  }

  void signal(int sig) { ::kill(pid_t(_proc.processId()), sig); }
  // True once the process has ended by itself within ms.
  bool waitExited(int ms) { return _proc.waitForFinished(ms); }
  QProcess& process() { return _proc; }
  quint16 port() const { return _port; }
  QString error() const { return _error; }
  QString dbPath() const { return _dir.filePath("tazra.sqlite"); }
  QString dataDir() const { return _dir.path(); }

  // Runs `tazra_server --check-ledger` on the database: empty when the books balance, else its output.
  QString ledgerProblems() const {
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(TAZRA_SERVER_BIN, {"--check-ledger", "--db", "sqlite:" + dbPath()});
    if (!check.waitForFinished(30000)) return QStringLiteral("the ledger check did not finish");
    const QString out = QString::fromUtf8(check.readAll());
    return check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0 ? QString() : out;
  }

 private:
  QTemporaryDir _dir;
  QProcess _proc;
  quint16 _port = 0;
  QString _error;
};
