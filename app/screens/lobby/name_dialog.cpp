/*
 * Builds the name dialog: a field capped at kMaxLength characters, filled with the current name
 * and selected, then "إلغاء" and "موافق". confirm reads the text untrimmed, closes the dialog and
 * only then emits accepted.
 */
#include "screens/lobby/name_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NameDialog::NameDialog(const QString& current, QWidget* host) : LobbyDialog(QStringLiteral("اسمك"), host) {
  setObjectName(QStringLiteral("nameDialog"));
  _field = field(QStringLiteral("nameField"), kMaxLength, false, this);
  _field->setPlaceholderText(QStringLiteral("اكتب اسمك"));
  _field->setText(current);
  _field->selectAll();
  body()->addWidget(_field);
  _cancel = actionButton(QStringLiteral("إلغاء"), QStringLiteral("nameCancel"), false);
  _ok = actionButton(QStringLiteral("موافق"), QStringLiteral("nameOk"), true);
  addActions(_cancel, _ok);
  connect(_ok, &QPushButton::clicked, this, &NameDialog::confirm);
  present();
  // Focus comes after present(), so the selected name is replaced by the first key typed.
  _field->setFocus(Qt::OtherFocusReason);
}

void NameDialog::confirm() {
  const QString name = _field->text();
  close();
  emit accepted(name);
}
