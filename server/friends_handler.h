#pragma once
// Friend requests, the friend list with presence, challenges between friends, and blocking.

#include <QJsonObject>
#include <QString>

class ServerHub;
struct Client;

class FriendsHandler {
 public:
  explicit FriendsHandler(ServerHub& hub);
  // The "friends" message of a player.
  QJsonObject friendsMessage(const QString& publicId);

 private:
  void _request(Client* c, const QJsonObject& m);
  void _accept(Client* c, const QJsonObject& m);
  void _remove(Client* c, const QJsonObject& m);
  void _challenge(Client* c, const QJsonObject& m);
  void _block(Client* c, const QJsonObject& m);
  void _unblock(Client* c, const QJsonObject& m);
  void _result(Client* c, bool ok, const QString& statusOrMessage);
  void _refresh(const QString& publicId);

  ServerHub& _hub;
};
