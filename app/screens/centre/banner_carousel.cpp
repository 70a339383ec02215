/*
 * Paints the banner strip itself rather than using child widgets: each paint places every banner
 * card at an offset from the fractional `_position`, clipped to the strip. The only child is the
 * PageDots row, which sits under the strip. `_position` changes in two ways: the 260 ms slide
 * animation started by setCurrentPage through `_slideTo`, or mouse drags, which set it directly.
 * The release then picks the page to settle on. Pictures come from a shared PictureLoader; the
 * carousel requests them up front, asks for their state again at each paint, and repaints whenever
 * any load settles.
 */
#include "screens/centre/banner_carousel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "screens/centre/picture_loader.h"
#include "theme.h"

namespace {

constexpr QRgb kDotGold = 0xFFF5D58A;
constexpr QRgb kDotSand = 0xFFCDBE9E;
constexpr double kRadius = 18;

QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t,
                          a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

}  // namespace

// ---- PageDots --------------------------------------------------------------------------------------------

PageDots::PageDots(int count, QWidget* parent) : QWidget(parent), _count(count) {
  setObjectName(QStringLiteral("centerBannerDots"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The animation runs from 0 to 1 over 200 ms, and each new value only schedules a repaint;
  // paintEvent reads the value itself.
  _change.setDuration(kDurationMs);
  _change.setStartValue(0.0);
  _change.setEndValue(1.0);
  _change.setEasingCurve(QEasingCurve::OutCubic);
  connect(&_change, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// Repeating the current target does nothing. Otherwise the old target becomes `_from` and the
// animation restarts from 0, even if a change is still running, so a quick second change starts
// from the old target rather than from the blend on screen.
void PageDots::setCurrent(int page) {
  if (page == _to) return;
  _from = _to;
  _to = page;
  _change.stop();
  _change.start();
}

QSize PageDots::sizeHint() const {
  // One wide dot plus `_count - 1` narrow dots, each with its gap; for 3 pages this is 18 + 2 × 13
  // = 44 wide and 11 tall.
  return {kCurrentWidth + (_count - 1) * (kDot + kGap), kDot + 4};
}

void PageDots::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // When the animation is not running (finished or never started), t = 1 means the change is
  // complete.
  const double t = _change.state() == QAbstractAnimation::Running ? _change.currentValue().toDouble() : 1.0;
  QList<double> widths;
  double whole = 0;
  for (int i = 0; i < _count; ++i) {
    // How far each dot is towards being the current one.
    const double on = (i == _to ? t : 0.0) + (i == _from && _from != _to ? 1.0 - t : 0.0);
    // The two moving dots' `on` values sum to 1, so the row keeps its width. With 3 pages at t =
    // 0.5 going from 0 to 1, dots 0 and 1 are each 7 + 11 × 0.5 = 12.5 wide, and the whole row is
    // still 44.
    widths << kDot + (kCurrentWidth - kDot) * on;
    whole += widths.last() + (i > 0 ? kGap : 0);
  }
  // The first page's dot at the start of the row: the right under right-to-left.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Centres the row horizontally in whatever width the layout gives.
  double x = (width() - whole) / 2;
  const double y = (height() - kDot) / 2.0;
  for (int k = 0; k < _count; ++k) {
    // Under right-to-left the loop walks the indices backwards, so page 0 is drawn last, at the
    // right end.
    const int i = rtl ? _count - 1 - k : k;
    // Recovers the 0-to-1 progress from the dot's width, so the colour shifts from sand to gold as
    // the dot widens.
    const double on = (widths.at(i) - kDot) / (kCurrentWidth - kDot);
    p.setPen(Qt::NoPen);
    p.setBrush(mix(argb(kDotSand), argb(kDotGold), on));
    p.drawRoundedRect(QRectF(x, y, widths.at(i), kDot), kDot / 2.0, kDot / 2.0);
    x += widths.at(i) + kGap;
  }
}

// ---- BannerCarousel --------------------------------------------------------------------------------------

BannerCarousel::BannerCarousel(const QList<PromoBanner>& banners, PictureLoader* pictures, QWidget* parent)
    : QWidget(parent), _banners(banners), _pictures(pictures) {
  setObjectName(QStringLiteral("centerBanners"));
  setCursor(Qt::OpenHandCursor);
  auto* v = new QVBoxLayout(this);
  // The top margin keeps the layout's children out of the 160-pixel strip, which paintEvent fills;
  // the dots sit 8 pixels under it.
  v->setContentsMargins(0, kHeight + 8, 0, 0);
  v->setSpacing(0);
  // A single banner, or none, gets no dots row.
  if (_banners.size() >= 2) {
    _dots = new PageDots(int(_banners.size()), this);
    v->addWidget(_dots);
  }
  // 160 pixels alone, or 160 + 8 + 7 + 4 = 179 with the dots.
  setMinimumHeight(kHeight + (_dots ? 8 + PageDots::kDot + 4 : 0));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _slide.setDuration(260);
  _slide.setEasingCurve(QEasingCurve::OutCubic);
  // The slide animation is the only writer of `_position` outside a drag; each step repaints.
  connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _position = v.toDouble();
    update();
  });
  // With no loader, every card uses the gold fallback. Banners without an image URL are never
  // requested.
  if (_pictures) {
    connect(_pictures, &PictureLoader::settled, this, [this] { update(); });
    for (const PromoBanner& b : _banners)
      if (b.imageUrl) _pictures->request(*b.imageUrl);
  }
}

QRectF BannerCarousel::_strip() const {
  return QRectF(0, 0, width(), kHeight);
}

double BannerCarousel::_forward() const {
  return layoutDirection() == Qt::RightToLeft ? -1.0 : 1.0;
}

void BannerCarousel::setCurrentPage(int page) {
  if (_banners.isEmpty()) return;
  // Clamps into range: with 3 banners, −1 becomes 0 and 5 becomes 2. The empty check above is
  // needed because the range would be [0, −1].
  _page = std::clamp(page, 0, int(_banners.size()) - 1);
  if (_dots) _dots->setCurrent(_page);
  _slideTo(_page);
}

// Starts from the current `_position`, which may be fractional after a drag or an interrupted
// slide, so the motion carries on from where the strip is.
void BannerCarousel::_slideTo(double position) {
  _slide.stop();
  _slide.setStartValue(_position);
  _slide.setEndValue(position);
  _slide.start();
}

void BannerCarousel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF strip = _strip();
  p.setClipRect(strip);
  for (int i = 0; i < _banners.size(); ++i) {
    // Card i sits `i − _position` strip widths from the start, negated under right-to-left. At
    // position 0.25 in a 400-pixel strip (left to right), card 0 is at −100, card 1 at 300, and
    // card 2 at 700, which is skipped.
    const double dx = _forward() * (i - _position) * strip.width();
    // A card a full width or more away lies outside the strip and is not painted.
    if (std::abs(dx) >= strip.width()) continue;
    const PromoBanner& b = _banners.at(i);
    QImage picture;
    // The state is asked for at every paint. Only a ready picture is drawn; loading or failed
    // pictures fall back to the gold card.
    if (_pictures && b.imageUrl && _pictures->request(*b.imageUrl) == PictureLoader::State::ready)
      picture = _pictures->image(*b.imageUrl);
    // Each card is inset 2 pixels on every side, leaving a 4-pixel gap between neighbours while
    // sliding.
    paintCard(&p, strip.translated(dx, 0).adjusted(2, 2, -2, -2), b, picture, layoutDirection());
  }
}

void BannerCarousel::paintCard(QPainter* p, const QRectF& box, const PromoBanner& banner,
                               const QImage& picture, Qt::LayoutDirection direction) {
  // The outer save pairs with the final restore. The inner save limits the rounded clip to the
  // fill, shade and title, so the frame is drawn unclipped.
  p->save();
  QPainterPath card;
  card.addRoundedRect(box, kRadius, kRadius);
  p->save();
  p->setClipPath(card, Qt::IntersectClip);
  if (!picture.isNull()) {
    // The picture covers the card, cut at the sides or at the top and bottom.
    const QSizeF size = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // The scaled picture is centred, so any overflow is cut equally from both sides.
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                        size.width(), size.height());
    p->drawImage(target, picture);
  } else {
    // Without a picture, the card is a diagonal gold gradient with a faint landscape icon in its
    // upper part.
    QLinearGradient gold(box.topLeft(), box.bottomRight());
    gold.setColorAt(0, argb(0xFFFFE7A6));
    gold.setColorAt(0.5, argb(0xFFD6A64A));
    gold.setColorAt(1, argb(0xFF9A6A1F));
    p->fillRect(box, gold);
    paintIcon(p, QRectF(box.center().x() - 40, box.top() + box.height() * 0.18, 80, 64), u"landscape",
              withOpacity(0xFFFFFFFF, 0.28), 64);
  }
  // The shade goes from transparent at 45% of the height to alpha 204 at the bottom, darkening the
  // area where the title sits.
  QLinearGradient shade(0, box.top() + box.height() * 0.45, 0, box.bottom());
  shade.setColorAt(0, QColor(0, 0, 0, 0));
  shade.setColorAt(1, QColor(0, 0, 0, 204));
  p->fillRect(box, shade);

  // The title is cleaned with the one-line limit; an empty result draws no text at all.
  const QString title = outside_text::cleaned(banner.title, outside_text::kLineChars);
  if (!title.isEmpty()) {
    const QFont font = cairoFont(18, 800);
    p->setFont(font);
    const QRectF textBox = box.adjusted(16, 0, -16, -10);
    // The title is elided at its logical end to fit the box width.
    const QString shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight, textBox.width());
    // At the bottom corner where the line starts: the right under right-to-left.
    p->setLayoutDirection(direction);
    const int flags = int(Qt::AlignLeading | Qt::AlignBottom | Qt::TextSingleLine);
    // Two dark copies, offset down and to the side, form a shadow under the sand-coloured title.
    p->setPen(QColor(0, 0, 0, 190));
    p->drawText(textBox.translated(0, 2), flags, shown);
    p->setPen(QColor(0, 0, 0, 90));
    p->drawText(textBox.translated(1, 3), flags, shown);
    p->setPen(argb(TazraPalette::sand));
    p->drawText(textBox, flags, shown);
  }
  // Drops the card clip before the frame is drawn.
  p->restore();
  // The golden frame.
  p->setBrush(Qt::NoBrush);
  p->setPen(QPen(argb(TazraPalette::gold), 2));
  p->drawRoundedRect(box, kRadius, kRadius);
  p->setPen(QPen(withOpacity(TazraPalette::lightGold, 0.45), 1));
  p->drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), kRadius - 2.5, kRadius - 2.5);
  p->restore();
}

void BannerCarousel::mousePressEvent(QMouseEvent* event) {
  // Only a left press inside the strip with at least two banners starts a drag; other presses,
  // including those on the dots below, go to QWidget.
  if (event->button() != Qt::LeftButton || !_strip().contains(event->position()) || _banners.size() < 2) {
    QWidget::mousePressEvent(event);
    return;
  }
  // Stopping the slide leaves `_position` where the animation had it, and the drag measures from
  // there.
  _slide.stop();
  _dragging = true;
  _pressX = event->position().x();
  _pressPosition = _position;
  setCursor(Qt::ClosedHandCursor);
}

void BannerCarousel::mouseMoveEvent(QMouseEvent* event) {
  if (!_dragging || width() <= 0) return;
  // The distance is in strip widths. Left to right, dragging 100 pixels left in a 400-pixel strip
  // gives −0.25, so the position rises by 0.25 towards the next page.
  const double moved = (event->position().x() - _pressX) / width();
  double position = _pressPosition - _forward() * moved;
  // Past the first and last page the strip gives only a little.
  const double last = _banners.size() - 1;
  // Dragging a third of a page past either end moves the strip only a ninth: −0.3 shows as −0.1.
  if (position < 0) position = position / 3;
  if (position > last) position = last + (position - last) / 3;
  _position = position;
  update();
}

void BannerCarousel::mouseReleaseEvent(QMouseEvent*) {
  if (!_dragging) return;
  _dragging = false;
  setCursor(Qt::OpenHandCursor);
  // A fifth of the width is enough to turn the page; a shorter drag (or a touch that stops a slide) goes
  // on to the page the strip was heading for.
  const double dragged = _position - _pressPosition;
  // Pressed at 1.0 and released at 1.25, the drag gives 0.25 and the page becomes 2; released at
  // 1.1, it stays on 1 and slides back. A turn past either end is clamped by setCurrentPage.
  int page = _page;
  if (dragged > 0.2) page = _page + 1;
  if (dragged < -0.2) page = _page - 1;
  setCurrentPage(page);
}
