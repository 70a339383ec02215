#include "avatar_thumb.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace avatar_thumb {

namespace {

// The format named by the picture's own first bytes, and only when its last bytes close it: decoders fill
// a cut-off picture in rather than failing, and such a picture is refused too.
QByteArray formatOf(const QByteArray& bytes) {
  static const QByteArray pngHead = QByteArray::fromHex("89504e470d0a1a0a");
  static const QByteArray pngEnd = QByteArray::fromHex("0000000049454e44ae426082");  // the IEND chunk
  static const QByteArray jpegHead = QByteArray::fromHex("ffd8ff");
  static const QByteArray jpegEnd = QByteArray::fromHex("ffd9");
  if (bytes.startsWith(jpegHead) && bytes.endsWith(jpegEnd)) return "jpeg";
  if (bytes.startsWith(pngHead) && bytes.endsWith(pngEnd)) return "png";
  return {};
}

}  // namespace

QString make(const QString& avatarBase64) {
  if (avatarBase64.isEmpty() || avatarBase64.size() > kMaxAvatarChars) return {};
  const auto decoded =
      QByteArray::fromBase64Encoding(avatarBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  QByteArray bytes = *decoded;
  const QByteArray format = formatOf(bytes);
  if (format.isEmpty()) return {};
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty() || size.width() > kMaxAvatarSide || size.height() > kMaxAvatarSide)
    return {};
  // The whole picture is decoded once, so a broken one is refused even where the thumbnail would not
  // have touched the broken part.
  QImage image = reader.read();
  if (image.isNull() || image.size() != size) return {};
  const int side = std::min(size.width(), size.height());
  // Drawn into a new picture: the pixels only, none of the avatar's comments and text fields.
  QImage thumb(kSide, kSide, QImage::Format_RGB32);
  thumb.fill(Qt::black);
  {
    QPainter p(&thumb);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(thumb.rect(), image,
                QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side));
  }
  // Down to a quality at which even noise fits: a good avatar always gets a thumbnail.
  for (const int quality : {60, 45, 30, 15, 5}) {
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!thumb.save(&out, "JPEG", quality)) return {};
    const QString text = QString::fromLatin1(jpeg.toBase64());
    if (text.size() <= kMaxChars) return text;
  }
  return {};
}

}  // namespace avatar_thumb
