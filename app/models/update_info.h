#pragma once
// The offer of a newer build, read from the update manifest ("/downloads/tazra/windows-version.json").

#include <QJsonObject>
#include <QString>
#include <optional>

struct UpdateInfo {
  QString version;
  QString notes;
  QString url;
  QString sha256;  // lower-case hexadecimal, possibly empty

  // The manifest's members through their string form; none when "version" or "url" is empty. Whether the
  // version is newer is the caller's question.
  static std::optional<UpdateInfo> fromJson(const QJsonObject& manifest);
};
