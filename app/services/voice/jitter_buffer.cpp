#include "services/voice/jitter_buffer.h"

qint64 JitterBuffer::_unwrap(quint16 seq) const {
  // The nearest number to _next with these low 16 bits.
  const auto delta = static_cast<qint16>(static_cast<quint16>(seq - static_cast<quint16>(_next)));
  return _next + delta;
}

JitterBuffer::Arrival JitterBuffer::push(quint16 seq, const QByteArray& packet) {
  if (!_anchored) {
    _anchored = true;
    _next = seq;
    _waiting.emplace(_next, packet);
    return Arrival::accepted;
  }
  const qint64 at = _unwrap(seq);
  const qint64 ahead = at - _next;
  if (ahead >= kCapacity || ahead <= -kCapacity) {
    clear();
    _anchored = true;
    _next = at;
    _waiting.emplace(at, packet);
    return Arrival::reset;
  }
  if (ahead < 0) {
    if (_played) return Arrival::late;
    // Nothing played yet: an earlier packet that overtook nobody simply starts the stream sooner.
    _next = at;
  }
  if (!_waiting.emplace(at, packet).second) return Arrival::duplicate;
  // Keep the span bounded even while filling: the newest second wins.
  while (!_waiting.empty() && _waiting.rbegin()->first - _waiting.begin()->first >= kCapacity)
    _waiting.erase(_waiting.begin());
  return Arrival::accepted;
}

JitterBuffer::Playout JitterBuffer::pop() {
  if (!_playing) {
    if (depth() < _target) return {};
    _playing = true;
    _next = _waiting.begin()->first;
  }
  if (_waiting.empty()) {
    // Underrun: the sender paused (microphone off) or the network stalled; fill up again.
    _playing = false;
    return {};
  }
  _played = true;
  const qint64 span = _waiting.rbegin()->first - _next + 1;
  if (span > _target + kMaxBacklog) {
    _next = _waiting.rbegin()->first - _target + 1;
    _waiting.erase(_waiting.begin(), _waiting.lower_bound(_next));
  }
  auto first = _waiting.begin();
  if (first->first != _next) {
    ++_next;
    return {Kind::conceal, {}};
  }
  Playout out{Kind::packet, std::move(first->second)};
  _waiting.erase(first);
  ++_next;
  return out;
}

void JitterBuffer::clear() {
  _waiting.clear();
  _next = 0;
  _anchored = false;
  _played = false;
  _playing = false;
}
