#include "fx_paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "theme.h"

void fx_paint::emoji(QPainter* p, const QString& emoji, double size, QPointF centre) {
  QFont font;
  font.setFamilies({QString::fromLatin1(kEmojiFamily), QString::fromLatin1(kCairoFamily)});
  font.setPixelSize(std::max(1, qRound(size)));
  const QFontMetricsF fm(font);
  // The glyph's own box: the font's line box puts colour emoji below the middle.
  QRectF glyph = fm.tightBoundingRect(emoji);
  if (glyph.isEmpty()) glyph = QRectF(0, -fm.ascent(), fm.horizontalAdvance(emoji), fm.height());
  p->save();
  p->setFont(font);
  p->setPen(Qt::white);
  p->drawText(centre - glyph.center(), emoji);
  p->restore();
}
