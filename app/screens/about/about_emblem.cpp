/*
 * Paints the emblem centred in a widget that leaves room for a glow: the shadow, the night-filled
 * rounded box, the logo clipped to a slightly smaller rounded rectangle, and last the light gold
 * border.
 */
#include "about_emblem.h"

#include <QPainter>

#include "elements/kit_paint.h"
#include "theme.h"

AboutEmblem::AboutEmblem(QWidget* parent)
    : QWidget(parent), _logo(QStringLiteral(":/assets/images/logo.png")) {
  setFixedSize(sizeHint());
}

void AboutEmblem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box((width() - kBox) / 2.0, (height() - kBox) / 2.0, kBox, kBox);
  paintBoxShadows(&p, box, 24, {BoxShadow{withOpacity(TazraPalette::gold, 0.4), {0, 0}, 22, 1}});
  p.setPen(Qt::NoPen);
  p.setBrush(argb(TazraPalette::night));
  p.drawRoundedRect(box, 24, 24);
  const QRectF inner = box.adjusted(2, 2, -2, -2);
  // When the image failed to load, a camel emoji is drawn in the same inner box.
  if (!_logo.isNull()) {
    QPainterPath clip;
    clip.addRoundedRect(inner, 22, 22);
    p.save();
    p.setClipPath(clip);
    p.drawImage(inner, _logo);
    p.restore();
  } else {
    p.setFont(cairoFont(44));
    p.setPen(argb(TazraPalette::sand));
    p.drawText(inner, Qt::AlignCenter, QStringLiteral("🐪"));
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(argb(TazraPalette::lightGold), 2));
  // The 2 px border is inset by half its width so it lies wholly inside the box.
  p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 23, 23);
}
