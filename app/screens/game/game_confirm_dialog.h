#pragma once
// A question asked over the game screen before something that cannot be undone: leaving or restarting a
// local game that is still running, or what to do with a game left unfinished. The card shows a gold
// title, the text and two buttons; the cautious one comes first (at the right) and is the default.

#include "elements/overlay_dialog.h"

class QLabel;
class QPushButton;

class GameConfirmDialog : public OverlayDialog {
  Q_OBJECT
 public:
  struct Texts {
    QString title;
    QString body;
    QString confirm;  // the action asked about
    QString keep;     // the cautious answer
  };
  // `mustAnswer`: Escape does nothing (the unfinished-game question); otherwise Escape is `keep`.
  GameConfirmDialog(const Texts& texts, bool mustAnswer, QWidget* screen);

  QString title() const { return _texts.title; }
  QString body() const { return _texts.body; }
  QPushButton* confirmButton() const { return _confirm; }
  QPushButton* keepButton() const { return _keep; }

 signals:
  void confirmed();
  void kept();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void place() override;

 private:
  QRectF _cardRect() const;

  Texts _texts;
  QLabel* _body = nullptr;
  QPushButton* _keep = nullptr;
  QPushButton* _confirm = nullptr;
};
