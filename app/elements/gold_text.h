#pragma once
// Gold lettering: white text with two soft shadows, painted through a vertical gold gradient.

#include <QWidget>

struct GoldTextStyle {
  double fontSize = 16;
  int weight = 700;
  Qt::Alignment alignment = Qt::AlignCenter;
  bool elide = true;  // overflow: ellipsis
  double letterSpacing = 0.5;
};

class GoldText : public QWidget {
  Q_OBJECT
 public:
  explicit GoldText(const QString& text, GoldTextStyle style = {}, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return _text; }
  const GoldTextStyle& style() const { return _style; }

  // Room kept above and below the line for the shadows.
  static constexpr int kShadowRoom = 8;
  // Paints the text into the rectangle (one line, shadows included).
  static void paint(QPainter* p, const QRectF& rect, const QString& text, const GoldTextStyle& style);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
  GoldTextStyle _style;
};
