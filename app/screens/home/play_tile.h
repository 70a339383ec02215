#pragma once
// A desktop play tile: a round icon, the title (scaled down to fit one line) and the subtitle on a gold
// gradient. Fades in while sliding up, grows a little under the mouse pointer, and can breathe with the
// home screen's pulse.

#include "elements/kit_button.h"

class QVariantAnimation;

class PlayTile : public KitButton {
  Q_OBJECT
 public:
  static constexpr int kWidth = 250;
  static constexpr int kHeight = 230;
  static constexpr int kSlide = 18;

  // Tile `order` (0..3) appears after 450 + 120 × order ms.
  PlayTile(const QString& title, const QString& subtitle, const QString& icon, int order,
           QWidget* parent = nullptr);

  QString subtitle() const { return _subtitle; }
  // The pulse's value 0..1; only the breathing tile passes it on (by up to 1.5 %).
  void setBreath(double value);
  double hoverScale() const { return _hover; }
  double appearance() const { return _appear; }
  // Skips the entrance (pictures of the settled screen).
  void finishAppearance();

  QSize sizeHint() const override { return {kWidth, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void _hoverTo(double scale);

  QString _subtitle;
  QString _icon;
  double _appear = 0;  // 0 hidden .. 1 in place
  double _hover = 1;   // 1 .. 1.04
  double _breath = 0;
  QVariantAnimation* _appearAnim = nullptr;
  QVariantAnimation* _hoverAnim = nullptr;
};
