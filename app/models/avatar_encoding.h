#pragma once
// A picked picture turned into the avatar text that travels inside hello: the largest centred square,
// shrunk and compressed as JPEG until its Base64 text is small enough.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace avatar_encoding {

// The longest avatar text the first tries may give; the last try is kept whatever its length.
constexpr int kMaxChars = 58000;

struct Step {
  int side;
  int quality;
};
// The tries in order, then the last one.
constexpr Step kSteps[] = {{256, 70}, {256, 55}, {208, 55}, {160, 45}};
constexpr Step kLastStep{128, 40};

struct Result {
  QString text;     // the avatar: standard Base64
  int side = 0;     // the picture's side, 0 when the bytes were no picture
  int quality = 0;  // the JPEG quality used
};

// The largest square in the middle of `image` (divisions truncating).
QImage centreSquare(const QImage& image);
// `square` resized to side × side, as JPEG at `quality`, in Base64.
QString jpegBase64(const QImage& square, int side, int quality);
// The avatar for a file's bytes; bytes that are not a picture give their own Base64 text. `maxChars` is
// the limit of the first tries.
Result encode(const QByteArray& bytes, int maxChars = kMaxChars);

}  // namespace avatar_encoding
