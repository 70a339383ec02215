#include "blur.h"

#include <QCache>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Widths of three box filters whose succession approximates a Gaussian of the given sigma.
std::array<int, 3> boxesFor(double sigma) {
  const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
  int wl = static_cast<int>(std::floor(ideal));
  if (wl % 2 == 0) --wl;
  const int wu = wl + 2;
  const double mIdeal = (12.0 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0);
  const int m = static_cast<int>(std::round(mIdeal));
  std::array<int, 3> sizes{};
  for (int i = 0; i < 3; ++i) sizes[i] = i < m ? wl : wu;
  return sizes;
}

// One box pass of radius r along rows (stride 1) or columns; src and dst hold 4 channels per pixel.
void boxPass(const uint8_t* src, uint8_t* dst, int count, int length, int step, int lineStep, int r) {
  if (r <= 0) {
    for (int line = 0; line < count; ++line)
      for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 4; ++ch)
          dst[line * lineStep + i * step + ch] = src[line * lineStep + i * step + ch];
    return;
  }
  const int window = 2 * r + 1;
  for (int line = 0; line < count; ++line) {
    const uint8_t* s = src + line * lineStep;
    uint8_t* d = dst + line * lineStep;
    for (int ch = 0; ch < 4; ++ch) {
      // Outside the image counts as transparent, so blurred edges fade out instead of smearing.
      int sum = 0;
      for (int i = 0; i <= std::min(r, length - 1); ++i) sum += s[i * step + ch];
      for (int i = 0; i < length; ++i) {
        d[i * step + ch] = static_cast<uint8_t>((sum + window / 2) / window);
        const int add = i + r + 1;
        const int sub = i - r;
        if (add < length) sum += s[add * step + ch];
        if (sub >= 0) sum -= s[sub * step + ch];
      }
    }
  }
}

}  // namespace

void gaussianBlur(QImage& image, double sigma) {
  if (sigma < 0.3 || image.isNull()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = image.width(), h = image.height();
  const int stride = static_cast<int>(image.bytesPerLine());
  std::vector<uint8_t> tmp(static_cast<size_t>(stride) * h);
  uint8_t* px = image.bits();
  for (int box : boxesFor(sigma)) {
    const int r = (box - 1) / 2;
    boxPass(px, tmp.data(), h, w, 4, stride, r);  // rows
    boxPass(tmp.data(), px, w, h, stride, 4, r);  // columns
  }
}

double deviceScaleOf(const QPainter* painter) {
  const QTransform t = painter->deviceTransform();
  const double s = std::sqrt(std::abs(t.determinant()));
  return s > 0.01 ? s : 1.0;
}

QImage blurredShape(const QPainterPath& shape, const QBrush& brush, double sigma, double scale,
                    QPointF* origin) {
  const QRectF bounds = shape.boundingRect();
  const double pad = 3.0 * sigma + 1.0;
  const QRectF area = bounds.adjusted(-pad, -pad, pad, pad);
  const QSize pixels(std::max(1, qCeil(area.width() * scale)), std::max(1, qCeil(area.height() * scale)));
  QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.translate(-area.topLeft());
    p.fillPath(shape, brush);
  }
  gaussianBlur(img, sigma * scale);
  img.setDevicePixelRatio(scale);
  if (origin) *origin = area.topLeft();
  return img;
}

void drawBlurred(QPainter* painter, const QPainterPath& shape, const QBrush& brush, double sigma,
                 const QString& cacheKey) {
  const double scale = deviceScaleOf(painter);
  QPointF origin;
  if (cacheKey.isEmpty()) {
    const QImage img = blurredShape(shape, brush, sigma, scale, &origin);
    painter->drawImage(origin, img);
    return;
  }
  struct Entry {
    QImage image;
    QPointF offset;  // from the shape's bounding-box corner to the image's corner
  };
  // Keys carry the shape's size, so a resized window leaves its old sizes behind: least recently used go
  // first, and the bound is a screen's worth of shadows, not every size the window has passed through.
  static QCache<QString, Entry> cache(16 * 1024 * 1024);
  const QRectF bounds = shape.boundingRect();
  const QString key =
      cacheKey +
      QStringLiteral("|%1|%2|%3x%4").arg(scale).arg(sigma).arg(bounds.width()).arg(bounds.height());
  if (const Entry* e = cache.object(key)) {
    painter->drawImage(bounds.topLeft() + e->offset, e->image);
    return;
  }
  const QPainterPath local = shape.translated(-bounds.topLeft());
  QPointF offset;
  const QImage img = blurredShape(local, brush, sigma, scale, &offset);
  cache.insert(key, new Entry{img, offset}, static_cast<int>(img.sizeInBytes()));
  painter->drawImage(bounds.topLeft() + offset, img);
}
