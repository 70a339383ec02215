#pragma once
// Gaussian blur for soft shadows and glows: QPainter has no blur of its own, so shapes are drawn into a
// padded image, blurred there and composited back.

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

// Blurs a premultiplied ARGB image in place; sigma is in the image's pixels. Three box passes per axis
// approximate the Gaussian closely enough to be indistinguishable on screen.
void gaussianBlur(QImage& image, double sigma);

// The shape filled with the brush and blurred with the given sigma, in logical units, rendered at `scale`
// device pixels per logical pixel. `origin` receives the logical position of the image's top-left corner.
QImage blurredShape(const QPainterPath& shape, const QBrush& brush, double sigma, double scale,
                    QPointF* origin);

// Draws the shape blurred, at the painter's current resolution. Shapes drawn often (the same size and
// colour) pass a cache key; the blurred image is then reused wherever the shape is moved.
void drawBlurred(QPainter* painter, const QPainterPath& shape, const QBrush& brush, double sigma,
                 const QString& cacheKey = {});

// Device pixels per logical pixel of the painter's current transform (1 when it cannot be told).
double deviceScaleOf(const QPainter* painter);
