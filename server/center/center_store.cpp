/*
 * Maps the center_items and broadcasts tables to Item and Broadcast values and builds the "center"
 * JSON message from a list of items. Reads share one column list decoded by position, and writes
 * bind one value list in a fixed column order, so the SQL text and the index-based readers must
 * change together. Storage failures come back as nullopt, 0 or false. snapshot touches no storage:
 * it filters and sorts pointers into the given list and copies the survivors into JSON.
 */
#include "center_store.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "database.h"

namespace center {

namespace {

// These positions are the indexes fromRow reads; a new column goes into both.
const QString kColumns = QStringLiteral(
    "id, section, title, body, kind, image, action, pinned, priority, multiplier, starts_at, ends_at,"
    " expires_at, created_at");

Item fromRow(const QSqlQuery& q) {
  Item it;
  it.id = q.value(0).toLongLong();
  it.section = q.value(1).toString();
  it.title = q.value(2).toString();
  it.body = q.value(3).toString();
  it.kind = q.value(4).toString();
  it.image = q.value(5).toString();
  it.action = q.value(6).toString();
  it.pinned = q.value(7).toInt() != 0;
  it.priority = q.value(8).toInt();
  it.multiplier = q.value(9).toInt();
  it.startsAt = q.value(10).toLongLong();
  it.endsAt = q.value(11).toLongLong();
  it.expiresAt = q.value(12).toLongLong();
  it.createdAt = q.value(13).toLongLong();
  return it;
}

// Same order as the INSERT and UPDATE column lists; id is left out so update can append it for its
// WHERE.
QVariantList values(const Item& it) {
  return {it.section,  it.title,      it.body,     it.kind,   it.image,     it.action,   it.pinned ? 1 : 0,
          it.priority, it.multiplier, it.startsAt, it.endsAt, it.expiresAt, it.createdAt};
}

// An expiry of 0 means never; otherwise the item is gone from that instant, so expiresAt 1000 is
// already expired at nowMs 1000.
bool expired(const Item& it, qint64 nowMs) {
  return it.expiresAt > 0 && it.expiresAt <= nowMs;
}

}  // namespace

std::optional<QList<Item>> items(Database& db) {
  QSqlQuery q;
  if (!db.exec("SELECT " + kColumns + " FROM center_items ORDER BY id", {}, &q)) return std::nullopt;
  QList<Item> out;
  while (q.next()) out << fromRow(q);
  return out;
}

std::optional<Item> item(Database& db, qint64 id) {
  QSqlQuery q;
  if (!db.exec("SELECT " + kColumns + " FROM center_items WHERE id = ?", {id}, &q) || !q.next())
    return std::nullopt;
  return fromRow(q);
}

qint64 add(Database& db, const Item& it) {
  QSqlQuery q;
  // RETURNING id hands back the generated key in the same statement; a failed insert or an empty
  // result gives 0.
  if (!db.exec("INSERT INTO center_items (section, title, body, kind, image, action, pinned, priority,"
               " multiplier, starts_at, ends_at, expires_at, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
               values(it), &q) ||
      !q.next())
    return 0;
  return q.value(0).toLongLong();
}

bool update(Database& db, const Item& it) {
  QSqlQuery q;
  QVariantList args = values(it);
  args << it.id;
  return db.exec(
             "UPDATE center_items SET section = ?, title = ?, body = ?, kind = ?, image = ?, action = ?,"
             " pinned = ?, priority = ?, multiplier = ?, starts_at = ?, ends_at = ?, expires_at = ?,"
             " created_at = ? WHERE id = ?",
             args, &q) &&
         q.numRowsAffected() == 1;
}

bool remove(Database& db, qint64 id) {
  QSqlQuery q;
  return db.exec("DELETE FROM center_items WHERE id = ?", {id}, &q) && q.numRowsAffected() == 1;
}

bool imageInUse(Database& db, const QString& image) {
  return db.scalar("SELECT COUNT(*) FROM center_items WHERE image = ?", {image}).toInt() > 0;
}

QJsonObject snapshot(const QList<Item>& all, qint64 nowMs, const QString& imageBase) {
  // The lists point into all, which outlives this call; an item whose section is none of the three
  // is left out.
  QList<const Item*> news, banners, events;
  for (const Item& it : all) {
    if (it.section == kNews && !expired(it, nowMs))
      news << &it;
    else if (it.section == kBanner && !expired(it, nowMs))
      banners << &it;
    else if (it.section == kEvent && nowMs < it.endsAt)
      events << &it;
  }
  // Pinned first, then higher priority, newer createdAt, and higher id as the final tie-break, so
  // equal items keep one order.
  std::sort(news.begin(), news.end(), [](const Item* a, const Item* b) {
    if (a->pinned != b->pinned) return a->pinned;
    if (a->priority != b->priority) return a->priority > b->priority;
    if (a->createdAt != b->createdAt) return a->createdAt > b->createdAt;
    return a->id > b->id;
  });
  std::sort(banners.begin(), banners.end(), [](const Item* a, const Item* b) {
    return a->priority != b->priority ? a->priority > b->priority : a->id > b->id;
  });
  // Live events first, then earliest start: C live from 50, A live from 100 and B starting at 500
  // come out C, A, B.
  std::sort(events.begin(), events.end(), [nowMs](const Item* a, const Item* b) {
    const bool la = a->live(nowMs), lb = b->live(nowMs);
    if (la != lb) return la;
    return a->startsAt != b->startsAt ? a->startsAt < b->startsAt : a->id < b->id;
  });
  // imageBase has no trailing slash, so exactly one is added before the file name.
  const auto url = [&](const Item* it) { return imageBase + '/' + it->image; };
  QJsonArray newsOut, bannersOut, eventsOut;
  for (const Item* it : std::as_const(news)) {
    QJsonObject o{{"id", it->id},
                  {"title", it->title},
                  {"body", it->body},
                  {"kind", it->kind.isEmpty() ? kNews : it->kind},
                  {"pinned", it->pinned},
                  {"priority", it->priority},
                  {"createdAt", it->createdAt}};
    if (!it->image.isEmpty()) o["imageUrl"] = url(it);
    // Sent only when set, since 0 means never.
    if (it->expiresAt > 0) o["expiresAt"] = it->expiresAt;
    newsOut << o;
  }
  for (const Item* it : std::as_const(banners)) {
    QJsonObject o{{"id", it->id}, {"title", it->title}, {"priority", it->priority}};
    if (!it->image.isEmpty()) o["imageUrl"] = url(it);
    if (!it->action.isEmpty()) o["action"] = it->action;
    bannersOut << o;
  }
  for (const Item* it : std::as_const(events))
    eventsOut << QJsonObject{{"id", it->id},
                             {"title", it->title},
                             {"body", it->body},
                             {"kind", it->kind.isEmpty() ? QStringLiteral("special") : it->kind},
                             {"multiplier", it->multiplier},
                             {"startsAt", it->startsAt},
                             {"endsAt", it->endsAt}};
  return QJsonObject{{"type", "center"}, {"news", newsOut}, {"banners", bannersOut}, {"events", eventsOut}};
}

// Same rule as multiplierAt, but over a list passed in.
int multiplierOf(const QList<Item>& all, qint64 nowMs) {
  int best = 1;
  for (const Item& it : all)
    if (it.section == kEvent && it.live(nowMs)) best = std::max(best, it.multiplier);
  return best;
}

qint64 queueBroadcast(Database& db, const Broadcast& b) {
  QSqlQuery q;
  // sent_at 0 marks the row unsent, which CenterService's poll looks for.
  if (!db.exec("INSERT INTO broadcasts (kind, title, body, action, created_at, sent_at)"
               " VALUES (?, ?, ?, ?, ?, 0) RETURNING id",
               {b.kind, b.title, b.body, b.action, b.createdAt}, &q) ||
      !q.next())
    return 0;
  return q.value(0).toLongLong();
}

std::optional<QList<Broadcast>> broadcasts(Database& db, bool unsentOnly, int limit) {
  QSqlQuery q;
  // %1 adds the unsent filter or nothing; the limit is bound and id DESC puts the newest first.
  if (!db.exec(QString("SELECT id, kind, title, body, action, created_at, sent_at FROM broadcasts%1"
                       " ORDER BY id DESC LIMIT ?")
                   .arg(unsentOnly ? " WHERE sent_at = 0" : ""),
               {limit}, &q))
    return std::nullopt;
  QList<Broadcast> out;
  while (q.next())
    out << Broadcast{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(),   q.value(4).toString(), q.value(5).toLongLong(),
                     q.value(6).toLongLong()};
  return out;
}

}  // namespace center
