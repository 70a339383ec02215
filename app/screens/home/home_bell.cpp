/*
 * Paints a round bell button and, while the inbox mirror has unread items, a red pill with their
 * badge text in the top corner. It repaints whenever the inbox reports a change.
 */
#include "home_bell.h"

#include <QPainter>

#include "elements/kit_paint.h"
#include "services/notifications_state.h"
#include "theme.h"

HomeBell::HomeBell(NotificationsState* inbox, QWidget* parent) : QAbstractButton(parent), _inbox(inbox) {
  setObjectName(QStringLiteral("homeBell"));
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
  // Without an inbox nothing is connected, and the badge stays empty.
  if (_inbox) connect(_inbox, &NotificationsState::changed, this, qOverload<>(&QWidget::update));
}

QString HomeBell::badge() const {
  // The QPointer turns null if the inbox is destroyed, and the badge then goes empty.
  return _inbox ? NotificationsState::badgeText(_inbox->unread()) : QString();
}

void HomeBell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc = QRectF(rect()).adjusted(4, 4, -4, -4);
  p.setPen(QPen(withOpacity(TazraPalette::gold, 0.6), 1.5));
  // The disc darkens while pressed.
  p.setBrush(withOpacity(TazraPalette::night, isDown() ? 0.8 : 0.55));
  p.drawEllipse(disc);
  paintIcon(&p, disc, QStringLiteral("notifications"), argb(TazraPalette::lightGold), 24);
  const QString text = badge();
  if (text.isEmpty()) return;
  const QFont font = cairoFont(10, 800);
  // At least 18 wide, otherwise the text's advance plus 8. With height 18 and radius 9, a short
  // count makes a circle and a longer one a pill.
  const double w = std::max(18.0, QFontMetricsF(font).horizontalAdvance(text) + 8);
  const QRectF pill(width() - w, 0, w, 18);
  p.setPen(Qt::NoPen);
  p.setBrush(argb(TazraPalette::danger));
  p.drawRoundedRect(pill, 9, 9);
  p.setPen(Qt::white);
  p.setFont(font);
  p.drawText(pill, Qt::AlignCenter, text);
}
