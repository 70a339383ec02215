#pragma once
// A friend, or a player asking to become one.

#include <QJsonObject>
#include <QString>
#include <optional>

struct Friend {
  QString publicId;
  QString name = QStringLiteral("لاعب");
  bool online = false;
  std::optional<QString> avatar;
  std::optional<QString> frame;

  // None when "title" is present but not a string.
  static std::optional<Friend> fromJson(const QJsonObject& json);

  friend bool operator==(const Friend&, const Friend&) = default;
};
