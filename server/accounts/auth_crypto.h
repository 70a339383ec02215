#pragma once
// The secrets of the account service: argon2id password strings, random tokens and codes, and the SHA-256
// form in which tokens and codes are stored. Password hashing is slow on purpose: call it off the loop.

#include <QString>

namespace auth_crypto {

// Initialises libsodium once; false when it cannot run (the service then refuses every request).
bool ready();
// An argon2id string (salt and parameters included); empty when hashing failed (out of memory).
QString hashPassword(const QString& password);
bool verifyPassword(const QString& hash, const QString& password);
// `bytes` random bytes as lower-case hex.
QString randomHex(int bytes);
// Six random decimal digits, leading zeros kept.
QString sixDigitCode();
// Lower-case hex SHA-256 of the UTF-8 text: the only form in which a token or code is stored.
QString sha256Hex(const QString& text);

}  // namespace auth_crypto
