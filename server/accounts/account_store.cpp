/*
 * Reads and writes the account tables through Database. Multi-step changes run inside a
 * Transaction and return without committing when any step fails. Account reads share one SELECT
 * that left-joins players for the display name, and readAccount takes only its first row. Tokens,
 * codes and verification tokens arrive hashed and are matched by equality. Verification tokens are
 * peeked to check and taken to spend. Linking and deleting also rewrite the player row, giving it
 * a fresh acct_ guest id.
 */
#include "account_store.h"

#include <QDateTime>
#include <QSqlQuery>

#include "auth_crypto.h"
#include "database.h"
#include "economy/ledger.h"
#include "player_store.h"

namespace {

// COALESCE gives an empty name when no player row matches the account.
const QString kSelect = QStringLiteral(
    "SELECT a.phone, a.public_id, a.username, a.pw_hash, COALESCE(p.name, '') FROM accounts a"
    " LEFT JOIN players p ON p.public_id = a.public_id");

std::optional<AccountRow> readAccount(QSqlQuery& q) {
  // No row, or a failed query in the callers, gives nothing.
  if (!q.next()) return std::nullopt;
  return AccountRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString()};
}

}  // namespace

QString AccountStore::_freshGuestId() {
  // 16 random bytes give 32 hex characters, so the id is 37 characters long with its prefix.
  return QStringLiteral("acct_") + auth_crypto::randomHex(16);
}

std::optional<AccountRow> AccountStore::byPhone(const QString& phone) {
  QSqlQuery q;
  if (!_db.exec(kSelect + " WHERE a.phone = ?", {phone}, &q)) return std::nullopt;
  return readAccount(q);
}

std::optional<AccountRow> AccountStore::byToken(const QString& tokenHash) {
  QSqlQuery q;
  if (!_db.exec(kSelect + " JOIN account_tokens t ON t.phone = a.phone WHERE t.token_hash = ?", {tokenHash},
                &q))
    return std::nullopt;
  return readAccount(q);
}

QString AccountStore::phoneOfPlayer(const QString& publicId) {
  return _db.scalar("SELECT phone FROM accounts WHERE public_id = ?", {publicId}).toString();
}

QString AccountStore::playerOfGuest(const QString& guestId) {
  return _db.scalar("SELECT public_id FROM players WHERE guest_id = ?", {guestId}).toString();
}

bool AccountStore::addToken(const QString& tokenHash, const QString& phone, qint64 nowMs) {
  return _db.exec("INSERT INTO account_tokens (token_hash, phone, created_at) VALUES (?, ?, ?)",
                  {tokenHash, phone, nowMs});
}

void AccountStore::revokeToken(const QString& tokenHash) {
  _db.exec("DELETE FROM account_tokens WHERE token_hash = ?", {tokenHash});
}

std::optional<AccountRow> AccountStore::create(const QString& phone, const QString& guestId,
                                               const QString& name, const QString& pwHash,
                                               const QString& tokenHash, qint64 nowMs, bool* linked) {
  *linked = false;
  Transaction tx(_db);
  if (!tx.ok()) return std::nullopt;
  // Checked again inside the transaction, because the caller's lookup ran before the hash.
  if (_db.scalar("SELECT 1 FROM accounts WHERE phone = ?", {phone}).isValid()) return std::nullopt;
  QString publicId = playerOfGuest(guestId);
  if (publicId.isEmpty()) {
    // An unknown guest id: its player is made now, as a first hello would make it.
    PublicFields pub;
    pub.name = name;
    // hello creates the player for this guest id with the given name; without a record the account
    // cannot be made.
    const auto rec = _players.hello(guestId, pub, nowMs);
    if (!rec) return std::nullopt;
    publicId = rec->publicId;
  }
  // The player may have been linked since the caller's check, or may have just been found through
  // the guest id.
  if (_db.scalar("SELECT 1 FROM accounts WHERE public_id = ?", {publicId}).isValid()) {
    *linked = true;
    return std::nullopt;
  }
  // The user name is the phone number, which only its owner sees.
  if (!_db.exec(
          "INSERT INTO accounts (phone, public_id, username, pw_hash, created_at) VALUES (?, ?, ?, ?, ?)",
          {phone, publicId, phone, pwHash, nowMs}) ||
      !_db.exec("UPDATE players SET guest_id = ? WHERE public_id = ?", {_freshGuestId(), publicId}) ||
      !addToken(tokenHash, phone, nowMs) || !tx.commit())
    return std::nullopt;
  // Read back through byPhone, so the row carries the player's name from the join.
  return byPhone(phone);
}

std::optional<AccountRow> AccountStore::resetPassword(const QString& phone, const QString& pwHash,
                                                      const QString& tokenHash, qint64 nowMs) {
  Transaction tx(_db);
  if (!tx.ok()) return std::nullopt;
  QSqlQuery q;
  // numRowsAffected must be 1, so a phone whose account vanished while the hash ran fails.
  // Deleting all tokens before adding the new one signs out every other session.
  if (!_db.exec("UPDATE accounts SET pw_hash = ? WHERE phone = ?", {pwHash, phone}, &q) ||
      q.numRowsAffected() != 1 || !_db.exec("DELETE FROM account_tokens WHERE phone = ?", {phone}) ||
      !addToken(tokenHash, phone, nowMs) || !tx.commit())
    return std::nullopt;
  return byPhone(phone);
}

bool AccountStore::remove(const QString& phone) {
  Transaction tx(_db);
  if (!tx.ok()) return false;
  const QString id = _db.scalar("SELECT public_id FROM accounts WHERE phone = ?", {phone}).toString();
  // No account for this phone means nothing to remove, and the transaction is not committed.
  if (id.isEmpty()) return false;
  // The balances leave through the ledger, so the books still balance after the player is gone.
  QSqlQuery wallet;
  if (!_db.exec("SELECT baraa, oud FROM players WHERE public_id = ?", {id}, &wallet) || !wallet.next())
    return false;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // Each balance is booked as its negative, so 250 baraa becomes a -250 entry. Any failing step,
  // from either booking to the last delete, leaves the transaction uncommitted.
  const bool ok = ledger::book(_db, id, ledger::kBaraa, -wallet.value(0).toLongLong(), "account_deleted", "",
                               now) == ledger::Booked::ok &&
                  ledger::book(_db, id, ledger::kOud, -wallet.value(1).toLongLong(), "account_deleted", "",
                               now) == ledger::Booked::ok &&
                  _db.exec("DELETE FROM account_tokens WHERE phone = ?", {phone}) &&
                  _db.exec("DELETE FROM accounts WHERE phone = ?", {phone}) &&
                  _db.exec(
                      "UPDATE players SET name = ?, avatar = '', avatar_thumb = '', title = '', gender = '',"
                      " wilaya = '', skin = '', frame = '', guest_id = ? WHERE public_id = ?",
                      {QStringLiteral("ضيف"), _freshGuestId(), id}) &&
                  _db.exec("DELETE FROM owned_items WHERE public_id = ?", {id}) &&
                  _db.exec("DELETE FROM friendships WHERE requester = ? OR addressee = ?", {id, id}) &&
                  _db.exec("DELETE FROM blocks WHERE blocker = ? OR blocked = ?", {id, id}) &&
                  _db.exec("DELETE FROM notifications WHERE public_id = ?", {id});
  return ok && tx.commit();
}

std::optional<CodeRow> AccountStore::code(const QString& phone) {
  QSqlQuery q;
  if (!_db.exec("SELECT code_hash, expires_at, tries, sent_at FROM phone_codes WHERE phone = ?", {phone},
                &q) ||
      !q.next())
    return std::nullopt;
  return CodeRow{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toInt(), q.value(3).toLongLong()};
}

bool AccountStore::putCode(const QString& phone, const QString& codeHash, qint64 expiresAt, qint64 sentAt) {
  Transaction tx(_db);
  // Delete then insert, in one transaction, so a phone has one code row, with tries back at 0.
  return tx.ok() && _db.exec("DELETE FROM phone_codes WHERE phone = ?", {phone}) &&
         _db.exec(
             "INSERT INTO phone_codes (phone, code_hash, expires_at, tries, sent_at) VALUES (?, ?, ?, 0, ?)",
             {phone, codeHash, expiresAt, sentAt}) &&
         tx.commit();
}

void AccountStore::countTry(const QString& phone) {
  _db.exec("UPDATE phone_codes SET tries = tries + 1 WHERE phone = ?", {phone});
}

void AccountStore::dropCode(const QString& phone) {
  // The row stays while its sending time still limits the next code; a used-up code can never match.
  _db.exec("UPDATE phone_codes SET code_hash = '', tries = ? WHERE phone = ?", {1 << 20, phone});
}

void AccountStore::forgetCode(const QString& phone) {
  _db.exec("DELETE FROM phone_codes WHERE phone = ?", {phone});
}

bool AccountStore::addVerifyToken(const QString& tokenHash, const QString& phone, qint64 expiresAt) {
  return _db.exec("INSERT INTO verify_tokens (token_hash, phone, expires_at) VALUES (?, ?, ?)",
                  {tokenHash, phone, expiresAt});
}

QString AccountStore::peekVerifyToken(const QString& tokenHash, qint64 nowMs) {
  // A token is live only while expires_at is later than now; at its exact expiry time it is gone.
  return _db
      .scalar("SELECT phone FROM verify_tokens WHERE token_hash = ? AND expires_at > ?", {tokenHash, nowMs})
      .toString();
}

QString AccountStore::takeVerifyToken(const QString& tokenHash, qint64 nowMs) {
  Transaction tx(_db);
  if (!tx.ok()) return {};
  // Peek and delete share one transaction, and the delete must remove exactly one row. So two
  // requests with one token cannot both get the phone.
  const QString phone = peekVerifyToken(tokenHash, nowMs);
  QSqlQuery q;
  if (phone.isEmpty() || !_db.exec("DELETE FROM verify_tokens WHERE token_hash = ?", {tokenHash}, &q) ||
      q.numRowsAffected() != 1 || !tx.commit())
    return {};
  return phone;
}

void AccountStore::sweep(qint64 nowMs) {
  _db.exec("DELETE FROM verify_tokens WHERE expires_at <= ?", {nowMs});
  // Codes stay a minute past their end at least, as the pause between two codes counts from them.
  _db.exec("DELETE FROM phone_codes WHERE expires_at <= ? AND sent_at <= ?", {nowMs, nowMs - 60 * 1000});
}
