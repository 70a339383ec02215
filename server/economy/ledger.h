#pragma once
// The only way money moves: each change of a balance is written as one ledger row in the same transaction,
// so the sum of a player's rows is always the balance. Requests that move money are remembered by their
// id, so a request repeated after a reconnect is applied once.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

namespace ledger {

inline const QString kBaraa = QStringLiteral("baraa");
inline const QString kOud = QStringLiteral("oud");

enum class Booked {
  ok,
  insufficient,  // the balance would go below zero; nothing changed
  duplicate,     // this (reason, ref) was already booked for the player; nothing changed
  failed,        // no such player, or storage failed
};

// Adds `amount` (negative to take) to the player's balance in `currency` ("baraa" or "oud") and writes its
// row. Runs inside the caller's transaction; on anything but ok the caller rolls back. A zero amount writes
// nothing and is ok. An empty ref may repeat; a non-empty one is booked once per player, currency and reason.
Booked book(Database& db, const QString& publicId, const QString& currency, qint64 amount,
            const QString& reason, const QString& ref, qint64 nowMs);

// Whether a request id is acceptable: 1 to 64 characters of A-Z, a-z, 0-9, '_' and '-'.
bool validRequestId(const QString& id);
// The stored answer of a request this player already made with this id; nothing for a new one.
std::optional<QJsonObject> answered(Database& db, const QString& publicId, const QString& requestId);
// Remembers the answer of an applied request, in the caller's transaction. False when the id was already
// taken (a concurrent repeat) or storage failed: the caller rolls back.
bool remember(Database& db, const QString& publicId, const QString& requestId, const QJsonObject& answer,
              qint64 nowMs);

struct Report {
  int players = 0;
  int rows = 0;
  QStringList problems;  // empty when the books balance
  bool ok() const { return problems.isEmpty(); }
};
// Every balance equals the sum of its rows, none is negative, no game paid a player twice or paid a
// player who was not in it, tournament prizes went to the places they name and no entry was refunded
// beyond its fee.
Report check(Database& db);

}  // namespace ledger
