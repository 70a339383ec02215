#include "json_fields.h"

#include <cmath>

namespace jf {

std::optional<qint64> integer(const QJsonValue& v, qint64 lo, qint64 hi) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  if (!std::isfinite(d) || d != std::floor(d) || d < double(lo) || d > double(hi)) return std::nullopt;
  return static_cast<qint64>(d);
}

std::optional<QString> text(const QJsonObject& o, const char* key, int maxLen, bool trim) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString()) return std::nullopt;
  QString s = v.toString();
  if (trim) s = s.trimmed();
  if (s.size() > maxLen) return std::nullopt;
  return s;
}

bool isPublicId(const QString& s) {
  if (s.size() != 9 || !s.startsWith(QLatin1String("TZ-"))) return false;
  for (int i = 3; i < 9; ++i) {
    const QChar c = s[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool isToken(const QString& s, int maxLen) {
  if (s.isEmpty() || s.size() > maxLen) return false;
  for (const QChar c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' || c == '-')) return false;
  }
  return true;
}

}  // namespace jf
