// The hall of fame: the "hall" message read with its type rules (a wrong type anywhere drops the whole
// message), and the screen built from it as the server sends it: which sections show, in which order, the
// place and kind marks, the empty state, and a malformed message that leaves the content alone.
#include <QJsonArray>
#include <QLabel>
#include <QtTest>

#include "elements/gold_text.h"
#include "elements/outside_text.h"
#include "models/hall_of_fame.h"
#include "online_test_support.h"
#include "screens/hall/hall_of_fame_screen.h"
#include "server_db_support.h"
#include "services/app_session.h"
#include "services/identity_service.h"
#include "theme.h"

namespace {

QJsonObject entry(const QString& name, const QString& kind, const QString& champion,
                  const QString& wilaya = {}) {
  QJsonObject o{{"tournamentId", 7},
                {"name", name},
                {"kind", kind},
                {"championName", champion},
                {"finishedAt", qint64(1765000000000)}};
  if (!wilaya.isEmpty()) o.insert("wilayaName", wilaya);
  return o;
}

QJsonObject hallMessage(const QJsonObject& fields) {
  QJsonObject m = fields;
  m.insert("type", "hall");
  return m;
}

// Fills every section once: a national champion, one top champion with 4 titles, and one record in
// each of the state, past-national and recent lists. That is why `reading` expects 4 list records
// and `sections` expects all five parts.
QJsonObject fullHall() {
  return hallMessage(
      {{"nationalChampion", entry("بطولة موريتانيا", "national", "سيدي", "نواكشوط")},
       {"topChampions", QJsonArray{QJsonObject{{"playerId", 0}, {"name", "مريم"}, {"titles", 4}}}},
       {"stateChampions", QJsonArray{entry("تصفيات ولاية أدرار", "state", "أحمد", "أدرار")}},
       {"pastNationals", QJsonArray{entry("بطولة موريتانيا", "national", "خديجة")}},
       {"recent", QJsonArray{entry("بطولة الأسبوع", "weekly", "سالم")}}});
}

// What a reader sees of an outside text: without the isolates around it.
QString plain(const QString& shown) {
  QString s = shown;
  // Removes the Unicode directional isolates U+2066 to U+2069 that wrap outside text so it keeps
  // its own direction inside Arabic lines. Without this, every expected string would have to carry
  // the invisible characters.
  s.remove(QChar(0x2066)).remove(QChar(0x2067)).remove(QChar(0x2068)).remove(QChar(0x2069));
  return s;
}

// The parts of the column that are shown, top to bottom, by name.
QStringList shownParts(const HallOfFameScreen& screen) {
  QList<QWidget*> parts;
  // `isHidden` reads only the widget's own hidden flag, not its parents'. Only direct children of
  // the column are listed, so labels inside a section are never counted, and unnamed children are
  // skipped.
  const QWidget* column = screen.findChild<QWidget*>("hallColumn");
  for (QWidget* w : column->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!w->isHidden() && !w->objectName().isEmpty()) parts << w;
  // Ordering by `y` reflects the laid-out position. A layout pass must run first, which is why
  // callers show the screen and process events before calling this.
  std::sort(parts.begin(), parts.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  QStringList names;
  for (QWidget* w : parts) names << w->objectName();
  return names;
}

// Each row of a section as "mark|name|trailing".
QStringList rowsOf(const HallOfFameScreen& screen, const QString& section) {
  QStringList out;
  const QWidget* part = screen.findChild<QWidget*>(section);
  // A missing section yields an empty list, so a `QCOMPARE` against the expected rows reports the
  // difference instead of stopping on a null widget.
  if (!part) return out;
  QList<QWidget*> rows = part->findChildren<QWidget*>("hallRow");
  // `findChildren` searches recursively. `stable_sort` keeps its order for rows with equal `y`,
  // such as on a screen that was never laid out, as in `kindMarks`, where there is one row.
  std::stable_sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  // The mark is an emoji or a place number and is used as is. The name and trailing labels are
  // outside text, so they go through `plain`.
  for (QWidget* r : rows)
    out << r->findChild<QLabel*>("hallMark")->text() + "|" +
               plain(r->findChild<QLabel*>("hallName")->text()) + "|" +
               plain(r->findChild<QLabel*>("hallTrailing")->text());
  return out;
}

QWidget* shownPage(const HallOfFameScreen& screen) {
  // The pages are checked in this fixed order and the first one visible relative to the screen
  // wins. The result is null when none is visible.
  for (const char* name : {"hallWaiting", "hallEmpty", "hallColumn"}) {
    QWidget* w = screen.findChild<QWidget*>(name);
    if (w && w->isVisibleTo(&screen)) return w;
  }
  return nullptr;
}

}  // namespace

class TstHallOfFame : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { registerTazraFonts(); }

  // Which messages are read and how; a wrong type in any record drops the whole message.
  void reading_data() {
    // `valid` says whether `fromJson` returns a value. The other columns are read only for valid
    // rows. In `records`, the four lists are summed.
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("national");
    QTest::addColumn<int>("records");  // all list entries together
    QTest::addColumn<bool>("empty");

    QTest::newRow("full") << fullHall() << true << true << 4 << false;
    QTest::newRow("nothing") << hallMessage({}) << true << false << 0 << true;
    // A national champion that is not an object counts as absent, not as an error, so the message
    // stays valid and empty.
    QTest::newRow("national champion as a list")
        << hallMessage({{"nationalChampion", QJsonArray{entry("x", "national", "y")}}}) << true << false << 0
        << true;
    // Lists of the wrong JSON type are read as empty lists rather than rejecting the message.
    QTest::newRow("a list of another type counts as empty")
        << hallMessage({{"recent", 5}, {"topChampions", "many"}}) << true << false << 0 << true;
    // Of the four elements only the entry object survives, so `records` is 1 and the hall is not
    // empty.
    QTest::newRow("elements that are not objects are skipped")
        << hallMessage({{"recent", QJsonArray{1, "x", QJsonArray{}, entry("a", "weekly", "b")}}}) << true
        << false << 1 << false;
    // From here on, a field of the wrong scalar type inside a record makes `fromJson` return
    // nothing. Examples are a number for a name, 1.5 for an id, text for titles, and a boolean for
    // kind.
    QTest::newRow("champion name as a number")
        << hallMessage({{"recent", QJsonArray{QJsonObject{{"championName", 12}}}}}) << false << false << 0
        << false;
    QTest::newRow("wilaya name as a number in the national card")
        << hallMessage({{"nationalChampion", QJsonObject{{"wilayaName", 3}}}}) << false << false << 0
        << false;
    QTest::newRow("tournament id with a fraction")
        << hallMessage({{"pastNationals", QJsonArray{QJsonObject{{"tournamentId", 1.5}}}}}) << false << false
        << 0 << false;
    QTest::newRow("titles as text") << hallMessage({{"topChampions", QJsonArray{QJsonObject{
                                                                         {"name", "a"}, {"titles", "3"}}}}})
                                    << false << false << 0 << false;
    QTest::newRow("kind as a boolean")
        << hallMessage({{"stateChampions", QJsonArray{QJsonObject{{"kind", true}}}}}) << false << false << 0
        << false;
  }
  void reading() {
    QFETCH(QJsonObject, message);
    QFETCH(bool, valid);
    const std::optional<HallOfFame> hall = HallOfFame::fromJson(message);
    QCOMPARE(hall.has_value(), valid);
    // Invalid rows carry placeholder values for the remaining columns, so they are never fetched.
    if (!valid) return;
    QFETCH(bool, national);
    QFETCH(int, records);
    QFETCH(bool, empty);
    QCOMPARE(hall->nationalChampion.has_value(), national);
    QCOMPARE(int(hall->topChampions.size() + hall->stateChampions.size() + hall->pastNationals.size() +
                 hall->recent.size()),
             records);
    QCOMPARE(hall->isEmpty(), empty);
  }

  // Empty records take every default. Champion and top-champion names become the placeholder ؟,
  // kind becomes weekly, the tournament name is empty, there is no wilaya, and titles is 0.
  void defaults() {
    const auto hall = HallOfFame::fromJson(
        hallMessage({{"recent", QJsonArray{QJsonObject{}}}, {"topChampions", QJsonArray{QJsonObject{}}}}));
    QVERIFY(hall);
    QCOMPARE(hall->recent.at(0).championName, QStringLiteral("؟"));
    QCOMPARE(hall->recent.at(0).kind, QStringLiteral("weekly"));
    QCOMPARE(hall->recent.at(0).name, QString());
    QVERIFY(!hall->recent.at(0).wilayaName);
    QCOMPARE(hall->topChampions.at(0).name, QStringLiteral("؟"));
    QCOMPARE(hall->topChampions.at(0).titles, 0);
  }

  void kindMarks_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mark");
    QTest::newRow("national") << "national"
                              << "🇲🇷";
    QTest::newRow("state") << "state"
                           << "🏳";
    QTest::newRow("player") << "player"
                            << "👥";
    QTest::newRow("weekly") << "weekly"
                            << "⚔";
    // An unknown kind such as monthly falls back to the weekly mark.
    QTest::newRow("a kind we do not know") << "monthly"
                                           << "⚔";
  }
  void kindMarks() {
    QFETCH(QString, kind);
    QFETCH(QString, mark);
    // The screen has no connection here, so each test feeds it messages directly through
    // `handleMessage`.
    HallOfFameScreen screen(nullptr);
    screen.handleMessage(hallMessage({{"recent", QJsonArray{entry("بطولة", kind, "سالم")}}}));
    screen.resize(460, 700);
    // Rows of the recent list read mark, champion name, then tournament name.
    QCOMPARE(rowsOf(screen, "hallRecent"), QStringList{mark + "|سالم|بطولة"});
  }

  // Only the parts with content, in their order.
  void sections_data() {
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QStringList>("parts");
    // The expected order is national, top, states, past nationals, recent.
    QTest::newRow("everything") << fullHall()
                                << QStringList{"hallNational", "hallTop", "hallStates", "hallPastNationals",
                                               "hallRecent"};
    QTest::newRow("only recent") << hallMessage({{"recent", QJsonArray{entry("a", "weekly", "b")}}})
                                 << QStringList{"hallRecent"};
    // The national champion given as a list is dropped, so only the states part shows.
    QTest::newRow("national champion as a list, and a state champion")
        << hallMessage({{"nationalChampion", QJsonArray{entry("a", "national", "b")}},
                        {"stateChampions", QJsonArray{entry("a", "state", "b", "أدرار")}}})
        << QStringList{"hallStates"};
  }
  void sections() {
    QFETCH(QJsonObject, message);
    QFETCH(QStringList, parts);
    HallOfFameScreen screen(nullptr);
    // The screen is shown and events are processed so the layout gives the parts the `y` positions
    // `shownParts` sorts on.
    screen.resize(900, 1400);
    screen.show();
    screen.handleMessage(message);
    QCoreApplication::processEvents();
    QCOMPARE(shownParts(screen), parts);
  }

  void rows() {
    HallOfFameScreen screen(nullptr);
    QJsonArray top;
    for (int i = 0; i < 5; ++i)
      top.append(QJsonObject{{"name", QString("P%1").arg(i + 1)}, {"titles", 9 - i}});
    QJsonObject noChampion = entry("بطولة الأسبوع", "weekly", "");
    // Dropping the key shows that a missing champion is shown as the placeholder ؟.
    noChampion.remove("championName");
    screen.handleMessage(hallMessage(
        {{"topChampions", top},
         {"stateChampions", QJsonArray{entry("a", "state", "أحمد", "أدرار"), entry("b", "state", "علي")}},
         {"recent", QJsonArray{noChampion}}}));
    screen.resize(460, 900);
    screen.show();
    QCoreApplication::processEvents();
    QCOMPARE(rowsOf(screen, "hallTop"), (QStringList{"🥇|P1|9 لقب", "🥈|P2|8 لقب",
                                                     "🥉|P3|7 لقب", "4|P4|6 لقب", "5|P5|5 لقب"}));
    // A flag icon stands before the wilayas' champions; no wilaya leaves the end empty.
    const QStringList states = rowsOf(screen, "hallStates");
    QCOMPARE(states.size(), 2);
    // Only the name and wilaya ends are compared, leaving the flag mark before them unchecked.
    QVERIFY(states.at(0).endsWith("|أحمد|أدرار"));
    QVERIFY(states.at(1).endsWith("|علي|"));
    QCOMPARE(rowsOf(screen, "hallRecent"), QStringList{"⚔|؟|بطولة الأسبوع"});
  }

  void nationalCard() {
    HallOfFameScreen screen(nullptr);
    screen.handleMessage(fullHall());
    QCOMPARE(plain(screen.findChild<QLabel*>("hallNationalName")->text()), QStringLiteral("سيدي"));
    QCOMPARE(plain(screen.findChild<QLabel*>("hallNationalWilaya")->text()), QStringLiteral("ولاية نواكشوط"));
    QCOMPARE(plain(screen.findChild<QLabel*>("hallNationalTournament")->text()),
             QStringLiteral("بطولة موريتانيا"));
    // An empty wilaya leaves its line out.
    screen.handleMessage(hallMessage({{"nationalChampion", entry("ب", "national", "س", "")}}));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Flushing deferred deletes makes widgets queued with `deleteLater` go away. Without it, the
    // previous card's wilaya label could still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!screen.findChild<QLabel*>("hallNationalWilaya"));
  }

  // The progress indicator until the first hall, the empty state for an empty one, and a malformed
  // message that changes nothing.
  void states() {
    // The sequence is: waiting before any hall, then empty for a hall whose only element is
    // skipped, then the column for a full hall.
    HallOfFameScreen screen(nullptr);
    screen.resize(900, 600);
    screen.show();
    QCOMPARE(shownPage(screen)->objectName(), QStringLiteral("hallWaiting"));
    screen.handleMessage(hallMessage({{"recent", QJsonArray{"not an object"}}}));
    QCOMPARE(shownPage(screen)->objectName(), QStringLiteral("hallEmpty"));
    QCOMPARE(screen.findChild<GoldText*>("hallEmptyHeading")->text(), QStringLiteral("لا أبطال بعد"));
    screen.handleMessage(fullHall());
    QCOMPARE(shownPage(screen)->objectName(), QStringLiteral("hallColumn"));
    // An invalid hall and a message of another type both leave the shown page and the stored hall
    // untouched. The recent champion is still the one from `fullHall`.
    screen.handleMessage(hallMessage({{"recent", QJsonArray{QJsonObject{{"name", 5}}}}}));
    screen.handleMessage(QJsonObject{{"type", "center"}});
    QCOMPARE(shownPage(screen)->objectName(), QStringLiteral("hallColumn"));
    QCOMPARE(screen.hall()->recent.at(0).championName, QStringLiteral("سالم"));
    QCoreApplication::processEvents();
    // After layout, all five sections of `fullHall` are still shown.
    QCOMPARE(shownParts(screen).size(), 5);
  }

  // The hall as the real server compiles it from finished tournaments: a player's two titles, one of them a
  // wilaya's qualifier, reach the screen over the game's connection.
  void fromTheRealServer() {
    QTemporaryDir dir;
    online_test::TlsFixture tls;
    QVERIFY(tls.make());
    // Both preference files live in the temporary directory, so the test writes nothing outside
    // it. The stored name Champion is what the rows show later.
    PreferenceStore::setShared(PreferenceStore::file(dir.filePath("shared.ini")));
    const PreferenceStore store = PreferenceStore::file(dir.filePath("player.ini"));
    store.write({{prefkeys::kName, QVariant("Champion")}, {QStringLiteral("tazra_entered"), QVariant(true)}});
    online_test::RealServer server(tls);
    QVERIFY2(server.start(), qPrintable(server.error()));
    // Each session trusts the fixture's certificate and waits ten minutes (600000 ms) before
    // reconnecting, so no reconnect happens during the test. It returns null if startup or the
    // public id does not arrive within 15 seconds.
    const auto session = [&] {
      auto s = std::make_unique<AppSession>(IdentityService(store));
      s->online().setServerHost(server.host());
      s->online().addCaCertificates({tls.cert});
      s->setReconnectDelays(600000, 600000);
      bool started = false;
      s->start([&] { started = true; });
      const bool ok = QTest::qWaitFor([&] { return started && !s->profile().publicId().isEmpty(); }, 15000);
      return ok ? std::move(s) : nullptr;
    };
    QString publicId;
    {
      auto first = session();
      QVERIFY(first);
      publicId = first->profile().publicId();
      // A new server's hall is empty.
      HallOfFameScreen screen(&first->online());
      QVERIFY(QTest::qWaitFor([&] { return screen.hall().has_value(); }, 15000));
      QVERIFY(screen.hall()->isEmpty());
    }
    // The port is kept so the restarted server is reached at the same address.
    const quint16 port = server.port();
    server.stop();
    // `%3` is the finish time, `%4` the champion's public id and `%5` the wilaya code. `runSql`
    // returning an empty string means both inserts succeeded.
    const QString insert = QStringLiteral(
        "INSERT INTO tournaments (name, kind, status, capacity, starts_at, finished_at, champion, wilaya,"
        " created_at) VALUES ('%1', '%2', 'finished', 16, 1000, %3, '%4', '%5', 1000)");
    QCOMPARE(runSql(server.dbPath(), {insert.arg("بطولة الأسبوع", "weekly", "2000", publicId, ""),
                                      insert.arg("تصفيات ولاية أدرار", "state", "3000", publicId, "adr")}),
             QString());
    QVERIFY2(server.start(port), qPrintable(server.error()));
    auto second = session();
    QVERIFY(second);
    HallOfFameScreen screen(&second->online());
    screen.resize(460, 900);
    screen.show();
    QVERIFY(QTest::qWaitFor([&] { return screen.hall().has_value(); }, 15000));
    QCoreApplication::processEvents();
    // With one player holding two titles, the top, states and recent parts show. No national
    // champion and no past nationals were inserted.
    QCOMPARE(shownParts(screen), (QStringList{"hallTop", "hallStates", "hallRecent"}));
    QCOMPARE(rowsOf(screen, "hallTop"), QStringList{"🥇|Champion|2 لقب"});
    // The state qualifier finished at 3000 and the weekly at 2000, so recent lists the later one
    // first.
    QCOMPARE(rowsOf(screen, "hallRecent"),
             (QStringList{"🏳|Champion|تصفيات ولاية أدرار", "⚔|Champion|بطولة الأسبوع"}));
  }
};

QTEST_MAIN(TstHallOfFame)
#include "tst_hall_of_fame.moc"
