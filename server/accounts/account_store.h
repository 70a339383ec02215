#pragma once
// The account tables: accounts, their tokens, SMS codes and verification tokens, and the player changes
// that linking and deleting an account make. Secrets arrive here already hashed.

#include <QString>
#include <optional>

class Database;
class PlayerStore;

struct AccountRow {
  QString phone;
  QString publicId;
  QString username;
  QString pwHash;
  QString name;  // the player's display name
};

struct CodeRow {
  QString codeHash;
  qint64 expiresAt = 0;
  int tries = 0;
  qint64 sentAt = 0;
};

class AccountStore {
 public:
  AccountStore(Database& db, PlayerStore& players) : _db(db), _players(players) {}

  std::optional<AccountRow> byPhone(const QString& phone);
  std::optional<AccountRow> byToken(const QString& tokenHash);
  // The phone whose account owns the player, or empty.
  QString phoneOfPlayer(const QString& publicId);
  // The player a guest id enters, or empty.
  QString playerOfGuest(const QString& guestId);

  bool addToken(const QString& tokenHash, const QString& phone, qint64 nowMs);
  void revokeToken(const QString& tokenHash);

  // A new account for the guest's player (made when the guest id is unknown). The player's guest id
  // moves to a fresh "acct_" value so the old guest id no longer enters it. Nothing when the player is
  // already linked or the phone already has an account, or storage failed; *linked tells which.
  std::optional<AccountRow> create(const QString& phone, const QString& guestId, const QString& name,
                                   const QString& pwHash, const QString& tokenHash, qint64 nowMs,
                                   bool* linked);
  // New password: every older token of the phone stops working, the new one is issued.
  std::optional<AccountRow> resetPassword(const QString& phone, const QString& pwHash,
                                          const QString& tokenHash, qint64 nowMs);
  // Deletes the account and its tokens; its player stays for the results, anonymous and unreachable.
  bool remove(const QString& phone);

  std::optional<CodeRow> code(const QString& phone);
  bool putCode(const QString& phone, const QString& codeHash, qint64 expiresAt, qint64 sentAt);
  void countTry(const QString& phone);
  // The code is used: it can no longer match, but its sending time still spaces the next one.
  void dropCode(const QString& phone);
  void forgetCode(const QString& phone);

  bool addVerifyToken(const QString& tokenHash, const QString& phone, qint64 expiresAt);
  // The phone of a live verification token, which is used up by this call; empty when there is none.
  QString takeVerifyToken(const QString& tokenHash, qint64 nowMs);
  // The phone of a live verification token without using it; empty when there is none.
  QString peekVerifyToken(const QString& tokenHash, qint64 nowMs);
  // Drops expired codes and verification tokens.
  void sweep(qint64 nowMs);

 private:
  QString _freshGuestId();

  Database& _db;
  PlayerStore& _players;
};
