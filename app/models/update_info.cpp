/*
 * Reads the manifest's version, url, notes and sha256 through json_read::text, returning none
 * before the rest is read when version or url is empty; the sha256 is lower-cased.
 */
#include "models/update_info.h"

#include "models/json_read.h"

std::optional<UpdateInfo> UpdateInfo::fromJson(const QJsonObject& manifest) {
  UpdateInfo info;
  info.version = json_read::text(manifest, QStringLiteral("version"));
  info.url = json_read::text(manifest, QStringLiteral("url"));
  if (info.version.isEmpty() || info.url.isEmpty()) return std::nullopt;
  info.notes = json_read::text(manifest, QStringLiteral("notes"));
  info.sha256 = json_read::text(manifest, QStringLiteral("sha256")).toLower();
  return info;
}
