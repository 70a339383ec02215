#pragma once
// The home screen's card of the local player: avatar, name, subtitle pill, balances, and a chevron to
// the profile, on a tappable golden frame.

#include <QWidget>
#include <functional>

class GoldenFrame;
class PlayerAvatar;

struct PlayerCardData {
  QString name;
  QString subtitle;
  bool loaded = false;
  qint64 baraa = 0;
  qint64 oud = 0;
};

class PlayerCard : public QWidget {
  Q_OBJECT
 public:
  // Takes ownership of the avatar.
  PlayerCard(const PlayerCardData& data, PlayerAvatar* avatar, std::function<void()> onTap,
             QWidget* parent = nullptr);
  GoldenFrame* frame() const { return _frame; }

 private:
  GoldenFrame* _frame = nullptr;
};
