// The hall of fame and the profile's honours, compiled by the real server from finished tournaments
// written straight into its database.
#include <QtTest>

#include "pg_cluster.h"
#include "server_fixture.h"
#include "tournament_support.h"
#include "tournaments/hall.h"

// Each test runs against a fresh server from init(), which cleanup() destroys. Tournaments are
// written straight into its database with SQL, and the hall is read back through "get_hall"
// messages on a client connection.
class TstServerHall : public QObject {
  Q_OBJECT

  std::unique_ptr<TestServer> _server;
  // Guest counter that keeps guest ids unique within the process. newChampionShowsAtOnce reuses
  // its current value to say hello again as the player created last.
  int _guest = 0;
  // Started once in initTestCase. If it fails, _pgUp stays false, _pgWhy holds the reason, and the
  // postgres data row is skipped instead of failing.
  PgCluster _pg;
  bool _pgUp = false;
  QString _pgWhy;

  // Returns null if the socket does not open or the welcome carries no publicId. The wilaya is
  // sent only when given, so a player can name none.
  std::unique_ptr<TestClient> player(const QString& name, const QString& wilaya = {}) {
    auto c = std::make_unique<TestClient>();
    if (!c->open(_server->port())) return nullptr;
    QJsonObject extra;
    if (!wilaya.isEmpty()) extra["wilaya"] = wilaya;
    c->hello(QString("g_hall_%1_%2").arg(QCoreApplication::applicationPid()).arg(++_guest), name, extra);
    return c->publicId.isEmpty() ? nullptr : std::move(c);
  }

  // Inserts with capacity 16, starts_at 1 and created_at 1, and takes MAX(id) as the new row's id.
  // A failed insert returns 0, which QVERIFY reads as false.
  qint64 tournament(const QString& name, const QString& kind, const QString& champion, qint64 finishedAt,
                    const QString& wilaya = {}, const QString& status = "finished",
                    const QString& visibility = "public") {
    QSqlQuery q;
    if (!_server->hub().db().exec(
            "INSERT INTO tournaments (name, kind, status, capacity, starts_at, finished_at, champion, wilaya,"
            " visibility, created_at) VALUES (?, ?, ?, 16, 1, ?, ?, ?, ?, 1)",
            {name, kind, status, finishedAt, champion, wilaya, visibility}))
      return 0;
    return _server->hub().db().scalar("SELECT MAX(id) FROM tournaments").toLongLong();
  }

  static QJsonObject hall(TestClient& c) {
    // Cleared first so waitFor cannot match a "hall" message left over from an earlier request.
    c.clear();
    c.send({{"type", "get_hall"}});
    return c.waitFor("hall");
  }
  static QJsonObject honors(TestClient& c) {
    // Profiles pushed after earlier games are dropped: whatever the server sent before this hall is in.
    hall(c);
    // Cleared again after the hall reply, so the profile awaited is the answer to this request.
    c.clear();
    c.send({{"type", "get_profile"}});
    return c.waitFor("profile")["honors"].toObject();
  }
  // "championName" of each entry, in order.
  static QStringList champions(const QJsonValue& list) {
    QStringList out;
    for (const QJsonValue& v : list.toArray()) out << v["championName"].toString();
    return out;
  }

 private slots:
  void initTestCase() {
    // Certificates must be ready for every test. PostgreSQL failing to start is recorded here, not
    // fatal.
    QVERIFY(TestPki::instance().ok);
    _pgUp = _pg.start(&_pgWhy);
  }
  void init() {
    _server = std::make_unique<TestServer>();
    QVERIFY(_server->start());
  }
  void cleanup() { _server.reset(); }

  // Two tournaments are written, but neither is finished: one has finishedAt 0 and status
  // "running", the other is "cancelled".
  void emptyHall() {
    auto a = player("Lone", "nkc");
    QVERIFY(a);
    // Unfinished and cancelled tournaments honour nobody.
    QVERIFY(tournament("Running", "weekly", a->publicId, 0, {}, "running"));
    QVERIFY(tournament("Off", "weekly", a->publicId, 5, {}, "cancelled"));
    const QJsonObject h = hall(*a);
    QVERIFY(!h.contains("nationalChampion"));
    // All four lists must be present as empty arrays, not left out.
    for (const char* key : {"topChampions", "stateChampions", "pastNationals", "recent"}) {
      QVERIFY2(h[key].isArray(), key);
      QVERIFY2(h[key].toArray().isEmpty(), key);
    }
    const QJsonObject o = honors(*a);
    // The defaults (-1, true) are the opposite of the expected values, so a missing key fails
    // instead of passing by accident.
    QCOMPARE(o["tournamentTitles"].toInt(-1), 0);
    QCOMPARE(o["nationalChampion"].toBool(true), false);
    QCOMPARE(o["stateChampion"].toBool(true), false);
    // Even with no titles, the profile turns the code "nkc" into the wilaya's display name.
    QCOMPARE(o["wilayaName"].toString(), QString("نواكشوط"));
  }

  void sectionsAndOrder_data() {
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgres") << "postgres";
  }
  void sectionsAndOrder() {
    QFETCH(QString, backend);
    if (backend == "postgres") {
      if (!_pgUp) QSKIP(qPrintable("PostgreSQL unavailable: " + _pgWhy));
      // Assigning a new server destroys the SQLite one made by init(), so this row runs entirely
      // on a new PostgreSQL database.
      _server = std::make_unique<TestServer>(_pg.newDatabase("tazra_hall"));
      QVERIFY(_server->start());
    }
    // Cheikh names no wilaya, which stateChampions checks further down.
    auto a = player("Amina", "nkc"), b = player("Bilal", "adr"), c = player("Cheikh");
    QVERIFY(a && b && c);
    const QString A = a->publicId, B = b->publicId, C = c->publicId;
    // Two nationals: n2 finishes later (5000 against 1000), so it becomes the current national
    // champion and n1 goes to pastNationals.
    const qint64 n1 = tournament("National 1", "national", A, 1000);
    const qint64 n2 = tournament("National 2", "national", B, 5000);
    QVERIFY(n1 && n2);
    // Nouakchott has two qualifiers. Cheikh's at 3000 is later than Amina's at 2000, so the
    // wilaya's title is Cheikh's.
    QVERIFY(tournament("Q nkc old", "state", A, 2000, "nkc"));
    QVERIFY(tournament("Q nkc new", "state", C, 3000, "nkc"));
    QVERIFY(tournament("Q adr", "state", B, 2500, "adr"));
    QVERIFY(tournament("Weekly", "weekly", A, 4000));
    // A private tournament finishes last, at 6000. It counts towards titles but must stay out of
    // "recent".
    QVERIFY(tournament("Private", "player", C, 6000, {}, "finished", "private"));

    const QJsonObject h = hall(*a);
    const QJsonObject national = h["nationalChampion"].toObject();
    QCOMPARE(national["tournamentId"].toInteger(), n2);
    QCOMPARE(national["name"].toString(), QString("National 2"));
    QCOMPARE(national["kind"].toString(), QString("national"));
    QCOMPARE(national["championName"].toString(), QString("Bilal"));
    QCOMPARE(national["wilayaName"].toString(), QString("أدرار"));  // the champion's wilaya
    QCOMPARE(national["finishedAt"].toInteger(), 5000);

    QCOMPARE(champions(h["pastNationals"]), QStringList{"Amina"});
    QCOMPARE(h["pastNationals"][0]["tournamentId"].toInteger(), n1);

    // One per wilaya, the latest qualifier, in the wilayas' order; the wilaya is the qualifier's even for a
    // champion who names none.
    const QJsonArray states = h["stateChampions"].toArray();
    // nkc comes before adr. Cheikh's entry carries nkc from the qualifier even though his own
    // wilaya is empty.
    QCOMPARE(champions(states), (QStringList{"Cheikh", "Bilal"}));
    QCOMPARE(states[0]["wilayaName"].toString(), QString("نواكشوط"));
    QCOMPARE(states[0]["name"].toString(), QString("Q nkc new"));
    QCOMPARE(states[0]["kind"].toString(), QString("state"));
    QCOMPARE(states[1]["wilayaName"].toString(), QString("أدرار"));

    // Titles of every finished tournament, the private one too; equal counts: who got there first.
    const QJsonArray top = h["topChampions"].toArray();
    QCOMPARE(top.size(), 3);
    // Amina holds National 1, Q nkc old and Weekly, which makes 3. Bilal holds National 2 and Q
    // adr, which makes 2. Cheikh holds Q nkc new and Private, which also makes 2. Bilal reached
    // his second title at 5000 and Cheikh at 6000, so Bilal ranks above Cheikh.
    QCOMPARE(top[0].toObject(), (QJsonObject{{"playerId", 0}, {"name", "Amina"}, {"titles", 3}}));
    QCOMPARE(top[1].toObject(), (QJsonObject{{"playerId", 0}, {"name", "Bilal"}, {"titles", 2}}));
    QCOMPARE(top[2].toObject(), (QJsonObject{{"playerId", 0}, {"name", "Cheikh"}, {"titles", 2}}));

    // Newest first; a private tournament is not shown to everyone.
    QStringList recent;
    for (const QJsonValue& v : h["recent"].toArray()) recent << v["name"].toString();
    // finishedAt descending: 5000, 4000, 3000, 2500, 2000, 1000. The private tournament at 6000 is
    // absent.
    QCOMPARE(recent, (QStringList{"National 2", "Weekly", "Q nkc new", "Q adr", "Q nkc old", "National 1"}));
    QCOMPARE(h["recent"][1]["wilayaName"].toString(), QString("نواكشوط"));  // Amina's wilaya

    // Each toBool default is the negation of the expected value, so an absent key fails whichever
    // value is expected.
    auto check = [this](TestClient& p, int titles, bool nationalTitle, bool stateTitle) {
      const QJsonObject o = honors(p);
      QCOMPARE(o["tournamentTitles"].toInt(-1), titles);
      QCOMPARE(o["nationalChampion"].toBool(!nationalTitle), nationalTitle);
      QCOMPARE(o["stateChampion"].toBool(!stateTitle), stateTitle);
    };
    check(*a, 3, false, false);  // lost Nouakchott's title to a later qualifier
    // Bilal won the latest national (5000) and the only adr qualifier.
    check(*b, 2, true, true);
    // Cheikh holds the later nkc qualifier but no national.
    check(*c, 2, false, true);
  }

  // A tournament that finishes shows at once, though the hall was compiled a moment ago.
  void newChampionShowsAtOnce() {
    auto a = player("First"), b = player("Second");
    QVERIFY(a && b);
    QVERIFY(tournament("One", "weekly", a->publicId, 1000));
    QCOMPARE(champions(hall(*a)["recent"]), QStringList{"First"});
    // Inserted after the previous hall request, yet it must appear in the next one.
    QVERIFY(tournament("Two", "player", b->publicId, 2000));
    QCOMPARE(champions(hall(*a)["recent"]), (QStringList{"Second", "First"}));
    QCOMPARE(honors(*b)["tournamentTitles"].toInt(), 1);
    // A new name shows once the hall is compiled again.
    b->hello(QString("g_hall_%1_%2").arg(QCoreApplication::applicationPid()).arg(_guest), "Renamed");
    // Forces the hall to be compiled again. The rename is checked only after this call.
    _server->hub().hall().invalidate();
    QCOMPARE(champions(hall(*a)["recent"]), (QStringList{"Renamed", "First"}));
  }

  // The lists stop at ten; a champion without a player row has no name (the client shows its placeholder).
  void listsStopAtTen() {
    auto a = player("Watcher");
    QVERIFY(a);
    // Champions "ghostN" have no player row. They finish at 100, 200, …, 1200, one title each.
    for (int i = 1; i <= 12; ++i)
      QVERIFY(tournament(QString("N%1").arg(i), "national", QString("ghost%1").arg(i), i * 100));
    const QJsonObject h = hall(*a);
    // N12 finished last (1200), so it is the current national.
    QCOMPARE(h["nationalChampion"]["name"].toString(), QString("N12"));
    QVERIFY(!h["nationalChampion"].toObject().contains("championName"));
    const QJsonArray past = h["pastNationals"].toArray(), top = h["topChampions"].toArray();
    QCOMPARE(past.size(), 10);
    // pastNationals runs newest first and excludes the current one: N11 down to N2 makes ten, and
    // N1 falls off.
    QCOMPARE(past.first()["name"].toString(), QString("N11"));
    QCOMPARE(past.last()["name"].toString(), QString("N2"));
    QCOMPARE(h["recent"].toArray().size(), 10);
    QCOMPARE(top.size(), 10);
    // Twelve champions with one title each, cut to ten. The entry carries no name because there is
    // no player row.
    QCOMPARE(top[0]["titles"].toInt(), 1);
    QVERIFY(!top[0].toObject().contains("name"));
  }

  // A national championship fed by two qualifiers, every game played with real moves by the running
  // server: the hall and the honours show what the runtime finished.
  void afterAPlayedChampionship() {
    TournamentPlayers t;
    t.server = _server.get();
    TestClient *a = t.player("Aicha"), *b = t.player("Brahim"), *c = t.player("Coumba"), *d = t.player("Dah");
    QVERIFY(a && b && c && d);
    // Wilayas are set directly in the database: Aicha and Brahim in nkc, Coumba and Dah in adr.
    for (auto [p, w] : {std::pair{a, "nkc"}, {b, "nkc"}, {c, "adr"}, {d, "adr"}})
      QVERIFY(t.db().exec("UPDATE players SET wilaya = ? WHERE public_id = ?", {w, p->publicId}));
    const qint64 national =
        t.tournament("upcoming", 16, {{"kind", "national"}, {"name", QString("بطولة موريتانيا")}});
    const qint64 q1 =
        t.tournament("registering", 16,
                     {{"kind", "state"}, {"wilaya", "nkc"}, {"parent_id", national}, {"name", "Q nkc"}});
    const qint64 q2 =
        t.tournament("registering", 16,
                     {{"kind", "state"}, {"wilaya", "adr"}, {"parent_id", national}, {"name", "Q adr"}});
    QVERIFY(national && q1 && q2);
    QCOMPARE(t.join(a, q1), QString("ok"));
    QCOMPARE(t.join(b, q1), QString("ok"));
    QCOMPARE(t.join(c, q2), QString("ok"));
    QCOMPARE(t.join(d, q2), QString("ok"));
    // Builds a game decider that returns the chosen champion whichever seat it plays, so every
    // result is fixed in advance.
    const auto wins = [](TestClient* champion) {
      return [champion](TestClient* x, TestClient* y, const QString&) { return x == champion ? x : y; };
    };
    QVERIFY(t.startNow(q1));
    QVERIFY(t.playOut(q1, {a, b}, wins(a), 3));
    QVERIFY(t.startNow(q2));
    QVERIFY(t.playOut(q2, {c, d}, wins(c), 3));
    QVERIFY(t.startNow(national));
    // The national is played between the two qualifier winners, and Coumba (adr) beats Aicha.
    QVERIFY(t.playOut(national, {a, c}, wins(c), 3));

    const QJsonObject h = hall(*b);
    QCOMPARE(h["nationalChampion"]["tournamentId"].toInteger(), national);
    QCOMPARE(h["nationalChampion"]["championName"].toString(), QString("Coumba"));
    QCOMPARE(h["nationalChampion"]["wilayaName"].toString(), QString("أدرار"));
    QCOMPARE(champions(h["stateChampions"]), (QStringList{"Aicha", "Coumba"}));
    QCOMPARE(h["topChampions"].toArray().size(), 2);
    // Coumba holds Q adr and the national, which makes 2. Aicha holds only Q nkc. The losers
    // Brahim and Dah are absent, leaving two entries.
    QCOMPARE(h["topChampions"][0].toObject(),
             (QJsonObject{{"playerId", 0}, {"name", "Coumba"}, {"titles", 2}}));
    QCOMPARE(h["topChampions"][1].toObject(),
             (QJsonObject{{"playerId", 0}, {"name", "Aicha"}, {"titles", 1}}));
    QStringList recent;
    for (const QJsonValue& v : h["recent"].toArray()) recent << v["name"].toString();
    // Newest first: the national was played last, after Q adr, which was played after Q nkc.
    QCOMPARE(recent, (QStringList{"بطولة موريتانيا", "Q adr", "Q nkc"}));
    // The only national is the current one, so there is no past national.
    QVERIFY(h["pastNationals"].toArray().isEmpty());

    const QJsonObject hc = honors(*c), ha = honors(*a), hb = honors(*b);
    QCOMPARE(hc["tournamentTitles"].toInt(), 2);
    QCOMPARE(hc["nationalChampion"].toBool(), true);
    QCOMPARE(hc["stateChampion"].toBool(), true);
    QCOMPARE(hc["wilayaName"].toString(), QString("أدرار"));
    QCOMPARE(ha["tournamentTitles"].toInt(), 1);
    QCOMPARE(ha["nationalChampion"].toBool(), false);
    QCOMPARE(ha["stateChampion"].toBool(), true);
    // Brahim lost the nkc qualifier and so holds nothing.
    QCOMPARE(hb["tournamentTitles"].toInt(), 0);
    QCOMPARE(hb["stateChampion"].toBool(), false);
  }
};

// A plain core application runs the tests, with no GUI needed.
QTEST_GUILESS_MAIN(TstServerHall)
#include "tst_server_hall.moc"
