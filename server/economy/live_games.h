#pragma once
// What the economy needs of the live games: who a player is playing against, and a way to reach that
// opponent and the spectators. The games handler provides it.

#include <QJsonObject>
#include <QString>
#include <optional>

class LiveGames {
 public:
  struct Opponent {
    QString gameId;
    QString publicId;
  };
  // The opponent in the player's game in progress; nothing when the player is not in one.
  virtual std::optional<Opponent> opponentOf(const QString& publicId) const = 0;
  // To the opponent and every spectator of the player's game, held back from those who block the player.
  virtual void toOpponentAndSpectators(const QString& publicId, const QJsonObject& msg) = 0;

 protected:
  ~LiveGames() = default;
};
