#pragma once
// The small controls of the game screen: a tile with an icon over a label (gold while its feature is
// active, pale otherwise, with an optional count badge on the icon, optionally answering a long press) and
// a round icon button of the title bar.

#include <QTimer>

#include "elements/kit_button.h"

class ControlTile : public KitButton {
  Q_OBJECT
 public:
  ControlTile(const QString& iconName, const QString& label, QWidget* parent = nullptr);

  void setIconName(const QString& name);
  QString iconName() const { return _icon; }
  void setLabel(const QString& label);
  QString label() const { return _label; }
  void setActive(bool active);
  bool isActive() const { return _active; }
  // Shown on the icon when at least 1.
  void setBadge(int count);
  int badge() const { return _badge; }
  // Holding the tile this long gives `longPressed` instead of `clicked` (while enabled for it).
  static constexpr int kLongPressMs = 500;
  void setLongPressEnabled(bool enabled);
  bool longPressEnabled() const { return _longPressEnabled; }

  QSize sizeHint() const override { return {76, 64}; }

 signals:
  void longPressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString _icon;
  QString _label;
  bool _active = false;
  int _badge = 0;
  bool _longPressEnabled = false;
  bool _longPressFired = false;
  QTimer _longPress;
};

class BarIconButton : public KitButton {
  Q_OBJECT
 public:
  BarIconButton(const QString& iconName, const QString& tooltip, QWidget* parent = nullptr);

  QString iconName() const { return _icon; }
  // Shown on the icon when not empty (the bell's unread count).
  void setBadgeText(const QString& text);

  QSize sizeHint() const override { return {44, 44}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _icon;
  QString _badge;
};
