#include "server_hub.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QSslConfiguration>
#include <QTimer>
#include <QWebSocketProtocol>
#include <atomic>

#include "accounts/account_service.h"
#include "center/center_service.h"
#include "cluster/bus_link.h"
#include "cluster/cluster_bus.h"
#include "cluster/remote_link.h"
#include "cluster/remote_play.h"
#include "economy/economy_handler.h"
#include "friends_handler.h"
#include "games_handler.h"
#include "leaderboard_handler.h"
#include "matchmaking_handler.h"
#include "missions_handler.h"
#include "players_handler.h"
#include "tls_files.h"
#include "tournaments/hall.h"
#include "tournaments/schedule.h"
#include "tournaments/tournament_service.h"
#include "transport/connection_pool.h"

namespace {

// Large frames on top of the frame rate: every change of name or looks (items equipped one after another in
// the store, say) sends a hello with the avatar; a flood of large frames is garbage.
constexpr int kLargeBurst = 20;
constexpr double kLargePerSecond = 0.5;

std::atomic<qint64> clockOffsetMs{0};

// Requests that start or lead to a game: refused while the server stops.
bool startsGame(const QString& type) {
  static const QSet<QString> types = {"queue_random", "create_room", "join_room", "join_invite"};
  return types.contains(type);
}

}  // namespace

ServerHub::ServerHub(ServerConfig cfg, QObject* parent) : QObject(parent), _cfg(std::move(cfg)) {
  clockOffsetMs.store(_cfg.clockOffsetMs, std::memory_order_relaxed);
}

ServerHub::~ServerHub() {
  // The connections go first: nothing reaches the handlers while they are taken down.
  if (_pool) _pool->stop();
  _center.reset();
  // Games hold timers that call back into the hub; they go first.
  if (_games) _games->onTournamentGame({});
  _tournaments.reset();  // waits for a password hash still running
  _economy.reset();
  _games.reset();
  _remote.reset();  // its proxies may stand in the games' lists of spectators
  _matchmaking.reset();
  _accounts.reset();  // waits for a password hash still running
  qDeleteAll(_bySerial);
  _bySerial.clear();
  _pool.reset();
}

qint64 ServerHub::now() {
  return QDateTime::currentMSecsSinceEpoch() + clockOffsetMs.load(std::memory_order_relaxed);
}

quint16 ServerHub::port() const {
  return _pool ? _pool->port() : 0;
}

bool ServerHub::start(QString* error) {
  const auto tls = loadServerTls(_cfg.certFile, _cfg.keyFile, error);
  if (!tls) return false;

  _db = Database::open(_cfg.db, _cfg.dataDir, error);
  if (!_db) return false;
  _players = std::make_unique<PlayerStore>(*_db);
  _players->setRankedRepeatsPerDay(_cfg.rankedRepeatsPerDay);
  _social = std::make_unique<SocialStore>(*_db);
  _players->ensureSeason(now(), _cfg.seasonDays);
  _players->closeSeasonIfDue(now(), _cfg.seasonDays);
  _players->forgetUncheckedThumbs();
  _seasonTimer.setInterval(60 * 1000);
  connect(&_seasonTimer, &QTimer::timeout, this,
          [this] { _players->closeSeasonIfDue(now(), _cfg.seasonDays); });
  _seasonTimer.start();
  _pingTimer.setInterval(_cfg.pingMs);
  connect(&_pingTimer, &QTimer::timeout, this, &ServerHub::_pingAll);
  _pingTimer.start();

  _playersHandler = std::make_unique<PlayersHandler>(*this);
  _matchmaking = std::make_unique<MatchmakingHandler>(*this);
  _games = std::make_unique<GamesHandler>(*this);
  _economy = std::make_unique<EconomyHandler>(*this, *_games);
  _friends = std::make_unique<FriendsHandler>(*this);
  _leaderboard = std::make_unique<LeaderboardHandler>(*this);
  _missions = std::make_unique<MissionsHandler>(*this);
  _accounts = std::make_unique<AccountService>(*_db, *_players, _cfg);
  _hall = std::make_unique<HallOfFame>(*this);
  _tournaments = std::make_unique<TournamentService>(*this);
  _games->onTournamentGame(
      [this](qint64 matchId, const MatchResult& r) { _tournaments->gameFinished(matchId, r); });
  if (_cfg.scheduleTournaments) {
    _scheduler = std::make_unique<TournamentScheduler>(*_db);
    _scheduler->start();
  }

  if (_cfg.clustered() && !_joinCluster(error)) return false;

  IoLoop::Settings io;
  io.ssl = *tls;
  io.downloadsDir = _cfg.downloadsDir;
  io.centerDataDir = _cfg.dataDir;
  io.headTimeoutMs = _cfg.headTimeoutMs;
  io.sendQueueBytes = qint64(_cfg.sendQueueKb) * 1024;
  io.sendBufferBytes = _cfg.socketSendBuffer;
  io.auth = [this](const QString& op, const QByteArray& body, const QString& peer, TlsFront::Answer answer) {
    _accounts->handle(op, body, peer, std::move(answer));
  };
  _pool = std::make_unique<ConnectionPool>(std::move(io), _cfg.ioThreads(),
                                           static_cast<ConnectionEvents*>(this), this);
  if (!_pool->listen(_cfg.host, _cfg.port, error)) return false;
  // After listening: picture addresses name the port.
  _center = std::make_unique<center::CenterService>(*this);
  return true;
}

void ServerHub::connectionOpened(quint64 serial, int loop, const QString& address) {
  const auto refuse = [&](int code, const QString& reason) {
    qInfo("refusing connection from %s: %s", qPrintable(address), qPrintable(reason));
    // The peer reads the code and reason in the close frame.
    _pool->close(loop, serial, code, reason);
  };
  // A handshake that was under way when the port closed.
  if (_stopping) return _pool->close(loop, serial, QWebSocketProtocol::CloseCodeGoingAway, "server stopping");
  // Every attempt counts, refused or not: a peer that reconnects in a loop is slowed all the same.
  if (!_newPerAddress[address].take(_cfg.newConnsPerSecond, _cfg.newConnsPerSecond, now()))
    return refuse(kCloseTooManyNew, QStringLiteral("too many new connections from this address"));
  if (_bySerial.size() >= _cfg.maxConnections) return refuse(kCloseServerFull, QStringLiteral("server full"));
  if (_perAddress.value(address) >= _cfg.connsPerAddr)
    return refuse(kCloseTooManyConnections, QStringLiteral("too many connections from this address"));
  ++_perAddress[address];
  auto* c = new Client;
  c->serial = serial;
  c->loop = loop;
  c->address = address;
  c->lastHeardMs = now();
  _bySerial.insert(serial, c);
  QTimer::singleShot(_cfg.helloTimeoutMs, this, [this, serial] {
    if (Client* late = connection(serial); late && !late->ready()) _drop(late, "no hello");
  });
}

// Before listening, so the first player here already sees who is online on the other nodes. Waiting here
// holds up no one: nothing is served yet.
bool ServerHub::_joinCluster(QString* error) {
  const auto address = cluster::RedisAddress::parse(_cfg.redisUrl, error);
  if (!address) return false;
  cluster::ClusterBus::Options o;
  o.nodeId = _cfg.nodeId;
  o.redis = *address;
  o.nodeTtlMs = _cfg.nodeTtlMs;
  o.heartbeatMs = std::max(250, _cfg.nodeTtlMs / 4);
  _bus = std::make_unique<cluster::ClusterBus>(o);
  connect(_bus.get(), &cluster::ClusterBus::delivery, this, [this](const QString& id, const QJsonObject& m) {
    if (Client* c = online(id)) send(c, m);
  });
  // The player connected to another node since: this connection is the older one.
  connect(_bus.get(), &cluster::ClusterBus::movedAway, this, [this](const QString& id, const QString& node) {
    Client* c = online(id);
    if (!c) return;
    qInfo("player %s moved to node %s", qPrintable(id), qPrintable(node));
    _online.remove(id);
    _games->spectatorGone(c);
    _matchmaking->playerLeft(id);
    _games->playerDisconnected(id);
    c->publicId.clear();
    c->closing = true;
    _pool->close(c->loop, c->serial, QWebSocketProtocol::CloseCodeNormal, "replaced");
  });
  QEventLoop wait;
  QTimer limit;
  limit.setSingleShot(true);
  connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
  connect(_bus.get(), &cluster::ClusterBus::ready, &wait, &QEventLoop::quit);
  _bus->start();
  limit.start(10000);
  if (!_bus->isReady()) wait.exec();
  if (!_bus->isReady()) {
    *error = "cannot reach Redis at " + _cfg.redisUrl;
    _bus.reset();
    return false;
  }
  qInfo("cluster: node %s joined (%lld nodes)", qPrintable(_cfg.nodeId), qlonglong(_bus->nodes().size()));
  auto link = std::make_unique<BusLink>(*_bus);
  BusLink& busLink = *link;
  attachRemote(std::move(link));
  busLink.connectTo(*_remote);
  return true;
}

bool ServerHub::_heard(Client* c) {
  c->lastHeardMs = now();
  if (c->frames.take(_cfg.ratePerSecond, _cfg.rateBurst, now())) return true;
  _drop(c, "flood");
  return false;
}

void ServerHub::frameReceived(quint64 serial, const QJsonObject& msg, bool large) {
  Client* c = connection(serial);
  if (!c || c->closing || !_heard(c)) return;
  if (large && !c->largeFrames.take(kLargePerSecond, kLargeBurst, now())) {
    _garbage(c);
    return;
  }
  const QString t = msg.value("type").toString();
  if (t == QLatin1String("ping")) return;
  if (!c->ready() && t != QLatin1String("hello")) return;
  if (_stopping && startsGame(t)) {
    send(c, {{"type", "error"}, {"message", QStringLiteral("السيرفر يُعاد تشغيله، حاول بعد قليل")}});
    return;
  }
  if (_remote && _remote->takeFrame(c, t, msg)) return;
  dispatch(c, msg);
}

void ServerHub::garbageReceived(quint64 serial) {
  Client* c = connection(serial);
  if (!c || c->closing || !_heard(c)) return;
  _garbage(c);
}

void ServerHub::peerHeard(quint64 serial) {
  if (Client* c = connection(serial)) c->lastHeardMs = now();
}

void ServerHub::connectionClosed(quint64 serial) {
  if (Client* c = connection(serial)) _gone(c);
}

void ServerHub::dispatch(Client* c, const QJsonObject& msg) {
  const auto it = _routes.constFind(msg.value("type").toString());
  if (it != _routes.constEnd()) (*it)(c, msg);  // unknown types are ignored
}

void ServerHub::attachRemote(std::unique_ptr<RemoteLink> link) {
  _remote = std::make_unique<RemotePlay>(*this, *link);
  _remoteLink = std::move(link);
}

// A peer that vanished without closing (a dead network, a sleeping laptop) answers nothing; dropping it
// starts the opponent's grace period, so a game with no clock does not wait for it forever.
void ServerHub::_pingAll() {
  const qint64 t = now();
  QList<QList<quint64>> pings(_pool->threads());
  for (Client* c : std::as_const(_bySerial)) {
    if (c->closing) continue;
    if (t - c->lastHeardMs >= _cfg.deadMs) {
      qInfo("dropping connection %s: silent", qPrintable(c->publicId));
      c->closing = true;
      _pool->abort(c->loop, c->serial);
    } else {
      pings[c->loop].append(c->serial);
    }
  }
  for (int loop = 0; loop < pings.size(); ++loop)
    if (!pings[loop].isEmpty()) _pool->ping(loop, pings[loop]);
  // An address's allowance of new connections is full again a second after its last one: forgotten.
  for (auto it = _newPerAddress.begin(); it != _newPerAddress.end();)
    it = t - it->lastMs > 1000 ? _newPerAddress.erase(it) : std::next(it);
}

void ServerHub::_garbage(Client* c) {
  if (++c->garbage > _cfg.maxGarbage) _drop(c, "garbage");
}

void ServerHub::_drop(Client* c, const char* why) {
  closeWith(c, QWebSocketProtocol::CloseCodePolicyViolated, QString::fromLatin1(why));
}

void ServerHub::closeWith(Client* c, int code, const QString& reason) {
  if (c->isProxy || c->closing) return;  // a stand-in has no connection here
  c->closing = true;
  qInfo("dropping connection %s: %s", qPrintable(c->publicId), qPrintable(reason));
  _pool->close(c->loop, c->serial, code, reason);
}

void ServerHub::stopAccepting() {
  if (_stopping) return;
  _stopping = true;
  _pool->stopListening();
  for (const QString& id : _online.keys()) _matchmaking->playerLeft(id);
  _games->close();
}

void ServerHub::closeAll(int code, const QString& reason) {
  for (Client* c : std::as_const(_bySerial)) {
    if (c->closing) continue;
    c->closing = true;
    _pool->close(c->loop, c->serial, code, reason);
  }
}

QString ServerHub::addressKey(const QHostAddress& a) {
  bool v4 = false;
  const quint32 ip4 = a.toIPv4Address(&v4);
  if (v4) return QHostAddress(ip4).toString();
  Q_IPV6ADDR b = a.toIPv6Address();
  for (int i = 8; i < 16; ++i) b[i] = 0;
  return QHostAddress(b).toString() + "/64";
}

void ServerHub::send(Client* c, const QJsonObject& msg) {
  if (!c || c->closing) return;
  if (c->isProxy) {
    if (_remote) _remote->sendToProxy(c, msg);
    return;
  }
  _pool->send(c->loop, c->serial, msg);
}

bool ServerHub::sendTo(const QString& publicId, const QJsonObject& msg) {
  if (Client* c = online(publicId)) {
    send(c, msg);
    return true;
  }
  // A player in a game here who is connected elsewhere is reached through the game's proxy first, in
  // order with the game's own messages.
  if (_remote && _remote->deliver(publicId, msg)) return true;
  return _bus && _bus->deliver(publicId, msg);
}

bool ServerHub::isOnline(const QString& publicId) const {
  return online(publicId) || (_bus && _bus->isOnline(publicId));
}

bool ServerHub::reachable(const QString& publicId) const {
  return online(publicId) || (_remote && _remote->serves(publicId));
}

bool ServerHub::bind(Client* c, const QString& publicId) {
  if (c->publicId == publicId) return false;
  if (c->ready() && _online.value(c->publicId) == c) {
    // The same socket said hello as someone else: the old identity goes offline.
    _online.remove(c->publicId);
    if (_bus) _bus->playerOffline(c->publicId);
    _games->spectatorGone(c);
    _matchmaking->playerLeft(c->publicId);
    _games->playerDisconnected(c->publicId);
  }
  Client* old = _online.value(publicId, nullptr);
  if (old && old != c) {
    // A second connection of the same player replaces the first.
    old->publicId.clear();
    _games->spectatorGone(old);
    old->closing = true;
    _pool->close(old->loop, old->serial, QWebSocketProtocol::CloseCodeNormal, QStringLiteral("replaced"));
  }
  c->publicId = publicId;
  _online.insert(publicId, c);
  if (_bus) _bus->playerOnline(publicId);
  return true;
}

void ServerHub::_gone(Client* c) {
  if (!_bySerial.remove(c->serial)) return;
  if (auto it = _perAddress.find(c->address); it != _perAddress.end() && --*it <= 0) _perAddress.erase(it);
  _games->spectatorGone(c);
  if (c->ready() && _online.value(c->publicId) == c) {
    _online.remove(c->publicId);
    if (_bus) _bus->playerOffline(c->publicId);
    _matchmaking->playerLeft(c->publicId);
    _games->playerDisconnected(c->publicId);
  }
  delete c;
}
