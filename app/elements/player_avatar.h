#pragma once
// A player's picture in a disc (or a gold disc with a person icon), with the cosmetic frame's ring.

#include <QImage>
#include <QWidget>
#include <optional>

#include "cosmetics_visuals.h"

class PlayerAvatar : public QWidget {
  Q_OBJECT
 public:
  // `avatar` is the Base64 text of a picture (empty: none); `frameId` an avatar frame id (empty: none).
  PlayerAvatar(const QString& avatar, double radius, const QString& frameId = {}, QWidget* parent = nullptr);

  // The decoded picture, or a null image when the text is empty, not valid Base64 or not a picture.
  static QImage decodeAvatar(const QString& base64);
  // Paints the avatar centred on `centre`: the disc, and the ring and its shadow when framed.
  static void paint(QPainter* p, QPointF centre, double radius, const QImage& picture,
                    const std::optional<FrameStyle>& frame);
  // Thickness of the frame's ring, 0 without a frame.
  static double ringWidth(double radius, const std::optional<FrameStyle>& frame);

  bool hasPicture() const { return !_picture.isNull(); }
  const std::optional<FrameStyle>& frame() const { return _frame; }
  double radius() const { return _radius; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _radius;
  QImage _picture;
  std::optional<FrameStyle> _frame;
};
