#pragma once
// The system's default microphone and speakers through Qt Multimedia, in the voice format when the
// device takes it, else in the device's preferred format converted. No device: VoiceFailure::device; a
// device that exists but refuses to open (what Windows and macOS do when the user denied the microphone
// to the program): VoiceFailure::denied. A device that stops moving data while started (Qt 6.4's
// PulseAudio streams sometimes never start) is opened again.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <optional>

#include "services/voice/audio_convert.h"
#include "services/voice/audio_ends.h"

class QIODevice;

class DeviceCapture : public VoiceCapture {
  Q_OBJECT
 public:
  explicit DeviceCapture(QObject* parent = nullptr);
  ~DeviceCapture() override;
  std::optional<VoiceFailure> start() override;
  void stop() override;

 private:
  std::optional<VoiceFailure> _open();
  void _close();
  void _onReadyRead();
  void _onState(QAudio::State state);
  void _check();

  QAudioDevice _device;
  QAudioFormat _format;
  QTimer _watchdog;
  QElapsedTimer _lastData;
  std::unique_ptr<QAudioSource> _source;
  QIODevice* _io = nullptr;  // owned by _source
  std::optional<ToVoiceFormat> _convert;
  QList<qint16> _pending;
};

class DevicePlayback : public VoicePlayback {
  Q_OBJECT
 public:
  explicit DevicePlayback(QObject* parent = nullptr);
  ~DevicePlayback() override;
  std::optional<VoiceFailure> start(Pull pull) override;
  void stop() override;

 private:
  bool _open();
  void _check();

  QAudioDevice _device;
  QAudioFormat _format;
  Pull _pull;
  QTimer _watchdog;
  QElapsedTimer _lastPull;
  std::unique_ptr<QAudioSink> _sink;
  std::unique_ptr<QIODevice> _feed;
};
