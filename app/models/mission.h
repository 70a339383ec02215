#pragma once
// A daily or weekly mission as the server reports it.

#include <QJsonObject>
#include <QString>
#include <optional>

struct Mission {
  QString id;
  QString period = QStringLiteral("daily");
  QString metric;
  qint64 target = 1;
  QString title;
  QString desc;
  qint64 baraa = 0;
  qint64 oud = 0;
  qint64 progress = 0;
  bool claimed = false;
  QString state = QStringLiteral("active");

  // None when an integer member holds another JSON type.
  static std::optional<Mission> fromJson(const QJsonObject& json);

  bool isDaily() const { return period == QLatin1String("daily"); }
  bool isWeekly() const { return period == QLatin1String("weekly"); }
  bool ready() const { return state == QLatin1String("ready"); }
  double fraction() const;

  friend bool operator==(const Mission&, const Mission&) = default;
};
