/*
 * Keeps per-key failure counts and lock times in the auth_limits table. fail counts failures
 * within kWindowMs and, on reaching kMaxFailures, sets a lock and starts the count over. locked
 * reads only the lock time. clear resets the count but keeps a lock that is running.
 */
#include "auth_limits.h"

#include <QSqlQuery>

#include "database.h"

bool AuthLimits::locked(const QString& key, qint64 nowMs) {
  const QVariant until = _db.scalar("SELECT locked_until FROM auth_limits WHERE limit_key = ?", {key});
  // No row means the key is not locked.
  return until.isValid() && until.toLongLong() > nowMs;
}

bool AuthLimits::fail(const QString& key, qint64 nowMs) {
  Transaction tx(_db);
  QSqlQuery q;
  int failures = 0;
  qint64 firstAt = nowMs;
  bool exists = false;
  if (_db.exec("SELECT failures, first_at FROM auth_limits WHERE limit_key = ?", {key}, &q) && q.next()) {
    exists = true;
    failures = q.value(0).toInt();
    firstAt = q.value(1).toLongLong();
  }
  // Failures older than the window no longer count.
  if (nowMs - firstAt >= kWindowMs) {
    failures = 0;
    firstAt = nowMs;
  }
  ++failures;
  qint64 lockedUntil = 0;
  const bool lockNow = failures >= kMaxFailures;
  if (lockNow) {
    lockedUntil = nowMs + kLockMs;
    failures = 0;  // counting starts over once the lock ends
    firstAt = nowMs;
  }
  // The CASE keeps the later lock time. A failure that does not lock passes 0, leaving an existing
  // locked_until as it was.
  const bool ok =
      exists
          ? _db.exec(
                "UPDATE auth_limits SET failures = ?, first_at = ?,"
                " locked_until = CASE WHEN ? > locked_until THEN ? ELSE locked_until END"
                " WHERE limit_key = ?",
                {failures, firstAt, lockedUntil, lockedUntil, key})
          : _db.exec(
                "INSERT INTO auth_limits (limit_key, failures, first_at, locked_until) VALUES (?, ?, ?, ?)",
                {key, failures, firstAt, lockedUntil});
  if (ok) tx.commit();
  return lockNow;
}

void AuthLimits::clear(const QString& key) {
  // Only rows without a lock time are deleted; a locked row stays so its lock runs out, and only
  // its count is reset.
  _db.exec("DELETE FROM auth_limits WHERE limit_key = ? AND locked_until = 0", {key});
  _db.exec("UPDATE auth_limits SET failures = 0 WHERE limit_key = ?", {key});
}
