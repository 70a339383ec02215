#pragma once
// Orders the packets of one voice stream by their 16-bit sequence number (which wraps) and hands one out
// per 20 ms of playout. Playout starts once a few frames are waiting, so a packet that comes a little late
// or out of order is still played in its place; a frame that never came is concealed when later ones are
// already here; a packet behind the playout point, or one already held, is dropped. An underrun (nothing
// waiting) goes back to filling; a backlog well past the target (playout stalled while packets kept
// coming) is cut back to the target, so a stall does not delay the rest of the conversation; a jump far
// ahead or behind starts the stream afresh, so the buffer never holds more than `kCapacity` frames.

#include <QByteArray>
#include <map>

class JitterBuffer {
 public:
  // Frames waiting before playout starts: 60 ms, enough for the jitter of a timer-paced sender.
  static constexpr int kTargetDepth = 3;
  // A sequence jump of this many frames (a second) or more is a new stream, not a loss.
  static constexpr int kCapacity = 50;
  // Frames past the target tolerated while playing before the oldest are skipped.
  static constexpr int kMaxBacklog = 3;

  enum class Arrival { accepted, late, duplicate, reset };
  enum class Kind { silence, packet, conceal };
  struct Playout {
    Kind kind = Kind::silence;
    QByteArray packet;  // for Kind::packet
  };

  explicit JitterBuffer(int targetDepth = kTargetDepth) : _target(targetDepth) {}

  Arrival push(quint16 seq, const QByteArray& packet);
  // What to play for the next 20 ms.
  Playout pop();
  void clear();

  bool isPlaying() const { return _playing; }
  int depth() const { return static_cast<int>(_waiting.size()); }

 private:
  qint64 _unwrap(quint16 seq) const;

  int _target;
  std::map<qint64, QByteArray> _waiting;  // by unwrapped sequence number
  qint64 _next = 0;                       // the unwrapped number to play next
  bool _anchored = false;                 // _next means something
  bool _played = false;                   // something of this stream was played: earlier ones are late
  bool _playing = false;                  // filled to the target, handing out frames
};
