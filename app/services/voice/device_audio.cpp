#include "services/voice/device_audio.h"

#include <QAudioDevice>
#include <QIODevice>
#include <QMediaDevices>
#include <cstring>

namespace {

// Small device buffers: every millisecond here is a millisecond of delay in the conversation. Qt 6.4's
// PulseAudio sink stops pulling with a buffer of two 20 ms periods; four are safe.
constexpr qint64 kCaptureBufferUs = 40000;
constexpr qint64 kPlaybackBufferUs = 80000;

VoiceFailure failureOf(QAudio::Error error) {
  // Qt 6.4 cannot ask for the microphone permission; a present device that will not open is, on the
  // systems that have one, the user's refusal.
  return error == QAudio::OpenError ? VoiceFailure::denied : VoiceFailure::device;
}

QAudioFormat formatFor(const QAudioDevice& device) {
  const QAudioFormat voiceFormat = voice::voiceAudioFormat();
  return device.isFormatSupported(voiceFormat) ? voiceFormat : device.preferredFormat();
}

// What the sink reads: as many 20 ms frames as it asks for, pulled one by one and converted.
class PullFeed : public QIODevice {
 public:
  PullFeed(VoicePlayback::Pull pull, const QAudioFormat& format) : _pull(std::move(pull)), _convert(format) {}
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return _ready.size() + (qint64(1) << 16); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    while (_ready.size() < maxSize) {
      VoiceFrame frame(voice::kFrameSamples, 0);
      _pull(&frame);
      const qsizetype before = _ready.size();
      _convert.convert(frame, &_ready);
      if (_ready.size() == before) break;  // a format with no bytes: nothing will ever come
    }
    const qint64 n = std::min<qint64>(maxSize, _ready.size());
    std::memcpy(data, _ready.constData(), size_t(n));
    _ready.remove(0, n);
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  VoicePlayback::Pull _pull;
  FromVoiceFormat _convert;
  QByteArray _ready;
};

}  // namespace

DeviceCapture::~DeviceCapture() {
  stop();
}

std::optional<VoiceFailure> DeviceCapture::start() {
  if (_source) return std::nullopt;
  const QAudioDevice device = QMediaDevices::defaultAudioInput();
  if (device.isNull()) return VoiceFailure::device;
  const QAudioFormat format = formatFor(device);
  _source = std::make_unique<QAudioSource>(device, format);
  _source->setBufferSize(format.bytesForDuration(kCaptureBufferUs));
  _convert.emplace(format);
  _pending.clear();
  _io = _source->start();
  if (!_io || _source->error() != QAudio::NoError) {
    const VoiceFailure why = failureOf(_source->error());
    stop();
    return why;
  }
  connect(_io, &QIODevice::readyRead, this, &DeviceCapture::_onReadyRead);
  connect(_source.get(), &QAudioSource::stateChanged, this, &DeviceCapture::_onState);
  return std::nullopt;
}

void DeviceCapture::stop() {
  if (!_source) return;
  _source->disconnect(this);
  if (_io) _io->disconnect(this);
  _source->stop();
  _io = nullptr;
  _source.reset();
  _convert.reset();
}

void DeviceCapture::_onReadyRead() {
  if (!_io || !_convert) return;
  _convert->convert(_io->readAll(), &_pending);
  while (_pending.size() >= voice::kFrameSamples) {
    const VoiceFrame frame = _pending.first(voice::kFrameSamples);
    _pending.remove(0, voice::kFrameSamples);
    emit frameCaptured(frame);
  }
}

void DeviceCapture::_onState(QAudio::State state) {
  if (!_source || state != QAudio::StoppedState || _source->error() == QAudio::NoError) return;
  const VoiceFailure why = failureOf(_source->error());
  stop();
  emit failed(why);
}

DevicePlayback::~DevicePlayback() {
  stop();
}

std::optional<VoiceFailure> DevicePlayback::start(Pull pull) {
  if (_sink) return std::nullopt;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return VoiceFailure::device;
  const QAudioFormat format = formatFor(device);
  _sink = std::make_unique<QAudioSink>(device, format);
  _sink->setBufferSize(format.bytesForDuration(kPlaybackBufferUs));
  _feed = std::make_unique<PullFeed>(std::move(pull), format);
  // Unbuffered: QIODevice's own read-ahead would take many frames at once from the jitter buffer.
  _feed->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  _sink->start(_feed.get());
  if (_sink->error() != QAudio::NoError) {
    stop();
    return VoiceFailure::device;
  }
  return std::nullopt;
}

void DevicePlayback::stop() {
  if (_sink) _sink->stop();
  _sink.reset();
  _feed.reset();
}
