#pragma once
// Failed attempts (wrong password, wrong code) per key: "phone:+222..." or "addr:1.2.3.4". Five failures
// within the window lock the key for the lock time. Kept in the database so a restart does not reset them.

#include <QString>

class Database;

class AuthLimits {
 public:
  static constexpr int kMaxFailures = 5;
  static constexpr qint64 kWindowMs = 10LL * 60 * 1000;
  static constexpr qint64 kLockMs = 10LL * 60 * 1000;

  explicit AuthLimits(Database& db) : _db(db) {}

  bool locked(const QString& key, qint64 nowMs);
  // Counts one failure; true when this one locked the key.
  bool fail(const QString& key, qint64 nowMs);
  // A success forgets the failures of the key.
  void clear(const QString& key);

  static QString phoneKey(const QString& phone) { return QStringLiteral("phone:") + phone; }
  static QString addrKey(const QString& addr) { return QStringLiteral("addr:") + addr; }

 private:
  Database& _db;
};
