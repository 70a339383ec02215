#pragma once
// The strip of gifts of an online game: first the gift of oud ("🪵 عيدان"), then every gift of the
// catalogue in order, each with its price and the mark of its currency, or "مجاناً". It scrolls sideways
// when narrower than its chips; a tap (or Tab and Enter) picks one. Whether the player can afford it is
// the screen's question.

#include <QList>
#include <QWidget>

#include "models/gifts.h"

class QAbstractButton;
class QScrollArea;

class GiftBar : public QWidget {
  Q_OBJECT
 public:
  explicit GiftBar(QWidget* parent = nullptr);

  // "مجاناً" for a free gift, else the price alone (the chip draws the currency's mark beside it).
  static QString priceText(const GiftItem& item);
  // The chips in the order offered: the oud gift's first, then one per catalogue gift.
  QList<QAbstractButton*> chips() const { return _chips; }
  // The id a chip stands for: "oud" for the first.
  static QString chipId(const QAbstractButton* chip);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void picked(const QString& giftId);
  void oudPicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QScrollArea* _scroll = nullptr;
  QList<QAbstractButton*> _chips;
};
