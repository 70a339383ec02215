/*
 * Builds VoiceConfig from option lines. readOptions hands each key and value to _set, which parses
 * one key into its field or reports an error. fromArgs then falls back to the environment secret
 * when no file line set one.
 */
#include "voice_config.h"

#include "option_lines.h"

QString VoiceConfig::usage() {
  return QStringLiteral(
      "usage: tazra_voice [--config FILE] [--listen HOST:PORT] --cert CERT.pem --key KEY.pem\n"
      "                   [--join-timeout-ms N] [--ping-ms N] [--dead-ms N]\n"
      "The secret shared with the game server comes from \"voice-secret\" in the config file or\n"
      "TAZRA_VOICE_SECRET; it is never an option.\n");
}

// Keys arrive without dashes. fromFile separates config-file lines from command-line options and
// matters only for the secret.
bool VoiceConfig::_set(const QString& key, const QString& value, bool fromFile, QString* error) {
  int n = 0;
  if (key == "listen") {
    if (!listenAddress(value, &host, &port, error)) return false;
  } else if (key == "cert") {
    certFile = value;
  } else if (key == "key") {
    keyFile = value;
  } else if (key == "voice-secret") {
    // The comma expression sets the error and then returns false.
    if (!fromFile) return *error = "the voice secret goes in the config file or TAZRA_VOICE_SECRET", false;
    secret = value.toUtf8();
  } else if (key == "join-timeout-ms") {
    // Values outside these millisecond limits are rejected.
    if (!optionInt(value, 10, 600000, &joinTimeoutMs))
      return *error = "--join-timeout-ms out of range", false;
  } else if (key == "ping-ms") {
    if (!optionInt(value, 10, 3600000, &pingMs)) return *error = "--ping-ms out of range", false;
  } else if (key == "dead-ms") {
    if (!optionInt(value, 10, 3600000, &deadMs)) return *error = "--dead-ms out of range", false;
  } else {
    *error = "unknown option: " + key;
    return false;
  }
  return true;
}

std::optional<VoiceConfig> VoiceConfig::fromArgs(const QStringList& args, const QByteArray& envSecret,
                                                 QString* error) {
  VoiceConfig cfg;
  // A lambda hands the private _set to readOptions as its callback.
  const auto set = [&cfg](const QString& key, const QString& value, bool fromFile, QString* err) {
    return cfg._set(key, value, fromFile, err);
  };
  if (!readOptions(args, set, error)) return std::nullopt;
  // A file secret wins over the environment. An empty environment value leaves the secret empty,
  // which the next check refuses.
  if (cfg.secret.isEmpty()) cfg.secret = envSecret;
  if (cfg.secret.isEmpty()) {
    *error = "no voice secret: set \"voice-secret\" in the --config file or TAZRA_VOICE_SECRET";
    return std::nullopt;
  }
  return cfg;
}
