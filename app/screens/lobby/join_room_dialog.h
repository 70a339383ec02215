#pragma once
// "انضمّ بكود": the room's code (letters turn to capitals as they are typed) and its password (hidden),
// "إلغاء" and "انضمّ". The lobby trims both and sends nothing for an empty code.

#include "screens/lobby/lobby_dialog.h"

class JoinRoomDialog : public LobbyDialog {
  Q_OBJECT
 public:
  explicit JoinRoomDialog(QWidget* host);

  QLineEdit* codeField() const { return _code; }
  QLineEdit* passwordField() const { return _password; }
  QPushButton* joinButton() const { return _join; }
  void confirm();

 signals:
  // The texts as typed; the caller trims them.
  void accepted(const QString& code, const QString& password);

 private:
  QLineEdit* _code = nullptr;
  QLineEdit* _password = nullptr;
  QPushButton* _join = nullptr;
};
