#pragma once
// The home screen's card of the local player: avatar, name, subtitle pill, balances, and a chevron to
// the profile, on a tappable golden frame.

#include <QWidget>
#include <functional>

#include "golden_frame.h"

class PlayerAvatar;

struct PlayerCardData {
  QString name;
  QString subtitle;
  bool loaded = false;
  qint64 baraa = 0;
  qint64 oud = 0;
  // Until loaded: whether a connection attempt is running (else the player is offline).
  bool connecting = true;
};

// The card is the frame itself, so the frame's shadows fall on whatever holds the card.
class PlayerCard : public GoldenFrame {
  Q_OBJECT
 public:
  // Takes ownership of the avatar.
  PlayerCard(const PlayerCardData& data, PlayerAvatar* avatar, std::function<void()> onTap,
             QWidget* parent = nullptr);

 private:
  static GoldenFrameStyle _style();
};
