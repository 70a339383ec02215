/*
 * Converts audio between a device's format and the voice format in both directions. ToVoiceFormat
 * keeps any partial device frame for the next call, averages the channels of each whole frame into
 * one sample, scales it to 16-bit and resamples it to voice::kSampleRate. FromVoiceFormat
 * resamples voice samples to the device's rate and writes each one to every channel in the
 * device's sample type. Each keeps a LinearResampler whose position carries over between calls, so
 * one instance must serve one continuous stream.
 */
#include "services/voice/audio_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Clamping first means -1.0 gives -32767, not -32768; 0.5 gives lround(16383.5) = 16384.
qint16 toSample(float v) {
  return static_cast<qint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

void writeSample(qint16 s, QAudioFormat::SampleFormat f, char* at) {
  switch (f) {
    case QAudioFormat::UInt8: {
      // Keeps the top 8 bits and moves zero to the unsigned midpoint: 0 gives 128, 32767 gives 127
      // + 128 = 255.
      const auto v = static_cast<quint8>((s >> 8) + 128);
      std::memcpy(at, &v, 1);
      break;
    }
    case QAudioFormat::Int32: {
      // The 16 bits fill the high half, so 1 becomes 65536.
      const qint32 v = qint32(s) << 16;
      std::memcpy(at, &v, 4);
      break;
    }
    case QAudioFormat::Float: {
      // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
      const float v = float(s) / 32768.0f;
      std::memcpy(at, &v, 4);
      break;
    }
    // Int16, and any format not listed above, is written as the two bytes of s in the machine's
    // order.
    default:
      std::memcpy(at, &s, 2);
      break;
  }
}

}  // namespace

namespace voice {
QAudioFormat voiceAudioFormat() {
  QAudioFormat f;
  f.setSampleRate(kSampleRate);
  f.setChannelCount(1);
  f.setSampleFormat(QAudioFormat::Int16);
  return f;
}
}  // namespace voice

LinearResampler::LinearResampler(int fromRate, int toRate)
    : _step(toRate > 0 && fromRate > 0 ? double(fromRate) / double(toRate) : 1.0) {}

void LinearResampler::run(const QList<qint16>& in, QList<qint16>* out) {
  if (_step == 1.0) {
    *out += in;
    return;
  }
  if (in.isEmpty()) return;
  // The first piece makes its own first sample the carried one at position 1.0, so output begins
  // exactly at in[0].
  if (!_primed) {
    _primed = true;
    _last = in.first();
    _pos = 1.0;  // the first output is the first input
  }
  // Positions count from _last (0) through in[0] (1) ... in[n-1] (n).
  const auto at = [&](qsizetype i) { return i == 0 ? _last : in[i - 1]; };
  const double end = double(in.size());
  // With step 0.5 and in = [a, b]: positions 1 and 1.5 give a and the midpoint of a and b; 2.0
  // reaches the end, is rebased to 0, and is taken up by the next piece.
  while (_pos < end) {
    const auto i = static_cast<qsizetype>(_pos);
    const double frac = _pos - double(i);
    out->append(static_cast<qint16>(std::lround(double(at(i)) + (double(at(i + 1)) - double(at(i))) * frac)));
    _pos += _step;
  }
  _pos -= end;
  _last = in.last();
}

ToVoiceFormat::ToVoiceFormat(const QAudioFormat& device)
    : _format(device), _resampler(device.sampleRate(), voice::kSampleRate) {}

void ToVoiceFormat::convert(const QByteArray& bytes, QList<qint16>* out) {
  const int frameBytes = _format.bytesPerFrame();
  const int sampleBytes = _format.bytesPerSample();
  const int channels = _format.channelCount();
  if (frameBytes <= 0 || channels <= 0) return;
  // Only whole frames are read; 10 bytes of 4-byte frames use 8 and keep 2 for the next call.
  _torn += bytes;
  const qsizetype frames = _torn.size() / frameBytes;
  QList<qint16> mono;
  mono.reserve(frames);
  for (qsizetype f = 0; f < frames; ++f) {
    const char* at = _torn.constData() + f * frameBytes;
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) sum += _format.normalizedSampleValue(at + c * sampleBytes);
    mono.append(toSample(sum / float(channels)));
  }
  _torn.remove(0, frames * frameBytes);
  _resampler.run(mono, out);
}

FromVoiceFormat::FromVoiceFormat(const QAudioFormat& device)
    : _format(device), _resampler(voice::kSampleRate, device.sampleRate()) {}

void FromVoiceFormat::convert(const VoiceFrame& frame, QByteArray* out) {
  const int sampleBytes = _format.bytesPerSample();
  const int channels = _format.channelCount();
  // Nothing is appended when the format has no sample size or no channels.
  if (sampleBytes <= 0 || channels <= 0) return;
  QList<qint16> resampled;
  _resampler.run(frame, &resampled);
  // The converted bytes go after whatever `out` already holds.
  const qsizetype start = out->size();
  out->resize(start + resampled.size() * channels * sampleBytes);
  char* at = out->data() + start;
  for (const qint16 s : resampled) {
    for (int c = 0; c < channels; ++c, at += sampleBytes) writeSample(s, _format.sampleFormat(), at);
  }
}
