#include "cluster_bus.h"

#include <QJsonDocument>
#include <QMetaObject>
#include <QUrl>

#include "redis_link.h"

namespace cluster {

namespace {

// Keys and channels. A node's heartbeat key is kAlive + its id; its inbox channel is kInbox + its id.
const QByteArray kPresence = "tazra:presence";  // hash: public id -> node id
const QByteArray kNodes = "tazra:nodes";        // set of the nodes registered alive
const QByteArray kEvents = "tazra:events";  // channel: "on ID NODE", "off ID NODE", "up NODE", "down NODE"
const QByteArray kInbox = "tazra:inbox:";

// Presence changes and their events go together, so every mirror sees them in the order Redis applied them.
const QByteArray kSetPresence = R"(
redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
redis.call('PUBLISH', KEYS[2], 'on ' .. ARGV[1] .. ' ' .. ARGV[2])
return 1)";

// Only the node that holds the entry clears it: the player may have moved to another node since.
const QByteArray kClearPresence = R"(
if redis.call('HGET', KEYS[1], ARGV[1]) == ARGV[2] then
  redis.call('HDEL', KEYS[1], ARGV[1])
  redis.call('PUBLISH', KEYS[2], 'off ' .. ARGV[1] .. ' ' .. ARGV[2])
  return 1
end
return 0)";

// Drops every player of a node and, when it was registered or held anyone, tells everyone the node is down.
// Also what a node starting again under the same id does to what its previous life left behind.
const QByteArray kDropNode = R"(
local function drop(node)
  local h = redis.call('HGETALL', KEYS[1])
  local held = 0
  for i = 1, #h, 2 do
    if h[i + 1] == node then
      redis.call('HDEL', KEYS[1], h[i])
      held = held + 1
    end
  end
  if redis.call('SREM', KEYS[3], node) == 1 or held > 0 then redis.call('PUBLISH', KEYS[2], 'down ' .. node) end
end
)";

const QByteArray kForgetNode = kDropNode + R"(
drop(ARGV[1])
return 1)";

// Renews this node's heartbeat and drops every node whose heartbeat expired. Any node may find a dead one;
// the set membership makes sure only one of them announces it.
const QByteArray kHeartbeat = kDropNode + R"(
redis.call('SET', 'tazra:alive:' .. ARGV[1], '1', 'PX', ARGV[2])
if redis.call('SADD', KEYS[3], ARGV[1]) == 1 then redis.call('PUBLISH', KEYS[2], 'up ' .. ARGV[1]) end
for _, n in ipairs(redis.call('SMEMBERS', KEYS[3])) do
  if redis.call('EXISTS', 'tazra:alive:' .. n) == 0 then drop(n) end
end
return 1)";

const QByteArray kSnapshot = R"(
return {redis.call('HGETALL', KEYS[1]), redis.call('SMEMBERS', KEYS[3])})";

const QByteArray kPopPair = R"(
if redis.call('LLEN', KEYS[1]) < 2 then return {} end
return {redis.call('LPOP', KEYS[1]), redis.call('LPOP', KEYS[1])})";

}  // namespace

std::optional<RedisAddress> RedisAddress::parse(const QString& url, QString* error) {
  RedisAddress a;
  if (url.startsWith("unix:")) {
    a.socketPath = url.mid(5);
    if (a.socketPath.startsWith("//")) a.socketPath = a.socketPath.mid(2);
    if (a.socketPath.isEmpty()) {
      *error = "--redis: a unix: address names a socket file";
      return std::nullopt;
    }
    return a;
  }
  const QUrl u(url, QUrl::StrictMode);
  if (!u.isValid() || u.scheme() != "redis" || u.host().isEmpty() ||
      (!u.path().isEmpty() && u.path() != "/")) {
    *error = "--redis wants redis://HOST:PORT or unix:/PATH, not " + url;
    return std::nullopt;
  }
  a.host = u.host();
  a.port = u.port(6379);
  return a;
}

ClusterBus::ClusterBus(Options options, QObject* parent) : QObject(parent), _opt(std::move(options)) {
  _heartbeatTimer.setInterval(_opt.heartbeatMs);
  connect(&_heartbeatTimer, &QTimer::timeout, this, &ClusterBus::_heartbeat);
  _retryTimer.setSingleShot(true);
  _retryTimer.setInterval(1000);
  connect(&_retryTimer, &QTimer::timeout, this, &ClusterBus::_connect);
}

ClusterBus::~ClusterBus() = default;

void ClusterBus::start() {
  _connect();
  // Whatever a previous process under this id left: its players are not here any more.
  eval(kForgetNode, {kPresence, kEvents, kNodes}, {_opt.nodeId.toUtf8()});
  _heartbeat();
  _heartbeatTimer.start();
}

void ClusterBus::_connect() {
  _snapshotLoaded = false;
  _early.clear();
  _cmd = std::make_unique<RedisLink>();
  _sub = std::make_unique<RedisLink>();
  for (RedisLink* l : {_cmd.get(), _sub.get()}) connect(l, &RedisLink::down, this, &ClusterBus::_linkDown);
  connect(_sub.get(), &RedisLink::up, this, [this] {
    _sub->subscribe({kEvents, kInbox + _opt.nodeId.toUtf8()});
  });
  connect(_sub.get(), &RedisLink::subscribed, this, [this](const QByteArray& ch) {
    if (ch == kEvents) _onSubscribed();
  });
  connect(_sub.get(), &RedisLink::message, this, &ClusterBus::_onChannel);
  if (!_cmd->open(_opt.redis) || !_sub->open(_opt.redis)) {
    _linkDown();
    return;
  }
  // After a lost link: this node's players are registered again (commands wait for the connection).
  for (const QString& id : std::as_const(_local)) {
    _pendingEcho.insert(id);
    eval(kSetPresence, {kPresence, kEvents}, {id.toUtf8(), _opt.nodeId.toUtf8()});
  }
}

void ClusterBus::_linkDown() {
  if (_retryTimer.isActive()) return;
  const bool wasReady = _ready;
  _ready = false;
  // Not here: this runs in a slot of one of the links.
  if (_cmd) _cmd.release()->deleteLater();
  if (_sub) _sub.release()->deleteLater();
  _retryTimer.start();
  if (wasReady) {
    qWarning("cluster: lost the Redis link; trying again");
    emit linkLost();
  }
}

void ClusterBus::_onSubscribed() {
  // Events heard from now on are newer than or already in the snapshot; they are applied after it.
  eval(kSnapshot, {kPresence, kEvents, kNodes}, {}, [this](const RedisReply& r) {
    if (r.kind != RedisReply::Kind::array || r.elements.size() != 2) return;
    QHash<QString, QString> presence;
    const auto& h = r.elements[0].elements;
    for (qsizetype i = 0; i + 1 < h.size(); i += 2)
      presence.insert(QString::fromUtf8(h[i].text), QString::fromUtf8(h[i + 1].text));
    QSet<QString> nodes;
    for (const RedisReply& n : r.elements[1].elements) nodes.insert(QString::fromUtf8(n.text));
    _presence = std::move(presence);
    _nodes = std::move(nodes);
    _snapshotLoaded = true;
    const QList<QByteArray> early = std::exchange(_early, {});
    for (const QByteArray& e : early) _applyPresence(e);
    _ready = true;
    emit ready();
  });
}

void ClusterBus::_onChannel(const QByteArray& channel, const QByteArray& payload) {
  if (channel == kEvents) {
    if (_snapshotLoaded)
      _applyPresence(payload);
    else
      _early.append(payload);
    return;
  }
  const QJsonObject env = QJsonDocument::fromJson(payload).object();
  const QString from = env.value("from").toString();
  if (env.value("kind").toString() == QLatin1String("deliver"))
    emit delivery(env.value("to").toString(), env.value("msg").toObject());
  else
    emit envelopeReceived(from, env);
}

void ClusterBus::_applyPresence(const QByteArray& payload) {
  const QList<QByteArray> w = payload.split(' ');
  const QString self = _opt.nodeId;
  if (w.size() == 3 && w[0] == "on") {
    const QString id = QString::fromUtf8(w[1]), node = QString::fromUtf8(w[2]);
    const bool changed = _presence.value(id) != node;
    _presence.insert(id, node);
    if (node == self) {
      _pendingEcho.remove(id);
    } else if (!_pendingEcho.contains(id) && _local.remove(id)) {
      // Newer than this node's own registration: the player connected elsewhere since.
      emit movedAway(id, node);
    }
    if (changed) emit presenceChanged(id, node);
  } else if (w.size() == 3 && w[0] == "off") {
    const QString id = QString::fromUtf8(w[1]);
    if (_presence.value(id) == QString::fromUtf8(w[2])) {
      _presence.remove(id);
      emit presenceChanged(id, {});
    }
  } else if (w.size() == 2 && w[0] == "up") {
    _nodes.insert(QString::fromUtf8(w[1]));
  } else if (w.size() == 2 && w[0] == "down") {
    const QString node = QString::fromUtf8(w[1]);
    _nodes.remove(node);
    QStringList gone;
    for (auto it = _presence.cbegin(); it != _presence.cend(); ++it)
      if (it.value() == node) gone.append(it.key());
    for (const QString& id : std::as_const(gone)) {
      _presence.remove(id);
      emit presenceChanged(id, {});
    }
    if (node == self) {
      // Taken for dead (a stall longer than the heartbeat's life, or a previous life being forgotten):
      // what this node holds is registered again.
      for (const QString& id : std::as_const(_local)) {
        _pendingEcho.insert(id);
        eval(kSetPresence, {kPresence, kEvents}, {id.toUtf8(), self.toUtf8()});
      }
      _heartbeat();
    } else {
      qInfo("cluster: node %s is down", qPrintable(node));
      emit nodeDown(node);
    }
  }
}

void ClusterBus::_heartbeat() {
  eval(kHeartbeat, {kPresence, kEvents, kNodes}, {_opt.nodeId.toUtf8(), QByteArray::number(_opt.nodeTtlMs)});
}

void ClusterBus::playerOnline(const QString& publicId) {
  _local.insert(publicId);
  _pendingEcho.insert(publicId);
  _presence.insert(publicId, _opt.nodeId);
  eval(kSetPresence, {kPresence, kEvents}, {publicId.toUtf8(), _opt.nodeId.toUtf8()});
}

void ClusterBus::playerOffline(const QString& publicId) {
  if (!_local.remove(publicId)) return;
  _pendingEcho.remove(publicId);
  if (_presence.value(publicId) == _opt.nodeId) _presence.remove(publicId);
  eval(kClearPresence, {kPresence, kEvents}, {publicId.toUtf8(), _opt.nodeId.toUtf8()});
}

void ClusterBus::publish(const QString& nodeId, const QJsonObject& envelope) {
  QJsonObject e = envelope;
  e["from"] = _opt.nodeId;
  command({"PUBLISH", kInbox + nodeId.toUtf8(), QJsonDocument(e).toJson(QJsonDocument::Compact)});
}

bool ClusterBus::deliver(const QString& publicId, const QJsonObject& msg) {
  const QString node = nodeOf(publicId);
  if (node.isEmpty() || node == _opt.nodeId) return false;
  publish(node, {{"kind", "deliver"}, {"to", publicId}, {"msg", msg}});
  return true;
}

void ClusterBus::command(const QList<QByteArray>& args, ReplyFn done) {
  if (_cmd && _cmd->command(args, done)) return;
  if (done)
    QMetaObject::invokeMethod(
        this, [done] { done(copyReply(nullptr)); }, Qt::QueuedConnection);
}

void ClusterBus::eval(const QByteArray& script, const QList<QByteArray>& keys, const QList<QByteArray>& args,
                      ReplyFn done) {
  QList<QByteArray> argv{"EVAL", script, QByteArray::number(keys.size())};
  argv += keys;
  argv += args;
  command(argv, [done = std::move(done)](const RedisReply& r) {
    if (r.kind == RedisReply::Kind::error) qWarning("redis: script failed: %s", r.text.constData());
    if (done) done(r);
  });
}

void ClusterBus::setNx(const QByteArray& key, const QByteArray& value, int ttlMs,
                       std::function<void(bool)> done) {
  command({"SET", key, value, "NX", "PX", QByteArray::number(ttlMs)},
          [done = std::move(done)](const RedisReply& r) {
            if (done) done(r.kind == RedisReply::Kind::status);
          });
}

void ClusterBus::get(const QByteArray& key, std::function<void(std::optional<QByteArray>)> done) {
  command({"GET", key}, [done = std::move(done)](const RedisReply& r) {
    done(r.kind == RedisReply::Kind::string ? std::optional(r.text) : std::nullopt);
  });
}

void ClusterBus::del(const QByteArray& key, std::function<void(bool)> done) {
  command({"DEL", key}, [done = std::move(done)](const RedisReply& r) {
    if (done) done(r.kind == RedisReply::Kind::integer && r.integer > 0);
  });
}

void ClusterBus::push(const QByteArray& key, const QByteArray& value, std::function<void(bool)> done) {
  command({"RPUSH", key, value}, [done = std::move(done)](const RedisReply& r) {
    if (done) done(r.ok());
  });
}

void ClusterBus::popPair(const QByteArray& key, std::function<void(QList<QByteArray>)> done) {
  eval(kPopPair, {key}, {}, [done = std::move(done)](const RedisReply& r) {
    QList<QByteArray> out;
    if (r.kind == RedisReply::Kind::array && r.elements.size() == 2)
      for (const RedisReply& e : r.elements) out.append(e.text);
    done(out);
  });
}

void ClusterBus::removeFromList(const QByteArray& key, const QByteArray& value,
                                std::function<void(bool)> done) {
  command({"LREM", key, "0", value}, [done = std::move(done)](const RedisReply& r) {
    if (done) done(r.kind == RedisReply::Kind::integer && r.integer > 0);
  });
}

}  // namespace cluster
