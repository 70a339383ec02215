#pragma once
// hello/welcome, profiles, the daily reward and the notification inbox.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

class ServerHub;
struct Client;

class PlayersHandler {
 public:
  explicit PlayersHandler(ServerHub& hub);
  ~PlayersHandler();

  // The full "profile" message of a player; an empty object when the player is unknown.
  QJsonObject profile(const QString& publicId);
  // Stores a notification and pushes it when the player is online.
  void notify(const QString& publicId, const QString& kind, const QString& title, const QString& body);

 private:
  void _hello(Client* c, const QJsonObject& m);
  // Whether the address may create one more guest player within the hour.
  bool _mayCreateGuest(const QString& address, qint64 now);
  void _claimDaily(Client* c);
  void _notifications(Client* c);
  // Makes the player's avatar thumbnail on a worker, then stores it and hands it to a live game.
  void _makeThumb(const QString& publicId, const QString& avatar);

  ServerHub& _hub;
  QObject _loop;                             // context of work handed back from the worker
  QSet<QString> _thumbing;                   // players whose thumbnail is being made
  QHash<QString, QList<qint64>> _newGuests;  // creation times of new guests by address, the last hour
  QThreadPool _thumbPool;  // declared after _loop: it waits for its workers before _loop goes
};
