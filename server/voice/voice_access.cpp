/*
 * Issues signed join tickets for a game's voice room and, once the game is over, sends that game's
 * voice service a signed end token over a TLS WebSocket. The service is chosen by hashing the game
 * id, so answer() and gameEnded() reach the same URL for one game. _ticketed records the games
 * that got a ticket, so only those get an end notice. Each notice is an EndNotice child of
 * VoiceAccess that opens its socket in its constructor, logs at most one warning, and deletes
 * itself at the close, an error or the deadline.
 */
#include "voice_access.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QTimer>
#include <QWebSocket>
#include <QtEndian>

#include "server_config.h"
#include "voice/voice_token.h"

namespace {

qint64 nowSecs() {
  // The voice services check expiry against the real clock, so the server's test offset is not applied.
  return QDateTime::currentSecsSinceEpoch();
}

// One outgoing "end" frame: connects, sends, closes at the answer; gone at the close, an error or the
// deadline, whichever comes first.
class EndNotice : public QObject {
 public:
  // The notice owns its socket as a child. It lives until _end() schedules its deletion; as a
  // child of VoiceAccess it also goes when VoiceAccess does.
  EndNotice(const QString& url, const QString& gameId, const QString& token, const QSslConfiguration& tls,
            QObject* parent)
      : QObject(parent), _gameId(gameId), _where(QUrl(url).authority()) {
    _ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    _ws->setSslConfiguration(tls);
    connect(_ws, &QWebSocket::connected, this, [this, token] {
      // The end token is sent as the first text frame right after the handshake, which is what the
      // relay expects from a new connection.
      _ws->sendTextMessage(QString::fromUtf8(
          QJsonDocument(QJsonObject{{"type", "end"}, {"token", token}}).toJson(QJsonDocument::Compact)));
    });
    connect(_ws, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
      const QJsonObject answer = QJsonDocument::fromJson(text.toUtf8()).object();
      const QString type = answer.value("type").toString();
      // Any answer other than "ok" is logged, with type and reason each cut to 32 characters; a
      // non-JSON answer reads as an empty type. Either way the notice counts as answered and the
      // socket closes.
      if (type != "ok")
        _fail(QString("answered %1 %2").arg(type.left(32), answer.value("reason").toString().left(32)));
      _answered = true;
      _ws->close();
    });
    connect(_ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] {
      // An error before the answer is a failure; an error after it only ends the notice.
      if (!_answered) _fail(_ws->errorString());
      _end();
    });
    // Queued: a refused connection reports its error right after the close, and the error says more.
    connect(
        _ws, &QWebSocket::disconnected, this,
        [this] {
          if (!_answered) _fail("closed before answering");
          _end();
        },
        Qt::QueuedConnection);
    // A late timer after _end() is harmless because _over makes _end() run once and _failed keeps
    // _fail() to one line.
    QTimer::singleShot(VoiceAccess::kEndNoticeTimeoutMs, this, [this] {
      if (!_answered) _fail("no answer in time");
      _end();
    });
    _ws->open(QUrl(url));
  }

 private:
  // One line per notice at most; never the token.
  void _fail(const QString& why) {
    // An error followed by a close would otherwise log twice.
    if (_failed) return;
    _failed = true;
    qWarning("voice: end of game %s not delivered to %s: %s", qPrintable(_gameId), qPrintable(_where),
             qPrintable(why));
  }
  void _end() {
    if (_over) return;
    _over = true;
    _answered = true;
    // Disconnecting before abort() keeps the abort's own error and disconnected signals from
    // re-entering these handlers.
    _ws->disconnect(this);
    _ws->abort();
    // deleteLater, since _end() runs inside a signal of this object's own socket.
    deleteLater();
  }

  QWebSocket* _ws = nullptr;
  QString _gameId;
  QString _where;
  bool _answered = false;
  bool _failed = false;
  bool _over = false;
};

}  // namespace

VoiceAccess::VoiceAccess(const ServerConfig& cfg, QObject* parent)
    : QObject(parent), _urls(cfg.voiceUrls), _secret(cfg.voiceSecret) {
  _tls = QSslConfiguration::defaultConfiguration();
  // An extra CA file is added to the default roots rather than replacing them.
  if (!cfg.voiceCa.isEmpty()) {
    auto cas = _tls.caCertificates();
    cas += QSslCertificate::fromPath(cfg.voiceCa);
    _tls.setCaCertificates(cas);
  }
}

VoiceAccess::~VoiceAccess() = default;

int VoiceAccess::pick(const QString& gameId, int count) {
  // No services gives -1; callers only pick when enabled(), so the list is never empty there.
  if (count <= 0) return -1;
  const QByteArray h = QCryptographicHash::hash(gameId.toUtf8(), QCryptographicHash::Sha256);
  // Example: with 3 services and a first hash word of 0x00000005, 5 % 3 picks service 2.
  return int(qFromBigEndian<quint32>(h.constData()) % quint32(count));
}

QJsonObject VoiceAccess::answer(const QString& gameId, const QString& publicId) {
  // A disabled service answers "disabled" even for players outside a game.
  if (!enabled()) return {{"type", "voice_token"}, {"status", "disabled"}};
  if (gameId.isEmpty()) return {{"type", "voice_token"}, {"status", "not_in_game"}};
  const QString token =
      voice_token::sign({"join", gameId, publicId, nowSecs() + voice_token::kJoinTtlSecs}, _secret);
  // A set, so many tickets for one game still lead to one end notice.
  _ticketed.insert(gameId);
  return {{"type", "voice_token"},
          {"status", "ok"},
          {"url", _urls[pick(gameId, int(_urls.size()))]},
          {"token", token}};
}

void VoiceAccess::gameEnded(const QString& gameId) {
  // remove() is false for games never ticketed or already ended, so a game gets one notice per
  // round of tickets; a later answer() for the same id adds it again.
  if (!_ticketed.remove(gameId) || !enabled()) return;
  _sendEnd(_urls[pick(gameId, int(_urls.size()))], gameId);
}

void VoiceAccess::_sendEnd(const QString& url, const QString& gameId) {
  // End tokens carry no player and live only kEndTtlSecs.
  const QString token = voice_token::sign({"end", gameId, {}, nowSecs() + voice_token::kEndTtlSecs}, _secret);
  // Not kept: the notice is owned by this object and deletes itself.
  new EndNotice(url, gameId, token, _tls, this);
}
