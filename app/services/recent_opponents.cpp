/*
 * Stores a short list of recent online opponents as compact JSON text under one preference key.
 * record reads the stored text through load and decode, puts the new entry in front, drops the
 * older entry with the same code, trims the list to kMaxEntries and writes it back through encode.
 * Each call rereads the store, so there is no cached state between calls.
 */
#include "recent_opponents.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "models/json_read.h"

namespace {
const QString kDefaultName = QStringLiteral("خصم");
}

RecentOpponents::RecentOpponents(PreferenceStore store) : _store(std::move(store)) {}

QList<RecentOpponent> RecentOpponents::decode(const QString& text) {
  QList<RecentOpponent> out;
  // Blank or non-array text, including broken JSON, gives an empty list rather than an error.
  if (text.trimmed().isEmpty()) return out;
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
  if (!doc.isArray()) return out;
  for (const QJsonValue& v : doc.array()) {
    if (!v.isObject()) continue;
    const QJsonObject o = v.toObject();
    RecentOpponent entry;
    entry.publicId = json_read::text(o, QStringLiteral("publicId"), QString());
    if (entry.publicId.isEmpty()) continue;
    entry.name = json_read::text(o, QStringLiteral("name"), kDefaultName);
    // A stored time of another type is not worth losing the entry for.
    entry.playedAt = json_read::integer(o, QStringLiteral("playedAt"), 0).value_or(0);
    out.append(entry);
  }
  return out;
}

QString RecentOpponents::encode(const QList<RecentOpponent>& list) {
  QJsonArray array;
  for (const RecentOpponent& e : list)
    array.append(QJsonObject{{"publicId", e.publicId}, {"name", e.name}, {"playedAt", e.playedAt}});
  return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<RecentOpponent> RecentOpponents::load() const {
  return decode(_store.value(kKey).toString());
}

bool RecentOpponents::record(const QString& publicId, const QString& name, qint64 playedAt) const {
  // Codes are stored trimmed and upper-cased, so " ab12 " and "AB12" replace each other.
  const QString code = publicId.trimmed().toUpper();
  // Nothing is written for a blank code, and true is returned.
  if (code.isEmpty()) return true;
  QList<RecentOpponent> list = load();
  list.removeIf([&](const RecentOpponent& e) { return e.publicId == code; });
  const QString shown = name.trimmed();
  list.prepend({code, shown.isEmpty() ? kDefaultName : shown, playedAt});
  // The new entry is first, so trimming to 12 drops the oldest.
  if (list.size() > kMaxEntries) list.resize(kMaxEntries);
  return _store.write({{kKey, encode(list)}});
}

bool RecentOpponents::record(const QString& publicId, const QString& name) const {
  return record(publicId, name, QDateTime::currentMSecsSinceEpoch());
}
