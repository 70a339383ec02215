#pragma once
// The two ends of voice audio, as the voice client sees them: a capture that delivers 20 ms frames, and a
// playback that asks for the next 20 ms frame whenever it needs one. The system's devices are one kind;
// generated ones stand in for them where there is no sound card (tests, the latency benchmark).

#include <QObject>
#include <functional>
#include <optional>

#include "services/voice/voice_frame.h"
#include "services/voice/voice_room.h"

class VoiceCapture : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~VoiceCapture() override = default;
  // Starts delivering frames; the failure when the device could not be started.
  virtual std::optional<VoiceFailure> start() = 0;
  virtual void stop() = 0;

 signals:
  void frameCaptured(const VoiceFrame& frame);
  // The device stopped by itself after a good start.
  void failed(VoiceFailure why);
};

class VoicePlayback : public QObject {
  Q_OBJECT
 public:
  // Fills one frame of voice::kFrameSamples samples, the next 20 ms to play.
  using Pull = std::function<void(VoiceFrame* frame)>;
  using QObject::QObject;
  ~VoicePlayback() override = default;
  // Starts pulling at the pace of playout; the failure when the device could not be started.
  virtual std::optional<VoiceFailure> start(Pull pull) = 0;
  virtual void stop() = 0;
};
