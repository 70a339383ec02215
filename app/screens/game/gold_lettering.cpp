/*
 * Draws text in gold with a drop shadow by painting it twice through offscreen images at device
 * pixel size. Each layer writes the letters in white and then fills with SourceIn, so the fill
 * lands only where the letters are. The dark layer is blurred and drawn 2 units lower; the
 * gradient layer is drawn on top at the box.
 */
#include "gold_lettering.h"

#include <QImage>
#include <QLinearGradient>
#include <cmath>

#include "elements/blur.h"

void paintGoldLettering(QPainter* painter, const QRectF& box, const QString& text, const QFont& font,
                        Qt::Alignment align) {
  if (box.isEmpty() || text.isEmpty()) return;
  const double scale = deviceScaleOf(painter);
  // Rounding up covers partial pixels: a width of 100.5 at scale 2 gives 201 pixels.
  const QSize px(int(std::ceil(box.width() * scale)), int(std::ceil(box.height() * scale)));
  const QRectF local(QPointF(0, 0), box.size());
  const int flags = int(align) | Qt::TextSingleLine;

  auto layer = [&](const QBrush& fill) {
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter ip(&img);
    ip.setRenderHint(QPainter::TextAntialiasing);
    ip.setLayoutDirection(painter->layoutDirection());
    ip.setFont(font);
    ip.setPen(Qt::white);
    ip.drawText(local, flags, text);
    ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
    ip.fillRect(local, fill);
    return img;
  };

  // The shadow: the letters in dark, blurred, a little below.
  QImage shadow = layer(QColor(0, 0, 0, 0xAA));
  gaussianBlur(shadow, 3 * scale);
  painter->drawImage(box.topLeft() + QPointF(0, 2), shadow);

  const QFontMetricsF fm(font);
  // Adding box.top() and subtracting it again leaves the top relative to the image. This places
  // the gradient over one centred line height.
  const qreal top = box.top() + (box.height() - fm.height()) / 2 - box.top();
  QLinearGradient g(0, top, 0, top + fm.height());
  g.setColorAt(0.0, QColor::fromRgba(0xFFFFF6D5));
  g.setColorAt(0.2, QColor::fromRgba(0xFFFFE59A));
  g.setColorAt(0.45, QColor::fromRgba(0xFFF6C65B));
  g.setColorAt(0.72, QColor::fromRgba(0xFFD39A32));
  g.setColorAt(1.0, QColor::fromRgba(0xFF9A651E));
  painter->drawImage(box.topLeft(), layer(g));
}
