#pragma once
// Whether someone is speaking, from the level of each 20 ms frame: on as soon as a frame is loud enough,
// off only after a short stretch of quiet, so the indicator does not flicker between words.

#include "services/voice/voice_frame.h"

class SpeakingDetector {
 public:
  // About -36 dBFS: speech into a headset is well above it, a quiet room's hiss well below.
  static constexpr double kThresholdRms = 500.0;
  // 300 ms of quiet before speaking stops.
  static constexpr int kHangoverFrames = 300 / voice::kFrameMs;

  // Takes the next frame; true when isSpeaking() changed with it.
  bool feed(const VoiceFrame& frame);
  bool isSpeaking() const { return _speaking; }
  void reset();

  static double rms(const VoiceFrame& frame);

 private:
  bool _speaking = false;
  int _quietFrames = 0;
};
