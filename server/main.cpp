// tazra_server: the game server. See server/README.md for the options and how to start it.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTextStream>

#include "center/center_admin.h"
#include "database.h"
#include "economy/ledger.h"
#include "player_store.h"
#include "server_hub.h"
#include "server_stop.h"
#include "stop_signal.h"

namespace {

// Clears the player's gender and has the next welcome reopen the choice. SQLite runs in WAL mode, so this
// works beside a running server on the same file.
int resetGender(const ServerConfig& cfg, const QString& publicId) {
  QString error;
  const auto db = Database::open(cfg.db, cfg.dataDir, &error);
  if (!db) {
    QTextStream(stderr) << "tazra_server: " << error << "\n";
    return 1;
  }
  PlayerStore store(*db);
  if (!store.resetGender(publicId)) {
    QTextStream(stderr) << "tazra_server: no player with public id " << publicId << "\n";
    return 1;
  }
  QTextStream(stdout) << "gender of " << publicId
                      << " cleared; the player's next connection is asked to choose again\n";
  return 0;
}

// Proves the books: every balance equals the sum of its ledger rows and no game paid twice. Exit 0 when
// they balance, 1 otherwise, with one line per problem.
int checkLedger(const ServerConfig& cfg) {
  QString error;
  const auto db = Database::open(cfg.db, cfg.dataDir, &error);
  if (!db) {
    QTextStream(stderr) << "tazra_server: " << error << "\n";
    return 1;
  }
  const ledger::Report r = ledger::check(*db);
  QTextStream out(stdout);
  for (const QString& p : r.problems) out << "ledger: " << p << "\n";
  out << (r.ok() ? "ledger balances: " : "ledger does NOT balance: ") << r.players << " players, " << r.rows
      << " rows, " << r.problems.size() << " problems\n";
  return r.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.contains("--center")) {
    QTextStream out(stdout), err(stderr);
    return center::runAdmin(args, out, err);
  }
  if (args.contains("--help") || args.contains("-h")) {
    QTextStream(stdout) << ServerConfig::usage();
    return 0;
  }
  // Operator commands rather than settings: they run on the database and exit without listening.
  QString resetGenderOf;
  if (const int ri = args.indexOf("--reset-gender"); ri >= 0) {
    if (ri + 1 >= args.size()) {
      QTextStream(stderr) << "tazra_server: --reset-gender wants a public id\n" << ServerConfig::usage();
      return 2;
    }
    resetGenderOf = args[ri + 1].trimmed().toUpper();
    args.remove(ri, 2);
  }
  const bool checkLedgerOnly = args.removeAll("--check-ledger") > 0;
  QString error;
  const auto cfg = ServerConfig::fromArgs(args, &error);
  if (!cfg) {
    QTextStream(stderr) << "tazra_server: " << error << "\n" << ServerConfig::usage();
    return 2;
  }
  if (!resetGenderOf.isEmpty()) return resetGender(*cfg, resetGenderOf);
  if (checkLedgerOnly) return checkLedger(*cfg);
  // Thousands of players means thousands of sockets.
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
  }
  // Caught before the port opens, so a stop asked for at any moment finds its games.
  StopSignal signals_;
  if (!signals_.ok()) QTextStream(stderr) << "tazra_server: cannot catch SIGTERM; a stop will lose games\n";
  ServerHub hub(*cfg);
  ServerStop stop(hub);
  QObject::connect(&signals_, &StopSignal::received, &stop, [&stop](int signal) {
    qInfo("stopping: signal %d", signal);
    stop.begin();
  });
  QObject::connect(&stop, &ServerStop::done, &app, [] { QCoreApplication::exit(0); });
  if (!hub.start(&error)) {
    QTextStream(stderr) << "tazra_server: " << error << "\n";
    return 1;
  }
  // The port line lets scripts and tests start the server on port 0.
  QTextStream(stdout) << "tazra_server listening on " << cfg->host.toString() << ":" << hub.port()
                      << Qt::endl;
  return app.exec();
}
