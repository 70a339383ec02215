#pragma once
// Avatars for the tests: pictures as the client's encoder makes them, up to its largest size.

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

namespace avatar_pictures {

inline QByteArray encode(const QImage& img, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  img.save(&out, format, quality);
  return bytes;
}

// A noisy square picture: JPEG makes it large, as a photograph.
inline QImage noise(int side, int seed) {
  QImage img(side, side, QImage::Format_RGB32);
  QRandomGenerator rng(seed);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) img.setPixel(x, y, rng.generate() | 0xff000000u);
  return img;
}

// A 256 x 256 JPEG in Base64 of exactly `chars` characters (a multiple of 4): the picture at the highest
// quality that fits, then a comment segment after the start marker fills it up. Empty if it cannot.
inline QString jpegAvatar(int chars, int seed) {
  const int bytes = chars / 4 * 3;
  const QImage img = noise(256, seed);
  QByteArray jpeg;
  for (int quality = 95; quality > 5; quality -= 5) {
    jpeg = encode(img, "JPEG", quality);
    if (jpeg.size() + 4 <= bytes) break;
  }
  const int pad = bytes - int(jpeg.size()) - 4;
  if (pad < 0 || pad > 65533) return {};
  QByteArray comment = QByteArray::fromHex("fffe");
  comment.append(char((pad + 2) >> 8)).append(char((pad + 2) & 0xff)).append(QByteArray(pad, 'c'));
  jpeg.insert(2, comment);
  return QString::fromLatin1(jpeg.toBase64());
}

}  // namespace avatar_pictures
