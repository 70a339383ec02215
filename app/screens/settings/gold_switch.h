#pragma once
// The on/off switch of a settings row: a gold track with a light thumb when on, a dim track when off.

#include "elements/kit_button.h"

class QVariantAnimation;

class GoldSwitch : public KitButton {
  Q_OBJECT
 public:
  explicit GoldSwitch(QWidget* parent = nullptr);

  QSize sizeHint() const override { return {52, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void checkStateSet() override;
  void nextCheckState() override;

 private:
  void _slide();

  double _position = 0;  // 0 off .. 1 on, animated
  QVariantAnimation* _anim = nullptr;
};
