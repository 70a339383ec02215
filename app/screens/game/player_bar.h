#pragma once
// One player's bar beside the board: a rounded box that lights up while that player is to move (its look
// animates over 200 ms), a leading mark, the name, an optional gender sign, a sound wave while the player
// speaks in voice chat, and the piece count.

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

class PlayerBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAnimationMs = 200;

  explicit PlayerBar(int player, QWidget* parent = nullptr);

  int player() const { return _player; }
  void setName(const QString& name);
  QString name() const { return _name; }
  // The name as drawn, before it is cut to the room left for it.
  QString shownName() const;
  // "male" or "female" shows the blue or pink sign after the name; anything else shows none.
  void setGender(const std::optional<QString>& gender);
  void setCount(int count);
  int count() const { return _count; }
  // Animated unless `instantly`.
  void setActive(bool active, bool instantly = false);
  bool isActive() const { return _active; }
  // Replaces the side-coloured disc (the online screen puts the player's avatar there); the bar keeps
  // the widget laid out in the leading slot and does not take ownership of its lifetime beyond parenting.
  void setLeadingWidget(QWidget* widget);
  QWidget* leadingWidget() const { return _leading; }
  // A second line under the name, after a trophy (the player's title online); empty shows none.
  void setSubtitle(const QString& subtitle);
  QString subtitle() const { return _subtitle; }
  // The icon before the subtitle (a trophy unless set: the computer's strength shows its own).
  void setSubtitleIcon(const QString& icon);
  // The sound wave after the name while the player is heard in voice chat.
  void setSpeaking(bool speaking);
  bool isSpeaking() const { return _speaking; }
  // A small widget between the name and the count (the friend badge online), at its size hint.
  void setBadgeWidget(QWidget* widget);

  QSize sizeHint() const override { return {320, 50}; }
  QSize minimumSizeHint() const override { return {160, 44}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRectF _leadingRect() const;
  QRectF _countRect() const;
  QRect _badgeRect() const;

  int _player;
  QString _name;
  std::optional<QString> _gender;
  int _count = 0;
  bool _active = false;
  qreal _t = 0;  // 0 idle look .. 1 highlighted look
  QVariantAnimation _animation;
  QWidget* _leading = nullptr;
  QString _subtitle;
  QString _subtitleIcon = QStringLiteral("emoji_events");
  QWidget* _badge = nullptr;
  bool _speaking = false;
};
