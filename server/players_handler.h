#pragma once
// hello/welcome, profiles, the daily reward and the notification inbox.

#include <QJsonObject>
#include <QString>

class ServerHub;
struct Client;

class PlayersHandler {
 public:
  explicit PlayersHandler(ServerHub& hub);

  // The full "profile" message of a player; an empty object when the player is unknown.
  QJsonObject profile(const QString& publicId);
  // Stores a notification and pushes it when the player is online.
  void notify(const QString& publicId, const QString& kind, const QString& title, const QString& body);

 private:
  void _hello(Client* c, const QJsonObject& m);
  void _claimDaily(Client* c);
  void _notifications(Client* c);

  ServerHub& _hub;
};
