/*
 * Builds a Mission from a server record and computes how full its progress bar is.
 */
#include "models/mission.h"

#include "models/json_read.h"

std::optional<Mission> Mission::fromJson(const QJsonObject& json) {
  Mission m;
  // An absent target defaults to 1; a non-number in any of these four members rejects the whole
  // record.
  const auto target = json_read::integer(json, "target", 1);
  const auto baraa = json_read::integer(json, "baraa", 0);
  const auto oud = json_read::integer(json, "oud", 0);
  const auto progress = json_read::integer(json, "progress", 0);
  if (!target || !baraa || !oud || !progress) return std::nullopt;
  m.target = *target;
  m.baraa = *baraa;
  m.oud = *oud;
  m.progress = *progress;
  m.id = json_read::text(json, "id");
  m.period = json_read::text(json, "period", QStringLiteral("daily"));
  m.metric = json_read::text(json, "metric");
  m.title = json_read::text(json, "title");
  m.desc = json_read::text(json, "desc");
  m.claimed = json_read::flag(json, "claimed");
  m.state = json_read::text(json, "state", QStringLiteral("active"));
  return m;
}

double Mission::fraction() const {
  // A target below 1 gives an empty bar; otherwise the ratio is clamped, so 3 of 5 gives 0.6 and 7
  // of 5 gives 1.0.
  if (target < 1) return 0.0;
  const double f = static_cast<double>(progress) / static_cast<double>(target);
  return f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
}
