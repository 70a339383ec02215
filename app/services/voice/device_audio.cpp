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
// How often a started device is checked for moving data, and how long without it is a stall.
constexpr int kWatchdogMs = 250;
constexpr qint64 kStalledMs = 500;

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

DeviceCapture::DeviceCapture(QObject* parent) : VoiceCapture(parent) {
  _watchdog.setInterval(kWatchdogMs);
  connect(&_watchdog, &QTimer::timeout, this, &DeviceCapture::_check);
}

DeviceCapture::~DeviceCapture() {
  stop();
}

std::optional<VoiceFailure> DeviceCapture::start() {
  if (_source) return std::nullopt;
  _device = QMediaDevices::defaultAudioInput();
  if (_device.isNull()) return VoiceFailure::device;
  _format = formatFor(_device);
  if (const auto why = _open()) return why;
  _watchdog.start();
  return std::nullopt;
}

void DeviceCapture::stop() {
  _watchdog.stop();
  _close();
}

std::optional<VoiceFailure> DeviceCapture::_open() {
  _source = std::make_unique<QAudioSource>(_device, _format);
  _source->setBufferSize(_format.bytesForDuration(kCaptureBufferUs));
  _convert.emplace(_format);
  _pending.clear();
  _io = _source->start();
  if (!_io || _source->error() != QAudio::NoError) {
    const VoiceFailure why = failureOf(_source->error());
    _close();
    return why;
  }
  _lastData.start();
  connect(_io, &QIODevice::readyRead, this, &DeviceCapture::_onReadyRead);
  connect(_source.get(), &QAudioSource::stateChanged, this, &DeviceCapture::_onState);
  return std::nullopt;
}

void DeviceCapture::_close() {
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
  const QByteArray bytes = _io->readAll();
  if (!bytes.isEmpty()) _lastData.start();
  _convert->convert(bytes, &_pending);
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

void DeviceCapture::_check() {
  // A microphone delivers samples even in silence: none for a while is a stalled stream.
  if (!_source || _lastData.elapsed() < kStalledMs) return;
  _close();
  if (const auto why = _open()) {
    stop();
    emit failed(*why);
  }
}

DevicePlayback::DevicePlayback(QObject* parent) : VoicePlayback(parent) {
  _watchdog.setInterval(kWatchdogMs);
  connect(&_watchdog, &QTimer::timeout, this, &DevicePlayback::_check);
}

DevicePlayback::~DevicePlayback() {
  stop();
}

std::optional<VoiceFailure> DevicePlayback::start(Pull pull) {
  if (_sink) return std::nullopt;
  _device = QMediaDevices::defaultAudioOutput();
  if (_device.isNull()) return VoiceFailure::device;
  _format = formatFor(_device);
  _pull = std::move(pull);
  if (!_open()) return VoiceFailure::device;
  _watchdog.start();
  return std::nullopt;
}

bool DevicePlayback::_open() {
  _sink = std::make_unique<QAudioSink>(_device, _format);
  _sink->setBufferSize(_format.bytesForDuration(kPlaybackBufferUs));
  _lastPull.start();
  _feed = std::make_unique<PullFeed>(
      [this](VoiceFrame* frame) {
        _lastPull.start();
        _pull(frame);
      },
      _format);
  // Unbuffered: QIODevice's own read-ahead would take many frames at once from the jitter buffer.
  _feed->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  _sink->start(_feed.get());
  if (_sink->error() != QAudio::NoError) {
    _sink.reset();
    _feed.reset();
    return false;
  }
  return true;
}

void DevicePlayback::stop() {
  _watchdog.stop();
  if (_sink) _sink->stop();
  _sink.reset();
  _feed.reset();
}

void DevicePlayback::_check() {
  // The sink asks for a frame every 20 ms while it plays; silence from it is a stalled stream.
  if (!_sink || _lastPull.elapsed() < kStalledMs) return;
  _sink->stop();
  _sink.reset();
  _feed.reset();
  if (!_open()) _watchdog.stop();
}
