/*
 * Converts one notification between JSON and the value type. It also derives what the list shows
 * from the fields: a tournament id from the action, an icon name and a colour from the kind, and
 * an Arabic age text from the creation time.
 */
#include "models/app_notification.h"

#include "models/json_read.h"

std::optional<AppNotification> AppNotification::fromJson(const QJsonObject& json) {
  AppNotification n;
  const auto id = json_read::integer(json, "id", 0);
  const auto createdAt = json_read::integer(json, "createdAt", 0);
  // A record without an id or a creation time is rejected as a whole.
  if (!id || !createdAt) return std::nullopt;
  n.id = *id;
  n.createdAt = *createdAt;
  n.kind = json_read::text(json, "kind", QStringLiteral("announcement"));
  n.title = json_read::text(json, "title");
  n.body = json_read::text(json, "body");
  n.action = json_read::optionalText(json, "action", false);
  n.read = json_read::flag(json, "read");
  return n;
}

QJsonObject AppNotification::toJson() const {
  QJsonObject o{{"id", id},     {"kind", kind},           {"title", title},
                {"body", body}, {"createdAt", createdAt}, {"read", read}};
  // The action key is written only when there is an action.
  if (action) o.insert("action", *action);
  return o;
}

AppNotification AppNotification::copyWith(bool isRead) const {
  AppNotification n = *this;
  n.read = isRead;
  return n;
}

std::optional<qint64> AppNotification::tournamentId() const {
  static const QString prefix = QStringLiteral("tournament:");
  if (!action || !action->startsWith(prefix)) return std::nullopt;
  bool ok = false;
  // The id follows the prefix: tournament:42 gives 42, while a rest that is empty or not a number
  // gives none.
  const qint64 id = action->mid(prefix.size()).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return id;
}

QString AppNotification::kindIcon() const {
  if (kind == QLatin1String("tournament_open") || kind == QLatin1String("tournament_start") ||
      kind == QLatin1String("tournament_end") || kind == QLatin1String("tournament_won"))
    return QStringLiteral("emoji_events");
  if (kind == QLatin1String("gift")) return QStringLiteral("card_giftcard");
  if (kind == QLatin1String("update")) return QStringLiteral("system_update");
  if (kind == QLatin1String("maintenance")) return QStringLiteral("build");
  // Kinds not listed, announcement among them, share this default icon.
  return QStringLiteral("campaign");
}

QRgb AppNotification::kindColor() const {
  if (kind == QLatin1String("gift")) return 0xFF7AC47A;
  if (kind == QLatin1String("maintenance")) return 0xFFCDBE9E;
  // Every kind except gift and maintenance gets the default colour.
  return 0xFFF5D58A;
}

QString AppNotification::ageText(qint64 nowMs) const {
  const qint64 seconds = (nowMs - createdAt) / 1000;
  const qint64 minutes = seconds / 60;
  const qint64 hours = minutes / 60;
  const qint64 days = hours / 24;
  // Units are truncated, and the largest is tried first. A notification 90 minutes old gives 1
  // hour, and one 30 hours old gives 1 day. Anything under 60 seconds gives now, as does a
  // creation time in the future.
  if (days >= 1) return QStringLiteral("منذ %1 يوماً").arg(days);
  if (hours >= 1) return QStringLiteral("منذ %1 ساعة").arg(hours);
  if (seconds < 60) return QStringLiteral("الآن");
  return QStringLiteral("منذ %1 دقيقة").arg(minutes);
}
