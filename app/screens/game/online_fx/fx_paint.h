#pragma once
// Drawing an emoji of the online game's effects where its picture, not its line box, is centred.

#include <QPointF>
#include <QString>

class QPainter;

namespace fx_paint {

// Draws `emoji` in the colour emoji font at `size` logical pixels, its glyph centred on `centre`.
void emoji(QPainter* p, const QString& emoji, double size, QPointF centre);

}  // namespace fx_paint
