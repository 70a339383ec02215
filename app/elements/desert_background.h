#pragma once
// The page background: a dusk gradient with a soft gold disc at the top and a dark one at the bottom.

#include <QPainter>
#include <QWidget>

class DesertBackground : public QWidget {
  Q_OBJECT
 public:
  explicit DesertBackground(QWidget* parent = nullptr);
  static void paint(QPainter* p, const QRectF& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The gold placeholder of a missing banner picture.
class GoldFallback : public QWidget {
  Q_OBJECT
 public:
  explicit GoldFallback(QWidget* parent = nullptr);
  static void paint(QPainter* p, const QRectF& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
