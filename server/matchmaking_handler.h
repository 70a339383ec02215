#pragma once
// Random queues (friendly and ranked), private rooms with a code and a password, and friend invitations.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <functional>

#include "game_session.h"

class ServerHub;
struct Client;

class MatchmakingHandler {
 public:
  explicit MatchmakingHandler(ServerHub& hub);
  ~MatchmakingHandler();

  void playerLeft(const QString& publicId);
  // An invitation from one friend to another; returns its code.
  QString createInvite(const QString& from, const QString& to);
  int openRooms() const { return int(_rooms.size()); }

  // Password hashing of rooms: PBKDF2-SHA256 with a per-room random salt.
  static QByteArray hashPassword(const QString& password, const QByteArray& salt);

 private:
  struct Waiting {
    QString publicId;
    qint64 since = 0;
    int step = 0;  // rank step, for ranked pairing
  };
  struct Room {
    QString owner;
    QByteArray salt;
    QByteArray hash;
    GameSettings settings;
    qint64 lastActive = 0;
    bool full = false;
    QList<qint64> wrong;  // times of recent wrong passwords, from any connection
    int pending = 0;      // passwords for this room being hashed now
  };
  struct Invite {
    QString from;
    QString to;
    qint64 expires = 0;
  };

  void _queue(Client* c, const QJsonObject& m);
  void _unqueue(const QString& publicId);
  void _pairRanked();
  void _createRoom(Client* c, const QJsonObject& m);
  void _joinRoom(Client* c, const QJsonObject& m);
  void _enterRoom(Client* c, const QString& code);
  // Hashes on a worker thread and calls `done` back on the event loop. The caller re-finds whatever it
  // needs there by id: the connection or the room may be gone by then.
  void _hashThen(const QString& password, const QByteArray& salt,
                 std::function<void(const QByteArray&)> done);
  // The connection `serial` if it is still open, with one hash fewer pending; null when it is gone or now
  // speaks for another player than `publicId`.
  Client* _hashed(quint64 serial, const QString& publicId);
  void _joinInvite(Client* c, const QJsonObject& m);
  void _error(Client* c, const QString& text);
  void _expire();
  QString _newCode() const;

  ServerHub& _hub;
  QList<Waiting> _friendly;
  QList<Waiting> _ranked;
  QHash<QString, Room> _rooms;      // code -> room
  QHash<QString, QString> _roomOf;  // owner -> code
  QHash<QString, Invite> _invites;  // code -> invitation
  QTimer _pairTimer;
  QTimer _expiryTimer;
  int _hashing = 0;  // hashes queued or running
  QObject _loop;     // receives the workers' answers on the event loop
  // Last, so it is destroyed first: its destructor waits for running hashes while _loop still exists.
  QThreadPool _hashPool;
};
