/*
 * Reads the "center" message into a CenterSnapshot. fromJson passes each of the three list members
 * through readList, which hands every object element to the record type's own fromJson. A single
 * malformed record rejects the whole snapshot. The record readers check several integer members
 * only for their type and store none of them. durationText formats the countdowns shown for
 * events.
 */
#include "models/center_snapshot.h"

#include <QJsonArray>

#include "models/json_read.h"

namespace {

// Each key must give a value through json_read::integer; the values are discarded, so this is a
// type check only.
bool integersValid(const QJsonObject& o, std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (!json_read::integer(o, QString::fromLatin1(key))) return false;
  return true;
}

// A list member read element by element: absent gives an empty list, a value of another type or a
// malformed record none.
template <typename T>
bool readList(const QJsonObject& message, const QString& key, QList<T>* out) {
  const QJsonValue v = message.value(key);
  // An absent or null list leaves `out` untouched and counts as success.
  if (json_read::isAbsent(v)) return true;
  if (!v.isArray()) return false;
  for (const QJsonObject& o : json_read::objects(v.toArray())) {
    // Each record type supplies its own static fromJson, so one template serves news, banners and
    // events.
    std::optional<T> record = T::fromJson(o);
    if (!record) return false;
    out->append(*record);
  }
  return true;
}

}  // namespace

std::optional<NewsItem> NewsItem::fromJson(const QJsonObject& o) {
  if (!integersValid(o, {"id", "priority", "createdAt", "expiresAt"})) return std::nullopt;
  NewsItem n;
  n.title = json_read::text(o, QStringLiteral("title"));
  n.body = json_read::text(o, QStringLiteral("body"));
  n.kind = json_read::text(o, QStringLiteral("kind"), QStringLiteral("news"));
  n.imageUrl = json_read::optionalText(o, QStringLiteral("imageUrl"));
  n.pinned = json_read::flag(o, QStringLiteral("pinned"));
  return n;
}

std::optional<PromoBanner> PromoBanner::fromJson(const QJsonObject& o) {
  if (!integersValid(o, {"id", "priority"})) return std::nullopt;
  PromoBanner b;
  b.title = json_read::text(o, QStringLiteral("title"));
  b.imageUrl = json_read::optionalText(o, QStringLiteral("imageUrl"));
  return b;
}

std::optional<LiveEvent> LiveEvent::fromJson(const QJsonObject& o) {
  if (!integersValid(o, {"id"})) return std::nullopt;
  // The multiplier falls back to 1, while startsAt and endsAt have no fallback here.
  const auto multiplier = json_read::int32(o, QStringLiteral("multiplier"), 1);
  const auto starts = json_read::integer(o, QStringLiteral("startsAt"));
  const auto ends = json_read::integer(o, QStringLiteral("endsAt"));
  // Any of the three reads failing rejects this event, and with it the whole snapshot.
  if (!multiplier || !starts || !ends) return std::nullopt;
  LiveEvent e;
  e.title = json_read::text(o, QStringLiteral("title"));
  e.body = json_read::text(o, QStringLiteral("body"));
  e.kind = json_read::text(o, QStringLiteral("kind"), QStringLiteral("special"));
  e.multiplier = *multiplier;
  e.startsAt = *starts;
  e.endsAt = *ends;
  return e;
}

std::optional<CenterSnapshot> CenterSnapshot::fromJson(const QJsonObject& message) {
  CenterSnapshot s;
  // The lists are read in order and stop at the first failure; the partly filled snapshot is then
  // thrown away.
  if (!readList(message, QStringLiteral("news"), &s.news) ||
      !readList(message, QStringLiteral("banners"), &s.banners) ||
      !readList(message, QStringLiteral("events"), &s.events))
    return std::nullopt;
  return s;
}

QString CenterSnapshot::durationText(qint64 ms) {
  // Zero and negative times both give the "moments" text.
  if (ms < 1) return QStringLiteral("لحظات");
  // Only the two largest units are shown. For 90,061,000 ms: 1 day, remainder 3,661,000 gives 1
  // hour, then 1 minute and 1 second, so the day form with 1 and 1 is returned.
  const qint64 days = ms / 86'400'000;
  const qint64 inDay = ms % 86'400'000;
  const qint64 hours = inDay / 3'600'000;
  const qint64 inHour = inDay % 3'600'000;
  const qint64 minutes = inHour / 60'000;
  const qint64 seconds = inHour % 60'000 / 1000;
  if (days >= 1) return QStringLiteral("%1 ي و %2 س").arg(days).arg(hours);
  if (hours >= 1) return QStringLiteral("%1 س و %2 د").arg(hours).arg(minutes);
  // Seconds truncate, so 999 ms gives 0 in the seconds-only form.
  if (minutes < 1) return QStringLiteral("%1 ث").arg(seconds);
  return QStringLiteral("%1 د و %2 ث").arg(minutes).arg(seconds);
}
