/*
 * Friendships, blocks and notifications are kept as rows reached through the shared Database. A
 * friendship row runs from requester to addressee and moves from 'pending' to 'accepted', so every
 * lookup between two players checks both directions. block() deletes those rows together with
 * adding a block. Notifications are built into the same JSON shape by notify() when written and by
 * notifications() when read back.
 */
#include "social_store.h"

#include <QSqlQuery>
#include <QVariant>

SocialStore::Link SocialStore::link(const QString& me, const QString& other) {
  QSqlQuery q;
  // A failed query reads as no link at all.
  if (!_db.exec("SELECT requester, status FROM friendships WHERE (requester = ? AND addressee = ?)"
                " OR (requester = ? AND addressee = ?)",
                {me, other, other, me}, &q))
    return Link::none;
  Link result = Link::none;
  // The two directions are separate rows. An accepted row wins at once; otherwise the last pending
  // row read decides, so with requests both ways the result follows row order.
  while (q.next()) {
    if (q.value(1).toString() == "accepted") return Link::friends;
    result = q.value(0).toString() == me ? Link::outgoing : Link::incoming;
  }
  return result;
}

bool SocialStore::addRequest(const QString& from, const QString& to, qint64 nowMs) {
  // A repeated request keeps the existing row and its status, and still returns true, because the
  // result is only whether the statement ran.
  return _db.exec(
      "INSERT INTO friendships (requester, addressee, status, created_at) VALUES (?, ?, 'pending', ?)"
      " ON CONFLICT (requester, addressee) DO NOTHING",
      {from, to, nowMs});
}

bool SocialStore::accept(const QString& me, const QString& requester) {
  QSqlQuery q;
  // The status condition makes accepting twice, or accepting a request that does not exist, change
  // no row.
  if (!_db.exec("UPDATE friendships SET status = 'accepted' WHERE requester = ? AND addressee = ? AND"
                " status = 'pending'",
                {requester, me}, &q))
    return false;
  // True only when one pending row really turned into a friendship.
  return q.numRowsAffected() == 1;
}

bool SocialStore::remove(const QString& me, const QString& other) {
  QSqlQuery q;
  if (!_db.exec("DELETE FROM friendships WHERE (requester = ? AND addressee = ?) OR (requester = ? AND "
                "addressee = ?)",
                {me, other, other, me}, &q))
    return false;
  // False both on a query error and when nothing linked the two players.
  return q.numRowsAffected() > 0;
}

QStringList SocialStore::friendsOf(const QString& me) {
  QStringList out;
  QSqlQuery q;
  // UNION merges both directions into one list ordered by when the request was made, then by id.
  if (_db.exec(
          "SELECT addressee, created_at FROM friendships WHERE requester = ? AND status = 'accepted'"
          " UNION SELECT requester, created_at FROM friendships WHERE addressee = ? AND status = 'accepted'"
          " ORDER BY 2, 1",
          {me, me}, &q))
    while (q.next()) out << q.value(0).toString();
  return out;
}

QStringList SocialStore::incomingOf(const QString& me) {
  QStringList out;
  QSqlQuery q;
  if (_db.exec("SELECT requester FROM friendships WHERE addressee = ? AND status = 'pending'"
               " ORDER BY created_at, requester",
               {me}, &q))
    while (q.next()) out << q.value(0).toString();
  return out;
}

bool SocialStore::block(const QString& me, const QString& other, qint64 nowMs) {
  // Commit is reached only when the insert and the delete both succeeded; && stops at the first
  // failure.
  Transaction tx(_db);
  return tx.ok() &&
         _db.exec(
             "INSERT INTO blocks (blocker, blocked, created_at) VALUES (?, ?, ?)"
             " ON CONFLICT (blocker, blocked) DO NOTHING",
             {me, other, nowMs}) &&
         _db.exec(
             "DELETE FROM friendships WHERE (requester = ? AND addressee = ?) OR (requester = ? AND "
             "addressee = ?)",
             {me, other, other, me}) &&
         tx.commit();
}

bool SocialStore::unblock(const QString& me, const QString& other) {
  // Returns true even when no block existed, since only the statement's success is reported.
  return _db.exec("DELETE FROM blocks WHERE blocker = ? AND blocked = ?", {me, other});
}

bool SocialStore::isBlocking(const QString& blocker, const QString& other) {
  return _db.scalar("SELECT 1 FROM blocks WHERE blocker = ? AND blocked = ?", {blocker, other}).isValid();
}

QStringList SocialStore::blockedBy(const QString& me) {
  QStringList out;
  QSqlQuery q;
  if (_db.exec("SELECT blocked FROM blocks WHERE blocker = ? ORDER BY created_at, blocked", {me}, &q))
    while (q.next()) out << q.value(0).toString();
  return out;
}

std::optional<QJsonObject> SocialStore::notify(const QString& to, const QString& kind, const QString& title,
                                               const QString& body, qint64 nowMs, const QString& action) {
  QSqlQuery q;
  // RETURNING id gives the new row's id, so the pushed record carries the same id the inbox later
  // lists.
  if (!_db.exec("INSERT INTO notifications (public_id, kind, title, body, action, created_at, is_read)"
                " VALUES (?, ?, ?, ?, ?, ?, 0) RETURNING id",
                {to, kind, title, body, action, nowMs}, &q) ||
      !q.next())
    return std::nullopt;
  QJsonObject n{{"id", q.value(0).toLongLong()},
                {"kind", kind},
                {"title", title},
                {"body", body},
                {"createdAt", nowMs},
                {"read", false}};
  // The action key is left out when empty, the same way notifications() builds its records.
  if (!action.isEmpty()) n["action"] = action;
  return n;
}

QJsonArray SocialStore::notifications(const QString& me, int limit, int* unread) {
  QJsonArray out;
  *unread =
      _db.scalar("SELECT COUNT(*) FROM notifications WHERE public_id = ? AND is_read = 0", {me}).toInt();
  QSqlQuery q;
  if (_db.exec(
          "SELECT id, kind, title, body, action, created_at, is_read FROM notifications WHERE public_id = ?"
          " ORDER BY id DESC LIMIT ?",
          {me, limit}, &q))
    while (q.next()) {
      QJsonObject n{{"id", q.value(0).toLongLong()},        {"kind", q.value(1).toString()},
                    {"title", q.value(2).toString()},       {"body", q.value(3).toString()},
                    {"createdAt", q.value(5).toLongLong()}, {"read", q.value(6).toInt() != 0}};
      if (!q.value(4).toString().isEmpty()) n["action"] = q.value(4).toString();
      out.append(n);
    }
  return out;
}

bool SocialStore::markAllRead(const QString& me) {
  return _db.exec("UPDATE notifications SET is_read = 1 WHERE public_id = ? AND is_read = 0", {me});
}
