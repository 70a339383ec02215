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
  void notify(const QString& publicId, const QString& kind, const QString& title, const QString& body,
              const QString& action = {});

 private:
  void _hello(Client* c, const QJsonObject& m);
  // Whether the address may create one more guest player within the hour.
  bool _mayCreateGuest(const QString& address, qint64 now);
  void _claimDaily(Client* c);
  void _notifications(Client* c);
  // Checks the player's new avatar on a worker and makes its thumbnail; then stores it, or no avatar when
  // it is refused, hands the result to a live game and tells the player.
  void _checkAvatar(const QString& publicId, const QString& avatar);
  void _startCheck(const QString& publicId, const QString& avatar);
  void _checked(const QString& publicId, const QString& avatar, const QString& thumb);
  // Forgets the player's wanted avatar: a check still running is for nothing.
  void _cancelCheck(const QString& publicId);
  void _tellAvatarResult(const QString& publicId, bool ok);

  // One check runs per player; a newer avatar waits for it, and only the newest is applied.
  struct AvatarCheck {
    QString running;
    QString wanted;  // null when the running check is for nothing
  };

  ServerHub& _hub;
  QObject _loop;                             // context of work handed back from the worker
  QHash<QString, AvatarCheck> _checks;       // players whose avatar is being checked
  QHash<QString, QList<qint64>> _newGuests;  // creation times of new guests by address, the last hour
  QThreadPool _thumbPool;  // declared after _loop: it waits for its workers before _loop goes
};
