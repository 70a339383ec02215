/*
 * Runs one voice room over a WebSocket. connectTo opens a wss connection and sends a JSON "join"
 * with the token once connected; the service's "joined" starts playback and completes the join.
 * Captured frames are Opus-encoded and sent as binary messages behind a 4-byte header, and
 * incoming ones feed the single Remote's jitter buffer, which the playback callback drains one
 * frame per call. Text messages about peers create or retire that Remote, and join results and
 * change events reach listeners from the event loop.
 */
#include "services/voice/voice_client_room.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebSocket>

#include "services/trusted_tls.h"

namespace {

constexpr char kWireVersion = 1;
// The header is the version byte, the sequence number's high byte then low byte, and one zero
// byte.
constexpr int kHeaderBytes = 4;

class Track : public VoiceTrackSubscription {
 public:
  explicit Track(std::function<void()> changed) : _changed(std::move(changed)) {}
  bool isEnabled() const override { return _enabled; }
  // Only a real change calls back; for a Remote's track that callback is _announce, so a toggle
  // raises one event.
  void setEnabled(bool enabled) override {
    if (enabled == _enabled) return;
    _enabled = enabled;
    _changed();
  }

 private:
  std::function<void()> _changed;
  bool _enabled = true;
};

}  // namespace

// The other participant: its one audio track and what plays it.
class VoiceClientRoom::Remote : public VoiceParticipant {
 public:
  explicit Remote(std::function<void()> changed) : track(std::move(changed)) {}
  bool isSpeaking() const override { return level.isSpeaking(); }
  // The interface asks for mutable pointers from a const method; the track lives as long as its
  // Remote.
  QList<VoiceTrackSubscription*> audioTracks() const override { return {const_cast<Track*>(&track)}; }

  Track track;
  JitterBuffer buffer;
  VoiceDecoder decoder;
  SpeakingDetector level;
};

VoiceClientRoom::VoiceClientRoom(std::unique_ptr<VoiceCapture> capture,
                                 std::unique_ptr<VoicePlayback> playback, QObject* parent)
    : VoiceRoom(parent), _capture(std::move(capture)), _playback(std::move(playback)) {
  _deadline.setSingleShot(true);
  _deadline.setInterval(kConnectTimeoutMs);
  // The deadline covers opening to "joined"; once the join has finished, _finishJoin ignores a
  // late timeout.
  connect(&_deadline, &QTimer::timeout, this, [this] { _finishJoin(VoiceFailure::network); });
  connect(_capture.get(), &VoiceCapture::frameCaptured, this, &VoiceClientRoom::_onCaptured);
  connect(_capture.get(), &VoiceCapture::failed, this, [this](VoiceFailure) {
    // The microphone went away while on: the room stays, silent on our side.
    _micOn = false;
    _announce();
  });
}

VoiceClientRoom::~VoiceClientRoom() {
  _stopAudio();
  _drop();
}

QList<VoiceParticipant*> VoiceClientRoom::remoteParticipants() const {
  if (!_remote) return {};
  return {_remote.get()};
}

void VoiceClientRoom::connectTo(const QString& url, const QString& token, Done done) {
  const QUrl address(url);
  // Voice goes over TLS or not at all.
  if (_socket || _joined || !address.isValid() || address.scheme() != QLatin1String("wss") ||
      address.host().isEmpty()) {
    _post(std::move(done), VoiceFailure::network);
    return;
  }
  _joinDone = std::move(done);
  _token = token;
  _refusal.clear();
  _socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  _socket->setSslConfiguration(trusted_tls::configuration(trusted_tls::builtInCas() + _extraCas));
  QWebSocket* socket = _socket;
  connect(socket, &QWebSocket::connected, this, [this, socket] {
    const QJsonObject join{{"type", "join"}, {"token", _token}};
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
  });
  connect(socket, &QWebSocket::textMessageReceived, this, &VoiceClientRoom::_onText);
  connect(socket, &QWebSocket::binaryMessageReceived, this, &VoiceClientRoom::_onBinary);
  connect(socket, &QWebSocket::disconnected, this, &VoiceClientRoom::_onClosed);
  connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
          [this](QAbstractSocket::SocketError) {
            if (!_joined) _finishJoin(VoiceFailure::network);
          });
  _deadline.start();
  socket->open(address);
}

void VoiceClientRoom::setMicrophoneEnabled(bool enabled, Done done) {
  // Asking for the current state succeeds at once; switching off never fails, and it raises an
  // event only if local speaking was being shown.
  if (enabled == _micOn) {
    _post(std::move(done), std::nullopt);
    return;
  }
  if (!enabled) {
    _capture->stop();
    _micOn = false;
    if (_localLevel.isSpeaking()) _announce();
    _localLevel.reset();
    _post(std::move(done), std::nullopt);
    return;
  }
  // On a capture failure _micOn stays false and the failure goes to done.
  if (const auto why = _capture->start()) {
    _post(std::move(done), why);
    return;
  }
  _micOn = true;
  _localLevel.reset();
  _post(std::move(done), std::nullopt);
}

// Clearing _joinDone first makes _finishJoin a no-op for socket signals during the teardown;
// disconnected is emitted at once, and only if the room was joined.
void VoiceClientRoom::disconnectFromRoom() {
  // An answer still awaited is abandoned with the attempt.
  _joinDone = nullptr;
  _deadline.stop();
  const bool wasJoined = std::exchange(_joined, false);
  _stopAudio();
  _drop();
  _setRemote(false);
  if (wasJoined) emit disconnected();
}

void VoiceClientRoom::_onText(const QString& text) {
  // Malformed JSON gives an empty object and an empty type, which matches nothing and is ignored.
  const QJsonObject msg = QJsonDocument::fromJson(text.toUtf8()).object();
  const QString type = msg.value(QLatin1String("type")).toString();
  if (type == QLatin1String("joined")) {
    // Only honoured while a join is waiting; if playback cannot start, the join fails with that
    // reason and the socket is dropped.
    if (_joined || !_joinDone) return;
    if (const auto why = _playback->start([this](VoiceFrame* frame) { _pullPlayout(frame); })) {
      _finishJoin(why);
      return;
    }
    _joined = true;
    _setRemote(msg.value(QLatin1String("peers")).toInt() > 0);
    _finishJoin(std::nullopt);
  } else if (type == QLatin1String("refused")) {
    // Kept for refusal() and for _onClosed, which reports refused rather than network when a
    // reason came.
    _refusal = msg.value(QLatin1String("reason")).toString();
    if (!_joined) _finishJoin(VoiceFailure::refused);
  } else if (type == QLatin1String("peer_joined")) {
    _setRemote(true);
  } else if (type == QLatin1String("peer_left")) {
    _setRemote(false);
  }
  // "ended" is followed by the close, which ends the room here.
}

void VoiceClientRoom::_onBinary(const QByteArray& frame) {
  // Drops messages when there is no remote, no payload, a payload beyond the largest Opus packet,
  // or another version; a 5-byte message passes with a 1-byte payload.
  if (!_remote || frame.size() <= kHeaderBytes || frame.size() > kHeaderBytes + voice::kMaxPacketBytes ||
      frame.at(0) != kWireVersion)
    return;
  // Big-endian: bytes 0x01 and 0x02 give 258; byte 3 is not read.
  const auto seq = static_cast<quint16>((quint8(frame.at(1)) << 8) | quint8(frame.at(2)));
  _remote->buffer.push(seq, frame.mid(kHeaderBytes));
}

void VoiceClientRoom::_onClosed() {
  if (!_joined) {
    // A close before joining fails the join, as refused if the service gave a reason.
    _finishJoin(_refusal.isEmpty() ? VoiceFailure::network : VoiceFailure::refused);
    return;
  }
  _joined = false;
  _stopAudio();
  _drop();
  _setRemote(false);
  // Told from the loop, so that whoever hears it may dispose of the room.
  QMetaObject::invokeMethod(
      this, [this] { emit disconnected(); }, Qt::QueuedConnection);
}

void VoiceClientRoom::_onCaptured(const VoiceFrame& frame) {
  // The level is fed even before joining, so the local speaking state works while connecting.
  if (!_micOn) return;
  if (_localLevel.feed(frame)) _announce();
  if (!_joined || !_socket) return;
  const QByteArray packet = _encoder.encode(frame);
  if (packet.isEmpty()) return;
  QByteArray wire;
  wire.reserve(kHeaderBytes + packet.size());
  wire.append(kWireVersion);
  wire.append(char(_sequence >> 8));
  wire.append(char(_sequence & 0xff));
  wire.append(char(0));
  wire.append(packet);
  // Counts only frames that were sent; as a quint16 it wraps from 65535 to 0, which the receiving
  // jitter buffer unwraps.
  ++_sequence;
  _socket->sendBinaryMessage(wire);
}

void VoiceClientRoom::_pullPlayout(VoiceFrame* frame) {
  if (!_remote) return;
  // Runs from playback's callback; a silence leaves the frame as playback passed it.
  const JitterBuffer::Playout next = _remote->buffer.pop();
  switch (next.kind) {
    case JitterBuffer::Kind::packet:
      *frame = _remote->decoder.decode(next.packet);
      break;
    case JitterBuffer::Kind::conceal:
      *frame = _remote->decoder.conceal();
      break;
    case JitterBuffer::Kind::silence:
      break;
  }
  // The level hears the decoded frame before muting, so a muted opponent still shows as speaking.
  if (_remote->level.feed(*frame)) _announce();
  // A muted track is still received and heard by the level, only not played.
  if (!_remote->track.isEnabled()) frame->fill(0);
}

void VoiceClientRoom::_setRemote(bool present) {
  if (present == (_remote != nullptr)) return;
  if (present) {
    _remote = std::make_unique<Remote>([this] { _announce(); });
  } else {
    // The participant stays valid until its departure is told.
    _retired.push_back(std::move(_remote));
  }
  _announce();
}

// Coalesces: any number of changes before the loop runs yield one event.
void VoiceClientRoom::_announce() {
  if (_announcing) return;
  _announcing = true;
  // From the loop: a change may be found inside an audio end's own callback, where the room must not go.
  QMetaObject::invokeMethod(
      this,
      [this] {
        _announcing = false;
        // Those who left go with the event that tells of it, even if a listener disposes of the room.
        const auto gone = std::move(_retired);
        // Moving into a local hands the retired Remotes to this call, so they are destroyed when
        // it returns; clearing leaves the moved-from vector empty for the next departures.
        _retired.clear();
        emit event();
      },
      Qt::QueuedConnection);
}

void VoiceClientRoom::_finishJoin(std::optional<VoiceFailure> failure) {
  // Runs only while a join waits; the exchange clears _joinDone so done runs once.
  if (!_joinDone) return;
  _deadline.stop();
  if (failure) {
    _playback->stop();
    _drop();
  }
  _post(std::exchange(_joinDone, nullptr), failure);
}

void VoiceClientRoom::_drop() {
  if (!_socket) return;
  QWebSocket* socket = std::exchange(_socket, nullptr);
  // Cutting the socket's connections to this room first keeps its close from reaching _onClosed;
  // deleteLater because this may run inside one of the socket's own signals.
  socket->disconnect(this);
  socket->close();
  socket->deleteLater();
}

void VoiceClientRoom::_stopAudio() {
  _capture->stop();
  _playback->stop();
  _micOn = false;
  _localLevel.reset();
}

void VoiceClientRoom::_post(Done done, std::optional<VoiceFailure> result) {
  if (!done) return;
  QMetaObject::invokeMethod(
      this, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
}
