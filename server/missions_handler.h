#pragma once
// Missions over the wire: the list, claiming one or all, and the fresh list after every recorded game.

#include <QJsonObject>
#include <QString>

class ServerHub;
struct Client;

class MissionsHandler {
 public:
  explicit MissionsHandler(ServerHub& hub);
  // Sends the player's "missions" when online.
  void push(const QString& publicId);

 private:
  // The "missions" message; empty on a storage failure.
  QJsonObject _missions(const QString& publicId);
  void _claim(Client* c, const QJsonObject& m, bool all);

  ServerHub& _hub;
};
