#pragma once
// Leaderboards by scope: everyone, the player's wilaya, the player's friends.

#include <QJsonObject>
#include <QString>

class ServerHub;
struct Client;

class LeaderboardHandler {
 public:
  explicit LeaderboardHandler(ServerHub& hub);
  // The Arabic name of a wilaya code, or empty.
  static QString wilayaName(const QString& code);

 private:
  void _get(Client* c, const QJsonObject& m);
  ServerHub& _hub;
};
