/*
 * Provides audio ends paced by the clock instead of a device. Each class runs a precise timer
 * every half frame. On each tick it produces as many frames as the time since start owes, so late
 * ticks are made up in a burst. ToneCapture emits sine frames whose phase carries across frames.
 * CapturingPlayback pulls frames and keeps a bounded history.
 */
#include "services/voice/generated_audio.h"

#include <cmath>
#include <numbers>

namespace {

// The timers tick twice per frame and catch up by the clock, so the frame rate holds on a busy machine.
constexpr int kTickMs = voice::kFrameMs / 2;

// Frames owed since start; 130 ms of 20 ms frames gives 6.
qint64 framesDue(const QElapsedTimer& clock) {
  return clock.elapsed() / voice::kFrameMs;
}

}  // namespace

ToneCapture::ToneCapture(double frequencyHz, double amplitude, QObject* parent)
    : VoiceCapture(parent), _frequency(frequencyHz), _amplitude(amplitude) {
  _timer.setTimerType(Qt::PreciseTimer);
  _timer.setInterval(kTickMs);
  connect(&_timer, &QTimer::timeout, this, &ToneCapture::_tick);
}

std::optional<VoiceFailure> ToneCapture::start() {
  // A set failure is reported by one start() only and cleared, and the timer stays off.
  if (auto why = std::exchange(_failure, std::nullopt)) return why;
  // A second start() while running keeps the clock and count, so pacing does not restart.
  if (_timer.isActive()) return std::nullopt;
  _clock.start();
  _delivered = 0;
  _timer.start();
  return std::nullopt;
}

void ToneCapture::stop() {
  _timer.stop();
}

void ToneCapture::_tick() {
  const double step = 2.0 * std::numbers::pi * _frequency / voice::kSampleRate;
  // Checking the timer ends the burst when a frameCaptured handler calls stop().
  while (_timer.isActive() && _delivered < framesDue(_clock)) {
    ++_delivered;
    VoiceFrame frame(voice::kFrameSamples, 0);
    if (_toneOn) {
      for (qint16& s : frame) {
        s = static_cast<qint16>(std::lround(_amplitude * std::sin(_phase)));
        // While the tone is off the phase does not move, so the tone resumes where it stopped.
        _phase = std::fmod(_phase + step, 2.0 * std::numbers::pi);
      }
    }
    emit frameCaptured(frame);
  }
}

CapturingPlayback::CapturingPlayback(QObject* parent) : VoicePlayback(parent) {
  _timer.setTimerType(Qt::PreciseTimer);
  _timer.setInterval(kTickMs);
  connect(&_timer, &QTimer::timeout, this, &CapturingPlayback::_tick);
}

std::optional<VoiceFailure> CapturingPlayback::start(Pull pull) {
  _pull = std::move(pull);
  _clock.start();
  _played = 0;
  _timer.start();
  return std::nullopt;
}

void CapturingPlayback::stop() {
  _timer.stop();
  _pull = nullptr;
}

void CapturingPlayback::_tick() {
  // Checking _pull ends the burst when a framePlayed handler calls stop().
  while (_pull && _played < framesDue(_clock)) {
    ++_played;
    VoiceFrame frame(voice::kFrameSamples, 0);
    _pull(&frame);
    _kept.push_back(frame);
    // The history holds at most kKeptFrames frames, dropping the oldest.
    if (_kept.size() > kKeptFrames) _kept.pop_front();
    emit framePlayed(frame);
  }
}

QList<qint16> CapturingPlayback::recent(int frames) const {
  QList<qint16> out;
  // Asking for more frames than are kept returns all of them.
  const int n = std::min<int>(frames, static_cast<int>(_kept.size()));
  out.reserve(n * voice::kFrameSamples);
  for (auto it = _kept.end() - n; it != _kept.end(); ++it) out += *it;
  return out;
}
