#pragma once
// The round emblem of a rank tier, with the division's numeral on a tag at its lower corner.

#include <QWidget>

#include "models/rank.h"

class RankBadge : public QWidget {
  Q_OBJECT

 public:
  // division 1..3 shows a tag; anything else, 0 included, shows none.
  explicit RankBadge(RankTier tier, double size, int division = 0, QWidget* parent = nullptr);

  void setRank(RankTier tier, int division);
  RankTier tier() const { return _tier; }
  int division() const { return _division; }

  // Paints the emblem with its circle of diameter `size` centred on `center`; the tag and the shadow
  // reach up to 6 % of the size beyond the circle.
  static void paint(QPainter* p, const QPointF& center, double size, RankTier tier, int division);
  // Room kept around the circle for the tag and the shadow, as a fraction of the size.
  static constexpr double kOverhang = 0.06;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  RankTier _tier;
  double _size;
  int _division;
};
