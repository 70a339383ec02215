/*
 * Turns the clock into the list of tournaments that should exist, then makes sure each has a row.
 * schedule::planned is a pure function of `now` and the zone: it builds the current and the next
 * week's entries from fixed weekday offsets. TournamentScheduler::run walks that list in order, so
 * a national championship is handled before its qualifiers and its id is known when they are
 * inserted. The _known map carries ids between runs and is rebuilt on each pass.
 */
#include "schedule.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include "database.h"
#include "server_hub.h"
#include "wilayas.h"

namespace {

// Days after Monday and hours of the week's fixed times. Qualifiers start mid-week so that their champions
// are known well before the final; the national final is on Saturday, a day after the weekly tournament,
// so one player can play both.
constexpr int kQualifiersDay = 2, kWeeklyDay = 4, kNationalDay = 5;
// All scheduled tournaments start at 20:00 local time in the given zone.
constexpr int kStartHour = 20;

// Epoch ms of `hour`:00 on the day `day` days after `monday`. For example, at(monday, 0, 0) is
// Monday midnight, when registration opens, and at(monday, kWeeklyDay, 20) is Friday 20:00.
qint64 at(const QDate& monday, int day, int hour, const QTimeZone& zone) {
  return QDateTime(monday.addDays(day), QTime(hour, 0), zone).toMSecsSinceEpoch();
}

}  // namespace

// weekNumber() also reports the ISO year, which can differ from date.year() near New Year. The
// week is padded to two digits, so week 5 gives "W05".
QString schedule::isoWeek(const QDate& date) {
  int year = 0;
  const int week = date.weekNumber(&year);
  return QString("%1-W%2").arg(year).arg(week, 2, 10, QChar('0'));
}

// The ISO week number is a multiple of 4, so weeks 4, 8, … 52 qualify, and weeks 1–3 and 53 never
// do.
bool schedule::isNationalWeek(const QDate& date) {
  return date.weekNumber() % 4 == 0;
}

QList<schedule::Planned> schedule::planned(qint64 now, const QTimeZone& zone) {
  const QDate today = QDateTime::fromMSecsSinceEpoch(now, zone).date();
  // dayOfWeek() runs from 1 (Monday) to 7, so a Sunday steps back 6 days to its own week's Monday.
  const QDate thisMonday = today.addDays(1 - today.dayOfWeek());
  QList<Planned> out;
  for (const QDate& monday : {thisMonday, thisMonday.addDays(7)}) {
    const QString week = isoWeek(monday);
    const qint64 opens = at(monday, 0, 0, zone);
    // The national entry and its qualifiers share this test on the Wednesday start. Once the
    // qualifiers have begun, the national is dropped too, even though its Saturday start is still
    // ahead.
    if (isNationalWeek(monday) && at(monday, kQualifiersDay, kStartHour, zone) > now) {
      Planned n;
      n.key = "national-" + week;
      n.name = QString::fromUtf8("بطولة موريتانيا");
      n.kind = "national";
      n.tier = "legendary";
      n.capacity = 16;
      n.prizeBaraa[0] = 5000, n.prizeBaraa[1] = 2000, n.prizeBaraa[2] = 1000;
      n.prizeOud[0] = 50, n.prizeOud[1] = 20, n.prizeOud[2] = 10;
      n.prizeItem = "frame_camel";
      n.regOpensAt = opens;
      n.startsAt = at(monday, kNationalDay, kStartHour, zone);
      out << n;
      // Qualifiers are appended after their parent, which run() relies on to resolve parentKey.
      for (const QString& code : wilayas::codes()) {
        Planned s;
        s.key = "state-" + week + "-" + code;
        s.name = QString::fromUtf8("تصفيات ولاية ") + wilayas::name(code);
        s.kind = "state";
        s.tier = "silver";
        s.wilaya = code;
        s.parentKey = n.key;
        s.capacity = 16;
        s.prizeBaraa[0] = 500, s.prizeBaraa[1] = 250, s.prizeBaraa[2] = 100;
        s.regOpensAt = opens;
        s.startsAt = at(monday, kQualifiersDay, kStartHour, zone);
        out << s;
      }
    }
    const qint64 weeklyStart = at(monday, kWeeklyDay, kStartHour, zone);
    if (weeklyStart > now) {
      Planned w;
      w.key = "weekly-" + week;
      w.name = QString::fromUtf8("البطولة الأسبوعية — الأسبوع ") + QString::number(monday.weekNumber());
      w.kind = "weekly";
      w.tier = "gold";
      w.capacity = 32;
      w.prizeBaraa[0] = 1000, w.prizeBaraa[1] = 500, w.prizeBaraa[2] = 250;
      w.prizeOud[0] = 10, w.prizeOud[1] = 5;
      w.regOpensAt = opens;
      w.startsAt = weeklyStart;
      out << w;
    }
  }
  return out;
}

// Each tick runs with the server's clock and the system time zone.
TournamentScheduler::TournamentScheduler(Database& db, QObject* parent) : QObject(parent), _db(db) {
  _timer.setInterval(60 * 1000);
  connect(&_timer, &QTimer::timeout, this, [this] { run(ServerHub::now()); });
}

// Running once before the timer starts means missing rows appear at start-up rather than a minute
// later.
void TournamentScheduler::start() {
  run(ServerHub::now());
  _timer.start();
}

int TournamentScheduler::run(qint64 now, const QTimeZone& zone) {
  int inserted = 0;
  QHash<QString, qint64> seen;
  for (const schedule::Planned& p : schedule::planned(now, zone)) {
    // A key found in _known is taken as existing and costs no query.
    qint64 id = _known.value(p.key);
    if (!id) {
      qint64 parentId = 0;
      if (!p.parentKey.isEmpty()) {
        parentId = seen.value(p.parentKey);
        if (!parentId) continue;  // the parent could not be made; next minute tries again
      }
      // The row may already exist from an earlier process or an earlier pass. The key is checked
      // before inserting so each key is inserted once.
      id = _idOf(p.key);
      if (!id && _insert(p, parentId, now)) {
        // The new id is read back by key rather than taken from the insert.
        id = _idOf(p.key);
        ++inserted;
      }
      // An entry that still has no id is not remembered, so the next minute tries it again.
      if (!id) continue;
    }
    seen.insert(p.key, id);
  }
  // Only what is still planned is worth remembering.
  _known = seen;
  return inserted;
}

qint64 TournamentScheduler::_idOf(const QString& key) {
  return _db.scalar("SELECT id FROM tournaments WHERE schedule_key = ?", {key}).toLongLong();
}

// Format, status, visibility and a zero entry fee are fixed for every scheduled tournament. The
// three prize slots map to the prize, prize2 and prize3 columns, and parentId is 0 for anything
// that is not a qualifier.
bool TournamentScheduler::_insert(const schedule::Planned& p, qint64 parentId, qint64 now) {
  return _db.exec(
      "INSERT INTO tournaments (name, kind, format, status, capacity, prize_baraa, prize_oud, prize2_baraa,"
      " prize2_oud, prize3_baraa, prize3_oud, prize_item, reg_opens_at, starts_at, visibility, entry_fee,"
      " tier, wilaya, parent_id, schedule_key, created_at)"
      " VALUES (?, ?, 'single_elim', 'upcoming', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'public', 0, ?, ?, ?, ?, ?)",
      {p.name, p.kind, p.capacity, p.prizeBaraa[0], p.prizeOud[0], p.prizeBaraa[1], p.prizeOud[1],
       p.prizeBaraa[2], p.prizeOud[2], p.prizeItem, p.regOpensAt, p.startsAt, p.tier, p.wilaya, parentId,
       p.key, now});
}
