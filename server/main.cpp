// tazra_server: the game server. See server/README.md for the options and how to start it.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTextStream>

#include "server_hub.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.contains("--help") || args.contains("-h")) {
    QTextStream(stdout) << ServerConfig::usage();
    return 0;
  }
  QString error;
  const auto cfg = ServerConfig::fromArgs(args, &error);
  if (!cfg) {
    QTextStream(stderr) << "tazra_server: " << error << "\n" << ServerConfig::usage();
    return 2;
  }
  // Thousands of players means thousands of sockets.
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
  }
  ServerHub hub(*cfg);
  if (!hub.start(&error)) {
    QTextStream(stderr) << "tazra_server: " << error << "\n";
    return 1;
  }
  // The port line lets scripts and tests start the server on port 0.
  QTextStream(stdout) << "tazra_server listening on " << cfg->host.toString() << ":" << hub.port()
                      << Qt::endl;
  return app.exec();
}
