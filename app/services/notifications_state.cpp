/*
 * Mirrors the server's inbox. handle either replaces the whole list from a snapshot or merges one
 * pushed entry, and markAllReadLocal clears unread state without waiting for the server. Each
 * successful change emits changed exactly once.
 */
#include "services/notifications_state.h"

#include <QJsonArray>
#include <algorithm>
#include <limits>

#include "models/json_read.h"

NotificationsState::NotificationsState(QObject* parent) : QObject(parent) {}

bool NotificationsState::handle(const QJsonObject& message) {
  const QString type = json_read::text(message, "type");
  if (type == QLatin1String("notifications")) {
    QList<AppNotification> items;
    for (const QJsonObject& o : json_read::objects(json_read::array(message, "notifications"))) {
      const auto n = AppNotification::fromJson(o);
      if (!n) return false;  // the inbox keeps its previous content
      items.append(*n);
    }
    // The server's count wins when present, clamped into int range; otherwise it is counted from
    // the snapshot's unread items.
    if (const auto unread = json_read::asInteger(message.value("unread")); unread) {
      _unread = static_cast<int>(std::clamp<qint64>(*unread, 0, std::numeric_limits<int>::max()));
    } else {
      _unread = static_cast<int>(
          std::count_if(items.cbegin(), items.cend(), [](const auto& n) { return !n.read; }));
    }
    _items = std::move(items);
    emit changed();
    return true;
  }
  if (type == QLatin1String("notification")) {
    const auto n = AppNotification::fromJson(message);
    if (!n) return false;
    // A pushed entry whose id is already held replaces the old copy and moves to the front. unread
    // still grows by one either way.
    _items.removeIf([&](const AppNotification& old) { return old.id == n->id; });
    _items.prepend(*n);
    ++_unread;
    _lastLive = *n;
    emit changed();
    return true;
  }
  return false;
}

void NotificationsState::markAllReadLocal() {
  for (AppNotification& n : _items) n = n.copyWith(true);
  _unread = 0;
  emit changed();
}

QString NotificationsState::badgeText(int unread) {
  if (unread <= 0) return QString();
  // Example: 3 gives "3"; 10 and anything above give "9+".
  return unread >= 10 ? QStringLiteral("9+") : QString::number(unread);
}
