/*
 * Runs games across nodes. A game is hosted on one node, and a player connected to another node
 * appears there as a proxy Client: what the host sends to the proxy travels back as "deliver", and
 * the player's game frames travel to the host as "frame". Pairing across nodes is decided by Lua
 * scripts in Redis (a friendly list, a ranked hash, invitation keys), so each pair is chosen once,
 * and the node that gets the pair hosts the game. Redis keys for the game host and each player's
 * game let spectators and reconnecting players find the host. _elsewhere and _watchingAt map
 * players connected here to the host they play or watch at, _nodeHint bridges pairing and game
 * start, and _proxies holds the remote players this node hosts.
 */
#include "remote_play.h"

#include <QSet>

#include "client.h"
#include "cluster_bus.h"
#include "games_handler.h"
#include "matchmaking_handler.h"
#include "remote_link.h"
#include "server_hub.h"

namespace {

// Shared by every node: the friendly queue is a list of "<id>|<node>", the ranked queue a hash of
// id to "<node>|<step>|<since>".
const QByteArray kFriendlyQueue = "tazra:queue:friendly";
const QByteArray kRankedQueue = "tazra:queue:ranked";

// Value "<host>|<gameId>", set in gameStarted and read by resume.
QByteArray playingKey(const QString& publicId) {
  return "tazra:playing:" + publicId.toUtf8();
}
// Value "<from>|<to>", which kTakeInviteScript matches against the joiner.
QByteArray inviteKey(const QString& code) {
  return "tazra:invite:" + code.toUtf8();
}
// Value is the id of the node hosting the game.
QByteArray gameKey(const QString& gameId) {
  return "tazra:game:" + gameId.toUtf8();
}

// Takes the first waiter who is not the caller, or queues the caller: one pairing decision whichever
// node asks. ARGV[1] is the caller's entry "<id>|<node>", ARGV[2] the caller's id.
const QByteArray kFriendlyScript = R"lua(
redis.call('LREM', KEYS[1], 0, ARGV[1])
while true do
  local e = redis.call('LPOP', KEYS[1])
  if not e then
    redis.call('RPUSH', KEYS[1], ARGV[1])
    return false
  end
  if string.sub(e, 1, string.len(ARGV[2]) + 1) ~= ARGV[2] .. '|' then return e end
end
)lua";

// The ranked search of every node at once: closest ranks first, the window widening by one rank step
// for every ARGV[2] ms the longer waiter has waited. Entries: id -> "<node>|<step>|<since>". Returns
// id, entry, id, entry for each pair made, and takes them out.
const QByteArray kRankedScript = R"lua(
local flat = redis.call('HGETALL', KEYS[1])
local ids, node, step, since, entry = {}, {}, {}, {}, {}
for i = 1, #flat, 2 do
  local id = flat[i]
  local n, s, t = string.match(flat[i + 1], '^([^|]*)|([^|]*)|([^|]*)$')
  if n then
    table.insert(ids, id)
    node[id], step[id], since[id], entry[id] = n, tonumber(s), tonumber(t), flat[i + 1]
  end
end
table.sort(ids, function(x, y) return since[x] < since[y] end)
local now, widen = tonumber(ARGV[1]), tonumber(ARGV[2])
local out, taken = {}, {}
while true do
  local bi, bj, best = nil, nil, nil
  for i = 1, #ids do
    if not taken[i] then
      for j = i + 1, #ids do
        if not taken[j] then
          local a, b = ids[i], ids[j]
          local gap = math.abs(step[a] - step[b])
          local waited = now - math.min(since[a], since[b])
          if gap <= 3 + math.floor(waited / widen) and (best == nil or gap < best) then
            bi, bj, best = i, j, gap
          end
        end
      end
    end
  end
  if not bi then break end
  taken[bi], taken[bj] = true, true
  local a, b = ids[bi], ids[bj]
  redis.call('HDEL', KEYS[1], a, b)
  table.insert(out, a)
  table.insert(out, entry[a])
  table.insert(out, b)
  table.insert(out, entry[b])
end
return out
)lua";

// Takes the invitation "<from>|<to>" when ARGV[1] is the one invited: taken once, whichever node asks.
const QByteArray kTakeInviteScript = R"lua(
local v = redis.call('GET', KEYS[1])
if not v then return false end
if string.sub(v, -string.len(ARGV[1]) - 1) ~= '|' .. ARGV[1] then return false end
redis.call('DEL', KEYS[1])
return v
)lua";

// Frames of a player in a game, forwarded to its host as they are.
bool isGameFrame(const QString& type) {
  // The same set gates frames sent out in takeFrame and frames accepted in received.
  static const QSet<QString> types = {"move", "get_state", "resign", "chat", "reaction", "voice_join"};
  return types.contains(type);
}

}  // namespace

RemotePlay::RemotePlay(ServerHub& hub, RemoteLink& link) : _hub(hub), _link(link) {}

RemotePlay::~RemotePlay() {
  // Each proxy is created with new in _proxy and owned by this map.
  qDeleteAll(_proxies);
}

void RemotePlay::_toNode(const QString& node, QJsonObject msg) {
  // An empty node drops the message, for example a proxy whose node was cleared by nodeGone or
  // "away"; "from" is stamped so the receiver can check the sender.
  if (node.isEmpty()) return;
  msg["from"] = _link.nodeId();
  _link.toNode(node, msg);
}

Client* RemotePlay::_proxy(const QString& publicId, const QString& node) {
  // The reference lookup inserts a null slot for a new id, which is filled right below.
  Client*& p = _proxies[publicId];
  if (!p) {
    p = new Client;
    p->isProxy = true;
    p->publicId = publicId;
    if (const auto rec = _hub.players().load(publicId)) p->pub = rec->pub;
    const QStringList blocked = _hub.social().blockedBy(publicId);
    p->blocking = QSet<QString>(blocked.begin(), blocked.end());
  }
  // An empty node keeps the previous one; otherwise the proxy follows the node the player last
  // spoke from.
  if (!node.isEmpty()) p->remoteNode = node;
  return p;
}

void RemotePlay::_dropProxyIfIdle(const QString& publicId) {
  Client* p = _proxies.value(publicId);
  // The proxy stays while the player still plays a game here or watches one.
  if (!p || _hub.games().playsHere(publicId) || !p->watching.isEmpty()) return;
  _proxies.remove(publicId);
  delete p;
}

void RemotePlay::sendToProxy(const Client* proxy, const QJsonObject& msg) {
  _toNode(proxy->remoteNode, {{"op", "deliver"}, {"player", proxy->publicId}, {"msg", msg}});
}

// False when no proxy exists, meaning the player neither plays nor watches here from another node.
bool RemotePlay::deliver(const QString& publicId, const QJsonObject& msg) {
  const Client* p = _proxies.value(publicId);
  if (!p) return false;
  sendToProxy(p, msg);
  return true;
}

// True when the frame went to another node and the local handler must not run it. Example: a
// player on node A in a game hosted on B has _elsewhere[id] = B, so "move" goes to B as a frame,
// unless the player also plays a game on A.
bool RemotePlay::takeFrame(Client* c, const QString& type, const QJsonObject& msg) {
  const QString& me = c->publicId;
  if (isGameFrame(type)) {
    const QString host = _elsewhere.value(me);
    if (host.isEmpty() || _hub.games().playsHere(me)) return false;
    _toNode(host, {{"op", "frame"}, {"player", me}, {"msg", msg}});
    return true;
  }
  if (type == QLatin1String("stop_spectate")) {
    // take ends the remote watch, so a second stop_spectate falls through to local handling.
    const QString host = _watchingAt.take(me);
    if (host.isEmpty()) return false;
    _toNode(host, {{"op", "frame"}, {"player", me}, {"msg", msg}});
    return true;
  }
  if (type == QLatin1String("spectate")) {
    const QString id = msg.value("gameId").toString();
    // A missing, oversized or local game id is left to local handling by returning false.
    if (id.isEmpty() || id.size() > 64 || _hub.games().hasGame(id)) {
      // A game here: a watch elsewhere ends first.
      if (const QString host = _watchingAt.take(me); !host.isEmpty())
        _toNode(host, {{"op", "frame"}, {"player", me}, {"msg", QJsonObject{{"type", "stop_spectate"}}}});
      return false;
    }
    spectate(c, id);
    return true;
  }
  return false;
}

void RemotePlay::spectate(Client* c, const QString& gameId) {
  // Any local watch and any remote watch end before the host is looked up.
  _hub.games().spectatorGone(c);
  if (const QString host = _watchingAt.take(c->publicId); !host.isEmpty())
    _toNode(host,
            {{"op", "frame"}, {"player", c->publicId}, {"msg", QJsonObject{{"type", "stop_spectate"}}}});
  // The serial and id are captured instead of the pointer, since the connection may close before
  // the reply; the check below finds the same live connection.
  _link.command({"GET", gameKey(gameId)}, [this, serial = c->serial, who = c->publicId,
                                           gameId](const QVariant& r) {
    Client* c = _hub.connection(serial);
    if (!c || c->publicId != who || c->closing) return;
    const QString host = QString::fromUtf8(r.toByteArray());
    // A nil reply reads as empty; this node as host means no game here any more, and a dead host's
    // key may be stale.
    if (host.isEmpty() || host == _link.nodeId() || !_link.nodeAlive(host)) {
      _hub.send(c, {{"type", "spectate_ended"}, {"reason", "not_found"}});
      return;
    }
    _watchingAt.insert(who, host);
    _toNode(
        host,
        {{"op", "frame"}, {"player", who}, {"msg", QJsonObject{{"type", "spectate"}, {"gameId", gameId}}}});
  });
}

void RemotePlay::queueFriendly(Client* c) {
  // The entry is remembered so unqueue can remove exactly it. Example: the queue holds "bob|n2"
  // and alice asks from n1: the script returns "bob|n2", alice is not queued, and this node starts
  // the game between bob and alice.
  const QString entry = c->publicId + '|' + _link.nodeId();
  _queuedFriendly.insert(c->publicId, entry);
  _link.command({"EVAL", kFriendlyScript, "1", kFriendlyQueue, entry.toUtf8(), c->publicId.toUtf8()},
                [this, serial = c->serial, who = c->publicId, entry](const QVariant& r) {
                  const QString other = QString::fromUtf8(r.toByteArray());
                  // A nil reply is an invalid QVariant, so it reads as an empty string.
                  if (other.isEmpty()) return;  // queued: whoever comes next takes this player
                  if (_queuedFriendly.value(who) == entry) _queuedFriendly.remove(who);
                  // The node is everything after the first '|'.
                  const QString otherId = other.section('|', 0, 0), otherNode = other.section('|', 1);
                  Client* c = _hub.connection(serial);
                  if (!c || c->publicId != who || c->closing || _hub.games().isPlaying(who)) {
                    // The caller left meanwhile: the one taken goes back to the head of the queue.
                    _link.command({"LPUSH", kFriendlyQueue, other.toUtf8()}, [](const QVariant&) {});
                    return;
                  }
                  _startPaired(otherId, otherNode, who, _link.nodeId(), false);
                });
}

void RemotePlay::queueRanked(Client* c, int step) {
  // HSET replaces any earlier entry for the player, and "since" is the time of this call, so the
  // widening window counts from the latest queueing.
  const QString entry =
      _link.nodeId() + '|' + QString::number(step) + '|' + QString::number(ServerHub::now());
  _link.command({"HSET", kRankedQueue, c->publicId.toUtf8(), entry.toUtf8()}, [](const QVariant&) {});
}

void RemotePlay::unqueue(const QString& publicId) {
  if (const QString entry = _queuedFriendly.take(publicId); !entry.isEmpty())
    _link.command({"LREM", kFriendlyQueue, "0", entry.toUtf8()}, [](const QVariant&) {});
  // Only the node the player waits on takes the entry out.
  _link.command({"EVAL",
                 "if string.sub(redis.call('HGET', KEYS[1], ARGV[1]) or '', 1, string.len(ARGV[2]) + 1) == "
                 "ARGV[2] .. '|' then redis.call('HDEL', KEYS[1], ARGV[1]) end return false",
                 "1", kRankedQueue, publicId.toUtf8(), _link.nodeId().toUtf8()},
                [](const QVariant&) {});
}

void RemotePlay::inviteCreated(const QString& code, const QString& from, const QString& to, int ttlMs) {
  // PX lets an untaken invitation expire in Redis by itself.
  _link.command({"SET", inviteKey(code), (from + '|' + to).toUtf8(), "PX", QByteArray::number(ttlMs)},
                [](const QVariant&) {});
}

void RemotePlay::inviteTaken(const QString& code) {
  _link.command({"DEL", inviteKey(code)}, [](const QVariant&) {});
}

// error codes: 0 means no invitation for this player (missing, expired or addressed to someone
// else), 1 the joiner already plays, 2 no node known for the inviter or the inviter plays here.
void RemotePlay::joinInvite(Client* c, const QString& code, std::function<void(Client*, int)> error) {
  _link.command({"EVAL", kTakeInviteScript, "1", inviteKey(code), c->publicId.toUtf8()},
                [this, serial = c->serial, who = c->publicId, error = std::move(error)](const QVariant& r) {
                  Client* c = _hub.connection(serial);
                  if (!c || c->publicId != who || c->closing) return;
                  const QString from = QString::fromUtf8(r.toByteArray()).section('|', 0, 0);
                  if (from.isEmpty()) return error(c, 0);
                  if (_hub.games().isPlaying(who)) return error(c, 1);
                  const QString node = _hub.cluster() ? _hub.cluster()->nodeOf(from) : QString();
                  if (node.isEmpty() || _hub.games().playsHere(from)) return error(c, 2);
                  // The joiner leaves local matchmaking before the game starts.
                  _hub.matchmaking().playerLeft(who);
                  _startPaired(from, node, who, _link.nodeId(), false);
                });
}

void RemotePlay::pairRanked(int widenMs) {
  // One call pairs the waiters of every node. Example: steps 5 and 9 give a gap of 4; with widenMs
  // 10000 and the older waiter at 12000 ms the limit is 3 + 1 = 4, so they pair. Results come in
  // groups of four, and the node is the first field of each entry.
  _link.command({"EVAL", kRankedScript, "1", kRankedQueue, QByteArray::number(ServerHub::now()),
                 QByteArray::number(widenMs)},
                [this](const QVariant& r) {
                  const QVariantList out = r.toList();
                  for (int i = 0; i + 3 < out.size(); i += 4) {
                    const QString a = QString::fromUtf8(out[i].toByteArray());
                    const QString b = QString::fromUtf8(out[i + 2].toByteArray());
                    const QString aNode = QString::fromUtf8(out[i + 1].toByteArray()).section('|', 0, 0);
                    const QString bNode = QString::fromUtf8(out[i + 3].toByteArray()).section('|', 0, 0);
                    _startPaired(a, aNode, b, bNode, true);
                  }
                });
}

void RemotePlay::_startPaired(const QString& a, const QString& aNode, const QString& b, const QString& bNode,
                              bool ranked) {
  // Hints are kept only for players on other nodes, so gameStarted knows where to send "started";
  // the game itself starts on this node.
  const QString me = _link.nodeId();
  for (const auto& [id, node] : {std::pair{a, aNode}, std::pair{b, bNode}})
    if (node != me) _nodeHint.insert(id, node);
  GameSettings s;
  s.ranked = ranked;
  _hub.games().startGame(a, b, s);
}

void RemotePlay::gameStarted(const QString& gameId, const std::array<QString, 2>& players) {
  const QString me = _link.nodeId();
  // Both keys are written before any proxy exists, so spectators and resuming players can find
  // this host.
  _link.command({"SET", gameKey(gameId), me.toUtf8()}, [](const QVariant&) {});
  for (const QString& p : players) {
    // The hint is taken even when unused, so no stale hint is left behind.
    const QString node = _nodeHint.take(p);
    _link.command({"SET", playingKey(p), (me + '|' + gameId).toUtf8()}, [](const QVariant&) {});
    // Players connected here need no proxy, and without a hint there is no node to reach.
    if (_hub.online(p) || node.isEmpty()) continue;
    _proxy(p, node);
    // Before the game's first message, so the player's node forwards the answers.
    _toNode(node, {{"op", "started"}, {"player", p}, {"game", gameId}});
  }
}

void RemotePlay::gameEnded(const QString& gameId, const std::array<QString, 2>& players) {
  _link.command({"DEL", gameKey(gameId)}, [](const QVariant&) {});
  for (const QString& p : players) {
    _link.command({"DEL", playingKey(p)}, [](const QVariant&) {});
    // The player's node hears "ended" so it clears its _elsewhere entry; the proxy then goes
    // unless it still watches.
    if (const Client* proxy = _proxies.value(p))
      _toNode(proxy->remoteNode, {{"op", "ended"}, {"player", p}, {"game", gameId}});
    _dropProxyIfIdle(p);
  }
}

void RemotePlay::playerGone(const QString& publicId) {
  const QString host = _elsewhere.take(publicId);
  const QString watched = _watchingAt.take(publicId);
  // The host of the game and the host of the watch each hear "away", once if they are the same
  // node.
  if (!host.isEmpty()) _toNode(host, {{"op", "away"}, {"player", publicId}});
  if (!watched.isEmpty() && watched != host) _toNode(watched, {{"op", "away"}, {"player", publicId}});
}

void RemotePlay::resume(Client* c) {
  // After a reconnect here, a game hosted on another live node is resumed there: "back" makes the
  // host point the player's proxy at this node.
  _link.command({"GET", playingKey(c->publicId)},
                [this, serial = c->serial, who = c->publicId](const QVariant& r) {
                  Client* c = _hub.connection(serial);
                  if (!c || c->publicId != who || c->closing) return;
                  const QString host = QString::fromUtf8(r.toByteArray()).section('|', 0, 0);
                  if (host.isEmpty() || host == _link.nodeId() || !_link.nodeAlive(host)) return;
                  _elsewhere.insert(who, host);
                  _toNode(host, {{"op", "back"}, {"player", who}});
                });
}

void RemotePlay::nodeGone(const QString& node) {
  // Games hosted there died with it: their players here are free to play again.
  _elsewhere.removeIf([&](const QHash<QString, QString>::iterator it) { return it.value() == node; });
  _watchingAt.removeIf([&](const QHash<QString, QString>::iterator it) { return it.value() == node; });
  // The values are copied because _dropProxyIfIdle removes entries from _proxies during the loop.
  const QList<Client*> proxies = _proxies.values();
  for (Client* p : proxies) {
    if (p->remoteNode != node) continue;
    p->remoteNode.clear();
    const QString id = p->publicId;
    _hub.games().spectatorGone(p);
    // The player counts as disconnected only when not also connected here directly.
    if (!_hub.online(id)) _hub.games().playerDisconnected(id);
    _dropProxyIfIdle(id);
  }
}

void RemotePlay::received(const QJsonObject& msg) {
  const QString from = msg.value("from").toString();
  const QString op = msg.value("op").toString();
  const QString player = msg.value("player").toString();
  // Messages without a sender or player are ignored.
  if (from.isEmpty() || player.isEmpty()) return;
  if (op == QLatin1String("deliver")) {
    // Only to a connection here: a player who moved on is reached through "back".
    if (Client* c = _hub.online(player)) _hub.send(c, msg.value("msg").toObject());
  } else if (op == QLatin1String("started")) {
    // If the player is not connected here, "away" tells the host to release the proxy it just
    // made.
    if (_hub.online(player)) {
      _elsewhere.insert(player, from);
      _hub.matchmaking().playerLeft(player);
    } else {
      _toNode(from, {{"op", "away"}, {"player", player}});
    }
  } else if (op == QLatin1String("ended")) {
    // Only the recorded host can clear the entry, so an "ended" from an older host leaves a newer
    // game alone.
    if (_elsewhere.value(player) == from) _elsewhere.remove(player);
  } else if (op == QLatin1String("frame")) {
    const QJsonObject inner = msg.value("msg").toObject();
    const QString type = inner.value("type").toString();
    // Only the frame types this node would forward are accepted.
    if (!isGameFrame(type) && type != QLatin1String("spectate") && type != QLatin1String("stop_spectate"))
      return;
    if (_hub.online(player)) return;  // the player is connected here now
    Client* p = _proxy(player, from);
    _hub.dispatch(p, inner);
    // A stop may leave the proxy with nothing to do.
    if (type == QLatin1String("stop_spectate")) _dropProxyIfIdle(player);
  } else if (op == QLatin1String("back")) {
    if (_hub.online(player)) return;
    Client* p = _proxy(player, from);
    // "back" resumes only when a game here involves the player; otherwise the proxy waits for
    // frames.
    if (_hub.games().playsHere(player)) _hub.games().resume(p);
  } else if (op == QLatin1String("away")) {
    Client* p = _proxies.value(player);
    if (!p || p->remoteNode != from) return;  // the player spoke from another node since
    p->remoteNode.clear();
    _hub.games().spectatorGone(p);
    if (!_hub.online(player)) _hub.games().playerDisconnected(player);
    _dropProxyIfIdle(player);
  }
}
