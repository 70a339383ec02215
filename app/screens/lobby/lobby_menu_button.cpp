/*
 * Paints a lobby menu row by hand on top of KitButton's click handling. The layout runs right to
 * left in physical coordinates: the gold disc with the icon at the right, the text between the
 * disc and the chevron, the chevron at the left. A press shrinks the whole drawing slightly, and
 * hovering lightens the card's top.
 */
#include "screens/lobby/lobby_menu_button.h"

#include <QLinearGradient>
#include <QPainter>

#include "elements/kit_paint.h"
#include "theme.h"

namespace {
// The height is fixed (the vertical size policy is Fixed); only the width follows the menu.
constexpr int kHeight = 76;
constexpr double kRadius = 18;
}  // namespace

LobbyMenuButton::LobbyMenuButton(const QString& icon, const QString& title, const QString& subtitle,
                                 QWidget* parent)
    : KitButton(parent), _icon(icon), _subtitle(subtitle) {
  setText(title);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LobbyMenuButton::sizeHint() const {
  return {380, kHeight};
}

QSize LobbyMenuButton::minimumSizeHint() const {
  return {220, kHeight};
}

void LobbyMenuButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset leaves room for the shadow, 2 pixels more at the bottom because the shadow falls 4
  // pixels down.
  const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -6);
  if (isDown()) {
    // Pressing scales the drawing to 98% about the box's centre, so it sinks in place rather than
    // towards a corner.
    p.translate(box.center());
    p.scale(0.98, 0.98);
    p.translate(-box.center());
  }
  paintBoxShadows(&p, box, kRadius, {{QColor(0, 0, 0, 80), QPointF(0, 4), 10, 0}});
  QLinearGradient rim(box.topLeft(), box.bottomRight());
  rim.setColorAt(0, argb(0xFFFFF4C7));
  rim.setColorAt(0.35, argb(0xFFF5D37B));
  rim.setColorAt(0.7, argb(0xFFD8A645));
  rim.setColorAt(1, argb(0xFF8D5F1D));
  p.setPen(Qt::NoPen);
  p.setBrush(rim);
  p.drawRoundedRect(box, kRadius, kRadius);
  // The rim shows as a 2-pixel gold border around the brown card drawn over it.
  const QRectF card = box.adjusted(2, 2, -2, -2);
  QLinearGradient fill(card.topLeft(), card.bottomLeft());
  fill.setColorAt(0, argb(underMouse() ? 0xFF8A5E34 : 0xFF7A512C));
  fill.setColorAt(0.5, argb(0xFF5C391D));
  fill.setColorAt(1, argb(0xFF422714));
  p.setBrush(fill);
  p.drawRoundedRect(card, kRadius - 2, kRadius - 2);
  // The focus mark sits 2.5 pixels outside the rim, so it stays visible next to it.
  paintFocusMark(&p, box.adjusted(-2.5, -2.5, 2.5, 2.5), kRadius + 2);

  // Physical edges: the icon at the right, the chevron at the left.
  const double discR = 22;
  // The disc's centre is 14 pixels plus its radius in from the card's right edge; at a width of
  // 380 the card spans 6 to 374 and the centre is at x = 338.
  const QPointF disc(card.right() - 14 - discR, card.center().y());
  QLinearGradient gold(disc - QPointF(discR, discR), disc + QPointF(discR, discR));
  gold.setColorAt(0, argb(0xFFFFE7A6));
  gold.setColorAt(0.5, argb(0xFFD6A64A));
  gold.setColorAt(1, argb(0xFF9A6A1F));
  p.setBrush(gold);
  p.drawEllipse(disc, discR, discR);
  paintIcon(&p, QRectF(disc.x() - discR, disc.y() - discR, 2 * discR, 2 * discR), _icon, argb(0xFF3B1F08),
            26);
  paintIcon(&p, QRectF(card.left() + 8, card.top(), 28, card.height()), u"chevron_left",
            argb(TazraPalette::lightGold), 26);

  // The text fills the space between the chevron's 40 pixels and 12 pixels short of the disc; at a
  // width of 380 that is from x = 46, 258 pixels wide.
  const QRectF textBox(card.left() + 40, card.top() + 8, disc.x() - discR - 12 - (card.left() + 40),
                       card.height() - 16);
  const QFontMetricsF titleMetrics(cairoFont(17, 800));
  const QFontMetricsF subMetrics(cairoFont(12.5, 600));
  // The two lines overlap by 4 pixels so the subtitle sits close under the title, and the pair is
  // centred as one block.
  const double total = titleMetrics.height() + subMetrics.height() - 4;
  const double top = textBox.center().y() - total / 2;
  // AlignAbsolute keeps the text on the physical right, next to the disc, whatever the layout
  // direction.
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
  p.setFont(cairoFont(17, 800));
  p.setPen(argb(TazraPalette::sand));
  p.drawText(QRectF(textBox.left(), top, textBox.width(), titleMetrics.height()), right,
             titleMetrics.elidedText(text(), Qt::ElideRight, textBox.width()));
  p.setFont(cairoFont(12.5, 600));
  p.setPen(argb(TazraPalette::mutedSand));
  p.drawText(QRectF(textBox.left(), top + titleMetrics.height() - 4, textBox.width(), subMetrics.height()),
             right, subMetrics.elidedText(_subtitle, Qt::ElideRight, textBox.width()));
}
