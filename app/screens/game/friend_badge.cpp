/*
 * Draws and drives the opponent's friend mark as one button whose Look decides everything. setLook
 * sets enablement, focus, tooltip, accessible name, cursor and visibility together. sizeHint
 * measures the label in the shared label font. paintEvent draws either a bare green check icon or
 * a rounded pill with an icon at the right and the label to its left. Only the add look is
 * enabled, so only that look can be clicked or reached with Tab.
 */
#include "friend_badge.h"

#include <QPainter>

#include "theme.h"

namespace {
constexpr QRgb kFriendGreen = 0xFF66BB6A;
// Built on first use and kept for the program's life, so sizeHint and paintEvent measure and draw
// with the same font.
const QFont& labelFont() {
  static const QFont f = cairoFont(11, 700);
  return f;
}
}  // namespace

FriendBadge::FriendBadge(QWidget* parent) : KitButton(parent) {
  setObjectName(QStringLiteral("friendBadge"));
  setCursor(Qt::PointingHandCursor);
  // Hidden from the start to match the initial none look, until setLook gives another one.
  hide();
}

void FriendBadge::setLook(Look look) {
  _look = look;
  setEnabled(look == Look::add);
  setFocusPolicy(look == Look::add ? Qt::TabFocus : Qt::NoFocus);
  setToolTip(look == Look::friendMark ? QStringLiteral("صديق") : QString());
  setAccessibleName(look == Look::friendMark ? QStringLiteral("صديق") : label());
  setCursor(look == Look::add ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setVisible(look != Look::none);
  // sizeHint depends on the look, so the layout is told to ask again; without this it would keep
  // the old size.
  updateGeometry();
  update();
}

QString FriendBadge::label() const {
  switch (_look) {
    case Look::add:
      return QStringLiteral("إضافة صديق");
    case Look::sent:
      return QStringLiteral("أُرسل الطلب");
    case Look::friendMark:
    case Look::none:
      break;
  }
  return {};
}

QSize FriendBadge::sizeHint() const {
  if (_look == Look::friendMark) return {28, 28};
  if (_look == Look::none) return {0, 0};
  // The 40 covers the one-pixel inset on each side, the 24 taken by the icon at the right and the
  // 6 at the left, leaving 8 around the label. Example: an 80-wide label gives a 120-wide hint, a
  // 118-wide box and an 88-wide label rectangle.
  return {int(QFontMetricsF(labelFont()).horizontalAdvance(label())) + 40, 30};
}

void FriendBadge::paintEvent(QPaintEvent*) {
  if (_look == Look::none) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by one pixel so the 1-pixel outline of the pill stays inside the widget.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (_look == Look::friendMark) {
    p.setFont(iconFont(22));
    p.setPen(argb(kFriendGreen));
    p.drawText(box, Qt::AlignCenter, materialIcon(u"check_circle"));
    return;
  }
  const bool add = _look == Look::add;
  p.setPen(QPen(add ? withOpacity(TazraPalette::gold, 0.8) : QColor(255, 255, 255, 30), 1));
  p.setBrush(add ? withOpacity(TazraPalette::gold, isDown() ? 0.3 : 0.16) : withOpacity(0xFF1B120C, 0.4));
  // A radius of half the height makes both ends fully round.
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  paintFocusMark(&p, box, box.height() / 2);
  const QColor colour = add ? argb(TazraPalette::lightGold) : argb(TazraPalette::mutedSand);
  // Right to left: the icon leads at the right, the label follows to its left.
  const QRectF icon(box.right() - 24, box.top(), 20, box.height());
  p.setFont(iconFont(16));
  p.setPen(colour);
  p.drawText(icon, Qt::AlignCenter, materialIcon(add ? u"person_add" : u"how_to_reg"));
  p.setFont(labelFont());
  // Set just before the label so its Arabic text lays out right to left.
  p.setLayoutDirection(Qt::RightToLeft);
  p.drawText(QRectF(box.left() + 6, box.top(), icon.left() - box.left() - 6, box.height()), Qt::AlignCenter,
             label());
}
