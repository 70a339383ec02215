#pragma once
// Strict reads of client message members: a wrong JSON type or an out-of-range value gives no value.

#include <QJsonObject>
#include <QString>
#include <optional>

namespace jf {

// A JSON number holding a whole value within [lo, hi].
std::optional<qint64> integer(const QJsonValue& v, qint64 lo, qint64 hi);
// A string member of at most maxLen characters (after trimming when trim is set).
std::optional<QString> text(const QJsonObject& o, const char* key, int maxLen, bool trim = true);
// Public player code: "TZ-" and six of A-Z/0-9.
bool isPublicId(const QString& s);
// Ids of cosmetics, titles and similar tokens: lower-case letters, digits, '_', '+', '-'.
bool isToken(const QString& s, int maxLen);

}  // namespace jf
