/*
 * Signs and checks voice tokens. sign writes the claims as compact JSON, encodes that as unpadded
 * base64url and appends a dot and the HMAC-SHA256 of the encoded text. verify undoes this in
 * order: size and shape, the signature over the encoded body, decoding and field checks, then kind
 * and expiry. The first failure is reported through why.
 */
#include "voice_token.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

namespace voice_token {
namespace {

constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray mac(const QByteArray& data, const QByteArray& secret) {
  return QMessageAuthenticationCode::hash(data, secret, QCryptographicHash::Sha256);
}

// Compares without stopping at the first difference, so the time taken tells nothing of the signature.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::optional<Claims> refuse(Refusal r, Refusal* why) {
  if (why) *why = r;
  return std::nullopt;
}

}  // namespace

QString sign(const Claims& c, const QByteArray& secret) {
  // The expiry is stored as a double because JSON numbers are doubles.
  const QJsonObject o{{"k", c.kind}, {"r", c.room}, {"p", c.player}, {"e", double(c.expiresAt)}};
  const QByteArray body = QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64(kB64);
  return QString::fromLatin1(body + '.' + mac(body, secret).toBase64(kB64));
}

std::optional<Claims> verify(const QString& token, const QByteArray& secret, qint64 nowSecs,
                             const QString& kind, Refusal* why) {
  // An empty secret refuses every token, and tokens over 2048 characters are refused.
  if (secret.isEmpty() || token.size() > 2048) return refuse(Refusal::malformed, why);
  // toLatin1 replaces characters outside Latin-1, and the result then fails the checks below.
  const QByteArray raw = token.toLatin1();
  const qsizetype dot = raw.indexOf('.');
  // Exactly one dot, with a non-empty body before it.
  if (dot <= 0 || raw.indexOf('.', dot + 1) >= 0) return refuse(Refusal::malformed, why);
  const QByteArray body = raw.left(dot);
  const auto sig =
      QByteArray::fromBase64Encoding(raw.mid(dot + 1), kB64 | QByteArray::AbortOnBase64DecodingErrors);
  if (!sig) return refuse(Refusal::malformed, why);
  // The signature is checked before the body is decoded, so unsigned JSON is never parsed.
  if (!sameBytes(*sig, mac(body, secret))) return refuse(Refusal::badSignature, why);
  const auto json = QByteArray::fromBase64Encoding(body, kB64 | QByteArray::AbortOnBase64DecodingErrors);
  if (!json) return refuse(Refusal::malformed, why);
  const QJsonObject o = QJsonDocument::fromJson(*json).object();
  // The room must be non-empty; the player may be empty, as in end tokens.
  if (!o.value("k").isString() || !o.value("r").isString() || !o.value("p").isString() ||
      !o.value("e").isDouble() || o.value("r").toString().isEmpty())
    return refuse(Refusal::malformed, why);
  Claims c{o.value("k").toString(), o.value("r").toString(), o.value("p").toString(),
           qint64(o.value("e").toDouble())};
  if (c.kind != kind) return refuse(Refusal::wrongKind, why);
  // A token whose expiry equals nowSecs is already expired.
  if (c.expiresAt <= nowSecs) return refuse(Refusal::expired, why);
  return c;
}

}  // namespace voice_token
