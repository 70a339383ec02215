#pragma once
// "تحدٍّ!": a friend challenges the player to a match. "لاحقاً" (and Escape) lets it go; "قبول" answers
// with the challenge's code. The challenger's name is outside text.

#include "screens/friends/confirm_dialog.h"

class ChallengeDialog : public ConfirmDialog {
  Q_OBJECT
 public:
  // Shown at once over `screen`, covering it.
  ChallengeDialog(const QString& fromName, const QString& code, QWidget* screen);

  QString code() const { return _code; }
  QPushButton* laterButton() const { return cancelButtonWidget(); }
  QPushButton* acceptButton() const { return confirmButton(); }
  // What the dialog says: the name (or "صديق") and the question.
  static QString text(const QString& fromName);

 signals:
  void accepted(const QString& code);

 private:
  QString _code;
};
