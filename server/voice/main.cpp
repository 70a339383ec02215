// tazra_voice: the voice relay. See server/README.md, "Voice service", for the options and the protocol.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTextStream>

#include "voice/voice_config.h"
#include "voice/voice_relay.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.contains("--help") || args.contains("-h")) {
    QTextStream(stdout) << VoiceConfig::usage();
    return 0;
  }
  QString error;
  const auto cfg = VoiceConfig::fromArgs(args, qgetenv("TAZRA_VOICE_SECRET"), &error);
  if (!cfg) {
    QTextStream(stderr) << "tazra_voice: " << error << "\n" << VoiceConfig::usage();
    return 2;
  }
  // Two sockets per game in progress.
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
  }
  VoiceRelay relay(*cfg);
  if (!relay.start(&error)) {
    QTextStream(stderr) << "tazra_voice: " << error << "\n";
    return 1;
  }
  // The port line lets scripts and tests start the service on port 0.
  QTextStream(stdout) << "tazra_voice listening on " << cfg->host.toString() << ":" << relay.port()
                      << Qt::endl;
  return app.exec();
}
