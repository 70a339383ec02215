/*
 * Builds the private-room chooser, a dialog with two menu buttons for creating or joining a room.
 * Each click closes the dialog before emitting its own signal, so a handler that opens the next
 * dialog finds the chooser already gone. Create is the default button.
 */
#include "screens/lobby/private_room_chooser.h"

#include <QVBoxLayout>

#include "screens/lobby/lobby_menu_button.h"

PrivateRoomChooser::PrivateRoomChooser(QWidget* host) : LobbyDialog(QStringLiteral("غرفة خاصة"), host) {
  setObjectName(QStringLiteral("privateRoomChooser"));
  _create = new LobbyMenuButton(QStringLiteral("add_circle"), QStringLiteral("أنشئ غرفة"),
                                QStringLiteral("بكلمة سر وإعدادات مخصّصة"), this);
  _create->setObjectName(QStringLiteral("chooserCreate"));
  _join = new LobbyMenuButton(QStringLiteral("vpn_key"), QStringLiteral("انضمّ إلى غرفة"),
                              QStringLiteral("لديك كود؟ ادخل غرفة صديقك"), this);
  _join->setObjectName(QStringLiteral("chooserJoin"));
  body()->addWidget(_create);
  body()->addWidget(_join);
  connect(_create, &LobbyMenuButton::clicked, this, [this] {
    close();
    emit createChosen();
  });
  connect(_join, &LobbyMenuButton::clicked, this, [this] {
    close();
    emit joinChosen();
  });
  setDefaultButton(_create);
  present();
}
