#pragma once
// What the side rail and the bottom bar share: the five main sections drawn as items of one widget, and
// their keyboard. Tab enters at the first item (the leading one) and steps item by item before leaving;
// the arrow keys move along the strip; Space, Enter and Return tap the focused item.

#include <QWidget>

class SectionStrip : public QWidget {
  Q_OBJECT
 public:
  explicit SectionStrip(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The item's box inside the widget.
  virtual QRectF itemRect(int index) const = 0;
  // The item the keyboard is on, or -1.
  int focusedItem() const { return hasFocus() ? _focusItem : -1; }

 signals:
  void tapped(int index);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  // The focus mark around the focused item.
  void paintFocusedItem(QPainter* p, double radius) const;

 private:
  void _moveTo(int index);

  Qt::Orientation _orientation;
  int _focusItem = 0;
};
