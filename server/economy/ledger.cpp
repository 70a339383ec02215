/*
 * Implements the ledger. book() writes a row and moves a balance within the caller's transaction;
 * remember() and answered() store and replay request answers; check() audits the books. book()
 * inserts the row first and changes the balance only when that insert took effect, so a duplicate
 * ref never moves money. check() recomputes every balance from its rows, then runs fixed queries
 * for payouts that break the game and tournament rules.
 */
#include "economy/ledger.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QVariant>

#include "database.h"

namespace ledger {

Booked book(Database& db, const QString& publicId, const QString& currency, qint64 amount,
            const QString& reason, const QString& ref, qint64 nowMs) {
  // Refusing any other name here is what limits the column name in the update below to the two
  // constants.
  if (currency != kBaraa && currency != kOud) return Booked::failed;
  // No row is written, so a zero part of a reward leaves no trace.
  if (amount == 0) return Booked::ok;
  QSqlQuery ins;
  // The conflict target covers only non-empty refs, so rows with an empty ref always insert.
  if (!db.exec("INSERT INTO ledger (public_id, currency, amount, reason, ref, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (public_id, currency, reason, ref) WHERE ref <> ''"
               " DO NOTHING",
               {publicId, currency, amount, reason, ref, nowMs}, &ins))
    return Booked::failed;
  // No row inserted means the same (player, currency, reason, ref) is already there.
  if (ins.numRowsAffected() != 1) return Booked::duplicate;
  // The column name is one of two constants checked above, never outside text.
  QSqlQuery upd;
  // The WHERE guard keeps a balance from going below zero: with 100 oud, an amount of −150 gives
  // −50 and no row updates. The ledger row inserted above remains, so the caller must not commit
  // on anything but ok.
  if (!db.exec(QString("UPDATE players SET %1 = %1 + ? WHERE public_id = ? AND %1 + ? >= 0").arg(currency),
               {amount, publicId, amount}, &upd))
    return Booked::failed;
  if (upd.numRowsAffected() == 1) return Booked::ok;
  // Zero rows updated means either a missing player or the guard; asking whether the player exists
  // tells the two apart.
  return db.scalar("SELECT 1 FROM players WHERE public_id = ?", {publicId}).isValid() ? Booked::insufficient
                                                                                      : Booked::failed;
}

// The length counts UTF-16 units. The test uses plain ASCII ranges, so accented and non-Latin
// letters are refused.
bool validRequestId(const QString& id) {
  if (id.isEmpty() || id.size() > 64) return false;
  for (const QChar c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

std::optional<QJsonObject> answered(Database& db, const QString& publicId, const QString& requestId) {
  const QVariant v =
      db.scalar("SELECT answer FROM requests WHERE public_id = ? AND request_id = ?", {publicId, requestId});
  if (!v.isValid()) return std::nullopt;
  // Stored text that does not parse yields an empty object, not nothing.
  return QJsonDocument::fromJson(v.toString().toUtf8()).object();
}

bool remember(Database& db, const QString& publicId, const QString& requestId, const QJsonObject& answer,
              qint64 nowMs) {
  QSqlQuery q;
  // Stored in compact form, which answered() parses back.
  const QString text = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
  // The conflict clause turns a taken id into zero affected rows, so a concurrent repeat returns
  // false instead of raising a storage error.
  return db.exec(
             "INSERT INTO requests (public_id, request_id, answer, created_at) VALUES (?, ?, ?, ?)"
             " ON CONFLICT (public_id, request_id) DO NOTHING",
             {publicId, requestId, text, nowMs}, &q) &&
         q.numRowsAffected() == 1;
}

// The LEFT JOIN keeps players with no rows; their sums COALESCE to 0, so a nonzero balance with no
// rows is reported.
Report check(Database& db) {
  Report r;
  QSqlQuery q;
  if (!db.exec("SELECT p.public_id, p.baraa, p.oud,"
               " COALESCE(SUM(CASE WHEN l.currency = 'baraa' THEN l.amount ELSE 0 END), 0),"
               " COALESCE(SUM(CASE WHEN l.currency = 'oud' THEN l.amount ELSE 0 END), 0)"
               " FROM players p LEFT JOIN ledger l ON l.public_id = p.public_id"
               " GROUP BY p.public_id, p.baraa, p.oud",
               {}, &q)) {
    r.problems << "cannot read the balances";
    return r;
  }
  while (q.next()) {
    ++r.players;
    const QString id = q.value(0).toString();
    const qint64 baraa = q.value(1).toLongLong(), oud = q.value(2).toLongLong();
    const qint64 sumBaraa = q.value(3).toLongLong(), sumOud = q.value(4).toLongLong();
    if (baraa != sumBaraa)
      r.problems << QString("%1: baraa %2, its ledger sums to %3").arg(id).arg(baraa).arg(sumBaraa);
    if (oud != sumOud)
      r.problems << QString("%1: oud %2, its ledger sums to %3").arg(id).arg(oud).arg(sumOud);
    if (baraa < 0 || oud < 0) r.problems << QString("%1: negative balance").arg(id);
  }
  // A failed count reads as 0.
  r.rows = db.scalar("SELECT COUNT(*) FROM ledger").toInt();
  // Each entry pairs a query returning (player, ref) with its message. The match check flags a
  // (player, currency, ref) group with more than one row, and any match row with an empty ref.
  const QList<QPair<QString, QString>> checks = {
      {"SELECT DISTINCT public_id, '' FROM ledger WHERE public_id NOT IN (SELECT public_id FROM players)",
       "%1: ledger rows of an unknown player"},
      {"SELECT public_id, ref FROM ledger WHERE reason = 'match' GROUP BY public_id, currency, ref"
       " HAVING COUNT(*) > 1 OR ref = ''",
       "%1: game '%2' paid more than once"},
      {"SELECT l.public_id, l.ref FROM ledger l LEFT JOIN match_results m ON m.game_id = l.ref"
       " AND (m.p1 = l.public_id OR m.p2 = l.public_id) WHERE l.reason = 'match' AND m.game_id IS NULL",
       "%1: paid for game '%2' without playing in it"},
      {"SELECT l.public_id, l.ref FROM ledger l JOIN match_results m ON m.game_id = l.ref"
       " WHERE l.reason = 'match' AND m.counted = 0",
       "%1: paid for game '%2', which did not count"},
      // Tournament prizes go to the player holding that place; refunds never exceed the fee they return.
      {"SELECT l.public_id, l.ref FROM ledger l WHERE l.reason = 'tournament_prize' AND NOT EXISTS"
       " (SELECT 1 FROM tournament_players p WHERE p.public_id = l.public_id AND p.place > 0"
       " AND l.ref = 't' || p.tournament_id || '#' || p.place)",
       "%1: tournament prize '%2' without that place"},
      {"SELECT public_id, ref FROM ledger WHERE reason IN ('tournament_fee', 'tournament_refund')"
       " GROUP BY public_id, currency, ref HAVING SUM(amount) > 0",
       "%1: tournament entry '%2' refunded more than it paid"},
  };
  // A failing query adds one general problem, and the remaining checks still run.
  for (const auto& [sql, text] : checks) {
    QSqlQuery c;
    if (!db.exec(sql, {}, &c)) {
      r.problems << "cannot run a ledger check";
      continue;
    }
    while (c.next()) r.problems << text.arg(c.value(0).toString(), c.value(1).toString());
  }
  return r;
}

}  // namespace ledger
