#pragma once
// One line of an online game's chat.

#include <QString>

struct ChatMsg {
  QString from;  // the sender's display name, "أنت" for the local player
  QString text;
  bool mine = false;  // sent by the local player
};
