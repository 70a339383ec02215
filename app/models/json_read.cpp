/*
 * Implements the shared readers for server JSON records. Every reader goes through isAbsent, so
 * absent and null members both take the caller's default. asInteger is the base for integer, int32
 * and both integerInto overloads, and textOf is the one text conversion shared by text,
 * optionalText and texts. Readers that return an optional report a wrong JSON type as none, which
 * the record parsers turn into rejecting the whole record.
 */
#include "models/json_read.h"

#include <QJsonDocument>
#include <cmath>
#include <limits>

namespace json_read {

bool isAbsent(const QJsonValue& v) {
  return v.isUndefined() || v.isNull();
}

bool has(const QJsonObject& o, const QString& key) {
  return !isAbsent(o.value(key));
}

// A JSON number counts only when it is finite, whole and inside the qint64 range: 3 gives 3, while
// 2.5, 1e20 and the string "3" give none.
std::optional<qint64> asInteger(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // 2^63 itself is not representable as qint64; anything at or beyond it is not an integer we can hold.
  constexpr double kLimit = 9223372036854775808.0;
  if (!std::isfinite(d) || std::trunc(d) != d || d >= kLimit || d < -kLimit) return std::nullopt;
  // Parsed integers keep their exact value; doubles that happen to be whole go through the cast.
  const qint64 exact = v.toInteger(std::numeric_limits<qint64>::min());
  return exact != std::numeric_limits<qint64>::min() ? exact : static_cast<qint64>(d);
}

std::optional<qint64> integer(const QJsonObject& o, const QString& key, qint64 fallback) {
  const QJsonValue v = o.value(key);
  // Only a present member is type-checked; absent or null returns the fallback as it is.
  if (isAbsent(v)) return fallback;
  return asInteger(v);
}

std::optional<int> int32(const QJsonObject& o, const QString& key, int fallback) {
  const auto v = integer(o, key, fallback);
  // A whole number outside int's range is rejected, not wrapped: 3000000000 gives none.
  if (!v || *v > std::numeric_limits<int>::max() || *v < std::numeric_limits<int>::min()) return std::nullopt;
  return static_cast<int>(*v);
}

bool integerInto(const QJsonObject& o, const QString& key, qint64* out) {
  const QJsonValue v = o.value(key);
  // When the member is not sent, *out keeps its prior value, normally the struct's default.
  if (isAbsent(v)) return true;
  const auto n = asInteger(v);
  if (!n) return false;
  *out = *n;
  return true;
}

bool integerInto(const QJsonObject& o, const QString& key, int* out) {
  if (!has(o, key)) return true;
  // Presence was already checked, so the fallback never takes effect; int32 is called for its type
  // and range checks.
  const auto n = int32(o, key, *out);
  if (!n) return false;
  *out = *n;
  return true;
}

bool flag(const QJsonObject& o, const QString& key) {
  const QJsonValue v = o.value(key);
  // Only a JSON boolean counts, so the number 1 or the string "true" both read as false.
  return v.isBool() && v.toBool();
}

QString textOf(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::String:
      return v.toString();
    case QJsonValue::Bool:
      return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
      // A whole number prints without a decimal point, so 2.0 gives "2", while 2.5 keeps its
      // shortest form "2.5".
      if (const auto n = asInteger(v)) return QString::number(*n);
      return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
      return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    // Null and undefined end up here and give an empty string.
    default:
      return QString();
  }
}

QString text(const QJsonObject& o, const QString& key, const QString& fallback) {
  const QJsonValue v = o.value(key);
  return isAbsent(v) ? fallback : textOf(v);
}

std::optional<QString> optionalText(const QJsonObject& o, const QString& key, bool emptyIsNone) {
  const QJsonValue v = o.value(key);
  if (isAbsent(v)) return std::nullopt;
  QString s = textOf(v);
  // With emptyIsNone false, a present empty string is kept as an empty value instead of none.
  if (emptyIsNone && s.isEmpty()) return std::nullopt;
  return s;
}

std::optional<qint64> truncatedNumber(const QJsonObject& o, const QString& key) {
  const QJsonValue v = o.value(key);
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  if (!std::isfinite(d)) return std::nullopt;
  // Whole numbers go through asInteger first so parsed integers keep their exact value; the rest
  // are truncated, so -2.7 gives -2.
  if (const auto n = asInteger(v)) return n;
  constexpr double kLimit = 9223372036854775807.0;
  // As a double this limit equals 2^63, so any value at or beyond plus or minus 2^63 gives none
  // before the cast.
  if (d >= kLimit || d <= -kLimit) return std::nullopt;
  return static_cast<qint64>(std::trunc(d));
}

QJsonArray array(const QJsonObject& o, const QString& key) {
  const QJsonValue v = o.value(key);
  return v.isArray() ? v.toArray() : QJsonArray();
}

QJsonObject object(const QJsonObject& o, const QString& key) {
  const QJsonValue v = o.value(key);
  return v.isObject() ? v.toObject() : QJsonObject();
}

QList<QJsonObject> objects(const QJsonArray& a) {
  QList<QJsonObject> out;
  // Non-object elements are dropped silently, so a record parser never sees them and never rejects
  // a record over them.
  for (const QJsonValue& v : a)
    if (v.isObject()) out.append(v.toObject());
  return out;
}

QList<QString> texts(const QJsonArray& a) {
  QList<QString> out;
  out.reserve(a.size());
  for (const QJsonValue& v : a) out.append(textOf(v));
  return out;
}

}  // namespace json_read
