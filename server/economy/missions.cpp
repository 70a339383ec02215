/*
 * Defines the daily and weekly missions, works out each player's progress from stored games and
 * gifts, and pays claims through the ledger. day() and week() turn a moment into a period with a
 * start, an end and a key. status() counts the metrics in both periods, caps progress at each
 * target and marks the missions that mission_claims already holds under those keys. claim() works
 * from status() at the same moment, so a claim sees the same counts as the list shown, and it
 * books each reward under a ref built from mission and period.
 */
#include "economy/missions.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include "center/center_service.h"
#include "database.h"
#include "economy/ledger.h"

namespace missions {

namespace {

// Uses the server's local time zone, so days and weeks start at local midnight.
QDate localDate(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms).date();
}

// A half-open span, from the start of the first day to the start of the next one, to match the >=
// start and < end tests in the queries.
Period between(const QDate& first, const QDate& next, const QString& key) {
  return {first.startOfDay().toMSecsSinceEpoch(), next.startOfDay().toMSecsSinceEpoch(), key};
}

// Counts of every metric for one player in one period.
std::optional<QHash<QString, int>> counts(Database& db, const QString& id, const Period& p) {
  // The id fills six placeholders in order: two for wins, two for ranked wins, two for the player
  // filter. The period bounds follow.
  QSqlQuery q;
  // A series that did not count (a side made no move) is in none of these; one that counted without moving
  // rank (counted = 2, a ranked repeat) is a game and a win but not a ranked win.
  if (!db.exec(
          "SELECT COUNT(*),"
          " COALESCE(SUM(CASE WHEN (p1 = ? AND winner = 1) OR (p2 = ? AND winner = 2) THEN 1 ELSE 0 END), 0),"
          " COALESCE(SUM(CASE WHEN ranked = 1 AND counted = 1 AND ((p1 = ? AND winner = 1)"
          " OR (p2 = ? AND winner = 2)) THEN 1 ELSE 0 END), 0)"
          " FROM match_results WHERE (p1 = ? OR p2 = ?) AND counted >= 1 AND finished_at >= ?"
          " AND finished_at < ?",
          {id, id, id, id, id, id, p.startMs, p.endMs}, &q) ||
      !q.next())
    return std::nullopt;
  QHash<QString, int> c{
      {kGames, q.value(0).toInt()}, {kWins, q.value(1).toInt()}, {kRankedWins, q.value(2).toInt()}};
  // Each row the player sent counts, whatever its price.
  const QVariant gifts =
      db.scalar("SELECT COUNT(*) FROM gifts WHERE sender = ? AND created_at >= ? AND created_at < ?",
                {id, p.startMs, p.endMs});
  if (!gifts.isValid()) return std::nullopt;
  c.insert(kGiftsSent, gifts.toInt());
  return c;
}

// Keys take the form "mission:period", the same form status() looks up. One query covers both
// periods, since each mission belongs to only one.
std::optional<QSet<QString>> claimedIn(Database& db, const QString& id, const Period& d, const Period& w) {
  QSqlQuery q;
  if (!db.exec(
          "SELECT mission_id, period_key FROM mission_claims WHERE public_id = ? AND period_key IN (?, ?)",
          {id, d.key, w.key}, &q))
    return std::nullopt;
  QSet<QString> out;
  while (q.next()) out.insert(q.value(0).toString() + ':' + q.value(1).toString());
  return out;
}

}  // namespace

const QList<Mission>& table() {
  // Rewards: a full day is worth about two days of the daily reward; a full week about five oud.
  static const QList<Mission> t = {
      {"daily_play_1", false, kGames, 1, "مباراة اليوم", "العب مباراة أونلاين واحدة", 20, 0},
      {"daily_play_3", false, kGames, 3, "ثلاث مباريات", "العب ٣ مباريات أونلاين", 40, 0},
      {"daily_win_2", false, kWins, 2, "فوزان", "اربح مباراتين أونلاين", 50, 0},
      {"daily_ranked_win", false, kRankedWins, 1, "فوز مصنّف", "اربح مباراة مصنّفة", 60, 0},
      {"daily_gift", false, kGiftsSent, 1, "هديّة لخصمك", "أرسل هديّة لخصمك أثناء مباراة", 20, 0},
      {"weekly_play_20", true, kGames, 20, "٢٠ مباراة", "العب ٢٠ مباراة أونلاين هذا الأسبوع", 200, 1},
      {"weekly_win_10", true, kWins, 10, "١٠ انتصارات", "اربح ١٠ مباريات هذا الأسبوع", 300, 1},
      {"weekly_ranked_win_5", true, kRankedWins, 5, "٥ انتصارات مصنّفة", "اربح ٥ مباريات مصنّفة هذا الأسبوع",
       400, 2},
      {"weekly_gift_5", true, kGiftsSent, 5, "كريم الأسبوع", "أرسل ٥ هدايا لخصومك هذا الأسبوع", 100, 1},
  };
  return t;
}

const Mission* find(const QString& id) {
  for (const Mission& m : table())
    if (m.id == id) return &m;
  return nullptr;
}

// The key is the ISO date.
Period day(qint64 nowMs) {
  const QDate d = localDate(nowMs);
  return between(d, d.addDays(1), d.toString(Qt::ISODate));
}

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so 1 − dayOfWeek steps back to Monday: a
// Wednesday (3) moves back 2 days. The key uses the ISO week-year, which can differ from the
// calendar year near the new year, and pads the week number to two digits.
Period week(qint64 nowMs) {
  const QDate d = localDate(nowMs);
  const QDate monday = d.addDays(1 - d.dayOfWeek());
  int year = 0;
  const int number = monday.weekNumber(&year);
  return between(monday, monday.addDays(7), QString("%1-W%2").arg(year).arg(number, 2, 10, QChar('0')));
}

// Any failed query gives nothing, rather than a partial list. A metric missing from the counts
// reads as 0.
std::optional<QList<Status>> status(Database& db, const QString& publicId, qint64 nowMs) {
  const Period d = day(nowMs), w = week(nowMs);
  const auto daily = counts(db, publicId, d), weekly = counts(db, publicId, w);
  const auto claimed = claimedIn(db, publicId, d, w);
  if (!daily || !weekly || !claimed) return std::nullopt;
  QList<Status> out;
  for (const Mission& m : table()) {
    Status s;
    s.mission = &m;
    s.period = m.weekly ? w : d;
    // With 5 games played in a day, daily_play_3 shows progress 3.
    s.progress = std::min(m.target, (m.weekly ? *weekly : *daily).value(m.metric));
    // Only a claim under the current key counts, so last week's claim does not mark this week.
    s.claimed = claimed->contains(m.id + ':' + s.period.key);
    out.append(s);
  }
  return out;
}

QJsonArray toJson(const QList<Status>& list) {
  QJsonArray out;
  for (const Status& s : list) {
    const Mission& m = *s.mission;
    out.append(QJsonObject{{"id", m.id},
                           {"period", m.weekly ? "weekly" : "daily"},
                           {"metric", m.metric},
                           {"target", m.target},
                           {"title", m.title},
                           {"desc", m.desc},
                           {"baraa", m.baraa},
                           {"oud", m.oud},
                           {"progress", s.progress},
                           {"claimed", s.claimed},
                           {"state", s.ready() ? "ready" : "active"}});
  }
  return out;
}

std::optional<Claim> claim(Database& db, const QString& publicId, const QString& missionId, bool all,
                           qint64 nowMs) {
  const auto list = status(db, publicId, nowMs);
  if (!list) return std::nullopt;
  Claim c;
  // The event multiplier in effect now applies to every baraa reward paid in this call.
  const int boost = center::multiplierAt(nowMs);
  bool unfinished = false;
  for (const Status& s : *list) {
    if (!all && s.mission->id != missionId) continue;
    if (!s.ready()) {
      // Only a mission that is neither ready nor claimed sets this, so a claim by id for it
      // answers not_ready.
      unfinished = unfinished || !s.claimed;
      continue;
    }
    QSqlQuery ins;
    // The claim row goes in before the booking. If a booking then fails, the claim row is already
    // written, so returning nothing means the caller must not commit.
    if (!db.exec(
            "INSERT INTO mission_claims (public_id, mission_id, period_key, claimed_at) VALUES (?, ?, ?, ?)"
            " ON CONFLICT (public_id, mission_id, period_key) DO NOTHING",
            {publicId, s.mission->id, s.period.key, nowMs}, &ins))
      return std::nullopt;
    if (ins.numRowsAffected() != 1) continue;  // claimed meanwhile
    // The ledger ref equals the claim key, so the ledger's once-per-ref rule also blocks a second
    // payout for one period.
    const QString ref = s.mission->id + ':' + s.period.key;
    // A live event multiplies the baraa; oud, the bought currency, stays as listed.
    const qint64 baraa = s.mission->baraa * boost;
    for (const auto& [currency, amount] :
         {std::pair{ledger::kBaraa, baraa}, std::pair{ledger::kOud, s.mission->oud}})
      if (ledger::book(db, publicId, currency, amount, "mission", ref, nowMs) != ledger::Booked::ok)
        return std::nullopt;
    c.baraa += baraa;
    c.oud += s.mission->oud;
    c.count += 1;
  }
  // One mission asked for by id: "not_ready" when it is still to be done; "none" when it is unknown or
  // already claimed. Claiming all: "none" when nothing was ready.
  c.status = c.count > 0 ? "ok" : !all && unfinished ? "not_ready" : "none";
  return c;
}

}  // namespace missions
