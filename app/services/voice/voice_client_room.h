#pragma once
// Our real-time voice client: one room of our voice service (tazra_voice) over a secure WebSocket. It
// sends the local microphone as Opus packets while it is on, and plays the one other participant through
// a jitter buffer. Speaking is read from the level of what is captured and of what is decoded.

#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <memory>
#include <vector>

#include "services/voice/audio_ends.h"
#include "services/voice/jitter_buffer.h"
#include "services/voice/opus_codec.h"
#include "services/voice/speaking_detector.h"
#include "services/voice/voice_room.h"

class QWebSocket;

class VoiceClientRoom : public VoiceRoom {
  Q_OBJECT
 public:
  // From opening the connection to the service's "joined"; past it joining fails with
  // VoiceFailure::network.
  static constexpr int kConnectTimeoutMs = 8000;

  VoiceClientRoom(std::unique_ptr<VoiceCapture> capture, std::unique_ptr<VoicePlayback> playback,
                  QObject* parent = nullptr);
  ~VoiceClientRoom() override;

  // Certificates trusted besides the system's and the build's extra CA (a test's own CA).
  void addCaCertificates(const QList<QSslCertificate>& certs) { _extraCas += certs; }
  // Tests shorten the connection's time limit; before connectTo.
  void setConnectTimeout(int ms) { _deadline.setInterval(ms); }

  void connectTo(const QString& url, const QString& token, Done done) override;
  void setMicrophoneEnabled(bool enabled, Done done) override;
  bool isMicrophoneEnabled() const override { return _micOn; }
  bool localSpeaking() const override { return _micOn && _localLevel.isSpeaking(); }
  QList<VoiceParticipant*> remoteParticipants() const override;
  void disconnectFromRoom() override;

  // The reason the service gave when it refused the token or the room ("bad_token", "room_full", ...).
  QString refusal() const { return _refusal; }

 private:
  class Remote;

  void _onText(const QString& text);
  void _onBinary(const QByteArray& frame);
  void _onClosed();
  void _onCaptured(const VoiceFrame& frame);
  void _pullPlayout(VoiceFrame* frame);
  void _setRemote(bool present);
  // Tells of a change with one `event` from the loop.
  void _announce();
  void _finishJoin(std::optional<VoiceFailure> failure);
  void _drop();
  void _stopAudio();
  void _post(Done done, std::optional<VoiceFailure> result);

  std::unique_ptr<VoiceCapture> _capture;
  std::unique_ptr<VoicePlayback> _playback;
  QList<QSslCertificate> _extraCas;
  QWebSocket* _socket = nullptr;
  QTimer _deadline;
  Done _joinDone;
  QString _token;
  QString _refusal;
  bool _joined = false;
  bool _micOn = false;
  quint16 _sequence = 0;
  VoiceEncoder _encoder;
  SpeakingDetector _localLevel;
  std::unique_ptr<Remote> _remote;
  std::vector<std::unique_ptr<Remote>> _retired;  // gone, kept until that is told
  bool _announcing = false;
};
