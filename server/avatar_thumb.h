#pragma once
// The check every avatar passes before anyone else sees it, and the small picture that lists of many
// players carry instead of the avatar itself. Decoding a picture is slow: call make() on a worker thread,
// never on the event loop.

#include <QString>

namespace avatar_thumb {

constexpr int kSide = 64;
constexpr int kMaxChars = 3000;
// What the client's encoder produces at most: a 256 x 256 JPEG in Base64.
constexpr int kMaxAvatarChars = 58000;
constexpr int kMaxAvatarSide = 512;

// Checks the avatar and makes its thumbnail: a kSide x kSide JPEG (the centre square of the avatar) in
// Base64 of at most kMaxChars characters. Empty when the avatar is refused: longer than kMaxAvatarChars,
// not strict Base64, not a complete JPEG or PNG by its own signature, larger than kMaxAvatarSide on a side,
// or not decodable.
QString make(const QString& avatarBase64);

}  // namespace avatar_thumb
