#pragma once
// What the nodes of one player base share live, through Redis: which node holds each online player (a local
// mirror kept current by a pub/sub channel), the nodes alive (a heartbeat key each; a node whose key expired
// is down and its players are dropped from presence), messages from one node to another (each node has an
// inbox channel), and small shared keys and queues. Nothing here blocks: every Redis call answers through a
// callback run later on the loop of the thread that owns the bus, never inside the call.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace cluster {

class RedisLink;

// A Redis reply copied out of hiredis. `failed` is set when the link was down and the command never ran.
struct RedisReply {
  enum class Kind { nil, status, error, integer, string, array, failed };
  Kind kind = Kind::nil;
  qint64 integer = 0;
  QByteArray text;  // status, error or string
  QList<RedisReply> elements;
  bool ok() const { return kind != Kind::error && kind != Kind::failed; }
  bool isNil() const { return kind == Kind::nil; }
};
using ReplyFn = std::function<void(const RedisReply&)>;

// Where Redis is: "redis://host:port" (port 6379 when absent) or "unix:/path/to/socket".
struct RedisAddress {
  QString host;
  int port = 6379;
  QString socketPath;
  static std::optional<RedisAddress> parse(const QString& url, QString* error);
};

class ClusterBus : public QObject {
  Q_OBJECT
 public:
  struct Options {
    QString nodeId;
    RedisAddress redis;
    int heartbeatMs = 1000;  // the heartbeat key is renewed this often
    int nodeTtlMs = 4000;    // and lives this long: a node silent for it is down
  };

  explicit ClusterBus(Options options, QObject* parent = nullptr);
  ~ClusterBus() override;

  // Connects (nothing waits for it); ready() follows once the mirror is loaded.
  void start();
  bool isReady() const { return _ready; }
  const QString& nodeId() const { return _opt.nodeId; }

  // Presence. nodeOf is the node holding the player now as far as the mirror knows, empty when offline.
  QString nodeOf(const QString& publicId) const { return _presence.value(publicId); }
  bool isOnline(const QString& publicId) const { return _presence.contains(publicId); }
  // This node's own players: the hub reports each hello and each disconnect.
  void playerOnline(const QString& publicId);
  void playerOffline(const QString& publicId);
  // The nodes alive as far as the mirror knows, this one included.
  QSet<QString> nodes() const { return _nodes; }

  // Messages between nodes. publish puts `envelope` (any object; "from" is filled in) on the node's inbox.
  void publish(const QString& nodeId, const QJsonObject& envelope);
  // A message for a player on another node: the node holding the player sends it to its connection. False
  // when the mirror knows no node for the player.
  bool deliver(const QString& publicId, const QJsonObject& msg);

  // Shared keys and queues. Callbacks run later on this thread's loop; a link that is down answers
  // RedisReply::Kind::failed (or false / nothing in the typed forms).
  void command(const QList<QByteArray>& args, ReplyFn done = {});
  void eval(const QByteArray& script, const QList<QByteArray>& keys, const QList<QByteArray>& args,
            ReplyFn done = {});
  // SET key value NX PX ttlMs: true when this call set it (no one held the key).
  void setNx(const QByteArray& key, const QByteArray& value, int ttlMs, std::function<void(bool)> done);
  void get(const QByteArray& key, std::function<void(std::optional<QByteArray>)> done);
  void del(const QByteArray& key, std::function<void(bool)> done = {});
  // RPUSH onto a list, and an atomic pop of the two oldest entries (empty unless two were there; one entry
  // stays queued).
  void push(const QByteArray& key, const QByteArray& value, std::function<void(bool)> done = {});
  void popPair(const QByteArray& key, std::function<void(QList<QByteArray>)> done);
  // Removes every occurrence of value from a list (a player leaving a queue).
  void removeFromList(const QByteArray& key, const QByteArray& value, std::function<void(bool)> done = {});

 signals:
  // The link is up and the presence mirror loaded.
  void ready();
  // A message published to this node's inbox, "from" naming the sender node. Deliveries are not here:
  // they arrive as delivery().
  void envelopeReceived(const QString& fromNode, const QJsonObject& envelope);
  // A message for a player this node holds (or held when it was sent).
  void delivery(const QString& publicId, const QJsonObject& msg);
  // Presence moved: nodeId empty when the player went offline.
  void presenceChanged(const QString& publicId, const QString& nodeId);
  // A player this node holds connected to another node since: the connection here is an old one.
  void movedAway(const QString& publicId, const QString& nodeId);
  // A node's heartbeat expired: its players are offline now. Every node hears it once per death.
  void nodeDown(const QString& nodeId);
  // The Redis link was lost (it comes back by itself; ready() follows again).
  void linkLost();

 private:
  void _connect();
  void _onSubscribed();
  void _loadSnapshot();
  void _onChannel(const QByteArray& channel, const QByteArray& payload);
  void _applyPresence(const QByteArray& payload);
  void _heartbeat();
  void _linkDown();

  Options _opt;
  std::unique_ptr<RedisLink> _cmd;  // commands
  std::unique_ptr<RedisLink> _sub;  // pub/sub: a subscribed connection takes no other commands
  QHash<QString, QString> _presence;
  QSet<QString> _nodes;
  QSet<QString> _local;        // this node's online players, registered again after a lost link
  QSet<QString> _pendingEcho;  // registered here, own event not heard back yet: older events are stale
  QList<QByteArray> _early;    // presence events heard before the snapshot arrived
  bool _snapshotLoaded = false;
  bool _ready = false;
  QTimer _heartbeatTimer;
  QTimer _retryTimer;
};

}  // namespace cluster
