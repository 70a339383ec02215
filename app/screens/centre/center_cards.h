#pragma once
// The centre's cards: one per live or upcoming event (icon by kind, live state, multiplier, countdown) and
// one per news item (picture, kind badge, pin).

#include <QColor>
#include <QString>
#include <QWidget>

#include "models/center_snapshot.h"

class OutsideLabel;
class PictureLoader;
class QLabel;

namespace center_look {

struct KindLook {
  QString icon;  // Material icon name
  QRgb color;
  QString word;  // news kinds only
};
KindLook eventLook(const QString& kind);
KindLook newsLook(const QString& kind);
// "×" and the multiplier, kept in its own left-to-right order; empty for 1 and below.
QString multiplierText(int multiplier);
// "ينتهي خلال …" for a live event, "يبدأ خلال …" otherwise.
QString countdownText(const LiveEvent& event, qint64 now);

}  // namespace center_look

// A rounded panel, heavier and glowing when highlighted (a live event, a pinned item).
class CenterPanel : public QWidget {
  Q_OBJECT
 public:
  explicit CenterPanel(QWidget* parent = nullptr) : QWidget(parent) {}
  void setHighlighted(bool on);
  bool highlighted() const { return _highlighted; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool _highlighted = false;
};

class EventCard : public CenterPanel {
  Q_OBJECT
 public:
  EventCard(const LiveEvent& event, qint64 now, QWidget* parent = nullptr);
  const LiveEvent& event() const { return _event; }
  // The live state and the countdown as they stand at `now`.
  void refresh(qint64 now);

 private:
  LiveEvent _event;
  QLabel* _stateMark = nullptr;
  QLabel* _state = nullptr;
  QLabel* _countdown = nullptr;
};

class NewsCard : public CenterPanel {
  Q_OBJECT
 public:
  NewsCard(const NewsItem& item, PictureLoader* pictures, QWidget* parent = nullptr);
};
