/*
 * Draws one line of gold lettering in two ways: as a widget holding its own text and style, or
 * through the static paint, which other widgets call with any rectangle. The text is rendered
 * white into an offscreen image at the device scale. That image's coverage is copied twice,
 * recoloured and blurred to make the two shadows, and then tinted with the gold gradient. The
 * result is composited over the shadows and drawn into the target rectangle.
 */
#include "gold_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include "blur.h"
#include "kit_paint.h"
#include "theme.h"

GoldText::GoldText(const QString& text, GoldTextStyle style, QWidget* parent)
    : QWidget(parent), _text(text), _style(style) {
  // Only the glyphs and shadows are painted, so the parent shows through; the height is fixed to
  // the sizeHint.
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GoldText::setText(const QString& text) {
  // Equal text is ignored, so no relayout or repaint happens.
  if (text == _text) return;
  _text = text;
  updateGeometry();
  update();
}

QSize GoldText::sizeHint() const {
  const QFontMetricsF fm(cairoFont(_style.fontSize, _style.weight, _style.letterSpacing));
  // Four pixels of slack for rounding, plus kShadowRoom above and below for the blurred shadows.
  return QSize(qCeil(fm.horizontalAdvance(_text)) + 4, qCeil(fm.height()) + 2 * kShadowRoom);
}

QSize GoldText::minimumSizeHint() const {
  // An eliding label may shrink to 24 px, because paint cuts the text with an ellipsis; otherwise
  // it must keep its full width.
  return QSize(_style.elide ? 24 : sizeHint().width(), sizeHint().height());
}

void GoldText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(&p, QRectF(rect()), _text, _style);
}

void GoldText::paint(QPainter* p, const QRectF& rect, const QString& text, const GoldTextStyle& style) {
  if (text.isEmpty() || rect.isEmpty()) return;
  const QFont font = cairoFont(style.fontSize, style.weight, style.letterSpacing);
  const QFontMetricsF fm(font);
  const QString shown = style.elide ? fm.elidedText(text, Qt::ElideRight, rect.width()) : text;
  // Every offscreen image below is sized in device pixels, so the text stays sharp on high-density
  // screens.
  const double scale = deviceScaleOf(p);

  // The white text, laid out in the rectangle.
  QImage glyphs((rect.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
  glyphs.fill(Qt::transparent);
  QRectF box;  // the text's own box, for the gradient
  {
    QPainter g(&glyphs);
    g.setRenderHint(QPainter::TextAntialiasing);
    g.scale(scale, scale);
    g.setLayoutDirection(p->layoutDirection());
    g.setFont(font);
    g.setPen(Qt::white);
    const QRectF local(QPointF(0, 0), rect.size());
    Qt::Alignment align = style.alignment;
    // With no vertical flag given, the line is centred vertically.
    if (!(align & Qt::AlignVertical_Mask)) align |= Qt::AlignVCenter;
    // The text's own bounding box, not the whole rectangle, sets the gradient's span, so its top
    // and bottom colours land on the letters.
    box = g.boundingRect(local, int(align | Qt::TextSingleLine), shown);
    g.drawText(local, int(align | Qt::TextSingleLine), shown);
  }

  // Shadows from the glyphs' coverage: 0xAA000000 (0, 2) blur 6, then 0x663B2208 (0, 4) blur 12.
  const struct {
    QRgb color;
    double dy, blur;
  } shadows[] = {{0xAA000000, 2, 6}, {0x663B2208, 4, 12}};
  QImage out(glyphs.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter o(&out);
  for (const auto& s : shadows) {
    QImage shadow = glyphs.copy();
    {
      QPainter sp(&shadow);
      // SourceIn keeps the glyphs' alpha and swaps their colour, turning the coverage copy into a
      // flat shadow silhouette.
      sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
      sp.fillRect(shadow.rect(), QColor::fromRgba(s.color));
    }
    // Blur and offset are in logical pixels and are multiplied by the scale to match the
    // device-pixel image.
    gaussianBlur(shadow, blurSigma(s.blur) * scale);
    o.drawImage(QPointF(0, s.dy * scale), shadow);
  }
  {
    QPainter g(&glyphs);
    // The same SourceIn trick now replaces the white glyphs with the gold gradient.
    g.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QLinearGradient gold(0, box.top() * scale, 0, box.bottom() * scale);
    gold.setColorAt(0.0, QColor::fromRgba(0xFFFFF6D5));
    gold.setColorAt(0.2, QColor::fromRgba(0xFFFFE59A));
    gold.setColorAt(0.45, QColor::fromRgba(0xFFF6C65B));
    gold.setColorAt(0.72, QColor::fromRgba(0xFFD39A32));
    gold.setColorAt(1.0, QColor::fromRgba(0xFF9A651E));
    g.fillRect(glyphs.rect(), gold);
  }
  o.drawImage(0, 0, glyphs);
  o.end();
  // With the ratio set, drawImage places the device-pixel image at its logical size.
  out.setDevicePixelRatio(scale);
  p->drawImage(rect.topLeft(), out);
}
