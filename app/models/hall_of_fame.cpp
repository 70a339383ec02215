/*
 * Reads the hall-of-fame message into a HallOfFame: an optional national champion and four lists
 * of records. Each record reader rejects a member of the wrong JSON type, and one malformed record
 * rejects the whole message. A list member that is not a list reads as an empty list, and a
 * national champion that is not an object reads as none.
 */
#include "models/hall_of_fame.h"

#include <QJsonArray>

#include "models/json_read.h"
#include "models/leaderboard_entry.h"

namespace {

// A text member that must be a JSON string: `fallback` when absent or null, none for another type.
std::optional<QString> strictText(const QJsonObject& o, const QString& key, const QString& fallback) {
  const QJsonValue v = o.value(key);
  // With "name": null the fallback is returned; with "name": 5 the result is none.
  if (json_read::isAbsent(v)) return fallback;
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

// Integer members read only to check their type.
bool integersValid(const QJsonObject& o, std::initializer_list<const char*> keys) {
  // The values are discarded; this checks their types only.
  for (const char* key : keys)
    if (!json_read::integer(o, QString::fromLatin1(key))) return false;
  return true;
}

// The object elements of a list member, each read by `read`; none when one of them is malformed. A
// member that is not a list counts as an empty one.
template <typename T, typename Read>
std::optional<QList<T>> records(const QJsonObject& message, const QString& key, Read read) {
  QList<T> out;
  const QJsonValue v = message.value(key);
  // Absent, null, an object or a number all give an empty list here; only records inside a real
  // list can fail.
  if (!v.isArray()) return out;
  for (const QJsonObject& o : json_read::objects(v.toArray())) {
    std::optional<T> record = read(o);
    if (!record) return std::nullopt;
    out.append(*record);
  }
  return out;
}

}  // namespace

std::optional<ChampionEntry> ChampionEntry::fromJson(const QJsonObject& o) {
  if (!integersValid(o, {"tournamentId", "finishedAt"})) return std::nullopt;
  // Fallbacks: an empty name, the "weekly" kind and a placeholder champion name.
  const auto name = strictText(o, QStringLiteral("name"), QString());
  const auto kind = strictText(o, QStringLiteral("kind"), QStringLiteral("weekly"));
  const auto champion = strictText(o, QStringLiteral("championName"), QStringLiteral("؟"));
  if (!name || !kind || !champion) return std::nullopt;
  ChampionEntry e;
  e.name = *name;
  e.kind = *kind;
  e.championName = *champion;
  const QJsonValue wilaya = o.value(QStringLiteral("wilayaName"));
  // wilayaName stays unset when absent or null; any non-string value rejects the entry.
  if (!json_read::isAbsent(wilaya)) {
    if (!wilaya.isString()) return std::nullopt;
    e.wilayaName = wilaya.toString();
  }
  return e;
}

std::optional<TopChampion> TopChampion::fromJson(const QJsonObject& o) {
  if (!integersValid(o, {"playerId"})) return std::nullopt;
  const auto name = strictText(o, QStringLiteral("name"), QStringLiteral("؟"));
  // titles has no fallback; a missing or wrong-typed value rejects the champion.
  const auto titles = json_read::int32(o, QStringLiteral("titles"));
  if (!name || !titles) return std::nullopt;
  // playerId is checked above but not stored.
  return TopChampion{*name, *titles};
}

bool HallOfFame::isEmpty() const {
  // A set national champion alone makes the hall non-empty.
  return !nationalChampion && topChampions.isEmpty() && stateChampions.isEmpty() && pastNationals.isEmpty() &&
         recent.isEmpty();
}

std::optional<HallOfFame> HallOfFame::fromJson(const QJsonObject& message) {
  HallOfFame hall;
  const QJsonValue national = message.value(QStringLiteral("nationalChampion"));
  // Anything but an object (a list, say) is no champion.
  if (national.isObject()) {
    hall.nationalChampion = ChampionEntry::fromJson(national.toObject());
    // An object that fails to parse rejects the whole message, unlike a non-object, which is
    // ignored.
    if (!hall.nationalChampion) return std::nullopt;
  }
  const auto top = records<TopChampion>(message, QStringLiteral("topChampions"), TopChampion::fromJson);
  const auto states =
      records<ChampionEntry>(message, QStringLiteral("stateChampions"), ChampionEntry::fromJson);
  const auto past = records<ChampionEntry>(message, QStringLiteral("pastNationals"), ChampionEntry::fromJson);
  const auto recent = records<ChampionEntry>(message, QStringLiteral("recent"), ChampionEntry::fromJson);
  // All four lists are read before this single check; any failure discards everything.
  if (!top || !states || !past || !recent) return std::nullopt;
  hall.topChampions = *top;
  hall.stateChampions = *states;
  hall.pastNationals = *past;
  hall.recent = *recent;
  return hall;
}

QString HallOfFame::kindMark(const QString& kind) {
  if (kind == QLatin1String("national")) return QStringLiteral("🇲🇷");
  if (kind == QLatin1String("state")) return QStringLiteral("🏳");
  if (kind == QLatin1String("player")) return QStringLiteral("👥");
  // Any other kind, including the "weekly" default, gets this last mark.
  return QStringLiteral("⚔");
}

QString HallOfFame::placeMark(int place) {
  // Forwards to the global placeMark declared with the leaderboard entries.
  return ::placeMark(place);
}
