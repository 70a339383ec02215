#pragma once
// "اسمك": one field for the name shown to opponents, "إلغاء" and "موافق"; Enter confirms. The text goes
// to the session as typed: the session cleans and limits it.

#include "screens/lobby/lobby_dialog.h"

class NameDialog : public LobbyDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxLength = 20;

  // Shown at once over `host`, the field holding `current` (selected, so typing replaces it).
  NameDialog(const QString& current, QWidget* host);

  QLineEdit* nameField() const { return _field; }
  QPushButton* okButton() const { return _ok; }
  QPushButton* cancelButtonWidget() const { return _cancel; }
  void confirm();

 signals:
  void accepted(const QString& name);

 private:
  QLineEdit* _field = nullptr;
  QPushButton* _ok = nullptr;
  QPushButton* _cancel = nullptr;
};
