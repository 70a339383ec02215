#pragma once
// The passing messages drawn over the online game screen, all letting every tap through: the floating
// message bubble at the top of the screen body, the room banner of a styled room, and the banner over the
// board while a connection is away.

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include "cosmetics_visuals.h"

// A rounded dark bubble with one line of text. It fades in and out over 200 ms; a new text replaces the
// current one, and each text goes 2.8 seconds after it was set. The text is shown as given: callers clean
// outside text first.
class FloatBubble : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFadeMs = 200;
  static constexpr int kLifeMs = 2800;

  explicit FloatBubble(QWidget* parent);

  void showText(const QString& text);
  QString text() const { return _text; }
  bool isShowing() const { return !_text.isEmpty(); }
  // Centred horizontally on `centreX` with its top at `top`, as wide as its text needs.
  void placeAt(int centreX, int top, int maxWidth);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _fadeTo(qreal target);

  QString _text;
  qreal _opacity = 0;
  QVariantAnimation _fade;
  QTimer _life;
  QPoint _anchor;
  int _maxWidth = 320;
};

// The pill that names a styled room: its emoji, the room's name and the emoji again in the style's accent
// on its bottom colour. Visible for 4 seconds from start(), then fades out over 700 ms.
class RoomBanner : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kShowMs = 4000;
  static constexpr int kFadeMs = 700;

  RoomBanner(const RoomStyle& style, const QString& roomName, QWidget* parent);

  void start();
  QString roomName() const { return _name; }
  // The room's name from the catalogue, or "غرفة فاخرة" when the catalogue has none.
  static QString nameFor(const QString& roomId);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  RoomStyle _style;
  QString _name;
  qreal _opacity = 1;
  QVariantAnimation _fade;
  QTimer _hold;
};

// A dark-red band with one line of text over the top of the board; hidden while it has no text.
class StatusBanner : public QWidget {
  Q_OBJECT
 public:
  explicit StatusBanner(QWidget* parent);

  void setText(const QString& text);
  QString text() const { return _text; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
};
