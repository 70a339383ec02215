#pragma once
// The moment a purchase goes through: the new item on a gold-rimmed card over the dimmed store, entering
// with a spring. Any tap closes it, and it goes by itself a little later.

#include <QImage>
#include <QTimer>
#include <QVariantAnimation>

#include "elements/overlay_dialog.h"
#include "models/cosmetics.h"

class PurchaseReveal : public OverlayDialog {
  Q_OBJECT
 public:
  static constexpr int kEntryMs = 650;
  static constexpr int kShownMs = 2200;
  static constexpr int kPreviewHeight = 70;

  // Shown at once over `screen`. Frames are previewed on `avatar`.
  PurchaseReveal(const CosmeticItem& item, const QImage& avatar, QWidget* screen);

  const CosmeticItem& item() const { return _item; }
  // The card's opacity and scale at animation value t (elastic, so t may overshoot 1).
  static double opacityAt(double t);
  static double scaleAt(double t);
  double progress() const { return _t; }
  // Jumps to the end of the entry (pictures of the dialog).
  void skipEntry() { _entry.setCurrentTime(kEntryMs); }

  void cancel() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QRectF _cardRect() const;

  CosmeticItem _item;
  QImage _avatar;
  QVariantAnimation _entry;
  QTimer _autoClose;
  double _t = 0;
};
