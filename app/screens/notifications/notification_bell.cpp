/*
 * A round icon button that paints, in order, a hover disc, the focus mark, the bell icon and a
 * pill badge with the state's unread count. A change in the state refreshes the accessible
 * description and repaints the button. A click opens the inbox popup, with its actions turned off
 * when the bell sits in a game.
 */
#include "screens/notifications/notification_bell.h"

#include <QPainter>
#include <QTextOption>

#include "elements/kit_paint.h"
#include "screens/notifications/notifications_popup.h"
#include "services/app_session.h"
#include "services/notifications_state.h"
#include "theme.h"

namespace {
constexpr double kBadgeHeight = 18;
}

// A null state falls back to the session's inbox. _state is a QPointer, so once the state is
// destroyed badgeText() returns empty and no badge is drawn.
NotificationBell::NotificationBell(QColor color, bool inGame, NotificationsState* state, QWidget* parent)
    : KitButton(parent),
      _color(color),
      _inGame(inGame),
      _state(state ? state : &AppSession::instance().notifications()) {
  setObjectName(QStringLiteral("notificationBell"));
  setToolTip(QStringLiteral("الإشعارات"));
  setAccessibleName(QStringLiteral("الإشعارات"));
  setCursor(Qt::PointingHandCursor);
  connect(_state, &NotificationsState::changed, this, [this] {
    setAccessibleDescription(badgeText());
    update();
  });
  connect(this, &QAbstractButton::clicked, this, &NotificationBell::_open);
}

QString NotificationBell::badgeText() const {
  return _state ? NotificationsState::badgeText(_state->unread()) : QString();
}

QRectF NotificationBell::badgeRect() const {
  const QString text = badgeText();
  if (text.isEmpty()) return {};
  // The badge is at least as wide as it is tall, so short text gives a circle; otherwise it is the
  // text's advance plus 9 (an advance of 14 gives 23). It sits 1 pixel in from the top-right
  // corner.
  const double w = std::max(kBadgeHeight, QFontMetricsF(cairoFont(10, 800)).horizontalAdvance(text) + 9);
  return {width() - w - 1, 1, w, kBadgeHeight};
}

void NotificationBell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
  // The disc's alpha is 40 while pressed and 20 while only hovered.
  if (isDown() || underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, isDown() ? 40 : 20));
    p.drawEllipse(box);
  }
  paintFocusMark(&p, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), std::min(width(), height()) / 2.0 - 1.5);
  paintIcon(&p, box, u"notifications", _color, std::min(box.width(), box.height()) * 0.68);
  const QRectF badge = badgeRect();
  // An empty rect means no badge, so painting stops after the icon.
  if (badge.isEmpty()) return;
  p.setPen(QPen(argb(TazraPalette::night), 1.5));
  p.setBrush(argb(kBadgeColor));
  p.drawRoundedRect(badge, kBadgeHeight / 2, kBadgeHeight / 2);
  p.setPen(Qt::white);
  p.setFont(cairoFont(10, 800));
  // "9+" reads left to right even on an Arabic page.
  QTextOption option(Qt::AlignCenter);
  option.setTextDirection(Qt::LeftToRight);
  p.drawText(badge, badgeText(), option);
}

void NotificationBell::_open() {
  // Actions are on only outside a game. _online is passed as held, null until setOnline is called.
  showNotificationsPopup(this, !_inGame, _state, _online);
}
