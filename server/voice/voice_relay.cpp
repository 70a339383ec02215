/*
 * Runs the relay. Each new connection gets its state in _conns and must send a join or end token
 * as text within the join timeout. Once joined, it passes binary audio frames to the other member
 * of its room. _refuse, _close and _drop mark a connection closing, so later frames from it are
 * ignored. The queued disconnected signal reaches _onGone, which takes the connection out of its
 * room and _conns and deletes it. _sweep runs every pingMs: it pings live connections, drops those
 * silent longer than deadMs and forgets expired end marks.
 */
#include "voice/voice_relay.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QWebSocket>
#include <algorithm>

#include "tls_files.h"
#include "voice/voice_token.h"

using namespace voice_relay;

namespace {

QString jsonText(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

qint64 nowSecs() {
  return QDateTime::currentSecsSinceEpoch();
}

// Malformed, badly signed and wrong-kind tokens all report "bad_token".
QString refusalWord(voice_token::Refusal why) {
  return why == voice_token::Refusal::expired ? "expired" : "bad_token";
}

}  // namespace

bool TokenBucket::take(double amount, qint64 nowMs) {
  // Refill example: burst 100, rate 60, level 40 and 500 ms since the last take gives min(100, 40
  // + 30) = 70, and taking 1 leaves 69. The level starts full, so the first frames always pass.
  level = std::min(burst, level + double(nowMs - lastMs) * rate / 1000.0);
  lastMs = nowMs;
  if (level < amount) return false;
  level -= amount;
  return true;
}

VoiceRelay::VoiceRelay(const VoiceConfig& cfg, QObject* parent)
    : QObject(parent), _cfg(cfg), _server("tazra_voice", QWebSocketServer::SecureMode) {
  _clock.start();
  _server.setHandshakeTimeout(10000);
  connect(&_server, &QWebSocketServer::newConnection, this, &VoiceRelay::_onNewConnection);
  // Sweeps and pings share one interval, so deadMs is measured in steps of pingMs.
  _sweepTimer.setInterval(_cfg.pingMs);
  connect(&_sweepTimer, &QTimer::timeout, this, &VoiceRelay::_sweep);
}

VoiceRelay::~VoiceRelay() {
  for (auto it = _conns.begin(); it != _conns.end(); ++it) {
    // Disconnecting first keeps the abort's signals from calling into a relay being destroyed.
    it.key()->disconnect(this);
    it.key()->abort();
    delete it.key();
  }
}

bool VoiceRelay::start(QString* error) {
  const auto ssl = loadServerTls(_cfg.certFile, _cfg.keyFile, error);
  if (!ssl) return false;
  _server.setSslConfiguration(*ssl);
  if (!_server.listen(_cfg.host, _cfg.port)) {
    *error = "cannot listen: " + _server.errorString();
    return false;
  }
  // Sweeping starts only once the port is listening.
  _sweepTimer.start();
  return true;
}

void VoiceRelay::_log(const QString& line) const {
  QTextStream(stderr) << "tazra_voice: " << line << Qt::endl;
}

void VoiceRelay::_onNewConnection() {
  while (QWebSocket* ws = _server.nextPendingConnection()) {
    // Limits text and binary messages alike to kMaxTextBytes at the socket, above the largest
    // audio frame.
    ws->setMaxAllowedIncomingFrameSize(kMaxTextBytes);
    ws->setMaxAllowedIncomingMessageSize(kMaxTextBytes);
    // Inserts a fresh Conn; its buckets start full.
    Conn& c = _conns[ws];
    c.from = ws->peerAddress().toString();
    c.lastSeenMs = _nowMs();
    connect(ws, &QWebSocket::textMessageReceived, this, [this, ws](const QString& t) { _onText(ws, t); });
    connect(ws, &QWebSocket::binaryMessageReceived, this,
            [this, ws](const QByteArray& d) { _onBinary(ws, d); });
    connect(ws, &QWebSocket::pong, this, [this, ws] {
      if (auto it = _conns.find(ws); it != _conns.end()) it->lastSeenMs = _nowMs();
    });
    // Queued, so a socket never disappears in the middle of handling another one's frame.
    connect(
        ws, &QWebSocket::disconnected, this, [this, ws] { _onGone(ws); }, Qt::QueuedConnection);
    // The path is checked after the signals are connected, so a refused socket still ends in
    // _onGone.
    if (ws->requestUrl().path() != "/voice") {
      _log("refused path " + ws->requestUrl().path().left(64) + " from " + c.from);
      _close(ws, QWebSocketProtocol::CloseCodePolicyViolated, "unknown path");
      continue;
    }
    // The timer uses the socket as its context, so it is cancelled if the socket is deleted first.
    QTimer::singleShot(_cfg.joinTimeoutMs, ws, [this, ws] {
      const auto it = _conns.find(ws);
      if (it != _conns.end() && !it->joined && !it->closing) _refuse(ws, "protocol", kProtocol);
    });
  }
}

void VoiceRelay::_onText(QWebSocket* ws, const QString& text) {
  const auto it = _conns.find(ws);
  if (it == _conns.end() || it->closing) return;
  it->lastSeenMs = _nowMs();
  if (it->joined) {
    // A joined participant has nothing more to say in text; the flood allowance still counts it.
    if (!it->frames.take(1, _nowMs()) || !it->bytes.take(text.size(), _nowMs()))
      return _refuse(ws, "flood", kFlood);
    // Within the allowance, text from a joined participant is still a protocol error.
    return _refuse(ws, "protocol", kProtocol);
  }
  // Text that is not a JSON object parses to an empty object and is refused below.
  const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
  const QString type = o.value("type").toString();
  if (o.value("token").isString() && type == "join") return _join(ws, o.value("token").toString());
  if (o.value("token").isString() && type == "end") return _end(ws, o.value("token").toString());
  _refuse(ws, "protocol", kProtocol);
}

void VoiceRelay::_join(QWebSocket* ws, const QString& token) {
  voice_token::Refusal why = voice_token::Refusal::malformed;
  // why starts as malformed in case verify leaves it unset.
  const auto claims = voice_token::verify(token, _cfg.secret, nowSecs(), "join", &why);
  if (!claims) return _refuse(ws, refusalWord(why), kBadToken);
  // A join token must name a player; only end tokens leave it empty.
  if (claims->player.isEmpty()) return _refuse(ws, "bad_token", kBadToken);
  Conn& c = _conns[ws];
  // Room and player are recorded before the ended check, so the refusal log names them.
  c.room = claims->room;
  c.player = claims->player;
  if (_isEnded(c.room)) return _refuse(ws, "ended", kBadToken);
  // The same player again is a reconnection: the new connection takes the old one's place.
  if (const auto r = _rooms.constFind(c.room); r != _rooms.constEnd()) {
    // At most one old connection is replaced, and only one of the same player. A different player
    // falls through to the size check.
    for (QWebSocket* old : *r) {
      if (old == ws || _conns.value(old).player != c.player) continue;
      _leaveRoom(old, "replaced");
      _close(old, kReplaced, "replaced");
      break;
    }
  }
  QList<QWebSocket*>& members = _rooms[c.room];
  // _rooms[] creates an empty list for a new room, but the append below fills it at once, so rooms
  // are never left empty. A third player is refused.
  if (members.size() >= 2) return _refuse(ws, "room_full", kRoomFull);
  // The count before joining: 0 for the first player, 1 for the second.
  const int peers = int(members.size());
  for (QWebSocket* other : std::as_const(members))
    other->sendTextMessage(jsonText({{"type", "peer_joined"}}));
  members.append(ws);
  c.joined = true;
  ws->sendTextMessage(jsonText({{"type", "joined"}, {"peers", peers}}));
  _log(QString("join room=%1 player=%2 peers=%3 rooms=%4 from %5")
           .arg(c.room, c.player)
           .arg(peers)
           .arg(_rooms.size())
           .arg(c.from));
}

void VoiceRelay::_end(QWebSocket* ws, const QString& token) {
  voice_token::Refusal why = voice_token::Refusal::malformed;
  const auto claims = voice_token::verify(token, _cfg.secret, nowSecs(), "end", &why);
  if (!claims) return _refuse(ws, refusalWord(why), kBadToken);
  const QString room = claims->room;
  // The mark lasts as long as a join token, so tickets signed before the end expire before the
  // mark does, as long as both hosts' clocks agree.
  _ended.insert(room, nowSecs() + voice_token::kJoinTtlSecs);
  // take() removes the room, so _leaveRoom finds nothing later for its members.
  const QList<QWebSocket*> members = _rooms.take(room);
  for (QWebSocket* m : members) {
    Conn& c = _conns[m];
    c.joined = false;  // already out of the room: nobody is told it left
    m->sendTextMessage(jsonText({{"type", "ended"}}));
    _close(m, kEnded, "ended");
  }
  _log(QString("end room=%1 closed %2 participants rooms=%3")
           .arg(room)
           .arg(members.size())
           .arg(_rooms.size()));
  // The end is acknowledged even when no room existed, and the mark still blocks later joins.
  ws->sendTextMessage(jsonText({{"type", "ok"}}));
  _close(ws, QWebSocketProtocol::CloseCodeNormal, "ok");
}

void VoiceRelay::_onBinary(QWebSocket* ws, const QByteArray& data) {
  const auto it = _conns.find(ws);
  if (it == _conns.end() || it->closing) return;
  it->lastSeenMs = _nowMs();
  // Audio before a successful join is a protocol error.
  if (!it->joined) return _refuse(ws, "protocol", kProtocol);
  if (!it->frames.take(1, _nowMs()) || !it->bytes.take(data.size(), _nowMs()))
    return _refuse(ws, "flood", kFlood);
  // Frames must hold at least 5 bytes and start with the version byte; the rest is relayed
  // unchecked.
  if (data.size() < 5 || data.size() > kMaxFrameBytes || data[0] != kFrameVersion)
    return _refuse(ws, "protocol", kProtocol);
  // A copy, because _drop() may remove members from the room during the loop.
  const QList<QWebSocket*> members = _rooms.value(it->room);
  for (QWebSocket* other : members) {
    if (other == ws) continue;
    // A listener that cannot keep up is dropped; the sender and any other listener keep going.
    if (other->bytesToWrite() > kMaxUnsentBytes) {
      _drop(other, "too slow");
      continue;
    }
    other->sendBinaryMessage(data);
  }
}

void VoiceRelay::_refuse(QWebSocket* ws, const QString& reason, int code) {
  Conn& c = _conns[ws];
  _log(QString("refused %1 room=%2 player=%3 from %4")
           .arg(reason, c.room.isEmpty() ? "-" : c.room, c.player.isEmpty() ? "-" : c.player, c.from));
  // An empty reason writes no leave line, since the refusal is already logged.
  _leaveRoom(ws, {});
  ws->sendTextMessage(jsonText({{"type", "refused"}, {"reason", reason}}));
  _close(ws, code, reason);
}

void VoiceRelay::_leaveRoom(QWebSocket* ws, const QString& why) {
  const auto it = _conns.find(ws);
  // Connections that are not joined, or are already gone from _conns, are left alone.
  if (it == _conns.end() || !it->joined) return;
  it->joined = false;
  const auto r = _rooms.find(it->room);
  if (r == _rooms.end()) return;
  r->removeAll(ws);
  // The remaining member, if any, is told its peer left.
  for (QWebSocket* other : std::as_const(*r)) other->sendTextMessage(jsonText({{"type", "peer_left"}}));
  const bool empty = r->isEmpty();
  // An empty room is erased, so _rooms never holds an empty list.
  if (empty) _rooms.erase(r);
  if (!why.isEmpty())
    _log(QString("leave room=%1 player=%2 (%3) rooms=%4").arg(it->room, it->player, why).arg(_rooms.size()));
  if (empty) _log(QString("room %1 removed rooms=%2").arg(it->room).arg(_rooms.size()));
}

void VoiceRelay::_close(QWebSocket* ws, int code, const QString& reason) {
  // Marked closing before close(), so frames still queued from this socket are ignored.
  _conns[ws].closing = true;
  ws->close(QWebSocketProtocol::CloseCode(code), reason);
  // A peer that never answers the close handshake is cut off.
  QTimer::singleShot(2000, ws, &QWebSocket::abort);
}

void VoiceRelay::_drop(QWebSocket* ws, const QString& why) {
  _leaveRoom(ws, why);
  _conns[ws].closing = true;
  // The abort is queued, so a socket dropped while another's frame is being relayed stays valid
  // until that handling returns.
  QMetaObject::invokeMethod(ws, &QWebSocket::abort, Qt::QueuedConnection);
}

void VoiceRelay::_onGone(QWebSocket* ws) {
  const auto it = _conns.find(ws);
  if (it == _conns.end()) return;
  _leaveRoom(ws, "closed");
  // The connection leaves _conns here, after its room.
  _conns.erase(it);
  ws->deleteLater();
}

bool VoiceRelay::_isEnded(const QString& room) {
  const auto it = _ended.find(room);
  if (it == _ended.end()) return false;
  // Expired marks are removed on lookup as well as by _sweep.
  if (*it > nowSecs()) return true;
  _ended.erase(it);
  return false;
}

void VoiceRelay::_sweep() {
  const qint64 now = _nowMs();
  QList<QWebSocket*> silent;
  for (auto it = _conns.cbegin(); it != _conns.cend(); ++it) {
    if (it->closing) continue;
    // Closing connections are neither pinged nor dropped; their close or abort timer ends them.
    if (now - it->lastSeenMs > _cfg.deadMs)
      silent.append(it.key());
    else
      it.key()->ping();
  }
  // Silent connections are dropped after the loop, not while iterating _conns.
  for (QWebSocket* ws : silent) _drop(ws, "silent");
  const qint64 secs = nowSecs();
  // Forgets end marks that have expired, so rooms never joined again do not pile up.
  for (auto it = _ended.begin(); it != _ended.end();) it = *it <= secs ? _ended.erase(it) : std::next(it);
}
