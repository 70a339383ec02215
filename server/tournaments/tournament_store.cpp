/*
 * Maps rows of the tournaments, tournament_players and tournament_matches tables to the plain
 * structs of the header, and reads display names from players. Reads build a SELECT from a fixed
 * column list plus a caller's WHERE text, then turn each row into a struct by column position, so
 * each column list and its row reader must stay in the same order. Writes are single statements
 * run through Database::exec with positional ? bindings. insert and saveMatch read the stored id
 * back with RETURNING id. A failed query reads as no rows, nullopt, 0 or false, and callers cannot
 * tell it apart from an empty result.
 */
#include "tournaments/tournament_store.h"

#include <QSqlQuery>
#include <QVariant>

#include "database.h"

namespace tstore {

namespace {

// There are 29 columns, and fromRow reads them by position in exactly this order. A new column
// goes into both places at the same index, or every later field shifts by one.
const char kColumns[] =
    "id, name, kind, format, status, capacity, prize_baraa, prize_oud, prize2_baraa, prize2_oud,"
    " prize3_baraa, prize3_oud, prize_item, reg_opens_at, starts_at, finished_at, champion, owner,"
    " visibility, password_hash, code, description, entry_fee, fee_currency, tier, wilaya, parent_id,"
    " schedule_key, created_at";

// The running index i walks kColumns from left to right. A NULL column converts through QVariant
// to 0 or to an empty string, so a tournament with no champion yet gets champion "".
Tournament fromRow(const QSqlQuery& q) {
  Tournament t;
  int i = 0;
  t.id = q.value(i++).toLongLong();
  t.name = q.value(i++).toString();
  t.kind = q.value(i++).toString();
  t.format = q.value(i++).toString();
  t.status = q.value(i++).toString();
  t.capacity = q.value(i++).toInt();
  t.prizeBaraa = q.value(i++).toLongLong();
  t.prizeOud = q.value(i++).toLongLong();
  t.prize2Baraa = q.value(i++).toLongLong();
  t.prize2Oud = q.value(i++).toLongLong();
  t.prize3Baraa = q.value(i++).toLongLong();
  t.prize3Oud = q.value(i++).toLongLong();
  t.prizeItem = q.value(i++).toString();
  t.regOpensAt = q.value(i++).toLongLong();
  t.startsAt = q.value(i++).toLongLong();
  t.finishedAt = q.value(i++).toLongLong();
  t.champion = q.value(i++).toString();
  t.owner = q.value(i++).toString();
  t.visibility = q.value(i++).toString();
  t.passwordHash = q.value(i++).toString();
  t.code = q.value(i++).toString();
  t.description = q.value(i++).toString();
  t.entryFee = q.value(i++).toLongLong();
  t.feeCurrency = q.value(i++).toString();
  t.tier = q.value(i++).toString();
  t.wilaya = q.value(i++).toString();
  t.parentId = q.value(i++).toLongLong();
  t.scheduleKey = q.value(i++).toString();
  t.createdAt = q.value(i++).toLongLong();
  return t;
}

// Only args are bound; the WHERE text is pasted into the statement as it is. load, for example,
// runs "SELECT id, name, … FROM tournaments WHERE id = ?". When exec fails, the result is an empty
// list.
QList<Tournament> many(Database& db, const QString& where, const QVariantList& args) {
  QList<Tournament> out;
  QSqlQuery q;
  if (!db.exec(QString("SELECT %1 FROM tournaments %2").arg(kColumns, where), args, &q)) return out;
  while (q.next()) out.append(fromRow(q));
  return out;
}

// Fetches every matching row and keeps the first in the order the database returned them. The
// result is nullopt when there is no row or the query failed.
std::optional<Tournament> one(Database& db, const QString& where, const QVariantList& args) {
  const auto list = many(db, where, args);
  if (list.isEmpty()) return std::nullopt;
  return list.first();
}

// The indices 0 to 7 follow kPlayerColumns. active is stored as an integer, and any nonzero value
// reads as true.
Player playerFromRow(const QSqlQuery& q) {
  Player p;
  p.publicId = q.value(0).toString();
  p.entry = q.value(1).toInt();
  p.fee = q.value(2).toLongLong();
  p.feeCurrency = q.value(3).toString();
  p.joins = q.value(4).toInt();
  p.place = q.value(5).toInt();
  p.active = q.value(6).toInt() != 0;
  p.joinedAt = q.value(7).toLongLong();
  return p;
}

// The order must match playerFromRow's indices.
const char kPlayerColumns[] = "public_id, entry, fee, fee_currency, joins, place, active, joined_at";

// The indices 0 to 11 follow kMatchColumns, which leaves index 12 free for the tournament_id that
// matchById appends.
MatchRow matchFromRow(const QSqlQuery& q) {
  MatchRow r;
  r.id = q.value(0).toLongLong();
  r.m.bracket = q.value(1).toString();
  r.m.round = q.value(2).toInt();
  r.m.slot = q.value(3).toInt();
  r.m.p1 = q.value(4).toInt();
  r.m.p2 = q.value(5).toInt();
  r.m.winner = q.value(6).toInt();
  r.m.status = q.value(7).toString();
  r.gameId = q.value(8).toString();
  r.readyAt = q.value(9).toLongLong();
  r.attempts = q.value(10).toInt();
  r.m.state = q.value(11).toString();
  return r;
}

const char kMatchColumns[] =
    "id, bracket, round, slot, p1, p2, winner, status, game_id, ready_at, attempts, state";

}  // namespace

std::optional<Tournament> load(Database& db, qint64 id) {
  return one(db, "WHERE id = ?", {id});
}

// An empty code returns nullopt without a query, so an empty lookup never matches a tournament.
std::optional<Tournament> byCode(Database& db, const QString& code) {
  if (code.isEmpty()) return std::nullopt;
  return one(db, "WHERE code = ?", {code});
}

// Adds one placeholder per status. For example, {"running", "qualifying"} becomes "WHERE status IN
// (?, ?) ORDER BY id" with both strings bound in that order.
QList<Tournament> withStatus(Database& db, const QStringList& statuses) {
  QStringList marks;
  QVariantList args;
  for (const QString& s : statuses) {
    marks << "?";
    args << s;
  }
  return many(db, QString("WHERE status IN (%1) ORDER BY id").arg(marks.join(", ")), args);
}

// The four live statuses are returned whatever their dates. A finished or cancelled tournament is
// returned only when finished_at is at or after endedSince. The newest start comes first, and id
// breaks ties.
QList<Tournament> listed(Database& db, qint64 endedSince) {
  return many(
      db,
      "WHERE status IN ('upcoming', 'registering', 'qualifying', 'running')"
      " OR (status IN ('finished', 'cancelled') AND finished_at >= ?) ORDER BY starts_at DESC, id DESC",
      {endedSince});
}

QList<Tournament> children(Database& db, qint64 parentId) {
  return many(db, "WHERE parent_id = ? ORDER BY id", {parentId});
}

// id, champion and finished_at are not written, so they take the table's defaults. The 26
// placeholders line up with the 26 values in the same order. The result is 0 if the statement
// fails or returns no row.
qint64 insert(Database& db, const Tournament& t) {
  QSqlQuery q;
  if (!db.exec("INSERT INTO tournaments (name, kind, format, status, capacity, prize_baraa, prize_oud,"
               " prize2_baraa, prize2_oud, prize3_baraa, prize3_oud, prize_item, reg_opens_at, starts_at,"
               " owner, visibility, password_hash, code, description, entry_fee, fee_currency, tier, wilaya,"
               " parent_id, schedule_key, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
               "RETURNING id",
               {t.name,        t.kind,        t.format,      t.status,      t.capacity,     t.prizeBaraa,
                t.prizeOud,    t.prize2Baraa, t.prize2Oud,   t.prize3Baraa, t.prize3Oud,    t.prizeItem,
                t.regOpensAt,  t.startsAt,    t.owner,       t.visibility,  t.passwordHash, t.code,
                t.description, t.entryFee,    t.feeCurrency, t.tier,        t.wilaya,       t.parentId,
                t.scheduleKey, t.createdAt},
               &q) ||
      !q.next())
    return 0;
  return q.value(0).toLongLong();
}

// The result only reports whether the statement ran; unlike withdraw, it does not check that a row
// changed.
bool setStatus(Database& db, qint64 id, const QString& status) {
  return db.exec("UPDATE tournaments SET status = ? WHERE id = ?", {status, id});
}

// Status, champion and finish time are written in one statement, so they change together.
bool setFinished(Database& db, qint64 id, const QString& status, const QString& champion, qint64 at) {
  return db.exec("UPDATE tournaments SET status = ?, champion = ?, finished_at = ? WHERE id = ?",
                 {status, champion, at, id});
}

// A code is taken when the probe yields a value; an invalid QVariant from scalar counts as free.
bool codeTaken(Database& db, const QString& code) {
  return db.scalar("SELECT 1 FROM tournaments WHERE code = ?", {code}).isValid();
}

// Includes withdrawn rows. public_id breaks ties between equal joined_at times, so the order is
// stable.
QList<Player> players(Database& db, qint64 tournamentId) {
  QList<Player> out;
  QSqlQuery q;
  if (!db.exec(
          QString("SELECT %1 FROM tournament_players WHERE tournament_id = ? ORDER BY joined_at, public_id")
              .arg(kPlayerColumns),
          {tournamentId}, &q))
    return out;
  while (q.next()) out.append(playerFromRow(q));
  return out;
}

std::optional<Player> player(Database& db, qint64 tournamentId, const QString& publicId) {
  QSqlQuery q;
  if (!db.exec(QString("SELECT %1 FROM tournament_players WHERE tournament_id = ? AND public_id = ?")
                   .arg(kPlayerColumns),
               {tournamentId, publicId}, &q) ||
      !q.next())
    return std::nullopt;
  return playerFromRow(q);
}

// Withdrawn rows (active = 0) are not counted.
int activeCount(Database& db, qint64 tournamentId) {
  return db
      .scalar("SELECT COUNT(*) FROM tournament_players WHERE tournament_id = ? AND active = 1",
              {tournamentId})
      .toInt();
}

// This is an upsert keyed by (tournament_id, public_id). A first registration inserts joins 1. Any
// later call, including one for a player who is already active, sets active to 1, adds 1 to joins,
// and replaces fee, fee_currency and joined_at with the new values. entry and place are kept.
int join(Database& db, qint64 tournamentId, const QString& publicId, qint64 fee, const QString& currency,
         qint64 now) {
  if (!db.exec("INSERT INTO tournament_players (tournament_id, public_id, fee, fee_currency, joins, active,"
               " joined_at) VALUES (?, ?, ?, ?, 1, 1, ?) ON CONFLICT (tournament_id, public_id) DO UPDATE SET"
               " active = 1, joins = tournament_players.joins + 1, fee = excluded.fee,"
               " fee_currency = excluded.fee_currency, joined_at = excluded.joined_at",
               {tournamentId, publicId, fee, currency, now}))
    return 0;
  // A second query reads joins back. A player who withdrew once and now joins again gets 2.
  return db
      .scalar("SELECT joins FROM tournament_players WHERE tournament_id = ? AND public_id = ?",
              {tournamentId, publicId})
      .toInt();
}

// Only an active row can change. The result is true only when exactly one row flipped, so a second
// withdraw, or one for a player who never joined, gives false.
bool withdraw(Database& db, qint64 tournamentId, const QString& publicId) {
  QSqlQuery q;
  return db.exec(
             "UPDATE tournament_players SET active = 0 WHERE tournament_id = ? AND public_id = ? AND active "
             "= 1",
             {tournamentId, publicId}, &q) &&
         q.numRowsAffected() == 1;
}

bool setEntry(Database& db, qint64 tournamentId, const QString& publicId, int entry) {
  return db.exec("UPDATE tournament_players SET entry = ? WHERE tournament_id = ? AND public_id = ?",
                 {entry, tournamentId, publicId});
}

bool setPlace(Database& db, qint64 tournamentId, const QString& publicId, int place) {
  return db.exec("UPDATE tournament_players SET place = ? WHERE tournament_id = ? AND public_id = ?",
                 {place, tournamentId, publicId});
}

// Only active registrations count, and no order is imposed.
QList<qint64> registeredIn(Database& db, const QString& publicId) {
  QList<qint64> out;
  QSqlQuery q;
  if (!db.exec("SELECT tournament_id FROM tournament_players WHERE public_id = ? AND active = 1", {publicId},
               &q))
    return out;
  while (q.next()) out.append(q.value(0).toLongLong());
  return out;
}

// Ordering by id gives insertion order, because ids grow as rows are added.
QList<MatchRow> matches(Database& db, qint64 tournamentId) {
  QList<MatchRow> out;
  QSqlQuery q;
  if (!db.exec(
          QString("SELECT %1 FROM tournament_matches WHERE tournament_id = ? ORDER BY id").arg(kMatchColumns),
          {tournamentId}, &q))
    return out;
  while (q.next()) out.append(matchFromRow(q));
  return out;
}

// A row with an id updates by id and changes only the mutable fields, so bracket, round and slot
// never move. A row without an id goes through an upsert keyed by (tournament_id, bracket, round,
// slot). RETURNING yields the id of the new row or of the existing one, so later saves go by id.
bool saveMatch(Database& db, qint64 tournamentId, MatchRow& row) {
  const bracket::Match& m = row.m;
  if (row.id != 0)
    return db.exec(
        "UPDATE tournament_matches SET p1 = ?, p2 = ?, winner = ?, status = ?, game_id = ?,"
        " ready_at = ?, attempts = ?, state = ? WHERE id = ?",
        {m.p1, m.p2, m.winner, m.status, row.gameId, row.readyAt, row.attempts, m.state, row.id});
  QSqlQuery q;
  if (!db.exec("INSERT INTO tournament_matches (tournament_id, bracket, round, slot, p1, p2, winner, status,"
               " game_id, ready_at, attempts, state) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
               " ON CONFLICT (tournament_id, bracket, round, slot) DO UPDATE SET p1 = excluded.p1,"
               " p2 = excluded.p2, winner = excluded.winner, status = excluded.status,"
               " game_id = excluded.game_id, ready_at = excluded.ready_at, attempts = excluded.attempts,"
               " state = excluded.state RETURNING id",
               {tournamentId, m.bracket, m.round, m.slot, m.p1, m.p2, m.winner, m.status, row.gameId,
                row.readyAt, row.attempts, m.state},
               &q) ||
      !q.next())
    return false;
  // This is set on both paths of the upsert, so a row that collided with an existing match takes
  // that match's id.
  row.id = q.value(0).toLongLong();
  return true;
}

// tournament_id is appended after the 12 match columns, so it sits at index 12. The out-parameter
// may be null, in which case it is skipped.
std::optional<MatchRow> matchById(Database& db, qint64 matchId, qint64* tournamentId) {
  QSqlQuery q;
  if (!db.exec(QString("SELECT %1, tournament_id FROM tournament_matches WHERE id = ?").arg(kMatchColumns),
               {matchId}, &q) ||
      !q.next())
    return std::nullopt;
  if (tournamentId) *tournamentId = q.value(12).toLongLong();
  return matchFromRow(q);
}

QString nameOf(Database& db, const QString& publicId) {
  // An empty id returns an empty name without a query.
  if (publicId.isEmpty()) return {};
  return db.scalar("SELECT name FROM players WHERE public_id = ?", {publicId}).toString();
}

}  // namespace tstore
