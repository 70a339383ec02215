/*
 * Turns "key = value" settings, from a config file or the command line, into a ServerConfig.
 * fromArgs hands readOptions a lambda that forwards each key and value to _set, together with
 * whether the pair came from the file. _set checks the value's range or form and writes one field,
 * or fills *error and returns false, which aborts the whole parse. Once all pairs are read,
 * fromArgs takes the SMS key and voice secret from the environment if no file gave them. It then
 * checks rules that span several options: the voice secret's length, and that Redis comes with a
 * node id.
 */
#include "server_config.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QThread>
#include <QUrl>

#include "cluster/cluster_bus.h"
#include "option_lines.h"

namespace {

// Accepts only a parsed 64-bit integer within lo..hi. On failure *out is left untouched, so the
// field keeps its default; "-5" with lo 0 returns false.
bool toLong(const QString& s, qint64 lo, qint64 hi, qint64* out) {
  bool ok = false;
  const qint64 v = s.toLongLong(&ok);
  if (!ok || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// A shorter shared secret could be guessed offline from one token.
constexpr int kMinVoiceSecret = 16;

// A voice service's address: wss:// with a host, nothing a player should not see.
bool voiceUrlOk(const QString& s) {
  const QUrl u(s, QUrl::StrictMode);
  return u.isValid() && u.scheme() == "wss" && !u.host().isEmpty() && u.userInfo().isEmpty() &&
         !u.hasQuery() && !u.hasFragment();
}

// Ten years either way is far beyond any test, and keeps every date the server computes valid.
constexpr qint64 kMaxClockOffsetMs = 10LL * 366 * 86400000;

}  // namespace

// The text is fixed: nothing derives it from the keys _set accepts, so a new option needs its line
// added here by hand.
QString ServerConfig::usage() {
  return QStringLiteral(
      "usage: tazra_server [--config FILE] [--listen HOST:PORT] --cert CERT.pem --key KEY.pem\n"
      "                    [--db sqlite:PATH | --db postgres://USER@HOST:PORT/NAME] [--data-dir DIR]\n"
      "                    [--grace-ms N] [--move-second-ms N] [--move-slack-ms N] [--room-idle-ms N]\n"
      "                    [--season-days N] [--rate-burst N] [--rate-per-second N] [--downloads-dir DIR]\n"
      "                    [--ping-ms N] [--dead-ms N] [--ranked-widen-ms N] [--guess-window-ms N]\n"
      "                    [--hello-timeout-ms N] [--drain-ms N] [--challenge-gap-ms N] [--guests-per-hour "
      "N]\n"
      "                    [--conns-per-addr N] [--new-conns-per-second N] [--codes-per-hour N]\n"
      "                    [--threads N] [--max-connections N] [--send-queue-kb N] [--clock-offset-ms N]\n"
      "                    [--ranked-repeats-per-day N] [--tournament-tick-ms N]\n"
      "                    [--tournament-forfeit-ms N] [--tournament-seconds-per-move N]\n"
      "                    [--tournament-schedule on|off] [--center-poll-ms N] [--public-url https://...]\n"
      "                    [--sms-outbox FILE | --sms-gateway https://...]\n"
      "                    [--code-ttl-ms N] [--verify-ttl-ms N] [--code-gap-ms N]\n"
      "                    [--voice-url wss://HOST:PORT/voice ...] [--voice-ca CA.pem]\n"
      "                    [--node-id ID --redis redis://HOST:PORT | unix:/PATH] [--node-ttl-ms N]\n"
      "       tazra_server --reset-gender PUBLIC_ID [--config FILE] [--db ...] [--data-dir DIR]\n"
      "       tazra_server --check-ledger [--config FILE] [--db ...] [--data-dir DIR]\n"
      "       tazra_server --center list|add|update|remove|broadcast ... [--config FILE] [--db ...]\n"
      "                    [--data-dir DIR]   (--center --help for its options)\n"
      "The SMS gateway's key comes from \"sms-gateway-key\" in the config file or TAZRA_SMS_KEY.\n"
      "--voice-url may be repeated (one per tazra_voice); voice is on with at least one and the secret\n"
      "shared with them, from \"voice-secret\" in the config file or TAZRA_VOICE_SECRET.\n"
      "--redis makes this server one node of several sharing players through Redis; each node has its own\n"
      "--node-id (letters, digits, '.', '_', '-').\n");
}

// One branch per key. The `return *error = ..., false` form sets the message and returns false in
// one statement. An unknown key is an error rather than being ignored, so a misspelled option
// stops the start.
bool ServerConfig::_set(const QString& key, const QString& value, bool fromFile, QString* error) {
  // Scratch value for fields that are not plain int: roomIdleMs is qint64 and ratePerSecond is
  // double, so optionInt fills an int that is then widened.
  int n = 0;
  if (key == "listen") {
    // listenAddress sets host, port and *error itself, so its failure passes through unchanged.
    if (!listenAddress(value, &host, &port, error)) return false;
  } else if (key == "cert") {
    certFile = value;
  } else if (key == "key") {
    keyFile = value;
  } else if (key == "db") {
    // Only the scheme prefix is checked here; the rest of the address is left to the database when
    // it is opened.
    if (!value.startsWith("sqlite:") && !value.startsWith("postgres://") &&
        !value.startsWith("postgresql://")) {
      *error = "--db wants sqlite:PATH or postgres://...";
      return false;
    }
    db = value;
  } else if (key == "data-dir") {
    dataDir = value;
  } else if (key == "downloads-dir") {
    // The folder must already exist when the option is read.
    if (!QFileInfo(value).isDir()) return *error = "--downloads-dir: not a folder: " + value, false;
    downloadsDir = value;
  } else if (key == "grace-ms") {
    if (!optionInt(value, 0, 3600000, &graceMs)) return *error = "--grace-ms out of range", false;
  } else if (key == "move-second-ms") {
    // The minimum of 1 keeps a move's "second" from being zero, while grace and slack may be 0.
    if (!optionInt(value, 1, 60000, &moveSecondMs)) return *error = "--move-second-ms out of range", false;
  } else if (key == "move-slack-ms") {
    if (!optionInt(value, 0, 60000, &moveSlackMs)) return *error = "--move-slack-ms out of range", false;
  } else if (key == "room-idle-ms") {
    if (!optionInt(value, 1000, 86400000, &n)) return *error = "--room-idle-ms out of range", false;
    roomIdleMs = n;
  } else if (key == "season-days") {
    if (!optionInt(value, 1, 365, &seasonDays)) return *error = "--season-days out of range", false;
  } else if (key == "clock-offset-ms") {
    // The bound is 10 × 366 × 86,400,000 = 316,224,000,000 ms, beyond int range, hence toLong
    // instead of optionInt. Negative values are allowed and shift every date the server reads into
    // the past.
    if (!toLong(value, -kMaxClockOffsetMs, kMaxClockOffsetMs, &clockOffsetMs))
      return *error = "--clock-offset-ms out of range", false;
  } else if (key == "ranked-repeats-per-day") {
    if (!optionInt(value, 1, 1000000, &rankedRepeatsPerDay))
      return *error = "--ranked-repeats-per-day out of range", false;
  } else if (key == "tournament-tick-ms") {
    if (!optionInt(value, 10, 3600000, &tournamentTickMs))
      return *error = "--tournament-tick-ms out of range", false;
  } else if (key == "tournament-forfeit-ms") {
    if (!optionInt(value, 100, 86400000, &tournamentForfeitMs))
      return *error = "--tournament-forfeit-ms out of range", false;
  } else if (key == "tournament-seconds-per-move") {
    if (!optionInt(value, 0, 600, &tournamentSecondsPerMove))
      return *error = "--tournament-seconds-per-move out of range", false;
  } else if (key == "tournament-schedule") {
    // Case matters: "On" or "1" is rejected.
    if (value != "on" && value != "off") return *error = "--tournament-schedule wants on or off", false;
    scheduleTournaments = value == "on";
  } else if (key == "center-poll-ms") {
    if (!optionInt(value, 10, 3600000, &centerPollMs)) return *error = "--center-poll-ms out of range", false;
  } else if (key == "public-url") {
    if (!value.startsWith("https://")) return *error = "--public-url wants an https:// address", false;
    publicUrl = value;
    while (publicUrl.endsWith('/')) publicUrl.chop(1);
  } else if (key == "ping-ms") {
    if (!optionInt(value, 10, 3600000, &pingMs)) return *error = "--ping-ms out of range", false;
  } else if (key == "dead-ms") {
    if (!optionInt(value, 10, 3600000, &deadMs)) return *error = "--dead-ms out of range", false;
  } else if (key == "hello-timeout-ms") {
    if (!optionInt(value, 10, 3600000, &helloTimeoutMs))
      return *error = "--hello-timeout-ms out of range", false;
  } else if (key == "drain-ms") {
    // A drain of 0 is accepted.
    if (!optionInt(value, 0, 3600000, &drainMs)) return *error = "--drain-ms out of range", false;
  } else if (key == "ranked-widen-ms") {
    if (!optionInt(value, 10, 600000, &rankedWidenMs))
      return *error = "--ranked-widen-ms out of range", false;
  } else if (key == "challenge-gap-ms") {
    if (!optionInt(value, 0, 3600000, &challengeGapMs))
      return *error = "--challenge-gap-ms out of range", false;
  } else if (key == "guess-window-ms") {
    if (!optionInt(value, 10, 3600000, &guessWindowMs))
      return *error = "--guess-window-ms out of range", false;
  } else if (key == "guests-per-hour") {
    if (!optionInt(value, 0, 1000000, &guestsPerHour))
      return *error = "--guests-per-hour out of range", false;
  } else if (key == "codes-per-hour") {
    if (!optionInt(value, 0, 1000000, &codesPerHour)) return *error = "--codes-per-hour out of range", false;
  } else if (key == "conns-per-addr") {
    if (!optionInt(value, 1, 1000000, &connsPerAddr)) return *error = "--conns-per-addr out of range", false;
  } else if (key == "new-conns-per-second") {
    if (!optionInt(value, 1, 1000000, &newConnsPerSecond))
      return *error = "--new-conns-per-second out of range", false;
  } else if (key == "threads") {
    // The option's minimum is 1. The default 0, meaning one per core, is only reachable by leaving
    // the option out (see ioThreads).
    if (!optionInt(value, 1, 256, &threads)) return *error = "--threads out of range (1 to 256)", false;
  } else if (key == "max-connections") {
    if (!optionInt(value, 1, 10000000, &maxConnections))
      return *error = "--max-connections out of range", false;
  } else if (key == "send-queue-kb") {
    // The upper bound, 1048576 KB, is 1 GiB; the hub multiplies this by 1024 as qint64.
    if (!optionInt(value, 1, 1048576, &sendQueueKb)) return *error = "--send-queue-kb out of range", false;
  } else if (key == "rate-burst") {
    if (!optionInt(value, 1, 100000, &rateBurst)) return *error = "--rate-burst out of range", false;
  } else if (key == "rate-per-second") {
    // Only whole numbers are accepted here, though the field is a double.
    if (!optionInt(value, 1, 100000, &n)) return *error = "--rate-per-second out of range", false;
    ratePerSecond = n;
  } else if (key == "sms-outbox") {
    smsOutbox = value;
  } else if (key == "sms-gateway") {
    if (!value.startsWith("https://")) return *error = "--sms-gateway wants an https:// address", false;
    smsGateway = value;
  } else if (key == "sms-gateway-key") {
    // A command line is visible to every local user, so the key is never taken from it.
    if (!fromFile) return *error = "the SMS gateway key goes in the config file or TAZRA_SMS_KEY", false;
    // Kept as UTF-8 bytes; if the file gives no key, fromArgs falls back to TAZRA_SMS_KEY.
    smsGatewayKey = value.toUtf8();
  } else if (key == "code-ttl-ms") {
    if (!optionInt(value, 100, 3600000, &codeTtlMs)) return *error = "--code-ttl-ms out of range", false;
  } else if (key == "code-gap-ms") {
    if (!optionInt(value, 0, 3600000, &codeGapMs)) return *error = "--code-gap-ms out of range", false;
  } else if (key == "verify-ttl-ms") {
    if (!optionInt(value, 100, 3600000, &verifyTtlMs)) return *error = "--verify-ttl-ms out of range", false;
  } else if (key == "voice-url") {
    if (!voiceUrlOk(value))
      return *error = "--voice-url wants a wss://HOST:PORT/PATH address: " + value, false;
    // Each occurrence appends one address, so the option may repeat; a repeated address is kept
    // twice.
    voiceUrls.append(value);
  } else if (key == "voice-secret") {
    // A command line is visible to every local user, so the secret is never taken from it.
    if (!fromFile) return *error = "the voice secret goes in the config file or TAZRA_VOICE_SECRET", false;
    // Its length is checked in fromArgs rather than here, because the environment may still supply
    // it.
    voiceSecret = value.toUtf8();
  } else if (key == "voice-ca") {
    // The file is read here only to prove it holds at least one PEM certificate; the path is what
    // is kept.
    if (QSslCertificate::fromPath(value).isEmpty())
      return *error = "--voice-ca: no PEM certificate in " + value, false;
    voiceCa = value;
  } else if (key == "node-id") {
    // Static, so the pattern is compiled once across calls.
    static const QRegularExpression re("^[A-Za-z0-9._-]{1,64}$");
    if (!re.match(value).hasMatch())
      return *error = "--node-id wants 1 to 64 letters, digits, '.', '_' or '-'", false;
    nodeId = value;
  } else if (key == "redis") {
    // The parsed address is discarded: this call only validates. _joinCluster parses the stored
    // text again when the node joins.
    if (!cluster::RedisAddress::parse(value, error)) return false;
    redisUrl = value;
  } else if (key == "node-ttl-ms") {
    // The hub sends heartbeats every max(250, ttl / 4) ms, so the default 4000 gives 1000 ms and
    // the minimum 1000 gives 250 ms.
    if (!optionInt(value, 1000, 600000, &nodeTtlMs)) return *error = "--node-ttl-ms out of range", false;
  } else {
    *error = "unknown option: " + key;
    return false;
  }
  return true;
}

int ServerConfig::ioThreads() const {
  // Any explicit setting wins. Otherwise the core count is used, with max guaranteeing at least
  // one thread.
  return threads > 0 ? threads : std::max(1, QThread::idealThreadCount());
}

std::optional<ServerConfig> ServerConfig::fromArgs(const QStringList& args, QString* error) {
  ServerConfig cfg;
  // The lambda captures cfg by reference so readOptions can call the private _set on this very
  // object.
  const auto set = [&cfg](const QString& key, const QString& value, bool fromFile, QString* err) {
    return cfg._set(key, value, fromFile, err);
  };
  if (!readOptions(args, set, error)) return std::nullopt;
  // The environment only fills a value the file left empty, so the file wins; the command line
  // cannot set it at all.
  if (cfg.smsGatewayKey.isEmpty()) cfg.smsGatewayKey = qgetenv("TAZRA_SMS_KEY");
  if (cfg.voiceSecret.isEmpty()) cfg.voiceSecret = qgetenv("TAZRA_VOICE_SECRET");
  // Checked after the fallback, so a short secret from either source fails: 15 bytes fail, 16
  // pass. An empty secret passes because voice is then simply off.
  if (!cfg.voiceSecret.isEmpty() && cfg.voiceSecret.size() < kMinVoiceSecret) {
    *error = QString("the voice secret is too short (at least %1 characters)").arg(kMinVoiceSecret);
    return std::nullopt;
  }
  // A node id without Redis is accepted, but Redis without a node id is refused.
  if (!cfg.redisUrl.isEmpty() && cfg.nodeId.isEmpty()) {
    *error = "--redis needs --node-id: each node of a cluster has its own";
    return std::nullopt;
  }
  return cfg;
}
