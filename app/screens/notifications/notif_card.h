#pragma once
// One entry of the inbox panel: the kind's icon in a tinted square, the title in bold, the body when there
// is one, the age below, and a chevron when the entry carries an action. Only an entry with an action
// reacts to a tap.

#include <QFrame>

#include "models/app_notification.h"

class QLabel;

class NotifCard : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kIconSquare = 40;

  NotifCard(const AppNotification& notification, qint64 nowMs, QWidget* parent = nullptr);

  const AppNotification& notification() const { return _n; }
  bool reacts() const { return _n.action.has_value(); }
  QString ageText() const;
  bool hasChevron() const { return _chevron != nullptr; }
  bool showsBody() const { return _body != nullptr; }

 signals:
  void tapped(const AppNotification& notification);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  AppNotification _n;
  QLabel* _age = nullptr;
  QLabel* _body = nullptr;
  QWidget* _chevron = nullptr;
  bool _pressed = false;
  bool _hover = false;
};
