#pragma once
// The voice relay: one TLS WebSocket port, rooms keyed by game id holding at most the game's two players,
// every audio frame of one participant passed unchanged to the other. Entry needs a join token signed by
// the game server; the game server closes a room for good with an end token. See server/README.md,
// "Voice service", for the protocol and its limits.

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QWebSocketServer>

#include "voice/voice_config.h"

class QWebSocket;

namespace voice_relay {

constexpr int kMaxFrameBytes = 1279;  // 4 header bytes and the largest Opus packet (1275)
constexpr char kFrameVersion = 1;
// A voice stream is 50 frames and about 4 KB a second; these allow bursts after a stall, not more.
constexpr double kFrameBurst = 100, kFramesPerSec = 60;
constexpr double kByteBurst = 48 * 1024, kBytesPerSec = 24 * 1024;
// A listener that cannot keep up is dropped rather than buffered for without end (about 1 s of audio
// for a whole room would be far less; this is a few seconds of the largest frames).
constexpr qint64 kMaxUnsentBytes = 256 * 1024;
constexpr int kMaxTextBytes = 4096;  // a join carries a token of a few hundred bytes

// Close codes of the protocol (4000-4999 are free for applications).
enum CloseCode {
  kProtocol = 4000,
  kBadToken = 4001,
  kRoomFull = 4002,
  kFlood = 4003,
  kEnded = 4004,
  kReplaced = 4005,
};

// Allowance refilled at `rate` per second up to `burst`.
struct TokenBucket {
  double burst, rate, level;
  qint64 lastMs = 0;
  TokenBucket(double b, double r) : burst(b), rate(r), level(b) {}
  bool take(double amount, qint64 nowMs);
};

}  // namespace voice_relay

class VoiceRelay : public QObject {
  Q_OBJECT
 public:
  explicit VoiceRelay(const VoiceConfig& cfg, QObject* parent = nullptr);
  ~VoiceRelay() override;
  bool start(QString* error);
  quint16 port() const { return _server.serverPort(); }
  int roomCount() const { return int(_rooms.size()); }

 private:
  struct Conn {
    QString from;  // peer address, for the log
    QString room, player;
    bool joined = false;
    bool closing = false;  // refused, replaced or done: nothing more is read from it
    qint64 lastSeenMs = 0;
    voice_relay::TokenBucket frames{voice_relay::kFrameBurst, voice_relay::kFramesPerSec};
    voice_relay::TokenBucket bytes{voice_relay::kByteBurst, voice_relay::kBytesPerSec};
  };

  void _onNewConnection();
  void _onText(QWebSocket* ws, const QString& text);
  void _onBinary(QWebSocket* ws, const QByteArray& data);
  void _onGone(QWebSocket* ws);
  void _join(QWebSocket* ws, const QString& token);
  void _end(QWebSocket* ws, const QString& token);
  // Sends {"type":"refused"}, takes the connection out of its room and closes it with `code`.
  void _refuse(QWebSocket* ws, const QString& reason, int code);
  // Takes the connection out of its room (the other participant is told) without closing it.
  void _leaveRoom(QWebSocket* ws, const QString& why);
  void _close(QWebSocket* ws, int code, const QString& reason);
  void _drop(QWebSocket* ws, const QString& why);
  void _sweep();
  bool _isEnded(const QString& room);
  qint64 _nowMs() const { return _clock.elapsed(); }
  void _log(const QString& line) const;

  VoiceConfig _cfg;
  QWebSocketServer _server;
  QHash<QWebSocket*, Conn> _conns;            // every connection not yet gone
  QHash<QString, QList<QWebSocket*>> _rooms;  // game id -> its participants (one or two; never empty)
  QHash<QString, qint64> _ended;              // game id -> until when (epoch seconds) joins get "ended"
  QElapsedTimer _clock;
  QTimer _sweepTimer;
};
