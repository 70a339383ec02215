/*
 * Turns each live push in the notifications state into a notice. On a change that carries
 * lastLive, the title is cleaned, lastLive is cleared so a later change does not announce it
 * again, and the notice is posted to the next event-loop turn. When the notice is due, the lookup
 * finds the notice area, and any notice already shown is replaced.
 */
#include "notification_toaster.h"

#include <QTimer>

#include "app.h"
#include "elements/outside_text.h"
#include "messenger.h"
#include "services/notifications_state.h"

NotificationToaster::NotificationToaster(NotificationsState* state, QObject* parent,
                                         MessengerLookup messenger)
    : QObject(parent), _state(state), _messenger(std::move(messenger)) {
  setObjectName(QStringLiteral("notificationToaster"));
  // An empty lookup defaults to the root messenger's current state.
  if (!_messenger) _messenger = [] { return rootMessengerKey().currentState(); };
  if (_state) connect(_state, &NotificationsState::changed, this, &NotificationToaster::_onChanged);
}

QString NotificationToaster::noticeText(const AppNotification& n) {
  return QStringLiteral("🔔 ") + outside_text::cleaned(n.title, outside_text::kLineChars);
}

void NotificationToaster::_onChanged() {
  if (!_state || !_state->lastLive()) return;
  const QString text = noticeText(*_state->lastLive());
  // Cleared before posting, so the text captured below is the only copy of this push.
  _state->clearLastLive();
  // After the frame: the push may arrive while a screen is still being built or torn down.
  QTimer::singleShot(0, this, [this, text] {
    // The area is looked up when the notice fires; if there is none, the notice is dropped.
    Messenger* area = _messenger();
    if (!area) return;
    // Hiding first replaces the current notice instead of queueing behind it.
    area->hideNotice();
    area->showNotice(text, Messenger::kDefaultDurationMs, Qt::AlignRight | Qt::AlignAbsolute);
  });
}
