#include "server_hub.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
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
#include "tls_front.h"
#include "tournaments/hall.h"
#include "tournaments/schedule.h"
#include "tournaments/tournament_service.h"

namespace {

constexpr int kMaxTextBytes = 16 * 1024;
// A hello carries the player's avatar, up to 58,000 characters; no other message needs more than
// kMaxTextBytes. Larger messages are refused by the socket itself before they are buffered.
constexpr int kMaxHelloBytes = 96 * 1024;
constexpr int kSocketLimit = kMaxHelloBytes;
// Large frames on top of the frame rate: every change of name or looks (items equipped one after another in
// the store, say) sends a hello with the avatar; a flood of large frames is garbage.
constexpr int kLargeBurst = 20;
constexpr double kLargePerSecond = 0.5;

std::atomic<qint64> clockOffsetMs{0};

}  // namespace

ServerHub::ServerHub(ServerConfig cfg, QObject* parent) : QObject(parent), _cfg(std::move(cfg)) {
  clockOffsetMs.store(_cfg.clockOffsetMs, std::memory_order_relaxed);
}

ServerHub::~ServerHub() {
  _center.reset();
  // Games hold timers that call back into the hub; they go first.
  if (_games) _games->onTournamentGame({});
  _tournaments.reset();  // waits for a password hash still running
  _economy.reset();
  _games.reset();
  _remote.reset();  // its proxies may stand in the games' lists of spectators
  _matchmaking.reset();
  _accounts.reset();  // waits for a password hash still running
  for (Client* c : std::as_const(_clients)) {
    c->socket->disconnect(this);
    c->socket->abort();
    c->socket->deleteLater();
    delete c;
  }
  _clients.clear();
  _bySerial.clear();
}

qint64 ServerHub::now() {
  return QDateTime::currentMSecsSinceEpoch() + clockOffsetMs.load(std::memory_order_relaxed);
}

quint16 ServerHub::port() const {
  return _front ? _front->serverPort() : 0;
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

  const QSslConfiguration& ssl = *tls;
  // TLS ends at the front, which shares the port between WebSocket upgrades and the downloads.
  _server = new QWebSocketServer("tazra", QWebSocketServer::NonSecureMode, this);
  _server->setMaxPendingConnections(1000);
  connect(_server, &QWebSocketServer::newConnection, this, &ServerHub::_onNewConnection);
  _front = new TlsFront(ssl, _cfg.downloadsDir, _cfg.headTimeoutMs, this);
  connect(_front, &TlsFront::upgradeRequested, _server, &QWebSocketServer::handleConnection);
  _front->setCenterDataDir(_cfg.dataDir);
  _front->setAuthHandler(
      [this](const QString& op, const QByteArray& body, const QString& peer, TlsFront::Answer answer) {
        _accounts->handle(op, body, peer, std::move(answer));
      });
  if (!_front->listen(_cfg.host, _cfg.port)) {
    *error = "cannot listen: " + _front->errorString();
    return false;
  }
  // After listening: picture addresses name the port.
  _center = std::make_unique<center::CenterService>(*this);
  return true;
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
    c->socket->close(QWebSocketProtocol::CloseCodeNormal, "replaced");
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

void ServerHub::_onNewConnection() {
  while (QWebSocket* s = _server->nextPendingConnection()) {
    if (s->requestUrl().path() != QLatin1String("/tazra-ws")) {
      s->close(QWebSocketProtocol::CloseCodePolicyViolated, "unknown path");
      s->deleteLater();
      continue;
    }
    const QString address = addressKey(s->peerAddress());
    int& open = _perAddress[address];
    if (open >= _cfg.connsPerAddr) {
      qInfo("refusing connection from %s: too many connections", qPrintable(address));
      // The socket lives until the close handshake ends, so the peer reads the code and reason.
      connect(s, &QWebSocket::disconnected, s, &QObject::deleteLater);
      QTimer::singleShot(5000, s, [s] { s->abort(); });
      s->close(QWebSocketProtocol::CloseCode(kCloseTooManyConnections),
               QStringLiteral("too many connections from this address"));
      continue;
    }
    ++open;
    s->setMaxAllowedIncomingMessageSize(kSocketLimit);
    s->setMaxAllowedIncomingFrameSize(kSocketLimit);
    auto* c = new Client;
    c->socket = s;
    c->address = address;
    c->serial = ++_nextSerial;
    c->lastHeardMs = now();
    _clients.insert(s, c);
    _bySerial.insert(c->serial, c);
    connect(s, &QWebSocket::textMessageReceived, this, [this, c](const QString& t) { _onText(c, t); });
    connect(s, &QWebSocket::binaryMessageReceived, this, [this, c] {
      c->lastHeardMs = now();
      _garbage(c);
    });
    connect(s, &QWebSocket::pong, this, [c] { c->lastHeardMs = now(); });
    connect(s, &QWebSocket::disconnected, this, [this, c] { _gone(c); });
    QTimer::singleShot(_cfg.helloTimeoutMs, s, [this, s] {
      if (Client* late = _clients.value(s); late && !late->ready()) _drop(late, "no hello");
    });
  }
}

void ServerHub::_onText(Client* c, const QString& text) {
  if (c->closing) return;
  c->lastHeardMs = now();
  if (!c->frames.take(_cfg.ratePerSecond, _cfg.rateBurst, now())) {
    _drop(c, "flood");
    return;
  }
  const QByteArray utf8 = text.toUtf8();
  const bool large = utf8.size() > kMaxTextBytes;
  if (utf8.size() > kMaxHelloBytes || (large && !c->largeFrames.take(kLargePerSecond, kLargeBurst, now()))) {
    _garbage(c);
    return;
  }
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(utf8, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) {
    _garbage(c);
    return;
  }
  const QJsonObject msg = doc.object();
  const QJsonValue type = msg.value("type");
  if (!type.isString()) {
    _garbage(c);
    return;
  }
  const QString t = type.toString();
  if (large && t != QLatin1String("hello")) {
    _garbage(c);
    return;
  }
  if (t == QLatin1String("ping")) return;
  if (!c->ready() && t != QLatin1String("hello")) return;
  if (_remote && _remote->takeFrame(c, t, msg)) return;
  dispatch(c, msg);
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
  QList<QWebSocket*> dead;
  for (Client* c : std::as_const(_clients)) {
    if (t - c->lastHeardMs >= _cfg.deadMs)
      dead.append(c->socket);
    else if (!c->closing)
      c->socket->ping();
  }
  // Aborting runs _gone at once, so the sockets are looked up again one by one.
  for (QWebSocket* s : std::as_const(dead)) {
    Client* c = _clients.value(s, nullptr);
    if (!c) continue;
    qInfo("dropping connection %s: silent", qPrintable(c->publicId));
    c->closing = true;
    s->abort();
  }
}

void ServerHub::_garbage(Client* c) {
  if (++c->garbage > _cfg.maxGarbage) _drop(c, "garbage");
}

void ServerHub::_drop(Client* c, const char* why) {
  closeWith(c, QWebSocketProtocol::CloseCodePolicyViolated, QString::fromLatin1(why));
}

void ServerHub::closeWith(Client* c, int code, const QString& reason) {
  if (c->closing) return;
  c->closing = true;
  qInfo("dropping connection %s: %s", qPrintable(c->publicId), qPrintable(reason));
  c->socket->close(QWebSocketProtocol::CloseCode(code), reason);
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
  c->socket->sendTextMessage(QString::fromUtf8(QJsonDocument(msg).toJson(QJsonDocument::Compact)));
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
    old->socket->close(QWebSocketProtocol::CloseCodeNormal, "replaced");
  }
  c->publicId = publicId;
  _online.insert(publicId, c);
  if (_bus) _bus->playerOnline(publicId);
  return true;
}

void ServerHub::_gone(Client* c) {
  if (!_clients.remove(c->socket)) return;
  _bySerial.remove(c->serial);
  if (auto it = _perAddress.find(c->address); it != _perAddress.end() && --*it <= 0) _perAddress.erase(it);
  _games->spectatorGone(c);
  if (c->ready() && _online.value(c->publicId) == c) {
    _online.remove(c->publicId);
    if (_bus) _bus->playerOffline(c->publicId);
    _matchmaking->playerLeft(c->publicId);
    _games->playerDisconnected(c->publicId);
  }
  c->socket->disconnect(this);  // nothing may reach `c` once it is deleted
  c->socket->deleteLater();
  delete c;
}
