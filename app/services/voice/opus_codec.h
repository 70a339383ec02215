#pragma once
// Opus for voice chat: one 20 ms mono frame at 48 kHz in, one packet out, and back, with the decoder's
// own concealment standing in for a packet that never came.

#include <QByteArray>

#include "services/voice/voice_frame.h"

struct OpusEncoder;
struct OpusDecoder;

class VoiceEncoder {
 public:
  // Speech at about 28 kbit/s: clear voice, a small fraction of the relay's budget.
  static constexpr int kBitrate = 28000;
  VoiceEncoder();
  ~VoiceEncoder();
  VoiceEncoder(const VoiceEncoder&) = delete;
  VoiceEncoder& operator=(const VoiceEncoder&) = delete;

  bool isValid() const { return _enc != nullptr; }
  // One packet for one frame of voice::kFrameSamples samples; empty on failure.
  QByteArray encode(const VoiceFrame& frame);

 private:
  OpusEncoder* _enc = nullptr;
};

class VoiceDecoder {
 public:
  VoiceDecoder();
  ~VoiceDecoder();
  VoiceDecoder(const VoiceDecoder&) = delete;
  VoiceDecoder& operator=(const VoiceDecoder&) = delete;

  bool isValid() const { return _dec != nullptr; }
  // The frame a packet carries; a packet that does not decode is concealed like a lost one.
  VoiceFrame decode(const QByteArray& packet);
  // A guess at a frame that was lost, from what came before it.
  VoiceFrame conceal();
  // Forgets the stream so far (a new speaker, a new stream).
  void reset();

 private:
  OpusDecoder* _dec = nullptr;
};
