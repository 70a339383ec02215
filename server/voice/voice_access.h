#pragma once
// The game server's side of voice: hands the players of a live game a signed ticket to that game's room
// on one of the configured tazra_voice services, and tells that service when the game is over so the room
// closes and the tickets stop working.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <QStringList>

struct ServerConfig;

class VoiceAccess : public QObject {
  Q_OBJECT
 public:
  // The end notice gives up after this long; the room then closes when its tickets expire.
  static constexpr int kEndNoticeTimeoutMs = 5000;

  explicit VoiceAccess(const ServerConfig& cfg, QObject* parent = nullptr);
  ~VoiceAccess() override;

  bool enabled() const { return !_urls.isEmpty() && !_secret.isEmpty(); }
  // The service of a game: the first four bytes of SHA-256(game id), big-endian, modulo the count, so
  // both players meet on the same one and games spread over all of them.
  static int pick(const QString& gameId, int count);
  // The "voice_token" answer for a player; `gameId` is the live game the player plays in, empty when
  // there is none (a spectator, someone outside a game, a game already over).
  QJsonObject answer(const QString& gameId, const QString& publicId);
  // The game is over: when tickets to its room were handed out, its service is told, in the background.
  void gameEnded(const QString& gameId);

 private:
  void _sendEnd(const QString& url, const QString& gameId);

  QStringList _urls;
  QByteArray _secret;
  QSslConfiguration _tls;
  QSet<QString> _ticketed;  // games whose room may be open
};
