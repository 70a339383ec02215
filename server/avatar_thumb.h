#pragma once
// The small picture of an avatar that lists of many players carry instead of the avatar itself.
// Decoding and encoding a picture is slow: call make() on a worker thread, never on the event loop.

#include <QString>

namespace avatar_thumb {

constexpr int kSide = 64;
constexpr int kMaxChars = 3000;

// A kSide x kSide JPEG (the centre square of the avatar) in Base64 of at most kMaxChars characters. An
// avatar already that short is its own thumbnail; an avatar that is not a picture has none (empty).
QString make(const QString& avatarBase64);

}  // namespace avatar_thumb
