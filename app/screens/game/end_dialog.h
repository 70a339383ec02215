#pragma once
// The end-of-game dialog, drawn over the whole game screen: a veil that swallows every tap (the dialog
// cannot be dismissed by tapping outside it), and a card with the title in large gold, the text centred,
// and the buttons "القائمة" and, in local games, "لعبة جديدة". Escape is "القائمة"; Enter the offered new
// game, else "القائمة".

#include "elements/overlay_dialog.h"

class QPushButton;
class QLabel;

class EndDialog : public OverlayDialog {
  Q_OBJECT
 public:
  EndDialog(const QString& title, const QString& text, bool offerNewGame, QWidget* screen);

  QString title() const { return _title; }
  QString text() const { return _text; }
  QPushButton* menuButton() const { return _menu; }
  // Null when no new game is offered (online games).
  QPushButton* newGameButton() const { return _newGame; }
  // A finished online series: "استعراض المباراة" beside "القائمة" (in place of a new game).
  void offerReview();
  QPushButton* reviewButton() const { return _review; }

 signals:
  void menuChosen();
  void newGameChosen();
  void reviewChosen();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void place() override;

 private:
  QRectF _cardRect() const;

  QString _title;
  QString _text;
  QLabel* _body = nullptr;
  QPushButton* _menu = nullptr;
  QPushButton* _newGame = nullptr;
  QPushButton* _review = nullptr;
  qreal _titleHeight = 56;
};
