/*
 * Reads a friend record leniently: only a title that is present but not a string rejects it, and
 * the title itself is never stored.
 */
#include "models/friend.h"

#include "models/json_read.h"

std::optional<Friend> Friend::fromJson(const QJsonObject& json) {
  if (json_read::has(json, "title") && !json.value("title").isString()) return std::nullopt;
  Friend f;
  f.publicId = json_read::text(json, "publicId");
  // The fallback name matches the struct's default.
  f.name = json_read::text(json, "name", QStringLiteral("لاعب"));
  f.online = json_read::flag(json, "online");
  f.avatar = json_read::optionalText(json, "avatar");
  f.frame = json_read::optionalText(json, "frame");
  return f;
}
