#include "avatar_thumb.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace avatar_thumb {

namespace {
constexpr int kMaxSourceSide = 4096;  // a tiny file may still claim a huge size; such a picture is refused
}

QString make(const QString& avatarBase64) {
  if (avatarBase64.size() <= kMaxChars) return avatarBase64;
  const auto decoded = QByteArray::fromBase64Encoding(avatarBase64.trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  QByteArray bytes = *decoded;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxSourceSide || size.height() > kMaxSourceSide) return {};
  const int side = std::min(size.width(), size.height());
  reader.setClipRect(QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side));
  reader.setScaledSize(QSize(kSide, kSide));
  QImage image = reader.read();
  if (image.isNull()) return {};
  image = image.convertToFormat(QImage::Format_RGB32);
  for (const int quality : {60, 45, 30}) {
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "JPEG", quality)) return {};
    const QString text = QString::fromLatin1(jpeg.toBase64());
    if (text.size() <= kMaxChars) return text;
  }
  return {};
}

}  // namespace avatar_thumb
