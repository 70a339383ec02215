#pragma once
// The centre's banners: a strip of pages 160 pixels tall that moves only when the player swipes (or drags
// with the mouse), with a row of page dots under it when there are two or more.

#include <QList>
#include <QVariantAnimation>
#include <QWidget>

#include "models/center_snapshot.h"

class PictureLoader;

// One dot per page: the current one gold and wide, the others sand and narrow; the change takes 200 ms.
class PageDots : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDot = 7;
  static constexpr int kCurrentWidth = 18;
  static constexpr int kGap = 6;
  static constexpr int kDurationMs = 200;

  PageDots(int count, QWidget* parent = nullptr);
  int count() const { return _count; }
  int current() const { return _to; }
  void setCurrent(int page);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int _count;
  int _from = 0, _to = 0;
  QVariantAnimation _change;
};

class BannerCarousel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 160;

  BannerCarousel(const QList<PromoBanner>& banners, PictureLoader* pictures, QWidget* parent = nullptr);

  int pageCount() const { return int(_banners.size()); }
  int currentPage() const { return _page; }
  // Slides to `page` (clamped to the pages there are).
  void setCurrentPage(int page);

  // Paints one banner card into `box`: the picture or the gold fallback, the shade and the title.
  static void paintCard(QPainter* p, const QRectF& box, const PromoBanner& banner, const QImage& picture,
                        Qt::LayoutDirection direction);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRectF _strip() const;
  // +1 when the next page lies to the right (left to right), -1 under right-to-left.
  double _forward() const;
  void _slideTo(double position);

  QList<PromoBanner> _banners;
  PictureLoader* _pictures;
  PageDots* _dots = nullptr;
  int _page = 0;
  double _position = 0;  // the page shown, fractional while sliding
  bool _dragging = false;
  double _pressX = 0, _pressPosition = 0;
  QVariantAnimation _slide;
};
