/*
 * Turns a picked file's bytes into avatar text. It decodes the picture and crops its centred
 * square. It then tries each entry of kSteps in order, rescaling and re-encoding the square as
 * JPEG in Base64, and keeps the first text that is non-empty and no longer than maxChars. If no
 * try fits, kLastStep is used whatever its length. Bytes that do not decode pass through as their
 * own Base64, with side 0.
 */
#include "models/avatar_encoding.h"

#include <QBuffer>

namespace avatar_encoding {

QImage centreSquare(const QImage& image) {
  const int side = std::min(image.width(), image.height());
  // For a 300×200 picture, side is 200 and the crop starts at (50, 0); odd differences lose their
  // half pixel to truncation.
  return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

QString jpegBase64(const QImage& square, int side, int quality) {
  const QImage small = square.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB32);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  // A failed save gives an empty string, which encode treats as a try that did not fit.
  if (!small.save(&buffer, "JPEG", quality)) return {};
  return QString::fromLatin1(jpeg.toBase64());
}

Result encode(const QByteArray& bytes, int maxChars) {
  const QImage image = QImage::fromData(bytes);
  if (image.isNull() || image.width() <= 0 || image.height() <= 0)
    return Result{QString::fromLatin1(bytes.toBase64()), 0, 0};
  const QImage square = centreSquare(image);
  for (const Step& step : kSteps) {
    QString text = jpegBase64(square, step.side, step.quality);
    if (!text.isEmpty() && text.size() <= maxChars) return Result{std::move(text), step.side, step.quality};
  }
  // This text may still exceed maxChars, or be empty if the save fails.
  return Result{jpegBase64(square, kLastStep.side, kLastStep.quality), kLastStep.side, kLastStep.quality};
}

}  // namespace avatar_encoding
