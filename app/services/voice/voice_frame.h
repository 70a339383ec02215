#pragma once
// The one audio shape of voice chat: 48 kHz mono signed 16-bit samples in 20 ms frames.

#include <QList>
#include <QtGlobal>

namespace voice {

constexpr int kSampleRate = 48000;
constexpr int kFrameMs = 20;
constexpr int kFrameSamples = kSampleRate / 1000 * kFrameMs;  // 960
// The largest Opus packet (RFC 6716).
constexpr int kMaxPacketBytes = 1275;

}  // namespace voice

// One 20 ms frame: voice::kFrameSamples samples.
using VoiceFrame = QList<qint16>;
