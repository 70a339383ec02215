#pragma once
// Drawing helpers shared by the visual kit: blurred box shadows, rounded boxes, icons.

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QStringView>

// A shadow as designers give it: colour, offset, blur radius and spread, in logical pixels.
struct BoxShadow {
  QColor color;
  QPointF offset;
  double blur = 0;
  double spread = 0;
};

// The Gaussian sigma of a blur radius (the usual convention: radius × 0.57735 + 0.5).
double blurSigma(double blurRadius);
// How far the shadows reach beyond their box on each side.
QMarginsF shadowReach(const QList<BoxShadow>& shadows);
// Paints the shadows of a rounded box, blurred; nothing inside the box is spared (it is painted over).
void paintBoxShadows(QPainter* p, const QRectF& box, double radius, const QList<BoxShadow>& shadows);

// Corner radii, clockwise from the top-left.
struct CornerRadii {
  double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
  static CornerRadii all(double r) { return {r, r, r, r}; }
};
QPainterPath roundedBox(const QRectF& rect, const CornerRadii& radii);

// The modal card of our dialogs over the page: the page dimmed, a soft shadow under the card, the card in
// a warm bark gradient with a thin gold rim.
void paintDialogCard(QPainter* p, const QRect& page, const QRectF& card);
// A bottom sheet over the page: the page dimmed, the sheet on earth with rounded top corners and its grip.
void paintBottomSheet(QPainter* p, const QRect& page, const QRectF& sheet);
// The style sheet of a dialog card's buttons: filled gold for the confirming one, a gold outline else;
// the button holding the keyboard gets a dark rim on gold and a light one on the outline.
QString dialogButtonStyle(bool filled);

// The keyboard focus mark: a light ring that reads on earth and night with a dark one just inside it that
// reads on gold, both following a rounded box. `box` is the light ring's line; keep 2 px of room around it.
void paintFocusRing(QPainter* p, const QRectF& box, double radius);

// One choice of a row of tabs or segments: the gold gradient when chosen, dark earth otherwise. Returns
// the colour for its label.
QColor paintChoiceBox(QPainter* p, const QRectF& box, bool chosen);

// A Material icon by name, centred in the rectangle; nothing when the name is unknown.
void paintIcon(QPainter* p, const QRectF& rect, QStringView name, const QColor& color, double pixelSize);
