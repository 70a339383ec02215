/*
 * Draws the desktop side rail at a fixed 232-pixel width: a logo, the game's name, a divider, one
 * row per main section and a tagline at the foot. itemRect stacks the rows at fixed offsets, and
 * painting, hover tracking and hit-testing all share it through _itemAt. Mouse tracking keeps
 * _hover current, so the row under the pointer gets a faint highlight. A release over a row emits
 * tapped with that row's index.
 */
#include "desktop_rail.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "gold_text.h"
#include "kit_paint.h"
#include "main_sections.h"
#include "theme.h"

namespace {
// Rows start at y 196, below the divider at 178, and step by 58: row 2 begins at 196 + 2·58 = 312.
constexpr double kItemsTop = 196, kItemHeight = 52, kItemGap = 6;
}

DesktopRail::DesktopRail(int currentIndex, QWidget* parent)
    : SectionStrip(Qt::Vertical, parent),
      _current(currentIndex),
      _logo(QStringLiteral(":/assets/images/logo.png")) {
  setFixedWidth(kWidth);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QRectF DesktopRail::itemRect(int index) const {
  return QRectF(14, kItemsTop + index * (kItemHeight + kItemGap), kWidth - 28, kItemHeight);
}

int DesktopRail::_itemAt(QPointF point) const {
  for (int i = 0; i < mainSections().size(); ++i)
    if (itemRect(i).contains(point)) return i;
  return -1;
}

void DesktopRail::mouseMoveEvent(QMouseEvent* event) {
  const int hover = _itemAt(event->position());
  if (hover != _hover) {
    _hover = hover;
    // The cursor changes and the rail repaints only when the hovered row changes, not on every
    // move.
    setCursor(hover >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
}

void DesktopRail::leaveEvent(QEvent* event) {
  // Leaving the rail clears the hover, since no move event will arrive to do it.
  _hover = -1;
  update();
  QWidget::leaveEvent(event);
}

void DesktopRail::mouseReleaseEvent(QMouseEvent* event) {
  const int i = _itemAt(event->position());
  if (i >= 0) emit tapped(i);
}

void DesktopRail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  QLinearGradient bg(0, 0, 0, height());
  bg.setColorAt(0, QColor::fromRgba(0xF03E2723));
  bg.setColorAt(1, QColor::fromRgba(0xF8291813));
  p.fillRect(rect(), bg);
  // The edge towards the content.
  const double edge = rtl ? 0.5 : width() - 0.5;
  p.setPen(QPen(withOpacity(TazraPalette::gold, 0.35), 1));
  p.drawLine(QPointF(edge, 0), QPointF(edge, height()));

  const QRectF logoBox(width() / 2.0 - 40, 24, 80, 80);
  QPainterPath clip;
  clip.addRoundedRect(logoBox, 20, 20);
  // A logo image that failed to load is replaced by a glyph drawn in a 40-point font. The rounded
  // gold outline is drawn in both cases.
  if (!_logo.isNull()) {
    p.save();
    p.setClipPath(clip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(logoBox, _logo);
    p.restore();
  } else {
    p.setFont(cairoFont(40));
    p.drawText(logoBox, Qt::AlignCenter, QStringLiteral("\U0001F42A"));
  }
  p.setPen(QPen(argb(TazraPalette::lightGold), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(clip);
  GoldText::paint(&p, QRectF(0, 110, width(), 56), QStringLiteral("تازرا"), GoldTextStyle{28, 900});
  p.setPen(QPen(withOpacity(TazraPalette::gold, 0.3), 1));
  p.drawLine(QPointF(24, 178), QPointF(width() - 24, 178));

  const auto& sections = mainSections();
  for (int i = 0; i < sections.size(); ++i) {
    const QRectF r = itemRect(i);
    const bool selected = i == _current;
    if (selected) {
      p.setBrush(withOpacity(TazraPalette::gold, 0.14));
      p.setPen(QPen(withOpacity(TazraPalette::gold, 0.6), 1));
      p.drawRoundedRect(r, 14, 14);
    } else if (i == _hover) {
      p.setBrush(QColor(255, 255, 255, qRound(0.06 * 255)));
      p.setPen(Qt::NoPen);
      p.drawRoundedRect(r, 14, 14);
    }
    const QColor colour = selected ? argb(TazraPalette::gold) : QColor(255, 255, 255, qRound(0.7 * 255));
    // Icon and text swap sides with direction. The icon takes 40 pixels near the leading edge, and
    // the text gets the rest, less 52 on that side and 12 on the other.
    const QRectF iconBox(rtl ? r.right() - 48 : r.left() + 8, r.top(), 40, r.height());
    paintIcon(&p, iconBox, sections.at(i).icon, colour, 24);
    const QRectF textBox = rtl ? r.adjusted(12, 0, -52, 0) : r.adjusted(52, 0, -12, 0);
    p.setFont(cairoFont(15, selected ? 700 : 500));
    p.setPen(colour);
    // Absolute: the painter's right-to-left direction would mirror a logical right to the left edge.
    p.drawText(
        textBox,
        Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
        sections.at(i).label);
    if (selected) {
      p.setPen(Qt::NoPen);
      p.setBrush(argb(TazraPalette::gold));
      // The selected row's 3-pixel marker bar sits on its leading edge.
      const double x = rtl ? r.right() - 3 : r.left();
      p.drawRoundedRect(QRectF(x, r.center().y() - 12, 3, 24), 1.5, 1.5);
    }
  }

  paintFocusedItem(&p, 14);

  p.setFont(cairoFont(12, 400));
  p.setPen(withOpacity(TazraPalette::mutedSand, 0.85));
  p.drawText(QRectF(16, height() - 72, width() - 32, 56), Qt::AlignCenter | Qt::TextWordWrap,
             QStringLiteral("لعبة الضامة الموريتانية الأصيلة: عود وبعرة على رقعة الرمل"));
}
