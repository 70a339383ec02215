#pragma once
// One entry of the player's inbox, as the server keeps it.

#include <QJsonObject>
#include <QRgb>
#include <QString>
#include <optional>

struct AppNotification {
  qint64 id = 0;
  QString kind = QStringLiteral("announcement");
  QString title;
  QString body;
  std::optional<QString> action;  // "tournament:<id>" opens that tournament
  qint64 createdAt = 0;           // milliseconds since the epoch
  bool read = false;

  // None when "id" or "createdAt" holds something other than an integer.
  static std::optional<AppNotification> fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  AppNotification copyWith(bool read) const;

  // The tournament an action opens: "tournament:" followed by an integer; none for anything else.
  std::optional<qint64> tournamentId() const;
  // Name of the Material icon and the tint for the kind.
  QString kindIcon() const;
  QRgb kindColor() const;
  // "منذ 3 ساعة" and the like, counted from createdAt to nowMs.
  QString ageText(qint64 nowMs) const;

  friend bool operator==(const AppNotification&, const AppNotification&) = default;
};
