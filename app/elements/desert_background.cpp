/*
 * Two background painters, each with a static paint that a widget or another painter can call on
 * any rectangle. One draws a dusk gradient with a faint gold disc near the top and a darker disc
 * at the bottom. The other draws a three-stop gold gradient under a landscape icon.
 */
#include "desert_background.h"

#include "kit_paint.h"

DesertBackground::DesertBackground(QWidget* parent) : QWidget(parent) {
  // Opaque painting fits here because paint fills the whole rect, so Qt need not clear behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DesertBackground::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(&p, QRectF(rect()));
}

void DesertBackground::paint(QPainter* p, const QRectF& rect) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // Intersecting the clip keeps both discs, which reach past the rect, inside it and inside any
  // clip the caller already set; restore undoes it.
  p->setClipRect(rect, Qt::IntersectClip);
  QLinearGradient dusk(rect.topLeft(), rect.bottomLeft());
  dusk.setColorAt(0.0, QColor::fromRgba(0xFF5A3518));
  dusk.setColorAt(0.5, QColor::fromRgba(0xFF3A2313));
  dusk.setColorAt(1.0, QColor::fromRgba(0xFF1B120C));
  p->fillRect(rect, dusk);
  p->setPen(Qt::NoPen);
  p->setBrush(QColor(0xD6, 0xA6, 0x4A, qRound(0.12 * 255)));
  p->drawEllipse(QPointF(rect.center().x(), rect.top() + 10), 130, 130);
  p->setBrush(QColor(0, 0, 0, qRound(0.18 * 255)));
  p->drawEllipse(QPointF(rect.center().x(), rect.bottom()), 150, 150);
  p->fillRect(rect, QColor(0, 0, 0, qRound(0.08 * 255)));
  p->restore();
}

GoldFallback::GoldFallback(QWidget* parent) : QWidget(parent) {}

void GoldFallback::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(&p, QRectF(rect()));
}

void GoldFallback::paint(QPainter* p, const QRectF& rect) {
  QLinearGradient g(rect.topLeft(), rect.bottomRight());
  g.setColorAt(0.0, QColor::fromRgba(0xFFFFE7A6));
  g.setColorAt(0.5, QColor::fromRgba(0xFFD6A64A));
  g.setColorAt(1.0, QColor::fromRgba(0xFF9A6A1F));
  p->fillRect(rect, g);
  paintIcon(p, rect, u"landscape", QColor::fromRgba(0x55422714), 56);
}
