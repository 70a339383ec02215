#pragma once
// "اختر جنسك": asked once of a player without a gender, drawn over the home screen like our other
// dialogs (a veil and a card). Neither a tap outside the card nor Escape dismisses it: only an answer does.

#include "elements/overlay_dialog.h"

class QLabel;
class QPushButton;

class GenderDialog : public OverlayDialog {
  Q_OBJECT
 public:
  // Shown at once over `screen`, covering it.
  explicit GenderDialog(QWidget* screen);

  // "male" or "female" once answered.
  QString answer() const { return _answer; }
  void choose(const QString& gender);
  QPushButton* maleButton() const { return _male; }
  QPushButton* femaleButton() const { return _female; }
  // The card's box inside the dialog.
  QRect cardRect() const;

 signals:
  // The dialog went away, with or without an answer; it deletes itself afterwards.
  void finished();

 protected:
  void place() override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QString _answer;
  QWidget* _card = nullptr;
  QPushButton* _male = nullptr;
  QPushButton* _female = nullptr;
};
