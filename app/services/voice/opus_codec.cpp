/*
 * Wraps libopus for one mono stream at voice::kSampleRate in frames of voice::kFrameSamples. A
 * failed create leaves the handle null, and each method then gives a harmless result instead:
 * encode an empty packet, decode and conceal a zeroed frame, reset nothing.
 */
#include "services/voice/opus_codec.h"

#include <opus.h>

VoiceEncoder::VoiceEncoder() {
  int err = OPUS_OK;
  _enc = opus_encoder_create(voice::kSampleRate, 1, OPUS_APPLICATION_VOIP, &err);
  if (err != OPUS_OK) {
    _enc = nullptr;
    return;
  }
  opus_encoder_ctl(_enc, OPUS_SET_BITRATE(kBitrate));
  opus_encoder_ctl(_enc, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
}

VoiceEncoder::~VoiceEncoder() {
  if (_enc) opus_encoder_destroy(_enc);
}

QByteArray VoiceEncoder::encode(const VoiceFrame& frame) {
  if (!_enc || frame.size() != voice::kFrameSamples) return {};
  // Sized for the largest Opus packet so the encoder always has room, then cut to the bytes
  // written.
  QByteArray packet(voice::kMaxPacketBytes, Qt::Uninitialized);
  const opus_int32 n = opus_encode(_enc, frame.constData(), voice::kFrameSamples,
                                   reinterpret_cast<unsigned char*>(packet.data()), voice::kMaxPacketBytes);
  // A negative result is a libopus error code.
  if (n <= 0) return {};
  packet.truncate(n);
  return packet;
}

VoiceDecoder::VoiceDecoder() {
  int err = OPUS_OK;
  _dec = opus_decoder_create(voice::kSampleRate, 1, &err);
  if (err != OPUS_OK) _dec = nullptr;
}

VoiceDecoder::~VoiceDecoder() {
  if (_dec) opus_decoder_destroy(_dec);
}

VoiceFrame VoiceDecoder::decode(const QByteArray& packet) {
  VoiceFrame out(voice::kFrameSamples, 0);
  if (!_dec) return out;
  const int n = opus_decode(_dec, reinterpret_cast<const unsigned char*>(packet.constData()),
                            static_cast<opus_int32>(packet.size()), out.data(), voice::kFrameSamples, 0);
  // A packet of another duration or a broken one: fill the gap as for a loss.
  if (n != voice::kFrameSamples) return conceal();
  return out;
}

VoiceFrame VoiceDecoder::conceal() {
  VoiceFrame out(voice::kFrameSamples, 0);
  if (!_dec) return out;
  // A null packet asks libopus to conceal one lost frame.
  const int n = opus_decode(_dec, nullptr, 0, out.data(), voice::kFrameSamples, 0);
  // On an error the frame may be partly written, so it becomes silence.
  if (n != voice::kFrameSamples) out.fill(0);
  return out;
}

void VoiceDecoder::reset() {
  if (_dec) opus_decoder_ctl(_dec, OPUS_RESET_STATE);
}
