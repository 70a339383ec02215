#pragma once
// Asked before leaving an online game that is still running: leaving resigns it. "إلغاء" (also Escape)
// stays in the game; "انسحاب" resigns and leaves.

#include "elements/overlay_dialog.h"

class QLabel;
class QPushButton;

class ResignDialog : public OverlayDialog {
  Q_OBJECT
 public:
  explicit ResignDialog(QWidget* screen);

  QPushButton* cancelButtonWidget() const { return _cancelBtn; }
  QPushButton* resignButton() const { return _resign; }

 signals:
  void resignChosen();
  void cancelled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void place() override;

 private:
  QRectF _cardRect() const;

  QLabel* _body = nullptr;
  QPushButton* _cancelBtn = nullptr;
  QPushButton* _resign = nullptr;
};
