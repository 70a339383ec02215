/*
 * Turns the RMS level of each frame into a speaking flag: one frame at or above kThresholdRms
 * switches it on and clears the quiet count.
 */
#include "services/voice/speaking_detector.h"

#include <cmath>

double SpeakingDetector::rms(const VoiceFrame& frame) {
  if (frame.isEmpty()) return 0.0;
  double sum = 0.0;
  for (const qint16 s : frame) sum += double(s) * double(s);
  return std::sqrt(sum / double(frame.size()));
}

bool SpeakingDetector::feed(const VoiceFrame& frame) {
  const bool was = _speaking;
  if (rms(frame) >= kThresholdRms) {
    _speaking = true;
    _quietFrames = 0;
  } else if (_speaking && ++_quietFrames >= kHangoverFrames) {
    _speaking = false;
    _quietFrames = 0;
  }
  return _speaking != was;
}

void SpeakingDetector::reset() {
  _speaking = false;
  _quietFrames = 0;
}
