/*
 * Builds a fixed-size avatar widget from the Base64 text of a picture and an optional frame style,
 * and paints it through one static routine that other painters can call as well. The constructor
 * decodes the picture once and fixes the widget's size from sizeHint, which keeps room for the
 * ring and three blur sigmas of shadow. When framed, paint first draws the blurred shadow and a
 * conical sweep of the frame's colours, then the disc over them: the picture cropped to a circle,
 * or a gold disc with a person icon when there is no picture.
 */
#include "player_avatar.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "blur.h"
#include "kit_paint.h"
#include "theme.h"

namespace {
// The shadow of a framed avatar: its first colour at 35 %, blurred by 1.5 × the ring.
double shadowSigma(double ring) {
  return blurSigma(1.5 * ring);
}
}  // namespace

PlayerAvatar::PlayerAvatar(const QString& avatar, double radius, const QString& frameId, QWidget* parent)
    : QWidget(parent), _radius(radius), _picture(decodeAvatar(avatar)), _frame(frameStyleOf(frameId)) {
  setAttribute(Qt::WA_TranslucentBackground);
  // The hint depends only on the radius and the frame, both set in the initialiser list above, so
  // the size is fixed from the start.
  setFixedSize(sizeHint());
}

QImage PlayerAvatar::decodeAvatar(const QString& base64) {
  // Whitespace around the text is ignored, and blank text gives a null image without any decoding.
  if (base64.trimmed().isEmpty()) return {};
  const auto decoded =
      QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // With AbortOnBase64DecodingErrors, one bad character fails the whole decode instead of being
  // skipped.
  if (!decoded || decoded.decoded.isEmpty()) return {};
  QImage image;
  if (!image.loadFromData(decoded.decoded)) return {};
  return image;
}

double PlayerAvatar::ringWidth(double radius, const std::optional<FrameStyle>& frame) {
  return frame ? radius * frame->widthFactor : 0.0;
}

QSize PlayerAvatar::sizeHint() const {
  const double ring = ringWidth(_radius, _frame);
  // Three sigmas hold nearly all of the blur. Without a frame nothing is added: a radius of 20
  // gives a reach of 20 and a side of 40.
  const double reach = _radius + ring + (_frame ? 3 * shadowSigma(ring) : 0);
  const int side = qCeil(2 * reach);
  return QSize(side, side);
}

void PlayerAvatar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(&p, QRectF(rect()).center(), _radius, _picture, _frame);
}

void PlayerAvatar::paint(QPainter* p, QPointF centre, double radius, const QImage& picture,
                         const std::optional<FrameStyle>& frame) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  // A frame with no colours draws neither ring nor shadow, although sizeHint still keeps room for
  // them.
  if (frame && !frame->colors.isEmpty()) {
    const double ring = ringWidth(radius, frame);
    const double outer = radius + ring;
    QPainterPath shadow;
    shadow.addEllipse(centre, outer, outer);
    QColor shade = frame->colors.first();
    shade.setAlphaF(0.35);
    drawBlurred(p, shadow, shade, shadowSigma(ring));
    // A sweep clockwise from three o'clock: Qt's conical gradient turns the other way, so the stops are
    // laid out from the end.
    QConicalGradient sweep(centre, 0);
    // The first colour is appended again so the sweep closes on itself without a seam. Three
    // colours give four stops, at 1, 2/3, 1/3 and 0.
    const QList<QColor> colours = QList<QColor>(frame->colors) << frame->colors.first();
    for (int i = 0; i < colours.size(); ++i)
      sweep.setColorAt(1.0 - double(i) / (colours.size() - 1), colours.at(i));
    p->setPen(Qt::NoPen);
    p->setBrush(sweep);
    p->drawEllipse(centre, outer, outer);
  }
  const QRectF disc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  if (!picture.isNull()) {
    p->setPen(Qt::NoPen);
    // The night fill shows through any transparent pixels of the picture.
    p->setBrush(argb(TazraPalette::night));
    p->drawEllipse(disc);
    QPainterPath clip;
    clip.addEllipse(disc);
    p->setClipPath(clip, Qt::IntersectClip);
    // Cover the disc, cropping the longer side.
    const QSizeF fitted = QSizeF(picture.size()).scaled(disc.size(), Qt::KeepAspectRatioByExpanding);
    p->drawImage(QRectF(QPointF(centre.x() - fitted.width() / 2, centre.y() - fitted.height() / 2), fitted),
                 picture);
  } else {
    p->setPen(Qt::NoPen);
    p->setBrush(argb(TazraPalette::gold));
    p->drawEllipse(disc);
    paintIcon(p, disc, u"person", argb(TazraPalette::night), 1.15 * radius);
  }
  p->restore();
}
