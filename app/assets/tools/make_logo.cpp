// tazra_make_logo OUT.png [SIZE]: draws the game's emblem (a camel crossing gold dunes under a low sun,
// in a gold frame) at SIZE × SIZE pixels. The build runs it to make assets/images/logo.png.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <cstdio>

namespace {

QColor rgb(QRgb v) {
  return QColor::fromRgba(v);
}

// A dromedary facing the reader's left, in a 100 × 70 box.
QPainterPath camel() {
  static const QPointF pts[] = {
      {4, 20},    {8, 14},  {14, 12}, {17, 10}, {19, 13},   {21, 16},   {24, 22}, {28, 30},   {34, 26},
      {42, 14},   {50, 10}, {58, 13}, {65, 22}, {71, 28},   {75, 33},   {77, 36}, {79, 46},   {77, 46},
      {75, 38},   {74, 44}, {71, 50}, {71, 68}, {68.5, 68}, {67.5, 52}, {66, 52}, {65.5, 68}, {63, 68},
      {62, 50},   {55, 47}, {45, 46}, {39, 48}, {38.5, 68}, {36, 68},   {35, 52}, {33.5, 52}, {33, 68},
      {30.5, 68}, {30, 47}, {27, 42}, {22, 32}, {17, 25},   {12, 23},   {5, 23},
  };

  QPainterPath p;
  p.addPolygon(QPolygonF(std::begin(pts), std::end(pts)));
  p.closeSubpath();
  return p;
}

void drawDune(QPainter& p, qreal s, qreal y0, qreal peakX, qreal peakY, qreal y1, QRgb top, QRgb bottom) {
  QPainterPath d;
  d.moveTo(0, y0 * s);
  d.cubicTo(peakX * 0.5 * s, y0 * s, peakX * 0.7 * s, peakY * s, peakX * s, peakY * s);
  d.cubicTo((peakX + (1 - peakX) * 0.35) * s, peakY * s, (peakX + (1 - peakX) * 0.6) * s, y1 * s, s, y1 * s);
  d.lineTo(s, s);
  d.lineTo(0, s);
  d.closeSubpath();
  QLinearGradient g(0, peakY * s, 0, s);
  g.setColorAt(0, rgb(top));
  g.setColorAt(1, rgb(bottom));
  p.fillPath(d, g);
}

QImage drawLogo(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;

  // Dusk sky, deep night above, amber at the horizon.
  QLinearGradient sky(0, 0, 0, s);
  sky.setColorAt(0.0, rgb(0xFF1E110C));
  sky.setColorAt(0.45, rgb(0xFF5A2E14));
  sky.setColorAt(0.62, rgb(0xFFB4651F));
  sky.setColorAt(1.0, rgb(0xFF3A2313));
  p.fillRect(img.rect(), sky);

  // A few stars.
  const QPointF stars[] = {{0.18, 0.14}, {0.30, 0.08}, {0.74, 0.12},
                           {0.84, 0.22}, {0.62, 0.06}, {0.12, 0.30}};
  p.setPen(Qt::NoPen);
  for (const QPointF& st : stars) {
    p.setBrush(rgb(0xCCF5D58A));
    p.drawEllipse(QPointF(st.x() * s, st.y() * s), s * 0.006, s * 0.006);
  }

  // The low sun with its halo.
  const QPointF sun(0.5 * s, 0.50 * s);
  QRadialGradient halo(sun, 0.42 * s);
  halo.setColorAt(0.0, rgb(0x88FFD27A));
  halo.setColorAt(0.5, rgb(0x33F5A83C));
  halo.setColorAt(1.0, rgb(0x00F5A83C));
  p.setBrush(halo);
  p.drawEllipse(sun, 0.42 * s, 0.42 * s);
  QRadialGradient disc(sun - QPointF(0, 0.05 * s), 0.22 * s);
  disc.setColorAt(0.0, rgb(0xFFFFF6D5));
  disc.setColorAt(0.55, rgb(0xFFF6C65B));
  disc.setColorAt(1.0, rgb(0xFFD39A32));
  p.setBrush(disc);
  p.drawEllipse(sun, 0.2 * s, 0.2 * s);

  // Dunes, far to near.
  drawDune(p, s, 0.66, 0.30, 0.58, 0.68, 0xFFE7B45C, 0xFF9A651E);
  drawDune(p, s, 0.78, 0.68, 0.64, 0.74, 0xFFD39A32, 0xFF7A4A1C);
  drawDune(p, s, 0.86, 0.40, 0.74, 0.90, 0xFF8A5A26, 0xFF3A2313);

  // The camel on the near crest, dark against the sun.
  p.save();
  const qreal k = 0.0042 * s;
  p.translate(0.40 * s - 50 * k, 0.745 * s - 68 * k);
  p.scale(k, k);
  const QPainterPath c = camel();
  p.setPen(QPen(rgb(0xFF2A170E), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(rgb(0xFF2A170E));
  p.drawPath(c);
  p.restore();

  // Gold frame: a wide rim and a fine inner line.
  const qreal inset = 0.035 * s;
  const QRectF rim(inset, inset, s - 2 * inset, s - 2 * inset);
  QLinearGradient gold(rim.topLeft(), rim.bottomRight());
  gold.setColorAt(0.0, rgb(0xFFFFF4C7));
  gold.setColorAt(0.35, rgb(0xFFF5D37B));
  gold.setColorAt(0.7, rgb(0xFFD8A645));
  gold.setColorAt(1.0, rgb(0xFF8D5F1D));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QBrush(gold), 0.03 * s));
  p.drawRoundedRect(rim, 0.16 * s, 0.16 * s);
  p.setPen(QPen(rgb(0xAAF5D58A), 0.006 * s));
  p.drawRoundedRect(rim.adjusted(0.035 * s, 0.035 * s, -0.035 * s, -0.035 * s), 0.13 * s, 0.13 * s);

  // An eight-pointed star above the sun, the ornament of the region's crafts.
  p.save();
  p.translate(0.5 * s, 0.17 * s);
  const qreal r = 0.045 * s;
  QPainterPath star;
  for (int i = 0; i < 16; ++i) {
    const qreal a = i * M_PI / 8;
    const qreal rr = (i % 2 == 0) ? r : r * 0.45;
    const QPointF pt(rr * std::sin(a), -rr * std::cos(a));
    i == 0 ? star.moveTo(pt) : star.lineTo(pt);
  }
  star.closeSubpath();
  p.setPen(QPen(rgb(0xFF8D5F1D), 0.004 * s));
  p.setBrush(QBrush(gold));
  p.drawPath(star);
  p.restore();

  p.end();
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tazra_make_logo OUT.png [SIZE]\n");
    return 2;
  }
  const int size = argc > 2 ? std::atoi(argv[2]) : 512;
  if (size < 32 || size > 4096) {
    std::fprintf(stderr, "tazra_make_logo: SIZE must be 32..4096\n");
    return 2;
  }
  const QImage img = drawLogo(size);
  if (!img.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "tazra_make_logo: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
