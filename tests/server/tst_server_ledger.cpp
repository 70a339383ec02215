// The ledger: booking rules on a real database, the books after real games and daily rewards, and the
// operator's check finding a tampered balance or a game paid to someone who did not play it.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "database.h"
#include "economy/ledger.h"
#include "server_fixture.h"

// Tests the ledger in two ways. Some call ledger functions directly on a SQLite file in a
// temporary directory. Others go through a running TestServer, or through the server binary run as
// the operator's command.
class TestLedger : public QObject {
  Q_OBJECT

  std::unique_ptr<Database> openDb(const QTemporaryDir& dir) {
    QString error;
    // The database file is always "l.sqlite" inside dir. On failure the error is logged and null
    // is returned.
    auto db = Database::open("sqlite:" + dir.filePath("l.sqlite"), dir.path(), &error);
    if (!db) qWarning("%s", qPrintable(error));
    return db;
  }

  static bool addPlayer(Database& db, const QString& id) {
    // Inserts a bare player row. Its balances are changed only through bookings, except where a
    // test tampers with them deliberately.
    return db.exec(
        "INSERT INTO players (public_id, guest_id, name, created_at, last_seen) VALUES (?, ?, 'p', 0, 0)",
        {id, "g_" + id});
  }

  static qint64 balance(Database& db, const QString& id, const QString& currency) {
    // The currency is pasted in as a column name. It is only called with "baraa" or "oud".
    return db.scalar(QString("SELECT %1 FROM players WHERE public_id = ?").arg(currency), {id}).toLongLong();
  }

  // Books one change in its own transaction, committed only when it went through.
  static ledger::Booked bookOne(Database& db, const QString& id, const QString& currency, qint64 amount,
                                const QString& reason, const QString& ref) {
    Transaction tx(db);
    const auto b = ledger::book(db, id, currency, amount, reason, ref, 1);
    // A refused booking is never committed, so the rows below can check that a refusal leaves
    // balances untouched.
    if (b == ledger::Booked::ok) tx.commit();
    return b;
  }

 private slots:
  void booking_data() {
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<int>("booked");
    QTest::addColumn<qint64>("baraaAfter");
    QTest::addColumn<qint64>("oudAfter");
    // The player starts each row with 100 baraa and 3 oud, booked as "daily" with ref "d1".
    QTest::newRow("credit") << "P"
                            << "baraa" << qint64(50) << "mission"
                            << "m1" << int(ledger::Booked::ok) << qint64(150) << qint64(3);
    // -3 against 3 oud leaves exactly 0, which is accepted.
    QTest::newRow("debit to exactly zero") << "P"
                                           << "oud" << qint64(-3) << "buy"
                                           << "r1" << int(ledger::Booked::ok) << qint64(100) << qint64(0);
    // -101 against 100 baraa would go below zero, so the booking is refused and both balances stay
    // as they were.
    QTest::newRow("debit below zero")
        << "P"
        << "baraa" << qint64(-101) << "buy"
        << "r1" << int(ledger::Booked::insufficient) << qint64(100) << qint64(3);
    // The setup booked daily/d1 in both baraa and oud, and both went through. The currency
    // therefore takes part in what counts as a repeat, and a second baraa daily/d1 is a duplicate.
    QTest::newRow("same reason and ref again")
        << "P"
        << "baraa" << qint64(7) << "daily"
        << "d1" << int(ledger::Booked::duplicate) << qint64(100) << qint64(3);
    // Changing only the reason makes a new entry: 100 + 7 = 107.
    QTest::newRow("same ref, other reason") << "P"
                                            << "baraa" << qint64(7) << "mission"
                                            << "d1" << int(ledger::Booked::ok) << qint64(107) << qint64(3);
    // Q has no player row. The booking fails and P is untouched.
    QTest::newRow("unknown player") << "Q"
                                    << "baraa" << qint64(5) << "match"
                                    << "g1" << int(ledger::Booked::failed) << qint64(100) << qint64(3);
    // "gold" is no currency column, so the booking fails.
    QTest::newRow("unknown currency") << "P"
                                      << "gold" << qint64(5) << "match"
                                      << "g1" << int(ledger::Booked::failed) << qint64(100) << qint64(3);
  }

  void booking() {
    QFETCH(QString, player);
    QFETCH(QString, currency);
    QFETCH(qint64, amount);
    QFETCH(QString, reason);
    QFETCH(QString, ref);
    QFETCH(int, booked);
    QFETCH(qint64, baraaAfter);
    QFETCH(qint64, oudAfter);
    QTemporaryDir dir;
    auto db = openDb(dir);
    QVERIFY(db && addPlayer(*db, "P"));
    QCOMPARE(bookOne(*db, "P", "baraa", 100, "daily", "d1"), ledger::Booked::ok);
    QCOMPARE(bookOne(*db, "P", "oud", 3, "daily", "d1"), ledger::Booked::ok);
    // Compared as int because the column stores the enum as int.
    QCOMPARE(int(bookOne(*db, player, currency, amount, reason, ref)), booked);
    QCOMPARE(balance(*db, "P", "baraa"), baraaAfter);
    QCOMPARE(balance(*db, "P", "oud"), oudAfter);
    // Every row, refused ones included, must leave balances that still match the ledger's sums.
    QCOMPARE(ledger::check(*db).problems, QStringList());
  }

  // Rows without a reference may repeat (an account's balances leaving, say).
  void emptyReferenceRepeats() {
    QTemporaryDir dir;
    auto db = openDb(dir);
    QVERIFY(db && addPlayer(*db, "P"));
    // With an empty ref no duplicate check applies, so two equal bookings add up: 10 + 10 = 20.
    QCOMPARE(bookOne(*db, "P", "baraa", 10, "opening", ""), ledger::Booked::ok);
    QCOMPARE(bookOne(*db, "P", "baraa", 10, "opening", ""), ledger::Booked::ok);
    QCOMPARE(balance(*db, "P", "baraa"), 20);
  }

  void requestIds_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    // Taken together, the rows accept 1 to 64 ASCII letters, digits, '_' and '-', and reject
    // anything else.
    QTest::newRow("client's hex") << "00ff12ab34cd56ef" << true;
    QTest::newRow("letters, digits, _ and -") << "A_b-9" << true;
    QTest::newRow("64 characters") << QString(64, 'a') << true;
    QTest::newRow("65 characters") << QString(65, 'a') << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("space") << "a b" << false;
    QTest::newRow("quote") << "a'--" << false;
    QTest::newRow("non-ASCII letter") << "ب" << false;
  }

  void requestIds() {
    QFETCH(QString, id);
    QFETCH(bool, valid);
    QCOMPARE(ledger::validRequestId(id), valid);
  }

  void requestAnswerIsKeptOnce() {
    QTemporaryDir dir;
    auto db = openDb(dir);
    QVERIFY(db);
    QVERIFY(!ledger::answered(*db, "P", "r1"));
    QVERIFY(ledger::remember(*db, "P", "r1", {{"status", "ok"}}, 1));
    // A second answer under the same player and request id is refused, and the first one stays
    // stored.
    QVERIFY(!ledger::remember(*db, "P", "r1", {{"status", "other"}}, 2));
    QCOMPARE(ledger::answered(*db, "P", "r1")->value("status").toString(), QString("ok"));
    // The same id under another player finds nothing.
    QVERIFY(!ledger::answered(*db, "Q", "r1"));  // ids belong to one player
  }

  // Real games and daily rewards through the running server leave balanced books; a game recorded again
  // pays nothing more.
  void gamesAndDailyRewardsBalance() {
    TestServer server;
    QVERIFY(server.start());
    TestClient a, b;
    QVERIFY(a.open(server.port()) && b.open(server.port()));
    QVERIFY(!a.hello("g_la", "A").isEmpty() && !b.hello("g_lb", "B").isEmpty());
    // The first claim awards baraa. A second claim straight after awards 0.
    a.send({{"type", "claim_daily"}});
    QVERIFY(a.waitFor("profile_update").value("baraaAwarded").toInt() > 0);
    a.send({{"type", "claim_daily"}});
    QCOMPARE(a.waitFor("profile_update").value("baraaAwarded").toInt(), 0);
    Seat sa, sb;
    QVERIFY(meetFriendly(a, b, sa, sb));
    // A fixed seed makes the played game the same on every run.
    QRandomGenerator rng(7);
    QVERIFY(playToEnd(sa, sb, rng));
    QVERIFY(a.waitFor("profile_update").value("reason").toString() == "match");

    // The game just played is the newest match result.
    const QString gameId =
        server.hub().db().scalar("SELECT game_id FROM match_results ORDER BY finished_at DESC").toString();
    QVERIFY(!gameId.isEmpty());
    const qint64 before = server.hub().players().load(a.publicId)->baraa;
    MatchResult again;
    again.gameId = gameId;
    again.players = {a.publicId, b.publicId};
    again.winner = 1;
    // Recording the same game id again is refused, and A's baraa does not change.
    QVERIFY(!server.hub().players().recordMatch(again, ServerHub::now()));
    QCOMPARE(server.hub().players().load(a.publicId)->baraa, before);
    QCOMPARE(server.ledgerProblems(), QStringList());
  }

  // The operator's command finds a balance changed behind the ledger's back and a game paid to a player
  // who was not in it; a clean database passes.
  void checkCommandFindsTampering() {
    QTemporaryDir dir;
    {
      auto db = openDb(dir);
      QVERIFY(db && addPlayer(*db, "TZ-AAAAAA") && addPlayer(*db, "TZ-BBBBBB"));
      QCOMPARE(bookOne(*db, "TZ-AAAAAA", "baraa", 40, "daily", "d1"), ledger::Booked::ok);
    }
    // Output and errors are merged into one text. -1 is returned if the command does not finish
    // within 30 s.
    const auto run = [&](QString* out) {
      QProcess cmd;
      cmd.setProcessChannelMode(QProcess::MergedChannels);
      cmd.start(TAZRA_SERVER_BIN, {"--check-ledger", "--db", "sqlite:" + dir.filePath("l.sqlite")});
      if (!cmd.waitForFinished(30000)) return -1;
      *out = QString::fromUtf8(cmd.readAll());
      return cmd.exitCode();
    };
    QString out;
    // The untouched database passes with exit code 0.
    QCOMPARE(run(&out), 0);
    QVERIFY2(out.contains("ledger balances"), qPrintable(out));
    {
      auto db = openDb(dir);
      QVERIFY(db);
      // Raises the balance without a ledger row: 40 in the ledger, 45 in the column.
      QVERIFY(db->exec("UPDATE players SET baraa = baraa + 5 WHERE public_id = 'TZ-AAAAAA'"));
      // A properly booked match payment, but for a game with no match result naming this player.
      QCOMPARE(bookOne(*db, "TZ-BBBBBB", "baraa", 30, "match", "gnotplayed"), ledger::Booked::ok);
    }
    // Both problems are reported, and the command exits with 1.
    QCOMPARE(run(&out), 1);
    QVERIFY2(out.contains("TZ-AAAAAA: baraa 45, its ledger sums to 40"), qPrintable(out));
    QVERIFY2(out.contains("TZ-BBBBBB: paid for game 'gnotplayed' without playing in it"), qPrintable(out));
  }
};

// A plain core application runs the tests, with no GUI needed.
QTEST_GUILESS_MAIN(TestLedger)
#include "tst_server_ledger.moc"
