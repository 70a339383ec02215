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
// Text other players will see, without NUL and the other control characters (whitespace aside), the
// direction embeddings, overrides and isolates (U+202A-U+202E, U+2066-U+2069) and halves of surrogate pairs.
QString shownText(const QString& s);
// At most maxLen UTF-16 units, cut between two characters as a reader sees them (an emoji with its skin
// tone, a letter with its marks).
QString cutText(const QString& s, int maxLen);
// Public player code: "TZ-" and six of A-Z/0-9.
bool isPublicId(const QString& s);
// Ids of cosmetics, titles and similar tokens: lower-case letters, digits, '_', '+', '-'.
bool isToken(const QString& s, int maxLen);

}  // namespace jf
