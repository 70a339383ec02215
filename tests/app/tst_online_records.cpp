// The history requests of the connection against a real tazra_server on loopback: two players finish
// friendly games (a move each, then a resignation), and the one asking reads its games page by page and a
// record that replays through the rules, each through its own signal.
#include <QSignalSpy>
#include <QtTest>

#include "game_controller.h"
#include "move_generator.h"
#include "online_test_support.h"
#include "services/app_session.h"
#include "services/identity_service.h"

using namespace online_test;

// Registering the list type lets the spy's QVariant arguments be read back with
// value<QList<GameSummary>>(); initTestCase also registers it at run time.
Q_DECLARE_METATYPE(QList<GameSummary>)

namespace {

// Upper bound in milliseconds for each wait on the server: sessions starting, messages arriving
// and the history signals.
constexpr int kWait = 15000;

// Records every message a session emits from construction on. The connection is cut in the
// destructor because the lambda captures this and would otherwise write into a dead Inbox.
struct Inbox {
  QList<QJsonObject> seen;
  QMetaObject::Connection link;
  explicit Inbox(AppSession& s) {
    link = QObject::connect(&s.online(), &OnlineService::messages, &s.online(),
                            [this](const QJsonObject& m) { seen.append(m); });
  }
  ~Inbox() { QObject::disconnect(link); }
  // Scans only entries from index `from` onward, so a caller can pass the size it saw before
  // sending and skip older messages of the same type. Returns an empty object if nothing matches
  // within kWait.
  QJsonObject waitFor(const QString& type, int from) const {
    QJsonObject found;
    QTest::qWaitFor(
        [&] {
          for (int i = from; i < seen.size(); ++i)
            if (seen.at(i).value("type").toString() == type) return found = seen.at(i), true;
          return false;
        },
        kWait);
    return found;
  }
};

}  // namespace

class TstOnlineRecords : public QObject {
  Q_OBJECT
  TlsFixture _tls;
  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<RealServer> _server;
  int _stores = 0;

  // Each player gets its own preference file (p1.ini, p2.ini, ...) with the name and the entered
  // flag already set. The reconnect delays are ten minutes, so no automatic reconnect happens
  // during the test. Returns null unless start finishes and a public id arrives within kWait.
  std::unique_ptr<AppSession> player(const QString& name) {
    const PreferenceStore store = PreferenceStore::file(_dir->filePath(QString("p%1.ini").arg(++_stores)));
    store.write({{prefkeys::kName, QVariant(name)}, {QStringLiteral("tazra_entered"), QVariant(true)}});
    auto s = std::make_unique<AppSession>(IdentityService(store));
    s->online().setServerHost(_server->host());
    s->online().addCaCertificates({_tls.cert});
    s->setReconnectDelays(600000, 600000);
    bool done = false;
    s->start([&] { done = true; });
    if (!QTest::qWaitFor([&] { return done && !s->profile().publicId().isEmpty(); }, kWait)) return nullptr;
    return s;
  }

  // A friendly game: a move each, then `loser` resigns. The game id, or empty.
  static QString finishedGame(AppSession& a, AppSession& b, AppSession& loser) {
    // Both inboxes exist before either player queues, so neither match_found can slip past them.
    Inbox ia(a), ib(b);
    a.online().queueRandom(false);
    b.online().queueRandom(false);
    const QJsonObject found = ia.waitFor("match_found", 0);
    if (found.isEmpty() || ib.waitFor("match_found", 0).isEmpty()) return {};
    const int aSide = found.value("yourPlayer").toInt();
    GameController game;
    game.reset();
    // Sides are 1 and 2, so 3 - aSide is the other side: if A holds side 1 and does not start,
    // side 2 moves first.
    game.state.currentPlayer = found.value("youStart").toBool() ? aSide : 3 - aSide;
    for (int ply = 0; ply < 2; ++ply) {
      const std::vector<Move> moves = MoveGenerator::allLegalMoves(game.state, game.state.currentPlayer);
      // Taken before sending, so the wait below matches this ply's move_applied and not the
      // previous one.
      const int from = int(ia.seen.size());
      (game.state.currentPlayer == aSide ? a : b).online().sendMove(moves.front());
      // Mirrors the move locally, so the next ply's legal moves come from the same position the
      // server holds.
      game.playFullMove(moves.front());
      if (ia.waitFor("move_applied", from).isEmpty()) return {};
    }
    loser.online().resign();
    const QJsonObject over = ia.waitFor("game_over", 0);
    // Waits for both game_over messages and both profile updates, so the next game or request only
    // begins after the server has finished with this one.
    if (ib.waitFor("game_over", 0).isEmpty() || ia.waitFor("profile", 0).isEmpty() ||
        ib.waitFor("profile", 0).isEmpty())
      return {};
    return over.value("gameId").toString();
  }

 private slots:
  void initTestCase() {
    qRegisterMetaType<QList<GameSummary>>();
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setShared(PreferenceStore::file(_dir->filePath("shared.ini")));
    _server = std::make_unique<RealServer>(_tls);
    QVERIFY2(_server->start(), qPrintable(_server->error()));
  }

  // The second game is the newer one, so with a page size of 1 it comes first, and the cursor then
  // leads to the first game.
  void gamesAndRecordsArriveThroughTheirSignals() {
    auto a = player("Amina"), b = player("Bilal");
    QVERIFY(a && b);
    const QString first = finishedGame(*a, *b, *b);
    const QString second = finishedGame(*a, *b, *a);
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    QSignalSpy listed(&a->online(), &OnlineService::gamesListed);
    // An empty cursor asks for the first page, with at most one game in it.
    a->online().getGames(QString(), 1);
    QVERIFY(listed.wait(kWait));
    auto games = listed.takeFirst();
    auto page = games.at(0).value<QList<GameSummary>>();
    QCOMPARE(page.size(), 1);
    QCOMPARE(page[0].id, second);
    QCOMPARE(page[0].player1Id == a->profile().publicId() || page[0].player2Id == a->profile().publicId(),
             true);
    // The signal's second argument is the cursor for the next page; it must not be empty while an
    // older game remains.
    const QString next = games.at(1).toString();
    QVERIFY(!next.isEmpty());
    a->online().getGames(next, 1);
    QVERIFY(listed.wait(kWait));
    page = listed.takeFirst().at(0).value<QList<GameSummary>>();
    QCOMPARE(page.size(), 1);
    QCOMPARE(page[0].id, first);
    // B resigned the first game: A's side won it.
    QCOMPARE(page[0].winner, page[0].player1Id == a->profile().publicId() ? 1 : 2);

    QSignalSpy records(&a->online(), &OnlineService::gameRecordReceived);
    a->online().getGameRecord(first);
    QVERIFY(records.wait(kWait));
    auto got = records.takeFirst();
    QCOMPARE(got.at(0).toString(), first);
    // Arguments are the requested id, a status word and the record text.
    QCOMPARE(got.at(1).toString(), QString("ok"));
    QString error;
    const auto rec = GameRecord::fromText(got.at(2).toString(), &error);
    QVERIFY2(rec, qPrintable(error));
    QCOMPARE(rec->id, first);
    // The record's last round ends with the reason the game ended, which is the resignation.
    QCOMPARE(rec->rounds.back().reason, QString("resign"));

    // An id the server does not know comes back through the same signal with not_found and an
    // empty text.
    a->online().getGameRecord("gunknown");
    QVERIFY(records.wait(kWait));
    got = records.takeFirst();
    QCOMPARE(got.at(0).toString(), QString("gunknown"));
    QCOMPARE(got.at(1).toString(), QString("not_found"));
    QCOMPARE(got.at(2).toString(), QString());
  }
};

QTEST_MAIN(TstOnlineRecords)
#include "tst_online_records.moc"
