#pragma once
// Between a device's own format (any sample type, channel count and rate Qt Multimedia offers) and the
// voice format (48 kHz mono 16-bit), for devices that do not take the voice format as it is.

#include <QAudioFormat>
#include <QByteArray>

#include "services/voice/voice_frame.h"

// Linear interpolation from one rate to another over a stream cut in arbitrary pieces.
class LinearResampler {
 public:
  LinearResampler(int fromRate, int toRate);
  void run(const QList<qint16>& in, QList<qint16>* out);

 private:
  double _step;       // input samples per output sample
  double _pos = 0.0;  // the next output's position, from the last input of the previous piece
  qint16 _last = 0;   // that input
  bool _primed = false;
};

// A device's bytes to voice samples: channels mixed down, resampled to 48 kHz.
class ToVoiceFormat {
 public:
  explicit ToVoiceFormat(const QAudioFormat& device);
  // Appends the samples in `bytes` (whole device frames; a torn one is kept for the next call).
  void convert(const QByteArray& bytes, QList<qint16>* out);

 private:
  QAudioFormat _format;
  LinearResampler _resampler;
  QByteArray _torn;
};

// Voice samples to a device's bytes: resampled to its rate, the same sample on every channel.
class FromVoiceFormat {
 public:
  explicit FromVoiceFormat(const QAudioFormat& device);
  void convert(const VoiceFrame& frame, QByteArray* out);

 private:
  QAudioFormat _format;
  LinearResampler _resampler;
};

namespace voice {
// 48 kHz mono 16-bit.
QAudioFormat voiceAudioFormat();
}  // namespace voice
