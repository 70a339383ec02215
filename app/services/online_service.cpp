/*
 * Owns the client's single WebSocket and its life cycle. connect creates an attempt socket and
 * starts the welcome deadline. _onOpened promotes that socket to _channel, sends hello and settles
 * every queued ConnectDone through _finish, while the deadline keeps running until a "welcome"
 * frame reaches _onData. A socket error, a close, the deadline or a failed send all end in
 * _onFailed or _onClosed, which drop the socket and emit disconnected. Requests are encoded by
 * encode so members keep their given order, then sent by _send, which does nothing without a
 * channel.
 */
#include "services/online_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QUrl>
#include <QWebSocket>

#include "cosmetics_visuals.h"
#include "services/identity_service.h"
#include "services/trusted_tls.h"

#if __has_include("online_build_config.h")
#include "online_build_config.h"
#endif
#ifndef TAZRA_SERVER_HOST
// Fallback host when no build configuration defines one.
#define TAZRA_SERVER_HOST "localhost:8443"
#endif

namespace {

constexpr int kPingMs = 25000;

// Windows reports "windows"; elsewhere the kernel type is sent lowercased, e.g. "linux".
QString platformName() {
#ifdef Q_OS_WIN
  return QStringLiteral("windows");
#else
  return QSysInfo::kernelType().toLower();
#endif
}

// JSON text of one value; QJsonDocument only writes arrays and objects, so wrap and unwrap.
QByteArray encodeValue(const QJsonValue& v) {
  // Example: the string a"b becomes ["a\"b"], and mid strips the brackets, leaving "a\"b".
  const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return a.mid(1, a.size() - 2);
}

// Every member is preceded by a comma, because encode has already written "type" before calling
// this.
void encodeFields(const std::vector<OnlineService::Field>& fields, QByteArray* out) {
  for (const auto& f : fields) {
    out->append(',');
    out->append(encodeValue(f.key));
    out->append(':');
    if (f.nested.empty()) {
      out->append(encodeValue(f.value));
    } else {
      // nested is non-empty here, so inner always starts with a comma that can be overwritten.
      QByteArray inner;
      encodeFields(f.nested, &inner);
      inner[0] = '{';  // the leading comma opens the object
      out->append(inner);
      out->append('}');
    }
  }
}

// An absent or empty optional value is left out of hello entirely.
bool isSet(const std::optional<QString>& v) {
  return v && !v->isEmpty();
}

}  // namespace

OnlineService::OnlineService(QObject* parent) : QObject(parent), _host(QStringLiteral(TAZRA_SERVER_HOST)) {
  // The built-in certificates come first; addCaCertificates appends to them.
  _extraCas = trusted_tls::builtInCas();
  _ping.setInterval(kPingMs);
  // The timer keeps running only while connected; _send drops a ping if the channel is gone.
  QObject::connect(&_ping, &QTimer::timeout, this, [this] { _send(QStringLiteral("ping")); });
  _deadline.setSingleShot(true);
  _deadline.setInterval(kWelcomeTimeoutMs);
  QObject::connect(&_deadline, &QTimer::timeout, this, &OnlineService::_onDeadline);
}

OnlineService::~OnlineService() {
  // Sockets are children; only their signals must not reach a half-destroyed service.
  for (QWebSocket* s : {_channel, _attempt})
    if (s) s->disconnect(this);
}

void OnlineService::setPingInterval(int ms) {
  _ping.setInterval(ms);
}

// Example: encode("join_invite", {{"code", "X"}}) gives {"type":"join_invite","code":"X"}.
QByteArray OnlineService::encode(const QString& type, const std::vector<Field>& fields) {
  QByteArray out = "{\"type\":" + encodeValue(type);
  encodeFields(fields, &out);
  out.append('}');
  return out;
}

void OnlineService::connect(ConnectDone done) {
  // When already connected, done runs at once with ok true and is never queued.
  if (_channel) {
    if (done) done(true, QString());
    return;
  }
  if (done) _waiters.append(std::move(done));
  // Later callers during an attempt only join _waiters, so one socket serves them all.
  if (_attempt) return;

  // A peer that accepts and then stays silent must not hold the attempt, and whoever awaits it, forever.
  // Started first, so that listeners told "connecting" already see an attempt under way.
  _deadline.start();
  emit connection(ConnState::connecting);
  if (!_identity) _identity = std::make_shared<Identity>(IdentityService().load());

  auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  _attempt = socket;
  socket->setSslConfiguration(trusted_tls::configuration(_extraCas));
  QObject::connect(socket, &QWebSocket::connected, this, [this, socket] { _onOpened(socket); });
  // Text from a socket that is not, or is no longer, the channel is ignored.
  QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
    if (socket == _channel) _onData(text);
  });
  // Binary frames are not part of the protocol: dropped, the connection stays.
  QObject::connect(socket, &QWebSocket::disconnected, this,
                   [this, socket] { _onFailed(socket, QStringLiteral("connection closed")); });
  QObject::connect(
      socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
      [this, socket](QAbstractSocket::SocketError) { _onFailed(socket, socket->errorString()); });
  socket->open(QUrl(QStringLiteral("wss://") + _host + QStringLiteral("/tazra-ws")));
}

void OnlineService::_onDeadline() {
  if (_attempt)
    _onFailed(_attempt, QStringLiteral("the server did not answer in time"));
  else
    _onClosed();  // open but never greeted: a channel nothing useful will come through
}

void OnlineService::_onOpened(QWebSocket* socket) {
  // A stale socket opening after its attempt was abandoned is ignored.
  if (socket != _attempt) return;
  _attempt = nullptr;
  _channel = socket;
  emit connection(ConnState::connected);
  // The deadline is not stopped here; it keeps running until the welcome arrives.
  sendHello();
  // A consumer of `connection` or a failed write may already have lost the channel again.
  if (_channel != socket) {
    _finish(false, QStringLiteral("connection closed"));
    return;
  }
  _ping.start();
  _finish(true, QString());
}

// A socket that is neither channel nor attempt has already been dropped, so its failure changes
// nothing.
void OnlineService::_onFailed(QWebSocket* socket, const QString& error) {
  if (socket == _channel) {
    _onClosed();
  } else if (socket == _attempt) {
    _attempt = nullptr;
    _deadline.stop();
    _drop(socket);
    emit connection(ConnState::disconnected);
    _finish(false, error.isEmpty() ? QStringLiteral("connection failed") : error);
  }
}

void OnlineService::_finish(bool ok, const QString& error) {
  // The list is swapped out first, so a callback that calls connect again queues into a fresh list
  // instead of the one being iterated.
  const QList<ConnectDone> waiters = std::exchange(_waiters, {});
  for (const ConnectDone& done : waiters) done(ok, error);
}

void OnlineService::_drop(QWebSocket* socket) {
  // Disconnecting before abort keeps the abort's own disconnected and error signals from
  // re-entering _onFailed.
  socket->disconnect();
  socket->abort();
  socket->deleteLater();
}

void OnlineService::_onData(const QString& text) {
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
  // Unparsable text or a non-object root is dropped silently and does not stop the deadline.
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return;
  if (_deadline.isActive() && doc.object().value(QLatin1String("type")) == QLatin1String("welcome"))
    _deadline.stop();
  const QJsonObject message = doc.object();
  // Consumers see the raw message first, then any typed signal for it.
  emit messages(message);
  _emitTyped(message);
}

void OnlineService::_emitTyped(const QJsonObject& message) {
  const QString type = message.value(QLatin1String("type")).toString();
  if (type == QLatin1String("games")) {
    QList<GameSummary> games;
    for (const QJsonValue& v : message.value(QLatin1String("games")).toArray()) {
      // Entries GameSummary::fromJson rejects are left out; the page is still emitted.
      if (auto g = GameSummary::fromJson(v.toObject())) games.append(*g);
    }
    emit gamesListed(games, message.value(QLatin1String("next")).toString());
  } else if (type == QLatin1String("game_record")) {
    emit gameRecordReceived(message.value(QLatin1String("id")).toString(),
                            message.value(QLatin1String("status")).toString(),
                            message.value(QLatin1String("record")).toString());
  }
}

void OnlineService::_onClosed() {
  if (!_channel) return;
  _ping.stop();
  _deadline.stop();
  // _channel is cleared before _drop, so any re-entrant call already sees no channel.
  QWebSocket* socket = std::exchange(_channel, nullptr);
  _drop(socket);
  emit connection(ConnState::disconnected);
}

void OnlineService::_send(const QString& type, const std::vector<Field>& fields) {
  if (!_channel) return;
  const QByteArray text = encode(type, fields);
  // A negative result from sendTextMessage is treated as a lost connection.
  if (_channel->sendTextMessage(QString::fromUtf8(text)) < 0) _onClosed();
}

void OnlineService::sendHello() {
  if (!_identity) return;
  const Identity& id = *_identity;
  std::vector<Field> f;
  f.push_back({"guestId", id.guestId});
  if (isSet(id.token)) f.push_back({"token", *id.token});
  f.push_back({"name", id.name});
  f.push_back({"clientBuild", 0});
  f.push_back({"platform", platformName()});
  if (isSet(id.avatar)) f.push_back({"avatar", *id.avatar});
  if (isSet(id.title)) f.push_back({"title", *id.title});
  if (isSet(id.gender)) f.push_back({"gender", *id.gender});
  if (isSet(id.wilaya)) f.push_back({"wilaya", *id.wilaya});
  f.push_back({"skin", skinToWire(id.stickSkin, id.dungSkin)});
  // The default "frame_none" is left out just like an empty frame.
  if (!id.frame.isEmpty() && id.frame != QLatin1String("frame_none")) f.push_back({"frame", id.frame});
  _send(QStringLiteral("hello"), f);
}
