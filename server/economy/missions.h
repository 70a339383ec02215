#pragma once
// The missions: one table of daily and weekly goals, their progress counted from what the database already
// records (results that counted, gifts sent) and their claims, paid through the ledger once per period.

#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

class Database;

namespace missions {

// What a mission counts.
inline const QString kGames = QStringLiteral("games");             // online series that counted
inline const QString kWins = QStringLiteral("wins");               // of those, the ones won
inline const QString kRankedWins = QStringLiteral("ranked_wins");  // won ranked series that moved rank
inline const QString kGiftsSent = QStringLiteral("gifts_sent");    // gifts sent to an opponent

struct Mission {
  QString id;
  bool weekly = false;
  QString metric;
  int target = 1;
  QString title;
  QString desc;
  qint64 baraa = 0;
  qint64 oud = 0;
};

// Every mission, daily ones first, in the order the players see them.
const QList<Mission>& table();
const Mission* find(const QString& id);

// A period of the server's local calendar: [startMs, endMs) and its key in claims and ledger references.
struct Period {
  qint64 startMs = 0;
  qint64 endMs = 0;
  QString key;  // "2026-12-14" for a day, "2026-W51" for an ISO week
};
// The day from local midnight, and the week from Monday 00:00 local time, holding nowMs.
Period day(qint64 nowMs);
Period week(qint64 nowMs);

struct Status {
  const Mission* mission = nullptr;
  Period period;
  int progress = 0;  // capped at the target
  bool claimed = false;
  bool ready() const { return !claimed && progress >= mission->target; }
};
// Every mission of the table for the player at nowMs; nothing on a storage failure.
std::optional<QList<Status>> status(Database& db, const QString& publicId, qint64 nowMs);
// The "missions" array of mission records.
QJsonArray toJson(const QList<Status>& list);

struct Claim {
  QString status;  // "ok", "none" (nothing to claim, or already claimed) or "not_ready"
  qint64 baraa = 0;
  qint64 oud = 0;
  int count = 0;
};
// Pays one mission (missionId), or every ready one when all is set, in the caller's transaction: a row of
// mission_claims and the ledger rows (reason "mission", ref "<missionId>:<period key>") per mission.
// Nothing on a storage failure; the caller then rolls back.
std::optional<Claim> claim(Database& db, const QString& publicId, const QString& missionId, bool all,
                           qint64 nowMs);

}  // namespace missions
