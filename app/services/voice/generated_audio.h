#pragma once
// Audio ends without a sound card, paced like real devices by the clock: a capture that delivers a sine
// tone (or silence while the tone is off) every 20 ms, and a playback that pulls a frame every 20 ms and
// keeps what it would have played.

#include <QElapsedTimer>
#include <QTimer>
#include <deque>

#include "services/voice/audio_ends.h"

class ToneCapture : public VoiceCapture {
  Q_OBJECT
 public:
  explicit ToneCapture(double frequencyHz, double amplitude = 8000.0, QObject* parent = nullptr);

  // The failure the next start() reports, as a refused or missing microphone would.
  void failNextStart(std::optional<VoiceFailure> why) { _failure = why; }
  void setToneOn(bool on) { _toneOn = on; }
  bool isToneOn() const { return _toneOn; }
  bool isRunning() const { return _timer.isActive(); }

  std::optional<VoiceFailure> start() override;
  void stop() override;

 private:
  void _tick();

  double _frequency, _amplitude;
  double _phase = 0.0;
  bool _toneOn = false;
  std::optional<VoiceFailure> _failure;
  QTimer _timer;
  QElapsedTimer _clock;
  qint64 _delivered = 0;
};

class CapturingPlayback : public VoicePlayback {
  Q_OBJECT
 public:
  // Keeps the last five seconds of what was played.
  static constexpr int kKeptFrames = 250;
  explicit CapturingPlayback(QObject* parent = nullptr);

  std::optional<VoiceFailure> start(Pull pull) override;
  void stop() override;
  bool isRunning() const { return _timer.isActive(); }

  // The samples of the last `frames` frames played, oldest first.
  QList<qint16> recent(int frames) const;

 signals:
  void framePlayed(const VoiceFrame& frame);

 private:
  void _tick();

  Pull _pull;
  QTimer _timer;
  QElapsedTimer _clock;
  qint64 _played = 0;
  std::deque<VoiceFrame> _kept;
};
