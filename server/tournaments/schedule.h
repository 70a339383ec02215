#pragma once
// The tournaments the server schedules by itself: one weekly tournament every week and, every fourth ISO
// week, the national championship with one qualifier per wilaya. Deciding which rows should exist is a pure
// function of the time; TournamentScheduler inserts the missing ones, each once (by its schedule key).

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QTimer>

class Database;

namespace schedule {

// One scheduled tournament as it is inserted. The national championship's qualifiers name it by its key
// (parentKey); the scheduler turns that into parent_id.
struct Planned {
  QString key;  // schedule_key: "weekly-2026-W05", "national-2026-W04", "state-2026-W04-nkc"
  QString name, kind, tier, wilaya, prizeItem, parentKey;
  int capacity = 0;
  qint64 prizeBaraa[3] = {0, 0, 0};
  qint64 prizeOud[3] = {0, 0, 0};
  qint64 regOpensAt = 0, startsAt = 0;  // epoch ms
};

// "2026-W05": the ISO year and week of a date.
QString isoWeek(const QDate& date);
// Whether the ISO week of this date holds the national championship.
bool isNationalWeek(const QDate& date);

// What should exist at `now` (epoch ms, weeks counted in `zone`): the current and the next week's weekly
// tournament, and the national championship with its qualifiers for each of those weeks that has one.
// A tournament whose start has passed is left out (made now it could only be cancelled); the national
// championship goes with its qualifiers, so it is left out once they have started. Parents come before
// their qualifiers.
QList<Planned> planned(qint64 now, const QTimeZone& zone);

}  // namespace schedule

// Inserts the planned tournaments that do not exist yet, when the server schedules tournaments: at start
// and every minute. Keys already seen are remembered, so a quiet minute costs no query.
class TournamentScheduler : public QObject {
  Q_OBJECT
 public:
  explicit TournamentScheduler(Database& db, QObject* parent = nullptr);
  // Runs once now and then every minute on the server's clock.
  void start();
  // Inserts what `planned(now, zone)` lacks; returns how many rows were inserted.
  int run(qint64 now, const QTimeZone& zone = QTimeZone::systemTimeZone());

 private:
  // The id of the tournament with this key, or 0.
  qint64 _idOf(const QString& key);
  bool _insert(const schedule::Planned& p, qint64 parentId, qint64 now);

  Database& _db;
  QHash<QString, qint64> _known;  // planned keys that exist, with their ids
  QTimer _timer;
};
