#pragma once
// The strip of quick reactions of an online game: six emoji a player sends to the opponent with a tap,
// or with Tab and Enter.

#include <QStringList>
#include <QWidget>

class ReactionBar : public QWidget {
  Q_OBJECT
 public:
  explicit ReactionBar(QWidget* parent = nullptr);

  // The emoji in the order they are offered.
  static QStringList emojis();

  QSize sizeHint() const override;

 signals:
  void picked(const QString& emoji);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
