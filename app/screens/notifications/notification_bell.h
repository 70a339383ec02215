#pragma once
// The notification bell: an icon button with the inbox's unread count on a red badge at its upper corner,
// redrawn on every change of the inbox. Pressing it opens the inbox popup; a bell inside a game opens the
// same popup with its actions switched off.

#include <QColor>
#include <QPointer>
#include "elements/kit_button.h"

class NotificationsState;
class OnlineService;

class NotificationBell : public KitButton {
  Q_OBJECT
 public:
  static constexpr QRgb kBadgeColor = 0xFFD64545;

  // `state` and `online` default to the session's (tests and pictures hand in their own).
  explicit NotificationBell(QColor color, bool inGame = false, NotificationsState* state = nullptr,
                            QWidget* parent = nullptr);

  void setOnline(OnlineService* online) { _online = online; }
  bool inGame() const { return _inGame; }
  QColor color() const { return _color; }
  NotificationsState* state() const { return _state; }
  // What the badge shows now; empty when there is no badge.
  QString badgeText() const;
  // Where the badge is drawn; empty without a badge.
  QRectF badgeRect() const;

  QSize sizeHint() const override { return {48, 48}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _open();

  QColor _color;
  bool _inGame;
  QPointer<NotificationsState> _state;
  QPointer<OnlineService> _online;
};
