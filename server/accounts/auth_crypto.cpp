/*
 * Wraps libsodium and Qt hashing behind QString calls: argon2id strings for passwords, random hex
 * tokens and six-digit codes from libsodium's generator, and SHA-256 hex for tokens and codes.
 */
#include "auth_crypto.h"

#include <sodium.h>

#include <QByteArray>
#include <QCryptographicHash>

namespace auth_crypto {

namespace {

// OWASP's minimum for argon2id: 19 MiB and two passes.
constexpr unsigned long long kOps = 2;
// 19 × 1024 × 1024 = 19,922,944 bytes of memory per hash.
constexpr size_t kMem = 19u * 1024 * 1024;

}  // namespace

bool ready() {
  // A function-local static, so sodium_init runs once even if several threads call first.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

QString hashPassword(const QString& password) {
  const QByteArray pw = password.toUtf8();
  // crypto_pwhash_str writes a nul-terminated ASCII string that fits this buffer.
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()), kOps, kMem) != 0)
    return {};
  return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& password) {
  const QByteArray h = hash.toLatin1();
  // A string too long for the buffer cannot be a valid hash and is refused before libsodium sees
  // it.
  if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES) return false;
  const QByteArray pw = password.toUtf8();
  return crypto_pwhash_str_verify(h.constData(), pw.constData(),
                                  static_cast<unsigned long long>(pw.size())) == 0;
}

QString randomHex(int bytes) {
  QByteArray raw(bytes, Qt::Uninitialized);
  randombytes_buf(raw.data(), size_t(raw.size()));
  return QString::fromLatin1(raw.toHex());
}

QString sixDigitCode() {
  // randombytes_uniform gives 0 to 999999 without modulo bias; 4207 is padded to "004207".
  return QString::number(randombytes_uniform(1000000)).rightJustified(6, QLatin1Char('0'));
}

QString sha256Hex(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace auth_crypto
