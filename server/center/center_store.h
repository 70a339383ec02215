#pragma once
// The centre's rows: news, banners and live events the operator publishes (center_items), the broadcasts
// waiting to go out, and the "center" snapshot players read. The operator command writes; the running
// server reads.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class Database;

namespace center {

inline const QString kNews = QStringLiteral("news");
inline const QString kBanner = QStringLiteral("banner");
inline const QString kEvent = QStringLiteral("event");

struct Item {
  qint64 id = 0;
  QString section;  // kNews, kBanner or kEvent
  QString title;
  QString body;
  QString kind;
  QString image;  // a file name of the centre's picture folder ("<16 hex>.<ext>"), or empty
  QString action;
  bool pinned = false;
  int priority = 0;
  int multiplier = 1;
  qint64 startsAt = 0;
  qint64 endsAt = 0;
  qint64 expiresAt = 0;  // 0: never
  qint64 createdAt = 0;

  bool live(qint64 nowMs) const { return startsAt <= nowMs && nowMs < endsAt; }
};

// Every item, oldest first; nothing on a storage failure.
std::optional<QList<Item>> items(Database& db);
std::optional<Item> item(Database& db, qint64 id);
// Inserts the item (its id ignored) and returns the new id, or 0 on failure.
qint64 add(Database& db, const Item& it);
// False when the storage failed or no such item exists.
bool update(Database& db, const Item& it);
bool remove(Database& db, qint64 id);
// Whether another item still shows this picture.
bool imageInUse(Database& db, const QString& image);

// The "center" message: "news" (expired ones left out; pinned first, then priority, then newest),
// "banners" (by priority) and "events" (ended ones left out; live first, then by start). imageBase is the
// address the pictures are served under, without the trailing slash ("https://host:port/center").
QJsonObject snapshot(const QList<Item>& all, qint64 nowMs, const QString& imageBase);

// The largest multiplier of the events live at nowMs, at least 1.
int multiplierOf(const QList<Item>& all, qint64 nowMs);

struct Broadcast {
  qint64 id = 0;
  QString kind;
  QString title;
  QString body;
  QString action;
  qint64 createdAt = 0;
  qint64 sentAt = 0;
};
// Queues a notification to every player; the running server sends it. Returns the id, 0 on failure.
qint64 queueBroadcast(Database& db, const Broadcast& b);
// Broadcasts, newest first, at most `limit`: the unsent ones only, or all.
std::optional<QList<Broadcast>> broadcasts(Database& db, bool unsentOnly, int limit);

}  // namespace center
