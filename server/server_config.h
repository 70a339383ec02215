#pragma once
// The server's own settings: from the command line, optionally from a "key = value" file named by --config.

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>

struct ServerConfig {
  QHostAddress host = QHostAddress::LocalHost;
  quint16 port = 8443;
  QString certFile;
  QString keyFile;
  QString db;  // "sqlite:PATH" or "postgres://user@host:port/name"; empty = sqlite under dataDir
  QString dataDir = "tazra-data";
  QString downloadsDir;  // served under "/downloads/tazra/"; empty serves nothing

  // Clock of the referee. Tests shrink these; production keeps the defaults.
  int moveSecondMs = 1000;    // one "second" of secondsPerMove
  int moveSlackMs = 1500;     // allowance for the round trip before a move times out
  int graceMs = 30000;        // disconnect grace period
  int headTimeoutMs = 10000;  // TLS handshake and HTTP request head of a new connection
  qint64 roomIdleMs = 30LL * 60 * 1000;
  int inviteTtlMs = 2 * 60 * 1000;
  int seasonDays = 28;
  int rankedWidenMs = 5000;  // the ranked pairing window grows by one rank step per this much waiting
  // Added to the real time wherever the server reads the date: days, weeks, seasons and rewards. Tests
  // restart the server on the same database a day or a week later with it.
  qint64 clockOffsetMs = 0;
  // The same two players move rank in this many ranked series a day; tests that place players by playing
  // each other raise it.
  int rankedRepeatsPerDay = 3;

  // Tournaments: how often the lifecycle runs (opening registration, starting, starting matches, forfeits),
  // how long a player whose match is ready may stay away before losing it, and the move clock of matches.
  int tournamentTickMs = 5000;
  int tournamentForfeitMs = 180000;
  int tournamentSecondsPerMove = 30;
  // Whether the server schedules the weekly tournaments and the national championship itself. Tests that
  // count tournaments turn it off.
  bool scheduleTournaments = true;
  // The centre: how often the running server looks for what the operator published (broadcasts, images),
  // and the address players reach the server's HTTPS port by, for picture addresses. Empty:
  // "https://" + the listening address.
  int centerPollMs = 5000;
  QString publicUrl;

  // Liveness: a ping every pingMs; a connection heard from neither by a frame nor a pong for deadMs is
  // dropped.
  int pingMs = 15000;
  int deadMs = 45000;
  // A connection that has not said hello by then is closed: it holds a descriptor and gives nothing.
  int helloTimeoutMs = 10000;
  // On SIGTERM or SIGINT, games in progress get this long to finish before they are ended.
  int drainMs = 30000;

  // Abuse limits per connection.
  int rateBurst = 40;          // messages allowed at once
  double ratePerSecond = 20;   // refill of that allowance
  int maxGarbage = 10;         // malformed frames tolerated before the connection is dropped
  int guessWindowMs = 60000;   // room password guesses are counted over this window
  int challengeGapMs = 30000;  // one challenge per friend per this long

  // Phone sign-in: where the verification SMS goes. Neither set: phone sign-in is off.
  QString smsOutbox;         // a file that gets one JSON line per message (development and tests)
  QString smsGateway;        // an https:// address that takes {"to","text"}
  QByteArray smsGatewayKey;  // its bearer key: only from the config file or TAZRA_SMS_KEY, never an option
  // Test knobs: the life of an SMS code and of a verification token, the pause between two codes.
  int codeTtlMs = 10 * 60 * 1000;
  int verifyTtlMs = 10 * 60 * 1000;
  int codeGapMs = 60 * 1000;
  // Abuse limits per address (an IPv4 address, or the /64 of an IPv6 one).
  int guestsPerHour = 20;      // new guest players created
  int connsPerAddr = 16;       // open WebSocket connections at once
  int newConnsPerSecond = 20;  // new WebSocket connections, this many at once and this many a second after
  int codesPerHour = 10;       // SMS codes asked for: each one costs money and can open an account

  // Connections: the I/O threads that own them (0: one per core), how many may be open at once, and how much
  // may wait to be sent to one of them before it is dropped as a peer that does not read.
  int threads = 0;
  int maxConnections = 20000;
  int sendQueueKb = 1024;
  // Test knob, not an option: the kernel's send buffer of each socket in bytes (0: the system's).
  int socketSendBuffer = 0;
  int ioThreads() const;

  // Voice: the tazra_voice services (wss:// addresses; each game gets one of them), the secret shared with
  // them (only from the config file or TAZRA_VOICE_SECRET, never an option) and an extra CA trusted when
  // this server connects to them to close a finished game's room. Off unless there is an address and a
  // secret.
  QStringList voiceUrls;
  QByteArray voiceSecret;
  QString voiceCa;
  bool voiceEnabled() const { return !voiceUrls.isEmpty() && !voiceSecret.isEmpty(); }

  // Several nodes, one player base: this node's id and the Redis they share (empty: a single server, no
  // Redis). A node whose heartbeat is older than nodeTtlMs is taken for dead and its players for offline.
  QString nodeId;
  QString redisUrl;
  int nodeTtlMs = 4000;
  bool clustered() const { return !redisUrl.isEmpty(); }

  // Parses arguments (without the program name). On failure returns nothing and sets *error.
  static std::optional<ServerConfig> fromArgs(const QStringList& args, QString* error);
  static QString usage();

 private:
  bool _set(const QString& key, const QString& value, bool fromFile, QString* error);
};
