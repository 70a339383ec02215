/*
 * Builds the JSON objects sent to clients for tournaments, their matches and a national
 * championship's qualifiers. Stored rows are combined with a Context the caller fills: entry
 * numbers, names, the pooled prize and whether the join code may be shown. Players appear by entry
 * number rather than by public id.
 */
#include "tournaments/tournament_json.h"

#include "database.h"
#include "wilayas.h"

namespace tjson {

// A pooled tournament is created by a player, charges a fee and has no fixed prize in either
// currency.
bool pooled(const tstore::Tournament& t) {
  return t.kind == QLatin1String("player") && t.entryFee > 0 && t.prizeBaraa == 0 && t.prizeOud == 0;
}

// The fee times the participant count, for example 100 × 8 = 800, and 0 for any other tournament.
qint64 pooledPrize(const tstore::Tournament& t, int participants) {
  return pooled(t) ? t.entryFee * participants : 0;
}

QJsonObject record(const tstore::Tournament& t, const Context& ctx) {
  QJsonObject r{{"id", t.id},
                {"name", t.name},
                {"kind", t.kind},
                {"format", t.format},
                {"status", t.status},
                {"capacity", t.capacity},
                {"prizeBaraa", t.prizeBaraa},
                {"prizeOud", t.prizeOud},
                {"prize2Baraa", t.prize2Baraa},
                {"prize2Oud", t.prize2Oud},
                {"prize3Baraa", t.prize3Baraa},
                {"prize3Oud", t.prize3Oud},
                {"regOpensAt", t.regOpensAt},
                {"startsAt", t.startsAt},
                {"visibility", t.visibility},
                {"hasPassword", !t.passwordHash.isEmpty()},
                {"entryFee", t.entryFee},
                {"feeCurrency", t.feeCurrency},
                {"tier", t.tier}};
  // The pool is what the champion will take, in the fee's currency.
  if (pooled(t) && ctx.pool > 0)
    r[t.feeCurrency == QLatin1String("oud") ? "prizeOud" : "prizeBaraa"] = ctx.pool;
  if (!t.prizeItem.isEmpty()) r["prizeItem"] = t.prizeItem;
  if (t.finishedAt > 0) r["finishedAt"] = t.finishedAt;
  if (!t.champion.isEmpty()) {
    // The champion's entry number, or 0 when ctx.entries does not hold them.
    r["championId"] = ctx.entries.value(t.champion);
    r["championName"] = ctx.championName;
  }
  if (!t.owner.isEmpty()) {
    const int entry = ctx.entries.value(t.owner);
    // An owner with no entry, or with entry 0, is reported as entry 1.
    r["ownerId"] = entry > 0 ? entry : 1;
    r["ownerName"] = ctx.ownerName;
  }
  // The join code is included only when the caller's context allows it.
  if (ctx.showCode && !t.code.isEmpty()) r["code"] = t.code;
  if (!t.description.isEmpty()) r["description"] = t.description;
  if (!t.wilaya.isEmpty()) r["wilaya"] = t.wilaya;
  return r;
}

QJsonObject match(const tstore::MatchRow& row, const Context& ctx) {
  const bracket::Match& m = row.m;
  QJsonObject r{
      {"id", row.id}, {"round", m.round}, {"slot", m.slot}, {"status", m.status}, {"bracket", m.bracket}};
  // Sides still at 0 (undecided) are left out entirely, names included.
  if (m.p1 > 0) {
    r["p1Id"] = m.p1;
    r["p1Name"] = ctx.names.value(m.p1);
  }
  if (m.p2 > 0) {
    r["p2Id"] = m.p2;
    r["p2Name"] = ctx.names.value(m.p2);
  }
  if (m.winner > 0) r["winnerId"] = m.winner;
  return r;
}

QJsonArray children(Database& db, qint64 parentId) {
  QJsonArray out;
  for (const tstore::Tournament& c : tstore::children(db, parentId)) {
    QJsonObject o{
        {"id", c.id}, {"wilaya", c.wilaya}, {"wilayaName", wilayas::name(c.wilaya)}, {"status", c.status}};
    // The champion's name is looked up separately for each qualifier that has one.
    if (!c.champion.isEmpty()) o["championName"] = tstore::nameOf(db, c.champion);
    out.append(o);
  }
  return out;
}

}  // namespace tjson
