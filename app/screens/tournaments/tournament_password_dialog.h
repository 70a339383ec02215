#pragma once
// "بطولة خاصّة": the password of a private tournament (hidden as typed), "إلغاء" and "انضمّ". The screen
// trims what was typed and leaves the password out of the request when nothing is left.

#include "screens/lobby/lobby_dialog.h"

class TournamentPasswordDialog : public LobbyDialog {
  Q_OBJECT
 public:
  explicit TournamentPasswordDialog(QWidget* host);

  QLineEdit* passwordField() const { return _password; }
  QPushButton* joinButton() const { return _join; }
  void confirm();

 signals:
  // The text as typed.
  void accepted(const QString& password);

 private:
  QLineEdit* _password = nullptr;
  QPushButton* _join = nullptr;
};
