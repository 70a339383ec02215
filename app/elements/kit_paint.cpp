/*
 * Shared painting helpers for the kit. They turn designer-style box shadows into blurred paths and
 * build rounded paths with four separate corner radii. They also draw icons, the dimmed-page
 * bottom sheet and dialog card, the focus ring and the chosen or unchosen choice box. Most helpers
 * save and restore the painter, so the caller's pen, brush and hints come back unchanged.
 */
#include "kit_paint.h"

#include <algorithm>

#include "blur.h"
#include "theme.h"

double blurSigma(double blurRadius) {
  // A zero or negative radius means no blur. Example: a radius of 6 gives 6 × 0.57735 + 0.5 ≈
  // 3.96.
  return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

QMarginsF shadowReach(const QList<BoxShadow>& shadows) {
  QMarginsF m;
  for (const BoxShadow& s : shadows) {
    // A Gaussian is taken to reach 3 sigma. The offset moves the shadow, lengthening the reach on
    // one side and shortening it on the other.
    const double r = s.spread + 3 * blurSigma(s.blur);
    m.setLeft(std::max(m.left(), r - s.offset.x()));
    m.setRight(std::max(m.right(), r + s.offset.x()));
    m.setTop(std::max(m.top(), r - s.offset.y()));
    // Example: offset (0, 8) and blur 18 give sigma ≈ 10.89 and a reach ≈ 32.7, so left and right
    // ≈ 32.7, top ≈ 24.7 and bottom ≈ 40.7.
    m.setBottom(std::max(m.bottom(), r + s.offset.y()));
  }
  return m;
}

void paintBoxShadows(QPainter* p, const QRectF& box, double radius, const QList<BoxShadow>& shadows) {
  for (const BoxShadow& s : shadows) {
    // The spread grows the box on all sides before the offset; the corner radius grows by the same
    // amount.
    const QRectF r = box.adjusted(-s.spread, -s.spread, s.spread, s.spread).translated(s.offset);
    QPainterPath path;
    path.addRoundedRect(r, radius + s.spread, radius + s.spread);
    const QString key = QStringLiteral("box %1 %2").arg(s.color.rgba(), 0, 16).arg(radius + s.spread);
    drawBlurred(p, path, s.color, blurSigma(s.blur), key);
  }
}

QPainterPath roundedBox(const QRectF& rect, const CornerRadii& radii) {
  // No radius may exceed half the shorter side. For example, a 40 × 20 box asked for 24 gets
  // corners of 10.
  const double maxR = std::min(rect.width(), rect.height()) / 2;
  const double tl = std::clamp(radii.topLeft, 0.0, maxR), tr = std::clamp(radii.topRight, 0.0, maxR);
  const double br = std::clamp(radii.bottomRight, 0.0, maxR), bl = std::clamp(radii.bottomLeft, 0.0, maxR);
  QPainterPath path;
  // The path runs clockwise from the top edge; each negative 90° sweep turns one corner, and a
  // zero radius leaves a sharp corner.
  path.moveTo(rect.left() + tl, rect.top());
  path.lineTo(rect.right() - tr, rect.top());
  if (tr > 0) path.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
  path.lineTo(rect.right(), rect.bottom() - br);
  if (br > 0) path.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  path.lineTo(rect.left() + bl, rect.bottom());
  if (bl > 0) path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.lineTo(rect.left(), rect.top() + tl);
  if (tl > 0) path.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
  return path;
}

void paintIcon(QPainter* p, const QRectF& rect, QStringView name, const QColor& color, double pixelSize) {
  // An empty glyph, meaning the name is unknown, draws nothing.
  const QString glyph = materialIcon(name);
  if (glyph.isEmpty()) return;
  p->save();
  p->setFont(iconFont(pixelSize));
  p->setPen(color);
  p->drawText(rect, Qt::AlignCenter, glyph);
  p->restore();
}

void paintBottomSheet(QPainter* p, const QRect& page, const QRectF& sheet) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // The whole page is dimmed first, then the sheet is drawn with only its top corners rounded.
  p->fillRect(page, QColor(0, 0, 0, 138));
  p->fillPath(roundedBox(sheet, CornerRadii{20, 20, 0, 0}), argb(TazraPalette::earth));
  p->setPen(Qt::NoPen);
  p->setBrush(withOpacity(TazraPalette::mutedSand, 0.5));
  // The grip: a 40 × 4 pill centred 6 px below the sheet's top edge.
  p->drawRoundedRect(QRectF(sheet.center().x() - 20, sheet.top() + 6, 40, 4), 2, 2);
  p->restore();
}

void paintDialogCard(QPainter* p, const QRect& page, const QRectF& card) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->fillRect(page, QColor(0, 0, 0, 140));
  QPainterPath shape;
  shape.addRoundedRect(card, 24, 24);
  // The shadow is the card's own shape moved 8 px down, blurred, and then covered by the card.
  drawBlurred(p, shape.translated(0, 8), QColor(0, 0, 0, 110), 14);
  p->setPen(QPen(withOpacity(TazraPalette::gold, 0.8), 1.5));
  QLinearGradient fill(card.topLeft(), card.bottomLeft());
  fill.setColorAt(0, argb(0xFF6A4526));
  fill.setColorAt(1, argb(TazraPalette::bark));
  p->setBrush(fill);
  p->drawPath(shape);
  p->restore();
}

QString dialogButtonStyle(bool filled) {
  // The same padding with and without focus, so the label does not move when the rim thickens.
  if (filled)
    return QStringLiteral(
        "QPushButton{background:#D6A64A;color:#291813;border:3px solid #D6A64A;border-radius:14px;"
        "padding:0 15px;outline:none;}"
        "QPushButton:pressed{background:#B8873A;border-color:#B8873A;}"
        "QPushButton:focus{border-color:#291813;}");
  // Outline: 1 px border + 17 px padding = 18 px, and on focus 3 px + 15 px = 18 px, so the label
  // stays put. The filled style keeps 3 + 15 in both states.
  return QStringLiteral(
      "QPushButton{background:transparent;color:#F5D58A;border:1px solid rgba(245,213,138,0.6);"
      "border-radius:14px;padding:0 17px;outline:none;}"
      "QPushButton:pressed{background:rgba(245,213,138,0.15);}"
      "QPushButton:focus{border:3px solid #FFF6D5;padding:0 15px;background:rgba(245,213,138,0.12);}");
}

void paintFocusRing(QPainter* p, const QRectF& box, double radius) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->setBrush(Qt::NoBrush);
  p->setPen(QPen(argb(0xFFFFF6D5), 2.5));
  p->drawRoundedRect(box, radius, radius);
  p->setPen(QPen(argb(TazraPalette::night), 2));
  const double in = 2.2;
  // The dark ring sits 2.2 px inside the light one, and its radius shrinks by the same amount,
  // never below zero.
  p->drawRoundedRect(box.adjusted(in, in, -in, -in), std::max(0.0, radius - in), std::max(0.0, radius - in));
  p->restore();
}

QColor paintChoiceBox(QPainter* p, const QRectF& box, bool chosen) {
  p->save();
  if (chosen) {
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0.0, QColor::fromRgba(0xFFFFE7A6));
    fill.setColorAt(0.5, QColor::fromRgba(0xFFE1B95E));
    fill.setColorAt(1.0, QColor::fromRgba(0xFFC88928));
    p->setBrush(fill);
    p->setPen(QPen(argb(TazraPalette::lightGold), 1.2));
  } else {
    p->setBrush(withOpacity(TazraPalette::earth, 0.85));
    p->setPen(QPen(withOpacity(TazraPalette::gold, 0.35), 1));
  }
  p->drawRoundedRect(box, 14, 14);
  p->restore();
  // Dark text reads on the gold fill and sand text on dark earth.
  return argb(chosen ? TazraPalette::night : TazraPalette::sand);
}
