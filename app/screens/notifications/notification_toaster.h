#pragma once
// Announces each notification the server pushes, over whatever screen is in front: once the frame that
// delivered it is done, the app's notice area drops any notice it shows and shows "🔔 " and the title for
// the standard four seconds. Created once with the app's root; stops listening when destroyed.

#include <QObject>
#include <QPointer>
#include <functional>

class Messenger;
class NotificationsState;
struct AppNotification;

class NotificationToaster : public QObject {
  Q_OBJECT
 public:
  using MessengerLookup = std::function<Messenger*()>;

  // `messenger` finds the notice area when a notice is due; rootMessengerKey()'s when empty.
  explicit NotificationToaster(NotificationsState* state, QObject* parent = nullptr,
                               MessengerLookup messenger = {});

  static QString noticeText(const AppNotification& n);

 private:
  void _onChanged();

  QPointer<NotificationsState> _state;
  MessengerLookup _messenger;
};
