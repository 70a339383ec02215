#pragma once
// The base of our drawn buttons, tiles and switches: reached with Tab (a click does not take the focus,
// so the mark shows only for the keyboard), pressed with Space, Enter or Return.

#include <QAbstractButton>
#include <QRectF>

class QPainter;

class KitButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit KitButton(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The focus mark around `box` while the keyboard is on the button.
  void paintFocusMark(QPainter* p, const QRectF& box, double radius) const;
};
