#pragma once
// The mirror of the player's inbox: the notifications the server keeps, the unread count shown on the
// bell, and the latest pushed notification still to be announced.

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <optional>

#include "models/app_notification.h"

class NotificationsState : public QObject {
  Q_OBJECT

 public:
  explicit NotificationsState(QObject* parent = nullptr);

  // Consumes "notifications" (a snapshot) and "notification" (one pushed entry), notifying once; any
  // other type, or a malformed message, changes nothing and answers false.
  bool handle(const QJsonObject& message);

  // Every item becomes read and the count drops to zero, as the server does on "read_notifications".
  void markAllReadLocal();
  // Called once the pushed notification has been announced; does not notify.
  void clearLastLive() { _lastLive.reset(); }

  const QList<AppNotification>& items() const { return _items; }
  int unread() const { return _unread; }
  const std::optional<AppNotification>& lastLive() const { return _lastLive; }
  // What the bell's badge shows: nothing at zero, "9+" from ten on.
  static QString badgeText(int unread);

 signals:
  void changed();

 private:
  QList<AppNotification> _items;  // newest first
  int _unread = 0;
  std::optional<AppNotification> _lastLive;
};
