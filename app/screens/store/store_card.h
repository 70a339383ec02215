#pragma once
// One item of the store: its rarity tag, a drawn preview of what it looks like, its name and what can be
// done with it (equipped, an owned room, equip, or buy at its price). The previews are shared with the
// purchase reveal.

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include "cosmetics_visuals.h"
#include "models/cosmetics.h"

class QPainter;

// What the card offers at its bottom.
enum class StoreAction { equipped, ownedRoom, equip, buy };

namespace store_preview {

// The glyph drawn in the middle of a piece skin's preview; empty for none.
QString emblemGlyph(PieceEmblem emblem);
// The price as the buy button reads: "2500 بعرة", "15 عود".
QString priceText(const CosmeticItem& item);
// Paints the item's preview centred on `centre`. Frames wear `avatar` (a null image: the gold disc).
void paint(QPainter* p, QPointF centre, const CosmeticItem& item, const QImage& avatar);

}  // namespace store_preview

// The preview alone, centred in whatever room it is given.
class StorePreview : public QWidget {
  Q_OBJECT
 public:
  StorePreview(const CosmeticItem& item, const QImage& avatar, int height, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {80, _height}; }
  QSize minimumSizeHint() const override { return {60, _height}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CosmeticItem _item;
  QImage _avatar;
  int _height;
};

// The full-width price button: the currency's icon and the price; gold when affordable, dark brown and
// disabled otherwise.
class StoreBuyButton : public QAbstractButton {
  Q_OBJECT
 public:
  StoreBuyButton(const CosmeticItem& item, bool affordable, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {140, 36}; }
  QSize minimumSizeHint() const override { return {80, 36}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool _oud;
};

class StoreCard : public QWidget {
  Q_OBJECT
 public:
  StoreCard(const CosmeticItem& item, StoreAction action, bool affordable, const QImage& avatar,
            QWidget* parent = nullptr);

  const CosmeticItem& item() const { return _item; }
  StoreAction action() const { return _action; }
  // The equip or buy button; null when the card shows a chip.
  QAbstractButton* button() const { return _button; }
  // The chip's or the button's text.
  QString actionText() const;
  bool highlighted() const { return _action == StoreAction::equipped; }

 signals:
  void equipRequested(const CosmeticItem& item);
  void buyRequested(const CosmeticItem& item);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CosmeticItem _item;
  StoreAction _action;
  QAbstractButton* _button = nullptr;
  QWidget* _chip = nullptr;
};
