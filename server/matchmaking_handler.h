#pragma once
// Random queues (friendly and ranked), private rooms with a code and a password, and friend invitations.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QTimer>

#include "game_session.h"

class ServerHub;
struct Client;

class MatchmakingHandler {
 public:
  explicit MatchmakingHandler(ServerHub& hub);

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
    int order = 0;
  };
  struct Room {
    QString owner;
    QByteArray salt;
    QByteArray hash;
    GameSettings settings;
    qint64 lastActive = 0;
    bool full = false;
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
};
