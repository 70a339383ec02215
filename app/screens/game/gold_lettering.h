#pragma once
// Gold lettering drawn straight onto a painter, for the game screen's title and end dialog: the text in
// the vertical gold gradient with a soft dark shadow under it.

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

void paintGoldLettering(QPainter* painter, const QRectF& box, const QString& text, const QFont& font,
                        Qt::Alignment align = Qt::AlignCenter);
