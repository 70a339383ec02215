#pragma once
// The server: one TLS WebSocket port, the connections, the database, and the handlers of each area.
// Handlers register the message types they answer; the hub validates frames and routes them.

#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "client.h"
#include "database.h"
#include "player_store.h"
#include "server_config.h"
#include "social_store.h"
#include "transport/connection_events.h"

class ConnectionPool;
namespace center {
class CenterService;
}
class PlayersHandler;
class MatchmakingHandler;
class GamesHandler;
class FriendsHandler;
class LeaderboardHandler;
class MissionsHandler;
class AccountService;
class EconomyHandler;
class HallOfFame;
class TournamentScheduler;
class TournamentService;
class RemoteLink;
class RemotePlay;
namespace cluster {
class ClusterBus;
}

class ServerHub : public QObject, private ConnectionEvents {
  Q_OBJECT
 public:
  using Route = std::function<void(Client*, const QJsonObject&)>;

  // WebSocket close codes of the abuse limits, with a reason text.
  static constexpr int kCloseTooManyGuests = 4001;       // "too many new players from this address"
  static constexpr int kCloseTooManyConnections = 4002;  // "too many connections from this address"
  static constexpr int kCloseServerFull = 4006;          // "server full"
  static constexpr int kCloseTooManyNew = 4007;          // "too many new connections from this address"

  explicit ServerHub(ServerConfig cfg, QObject* parent = nullptr);
  ~ServerHub() override;

  // Opens the database, loads the certificate and listens. False with *error on failure.
  bool start(QString* error);
  quint16 port() const;

  // Handlers register their message types here. Types other than "hello" and "ping" need a hello first.
  void route(const QString& type, Route handler) { _routes.insert(type, std::move(handler)); }

  void send(Client* c, const QJsonObject& msg);
  // Sends to the player's current connection, on this node or through the cluster on another; false when
  // the player is offline.
  bool sendTo(const QString& publicId, const QJsonObject& msg);
  // Whether sendTo reaches the player: connected here, or served here through another node.
  bool reachable(const QString& publicId) const;
  // Runs the handler of the message's type for `c` (a proxy of a player on another node included).
  void dispatch(Client* c, const QJsonObject& msg);
  // Play across nodes through the cluster's link; without it (no cluster) the server plays alone.
  void attachRemote(std::unique_ptr<RemoteLink> link);
  RemotePlay* remote() const { return _remote.get(); }
  // Whether the player is connected here or, in a cluster, to any node.
  bool isOnline(const QString& publicId) const;
  // The link to the other nodes; null for a single server.
  cluster::ClusterBus* cluster() const { return _bus.get(); }
  Client* online(const QString& publicId) const { return _online.value(publicId, nullptr); }
  QStringList onlineIds() const { return _online.keys(); }
  // The connection with this serial while it is open, else null.
  Client* connection(quint64 serial) const { return _bySerial.value(serial, nullptr); }
  // Makes `c` the player's connection, closing an older one. False when it already was.
  bool bind(Client* c, const QString& publicId);
  int connectionCount() const { return int(_bySerial.size()); }
  // Closes the connection with a close code and reason; it takes no more requests.
  void closeWith(Client* c, int code, const QString& reason);
  // The start of a stop: the port closes, waiting players leave the queues, and requests that would start
  // a game are refused from now on. Games in progress go on.
  void stopAccepting();
  bool stopping() const { return _stopping; }
  // Closes every connection (the end of a stop).
  void closeAll(int code, const QString& reason);
  // What the per-address limits count by: the IPv4 address, or the /64 of an IPv6 address (one subscriber
  // usually holds a whole /64).
  static QString addressKey(const QHostAddress& a);

  const ServerConfig& config() const { return _cfg; }
  Database& db() { return *_db; }
  PlayerStore& players() { return *_players; }
  SocialStore& social() { return *_social; }
  PlayersHandler& playersHandler() { return *_playersHandler; }
  MatchmakingHandler& matchmaking() { return *_matchmaking; }
  GamesHandler& games() { return *_games; }
  FriendsHandler& friends() { return *_friends; }
  MissionsHandler& missions() { return *_missions; }
  HallOfFame& hall() { return *_hall; }
  TournamentService& tournaments() { return *_tournaments; }
  // The server's time, epoch ms: the real time plus the configured clock offset. Days, weeks, seasons and
  // rewards follow it. A process runs one hub at a time (tests start them one after another), so the offset
  // is process-wide, set when a hub is made.
  static qint64 now();

 private:
  void connectionOpened(quint64 serial, int loop, const QString& address) override;
  void frameReceived(quint64 serial, const QJsonObject& msg, bool large) override;
  void garbageReceived(quint64 serial) override;
  void peerHeard(quint64 serial) override;
  void connectionClosed(quint64 serial) override;
  // Counts a frame against the connection's allowance; false when it was dropped for flooding.
  bool _heard(Client* c);
  void _garbage(Client* c);
  void _drop(Client* c, const char* why);
  void _gone(Client* c);
  void _pingAll();
  bool _joinCluster(QString* error);

  ServerConfig _cfg;
  std::unique_ptr<Database> _db;
  std::unique_ptr<PlayerStore> _players;
  std::unique_ptr<SocialStore> _social;
  std::unique_ptr<ConnectionPool> _pool;
  QHash<QString, Client*> _online;
  QHash<quint64, Client*> _bySerial;           // every open connection; owns the Client
  QHash<QString, int> _perAddress;             // open connections by addressKey
  QHash<QString, RateLimiter> _newPerAddress;  // new connections by addressKey
  QHash<QString, Route> _routes;
  std::unique_ptr<PlayersHandler> _playersHandler;
  std::unique_ptr<MatchmakingHandler> _matchmaking;
  std::unique_ptr<GamesHandler> _games;
  std::unique_ptr<FriendsHandler> _friends;
  std::unique_ptr<LeaderboardHandler> _leaderboard;
  std::unique_ptr<center::CenterService> _center;
  std::unique_ptr<MissionsHandler> _missions;
  std::unique_ptr<AccountService> _accounts;
  std::unique_ptr<EconomyHandler> _economy;
  std::unique_ptr<HallOfFame> _hall;
  std::unique_ptr<TournamentScheduler> _scheduler;  // only when the server schedules tournaments
  std::unique_ptr<TournamentService> _tournaments;
  std::unique_ptr<cluster::ClusterBus> _bus;
  std::unique_ptr<RemoteLink> _remoteLink;  // over _bus
  std::unique_ptr<RemotePlay> _remote;
  QTimer _seasonTimer;
  QTimer _pingTimer;
  bool _stopping = false;
};
