#pragma once
// The system's default microphone and speakers through Qt Multimedia, in the voice format when the
// device takes it, else in the device's preferred format converted. No device: VoiceFailure::device; a
// device that exists but refuses to open (what Windows and macOS do when the user denied the microphone
// to the program): VoiceFailure::denied.

#include <QAudioSink>
#include <QAudioSource>
#include <memory>
#include <optional>

#include "services/voice/audio_convert.h"
#include "services/voice/audio_ends.h"

class QIODevice;

class DeviceCapture : public VoiceCapture {
  Q_OBJECT
 public:
  using VoiceCapture::VoiceCapture;
  ~DeviceCapture() override;
  std::optional<VoiceFailure> start() override;
  void stop() override;

 private:
  void _onReadyRead();
  void _onState(QAudio::State state);

  std::unique_ptr<QAudioSource> _source;
  QIODevice* _io = nullptr;  // owned by _source
  std::optional<ToVoiceFormat> _convert;
  QList<qint16> _pending;
};

class DevicePlayback : public VoicePlayback {
  Q_OBJECT
 public:
  using VoicePlayback::VoicePlayback;
  ~DevicePlayback() override;
  std::optional<VoiceFailure> start(Pull pull) override;
  void stop() override;

 private:
  std::unique_ptr<QAudioSink> _sink;
  std::unique_ptr<QIODevice> _feed;
};
