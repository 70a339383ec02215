#pragma once
// A secondary action beside a gold button: a light gold outline, an icon and the label in light gold.

#include "elements/kit_button.h"

class OutlinedButton : public KitButton {
  Q_OBJECT
 public:
  OutlinedButton(const QString& label, const QString& icon, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {320, 54}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString _icon;
  bool _hover = false;
};
