#pragma once
// Access tokens of the voice service, signed by the game server with a secret the two programs share
// through their configuration. A token is "<claims>.<signature>": the claims are compact JSON
// {"k","r","p","e"} in unpadded base64url, the signature HMAC-SHA256(secret, <claims>) in unpadded
// base64url. "join" tokens let one player into one game's room until they expire; an "end" token is the
// game server telling a voice service that the game is over (its room closes and refuses later joins).

#include <QByteArray>
#include <QString>
#include <optional>

namespace voice_token {

// Joining tokens live this long: enough to connect after "voice_token", short enough not to outlive
// the game by much when the end notice is lost.
constexpr qint64 kJoinTtlSecs = 5 * 60;
constexpr qint64 kEndTtlSecs = 60;

struct Claims {
  QString kind;      // "join" or "end"
  QString room;      // the game id
  QString player;    // the player's public id; empty in "end" tokens
  qint64 expiresAt;  // seconds since the epoch (UTC)
};

QString sign(const Claims& claims, const QByteArray& secret);

enum class Refusal { malformed, badSignature, expired, wrongKind };
// The claims of a well-formed, correctly signed token of `kind` that has not expired at `nowSecs`.
std::optional<Claims> verify(const QString& token, const QByteArray& secret, qint64 nowSecs,
                             const QString& kind, Refusal* why = nullptr);

}  // namespace voice_token
