#pragma once
// Reading the members of server records. Every record goes through these so the same rules hold
// everywhere: an integer member holding another JSON type makes the record malformed, a boolean is
// true only for JSON true, text is taken through its string form, and absent or null members take
// the caller's default.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace json_read {

// Absent and null count the same: the member was not sent.
bool isAbsent(const QJsonValue& v);
bool has(const QJsonObject& o, const QString& key);

// The integer of a JSON number without a fractional part; none for anything else.
std::optional<qint64> asInteger(const QJsonValue& v);

// An integer member: `fallback` when absent or null, none when it holds another JSON type.
std::optional<qint64> integer(const QJsonObject& o, const QString& key, qint64 fallback = 0);
std::optional<int> int32(const QJsonObject& o, const QString& key, int fallback = 0);

// Reads an integer member into *out only when it is present. False when it holds another JSON type.
bool integerInto(const QJsonObject& o, const QString& key, qint64* out);
bool integerInto(const QJsonObject& o, const QString& key, int* out);

// True only for JSON true.
bool flag(const QJsonObject& o, const QString& key);

// The string form of any value: strings as they are, whole numbers without a decimal point, other
// numbers in their shortest form, booleans as "true"/"false", arrays and objects as compact JSON.
// Absent and null give an empty string.
QString textOf(const QJsonValue& v);
QString text(const QJsonObject& o, const QString& key, const QString& fallback = QString());
// None when absent, null or (with emptyIsNone) empty.
std::optional<QString> optionalText(const QJsonObject& o, const QString& key, bool emptyIsNone = true);

// A number member of any kind, truncated towards zero; none when absent or not a number.
std::optional<qint64> truncatedNumber(const QJsonObject& o, const QString& key);

// The member when it is an array / an object; empty otherwise.
QJsonArray array(const QJsonObject& o, const QString& key);
QJsonObject object(const QJsonObject& o, const QString& key);
// The object elements of an array, in order; other elements are skipped.
QList<QJsonObject> objects(const QJsonArray& a);
// The text forms of every element.
QList<QString> texts(const QJsonArray& a);

}  // namespace json_read
