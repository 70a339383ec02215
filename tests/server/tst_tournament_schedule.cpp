// The tournaments the server schedules: which ones a given moment calls for (weeks in the server's time
// zone, ISO week numbers across year ends), what each one is, and their insertion exactly once.
#include <QTemporaryDir>
#include <QtTest>

#include "database.h"
#include "pg_cluster.h"
#include "server_fixture.h"
#include "tournaments/schedule.h"
#include "wilayas.h"

namespace {

// Reads "yyyy-MM-dd HH:mm" as wall-clock time in zone. For example, "2026-11-23 00:00" splits into
// the date part left(10) and the time part mid(11), and becomes epoch milliseconds.
qint64 ms(const QString& local, const QTimeZone& zone) {
  return QDateTime(QDate::fromString(local.left(10), Qt::ISODate), QTime::fromString(local.mid(11), "HH:mm"),
                   zone)
      .toMSecsSinceEpoch();
}

// Sorted, so the comparison ignores the order of the plan; plannedKeys sorts the expected list
// too.
QStringList keys(const QList<schedule::Planned>& plan) {
  QStringList out;
  for (const auto& p : plan) out << p.key;
  out.sort();
  return out;
}

// One national key plus one state key per code, all sharing the week's label.
QStringList nationalWeek(const QString& week) {
  QStringList out{"national-" + week};
  for (const QString& code : wilayas::codes()) out << "state-" + week + "-" + code;
  return out;
}

}  // namespace

class TstTournamentSchedule : public QObject {
  Q_OBJECT

  PgCluster _pg;
  bool _pgUp = false;
  QString _pgWhy;

 private slots:
  void initTestCase() {
    QVERIFY(TestPki::instance().ok);
    // A failed start is remembered with its reason, so only the postgres row is skipped and the
    // sqlite row still runs.
    _pgUp = _pg.start(&_pgWhy);
  }

  void plannedKeys_data() {
    QTest::addColumn<QString>("now");  // local time in the zone
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QStringList>("expected");
    const QByteArray utc = "UTC";
    // A weekly tournament stays planned until its start on Friday at 20:00. At 19:59 that Friday
    // both weeks are planned. On Saturday, 2026-12-05, only next week's remains.
    QTest::newRow("ordinary week, Tuesday")
        << "2026-12-01 10:00" << utc << QStringList{"weekly-2026-W49", "weekly-2026-W50"};
    QTest::newRow("ordinary week, after Friday's start")
        << "2026-12-05 09:00" << utc << QStringList{"weekly-2026-W50"};
    QTest::newRow("Friday one minute before the start")
        << "2026-12-04 19:59" << utc << QStringList{"weekly-2026-W49", "weekly-2026-W50"};
    QTest::newRow("national week at its first minute")
        << "2026-11-23 00:00" << utc
        << nationalWeek("2026-W48") + QStringList{"weekly-2026-W48", "weekly-2026-W49"};
    // Exactly at the qualifiers' start on Wednesday at 20:00, the national set is no longer
    // planned.
    QTest::newRow("national week once the qualifiers started")
        << "2026-11-25 20:00" << utc << QStringList{"weekly-2026-W48", "weekly-2026-W49"};
    // 2026-12-16 is a Wednesday of week 51. The week-52 national set is already planned a week
    // ahead.
    QTest::newRow("the week before a national week")
        << "2026-12-16 12:00" << utc
        << nationalWeek("2026-W52") + QStringList{"weekly-2026-W51", "weekly-2026-W52"};
    QTest::newRow("ISO week 53 holds no national")
        << "2026-12-31 10:00" << utc << QStringList{"weekly-2026-W53", "weekly-2027-W01"};
    // 2024-12-31 falls in ISO week 1 of 2025, so the key takes the ISO year, not the calendar
    // year.
    QTest::newRow("late December in the next ISO year")
        << "2024-12-31 10:00" << utc << QStringList{"weekly-2025-W01", "weekly-2025-W02"};
    // Sunday 22:00 UTC is already Monday in UTC+3: the week is counted where the server is.
    QTest::newRow("weeks follow the server's zone") << "2026-11-30 01:00" << QByteArray("Asia/Riyadh")
                                                    << QStringList{"weekly-2026-W49", "weekly-2026-W50"};
    QTest::newRow("the same moment in UTC") << "2026-11-29 22:00" << utc << QStringList{"weekly-2026-W49"};
  }
  void plannedKeys() {
    QFETCH(QString, now);
    QFETCH(QByteArray, zone);
    QFETCH(QStringList, expected);
    const QTimeZone tz(zone);
    QVERIFY(tz.isValid());
    expected.sort();
    QCOMPARE(keys(schedule::planned(ms(now, tz), tz)), expected);
  }

  void plannedRows() {
    const QTimeZone tz("UTC");
    const QList<schedule::Planned> plan = schedule::planned(ms("2026-11-23 00:00", tz), tz);
    const qint64 monday = ms("2026-11-23 00:00", tz);
    QStringList stateWilayas;
    for (const schedule::Planned& p : plan) {
      // Registration opens at Monday 00:00 of each row's own week. Week 49's weekly opens on
      // 2026-11-30, and every week-48 row opens on this Monday.
      QCOMPARE(p.regOpensAt, p.key.endsWith("W49") ? ms("2026-11-30 00:00", tz) : monday);
      if (p.kind == "national") {
        QCOMPARE(p.name, QString("بطولة موريتانيا"));
        QCOMPARE(p.tier, QString("legendary"));
        QCOMPARE(p.capacity, 16);
        // Builds a list from the three prize values, so first, second and third prizes are
        // compared at once.
        QCOMPARE(QList<qint64>(p.prizeBaraa, p.prizeBaraa + 3), (QList<qint64>{5000, 2000, 1000}));
        QCOMPARE(QList<qint64>(p.prizeOud, p.prizeOud + 3), (QList<qint64>{50, 20, 10}));
        QCOMPARE(p.prizeItem, QString("frame_camel"));
        // On the Saturday of the week, while the qualifiers below start on the Wednesday and the
        // weekly on the Friday.
        QCOMPARE(p.startsAt, ms("2026-11-28 20:00", tz));
        QVERIFY(p.parentKey.isEmpty());
      } else if (p.kind == "state") {
        stateWilayas << p.wilaya;
        QCOMPARE(p.name, "تصفيات ولاية " + wilayas::name(p.wilaya));
        QCOMPARE(p.key, "state-2026-W48-" + p.wilaya);
        QCOMPARE(p.parentKey, QString("national-2026-W48"));
        QCOMPARE(p.tier, QString("silver"));
        QCOMPARE(p.capacity, 16);
        QCOMPARE(QList<qint64>(p.prizeBaraa, p.prizeBaraa + 3), (QList<qint64>{500, 250, 100}));
        QCOMPARE(QList<qint64>(p.prizeOud, p.prizeOud + 3), (QList<qint64>{0, 0, 0}));
        QVERIFY(p.prizeItem.isEmpty());
        QCOMPARE(p.startsAt, ms("2026-11-25 20:00", tz));
      } else {
        QCOMPARE(p.kind, QString("weekly"));
        QCOMPARE(p.tier, QString("gold"));
        QCOMPARE(p.capacity, 32);
        QCOMPARE(QList<qint64>(p.prizeBaraa, p.prizeBaraa + 3), (QList<qint64>{1000, 500, 250}));
        QCOMPARE(QList<qint64>(p.prizeOud, p.prizeOud + 3), (QList<qint64>{10, 5, 0}));
        QVERIFY(p.prizeItem.isEmpty());
        // Monday 00:00 plus 4 days and 20 hours is Friday at 20:00.
        QCOMPARE(p.startsAt, p.regOpensAt + (4 * 24 + 20) * 3600 * 1000LL);
      }
    }
    // The qualifiers follow wilayas::codes() one for one and in the same order.
    QCOMPARE(stateWilayas, wilayas::codes());
  }

  // Rows are inserted once, qualifiers point at their national championship, and neither a second run nor
  // a restarted scheduler (which remembers nothing) inserts anything again.
  void insertsOnce_data() {
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgres") << "postgres";
  }
  void insertsOnce() {
    QFETCH(QString, backend);
    if (backend == "postgres" && !_pgUp) QSKIP(qPrintable("PostgreSQL unavailable: " + _pgWhy));
    QTemporaryDir dir;
    QString error;
    auto db = Database::open(
        backend == "postgres" ? _pg.newDatabase("tazra_sched") : "sqlite:" + dir.filePath("t.sqlite"),
        dir.path(), &error);
    QVERIFY2(db, qPrintable(error));
    const QTimeZone tz("UTC");
    const qint64 now = ms("2026-11-23 09:00", tz);
    TournamentScheduler first(*db);
    // On Monday at 09:00, before Friday's start: 1 national, 13 qualifiers and the weekly
    // tournaments of weeks 48 and 49 make 16.
    QCOMPARE(first.run(now, tz), 16);
    QCOMPARE(first.run(now, tz), 0);
    TournamentScheduler restarted(*db);
    // A second scheduler a minute later also finds everything present.
    QCOMPARE(restarted.run(now + 60000, tz), 0);
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM tournaments").toInt(), 16);
    // All 16 rows start with the same status, visibility, free entry and single-elimination
    // format.
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM tournaments WHERE status = 'upcoming' AND visibility = 'public'"
                        " AND entry_fee = 0 AND format = 'single_elim'")
                 .toInt(),
             16);
    const qint64 national =
        db->scalar("SELECT id FROM tournaments WHERE schedule_key = 'national-2026-W48'").toLongLong();
    QVERIFY(national > 0);
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM tournaments WHERE kind = 'state' AND parent_id = ?", {national})
                 .toInt(),
             13);
    // Only qualifiers carry a parent.
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM tournaments WHERE parent_id <> 0 AND kind <> 'state'").toInt(),
             0);
    QCOMPARE(db->scalar("SELECT starts_at FROM tournaments WHERE schedule_key = 'state-2026-W48-nkc'")
                 .toLongLong(),
             ms("2026-11-25 20:00", tz));

    // A week on, only the week after next is new.
    QCOMPARE(restarted.run(ms("2026-12-01 09:00", tz), tz), 1);
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM tournaments WHERE schedule_key = 'weekly-2026-W50'").toInt(),
             1);
    QCOMPARE(restarted.run(ms("2026-12-01 09:01", tz), tz), 0);
  }

  // A missing qualifier (a crash between two inserts) is made on the next run, under the existing parent.
  void completesAHalfMadeChampionship() {
    QTemporaryDir dir;
    QString error;
    auto db = Database::open("sqlite:" + dir.filePath("t.sqlite"), dir.path(), &error);
    QVERIFY2(db, qPrintable(error));
    const QTimeZone tz("UTC");
    const qint64 now = ms("2026-11-24 09:00", tz);
    TournamentScheduler s(*db);
    // On Tuesday, before the Wednesday qualifiers start, the national set is still planned, so the
    // first run again makes 16 rows.
    QCOMPARE(s.run(now, tz), 16);
    QVERIFY(db->exec("DELETE FROM tournaments WHERE schedule_key = 'state-2026-W48-adr'"));
    TournamentScheduler restarted(*db);
    // Only the deleted qualifier comes back; the national row and the other qualifiers are left as
    // they are.
    QCOMPARE(restarted.run(now, tz), 1);
    // The SQL comparison yields 1 when the recreated row's parent_id is the national row's id.
    QCOMPARE(
        db->scalar("SELECT t.parent_id = n.id FROM tournaments t, tournaments n"
                   " WHERE t.schedule_key = 'state-2026-W48-adr' AND n.schedule_key = 'national-2026-W48'")
            .toInt(),
        1);
  }

  // The server makes them at start only when it is told to schedule tournaments.
  void serverSchedulesWhenOn_data() {
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
  }
  void serverSchedulesWhenOn() {
    QFETCH(bool, on);
    TestServer server;
    server.cfg.scheduleTournaments = on;
    QVERIFY(server.start());
    // The count depends on the real date: after this week's Friday 20:00 start, only next week's
    // row is made.
    const int weekly =
        server.hub().db().scalar("SELECT COUNT(*) FROM tournaments WHERE kind = 'weekly'").toInt();
    // Two weeks ahead, less this week's when its Friday start has passed.
    if (on)
      QVERIFY2(weekly == 1 || weekly == 2, qPrintable(QString::number(weekly)));
    else
      QCOMPARE(weekly, 0);
  }

  // On the server's clock, the rows it made are opened by the tournament runtime: a Tuesday of a national
  // week lists the weekly tournament and the qualifiers open, the national championship qualifying, and the
  // next week's tournament coming.
  void scheduledRowsOpenOnTime() {
    const QTimeZone local = QTimeZone::systemTimeZone();
    TestServer server;
    server.cfg.scheduleTournaments = true;
    // The offset moves the server's clock to Tuesday, 2026-11-24, at 10:00 in the system zone. The
    // expected statuses follow from that moment, whatever day the test really runs.
    server.cfg.clockOffsetMs = ms("2026-11-24 10:00", local) - QDateTime::currentMSecsSinceEpoch();
    QVERIFY(server.start());
    TestClient c;
    QVERIFY(c.open(server.port()));
    QVERIFY(!c.hello(QString("g_sched_%1").arg(QCoreApplication::applicationPid()), "Looker").isEmpty());
    QHash<QString, QString> status;  // name -> status
    QJsonArray list;
    // Requests are repeated, up to 100 times about 50 ms apart, until the national row reports
    // "qualifying". This allows for rows that are not yet opened at the first request.
    for (int attempt = 0; attempt < 100; ++attempt) {
      c.send({{"type", "get_tournaments"}});
      list = c.waitFor("tournaments")["tournaments"].toArray();
      status.clear();
      for (const QJsonValue& t : list) status.insert(t["name"].toString(), t["status"].toString());
      if (status.value("بطولة موريتانيا") == "qualifying") break;
      QTest::qWait(50);
    }
    // The same 16 rows the scheduler makes on a Monday or Tuesday of a national week.
    QCOMPARE(list.size(), 16);
    QCOMPARE(status.value("بطولة موريتانيا"), QString("qualifying"));
    QCOMPARE(status.value("البطولة الأسبوعية — الأسبوع 48"), QString("registering"));
    QCOMPARE(status.value("البطولة الأسبوعية — الأسبوع 49"), QString("upcoming"));
    // Qualifier names are built the same way plannedRows checks them: the shared prefix plus
    // wilayas::name.
    for (const QString& code : wilayas::codes())
      QCOMPARE(status.value("تصفيات ولاية " + wilayas::name(code)), QString("registering"));
  }
};

QTEST_GUILESS_MAIN(TstTournamentSchedule)
#include "tst_tournament_schedule.moc"
