/*
 * Builds the join dialog's two fields and its actions, then hands the raw code and password to
 * whoever listens to accepted when the join button is pressed. Letters typed into the code field
 * become capitals as they are typed. The constructor calls present() itself, so creating the
 * dialog is enough to show it, with the code field focused.
 */
#include "screens/lobby/join_room_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "theme.h"

JoinRoomDialog::JoinRoomDialog(QWidget* host) : LobbyDialog(QStringLiteral("انضمّ بكود"), host) {
  setObjectName(QStringLiteral("joinRoomDialog"));
  body()->addWidget(fieldLabel(QStringLiteral("الكود"), this));
  _code = field(QStringLiteral("joinCode"), 16, false, this);
  _code->setFont(cairoFont(18, 800, 2));
  _code->setAlignment(Qt::AlignCenter);
  body()->addWidget(_code);
  // Codes are capitals; what is typed turns into them at once, the cursor staying where it was.
  connect(_code, &QLineEdit::textEdited, this, [this](const QString& text) {
    // setText does not raise textEdited, so this handler never calls itself again; returning when
    // nothing changed skips a needless reset of the field.
    const QString upper = text.toUpper();
    if (upper == text) return;
    // setText moves the cursor to the end, so its place is read first and restored afterwards;
    // typing in the middle of "AB|C" keeps the cursor after the B.
    const int at = _code->cursorPosition();
    _code->setText(upper);
    _code->setCursorPosition(at);
  });
  body()->addWidget(fieldLabel(QStringLiteral("كلمة السر (للغرفة الخاصة فقط)"), this));
  _password = field(QStringLiteral("joinPassword"), 64, true, this);
  body()->addWidget(_password);
  _join = actionButton(QStringLiteral("انضمّ"), QStringLiteral("joinConfirm"), true);
  addActions(actionButton(QStringLiteral("إلغاء"), QStringLiteral("joinCancel"), false), _join);
  connect(_join, &QPushButton::clicked, this, &JoinRoomDialog::confirm);
  present();
  _code->setFocus(Qt::OtherFocusReason);
}

void JoinRoomDialog::confirm() {
  // Both texts are read before close(); closing only schedules deletion (see
  // LobbyDialog::closeEvent), so the dialog still exists when accepted is emitted just after.
  const QString code = _code->text();
  const QString password = _password->text();
  close();
  emit accepted(code, password);
}
