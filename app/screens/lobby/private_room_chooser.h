#pragma once
// "غرفة خاصة": create a room or join one with a code. Either choice closes the chooser first.

#include "screens/lobby/lobby_dialog.h"

class LobbyMenuButton;

class PrivateRoomChooser : public LobbyDialog {
  Q_OBJECT
 public:
  explicit PrivateRoomChooser(QWidget* host);

  LobbyMenuButton* createButton() const { return _create; }
  LobbyMenuButton* joinButton() const { return _join; }

 signals:
  void createChosen();
  void joinChosen();

 private:
  LobbyMenuButton* _create = nullptr;
  LobbyMenuButton* _join = nullptr;
};
