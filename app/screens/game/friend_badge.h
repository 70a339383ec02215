#pragma once
// The friend mark on the opponent's bar: a green check ("صديق") for a friend, nothing for an opponent
// without a public code, else a small button "إضافة صديق" that turns into a disabled "أُرسل الطلب" once
// the request went.

#include "elements/kit_button.h"

class FriendBadge : public KitButton {
  Q_OBJECT
 public:
  enum class Look { none, friendMark, add, sent };

  explicit FriendBadge(QWidget* parent = nullptr);

  void setLook(Look look);
  Look look() const { return _look; }
  QString label() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look _look = Look::none;
};
