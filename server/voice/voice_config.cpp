#include "voice_config.h"

#include <QFile>

#include "option_lines.h"

namespace {

bool toInt(const QString& s, int lo, int hi, int* out) {
  bool ok = false;
  const int v = s.toInt(&ok);
  if (!ok || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

QString VoiceConfig::usage() {
  return QStringLiteral(
      "usage: tazra_voice [--config FILE] [--listen HOST:PORT] --cert CERT.pem --key KEY.pem\n"
      "                   [--join-timeout-ms N] [--ping-ms N] [--dead-ms N]\n"
      "The secret shared with the game server comes from \"voice-secret\" in the config file or\n"
      "TAZRA_VOICE_SECRET; it is never an option.\n");
}

bool VoiceConfig::_set(const QString& key, const QString& value, bool fromFile, QString* error) {
  int n = 0;
  if (key == "listen") {
    const int colon = value.lastIndexOf(':');
    if (colon <= 0 || !toInt(value.mid(colon + 1), 0, 65535, &n)) {
      *error = "--listen wants HOST:PORT";
      return false;
    }
    QString h = value.left(colon);
    if (h.startsWith('[') && h.endsWith(']')) h = h.mid(1, h.size() - 2);
    if (h == "localhost") h = "127.0.0.1";
    if (!host.setAddress(h)) {
      *error = "--listen: not an IP address: " + h;
      return false;
    }
    port = static_cast<quint16>(n);
  } else if (key == "cert") {
    certFile = value;
  } else if (key == "key") {
    keyFile = value;
  } else if (key == "voice-secret") {
    if (!fromFile) return *error = "the voice secret goes in the config file or TAZRA_VOICE_SECRET", false;
    secret = value.toUtf8();
  } else if (key == "join-timeout-ms") {
    if (!toInt(value, 10, 600000, &joinTimeoutMs)) return *error = "--join-timeout-ms out of range", false;
  } else if (key == "ping-ms") {
    if (!toInt(value, 10, 3600000, &pingMs)) return *error = "--ping-ms out of range", false;
  } else if (key == "dead-ms") {
    if (!toInt(value, 10, 3600000, &deadMs)) return *error = "--dead-ms out of range", false;
  } else {
    *error = "unknown option: " + key;
    return false;
  }
  return true;
}

std::optional<VoiceConfig> VoiceConfig::fromArgs(const QStringList& args, const QByteArray& envSecret,
                                                 QString* error) {
  VoiceConfig cfg;
  const auto set = [&cfg](const QString& key, const QString& value, bool fromFile, QString* err) {
    return cfg._set(key, value, fromFile, err);
  };
  if (!readOptions(args, set, error)) return std::nullopt;
  if (cfg.secret.isEmpty()) cfg.secret = envSecret;
  if (cfg.secret.isEmpty()) {
    *error = "no voice secret: set \"voice-secret\" in the --config file or TAZRA_VOICE_SECRET";
    return std::nullopt;
  }
  return cfg;
}
