/*
 * Lays out a hidden password field with cancel and join buttons, presents the dialog, then focuses
 * the field. Join closes the dialog and emits the text as it stands.
 */
#include "screens/tournaments/tournament_password_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TournamentPasswordDialog::TournamentPasswordDialog(QWidget* host)
    : LobbyDialog(QStringLiteral("بطولة خاصّة"), host) {
  setObjectName(QStringLiteral("tournamentPasswordDialog"));
  _password = field(QStringLiteral("tournamentPassword"), 64, true, this);
  _password->setPlaceholderText(QStringLiteral("كلمة السر"));
  _password->setAlignment(Qt::AlignCenter);
  body()->addWidget(_password);
  _join = actionButton(QStringLiteral("انضمّ"), QStringLiteral("tournamentPasswordJoin"), true);
  addActions(actionButton(QStringLiteral("إلغاء"), QStringLiteral("tournamentPasswordCancel"), false), _join);
  connect(_join, &QPushButton::clicked, this, &TournamentPasswordDialog::confirm);
  present();
  // Focus is set after present, once the dialog is shown.
  _password->setFocus(Qt::OtherFocusReason);
}

void TournamentPasswordDialog::confirm() {
  const QString password = _password->text();
  close();
  emit accepted(password);
}
