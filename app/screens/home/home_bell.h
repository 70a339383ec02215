#pragma once
// The home screen's notification bell: a bell icon with the unread count of the inbox mirror.

#include <QAbstractButton>
#include <QPointer>

class NotificationsState;

class HomeBell : public QAbstractButton {
  Q_OBJECT
 public:
  explicit HomeBell(NotificationsState* inbox, QWidget* parent = nullptr);
  QString badge() const;
  QSize sizeHint() const override { return {48, 48}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<NotificationsState> _inbox;
};
