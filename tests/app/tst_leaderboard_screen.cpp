// The leaderboard against a real tazra_server on loopback, with a handful of players placed by ranked games
// won by resignation after a move each: the three scopes, the player's own row and standing, late answers of
// a scope already left, and opening it from the lobby's links. Malformed entries are fed to the screen
// directly, since the real server never sends them.
#include <QJsonArray>
#include <QLabel>
#include <QtTest>

#include "app.h"
#include "game_controller.h"
#include "move_generator.h"
#include "navigator.h"
#include "online_test_support.h"
#include "screens/leaderboard/leaderboard_screen.h"
#include "screens/lobby/lobby_links.h"
#include "services/app_session.h"
#include "services/identity_service.h"
#include "theme.h"

using namespace online_test;

namespace {

constexpr int kWait = 15000;

// Every message a session received, for waiting on one of a kind.
struct Inbox {
  QList<QJsonObject> seen;
  QMetaObject::Connection link;
  explicit Inbox(AppSession& s) {
    link = QObject::connect(&s.online(), &OnlineService::messages, &s.online(),
                            [this](const QJsonObject& m) { seen.append(m); });
  }
  ~Inbox() { QObject::disconnect(link); }
  bool waitFor(const QString& type, int from) const {
    return QTest::qWaitFor(
        [&] {
          for (int i = from; i < seen.size(); ++i)
            if (seen.at(i).value("type").toString() == type) return true;
          return false;
        },
        kWait);
  }
};

// The rows on screen, in order.
QList<QWidget*> rows(const LeaderboardScreen& screen) {
  QList<QWidget*> out;
  for (QWidget* w : screen.findChildren<QWidget*>(QStringLiteral("leaderboardRow")))
    if (!w->isHidden()) out.append(w);
  std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  return out;
}

QString shownText(const QWidget* parent, const QString& name) {
  const auto* label = parent->findChild<QLabel*>(name);
  return label ? label->text() : QString();
}

QStringList idsOf(const QList<LeaderboardEntry>& entries) {
  QStringList ids;
  for (const LeaderboardEntry& e : entries) ids << e.publicId;
  return ids;
}

}  // namespace

class TstLeaderboardScreen : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<RealServer> _server;
  int _stores = 0;
  // top and low share a wilaya; third is alone in another and a friend of top; fourth has no wilaya;
  // fresh has a wilaya and no ranked game.
  std::unique_ptr<AppSession> _top, _low, _third, _fourth, _fresh;

  std::unique_ptr<AppSession> player(const QString& name, const QString& wilaya) {
    const PreferenceStore store = PreferenceStore::file(_dir->filePath(QString("p%1.ini").arg(++_stores)));
    std::vector<std::pair<QString, std::optional<QVariant>>> values{
        {prefkeys::kName, QVariant(name)}, {QStringLiteral("tazra_entered"), QVariant(true)}};
    if (!wilaya.isEmpty()) values.emplace_back(prefkeys::kWilaya, QVariant(wilaya));
    store.write(values);
    auto s = std::make_unique<AppSession>(IdentityService(store));
    s->online().setServerHost(_server->host());
    s->online().addCaCertificates({_tls.cert});
    s->setReconnectDelays(600000, 600000);
    bool done = false;
    s->start([&] { done = true; });
    if (!QTest::qWaitFor([&] { return done && !s->profile().publicId().isEmpty(); }, kWait)) return nullptr;
    return s;
  }

  // One ranked game: each side makes a move (a series nobody played in counts for nothing), then the loser
  // resigns; true once both have their new profile.
  static bool rankedWin(AppSession& winner, AppSession& loser) {
    Inbox w(winner), l(loser);
    winner.online().queueRandom(true);
    loser.online().queueRandom(true);
    if (!w.waitFor("match_found", 0) || !l.waitFor("match_found", 0)) return false;
    QJsonObject found;
    for (const QJsonObject& m : std::as_const(w.seen))
      if (m.value("type").toString() == "match_found") found = m;
    const int winnerSide = found.value("yourPlayer").toInt();
    GameController game;
    game.reset();
    game.state.currentPlayer = found.value("youStart").toBool() ? winnerSide : 3 - winnerSide;
    for (int ply = 0; ply < 2; ++ply) {
      const std::vector<Move> moves = MoveGenerator::allLegalMoves(game.state, game.state.currentPlayer);
      if (moves.empty()) return false;
      const int from = int(w.seen.size());
      (game.state.currentPlayer == winnerSide ? winner : loser).online().sendMove(moves.front());
      game.playFullMove(moves.front());
      if (!w.waitFor("move_applied", from)) return false;
    }
    loser.online().resign();
    return w.waitFor("game_over", 0) && l.waitFor("game_over", 0) && w.waitFor("profile", 0) &&
           l.waitFor("profile", 0);
  }

  static bool answered(const LeaderboardScreen& screen) {
    return QTest::qWaitFor([&] { return screen.entries().has_value(); }, kWait);
  }

 private slots:
  void initTestCase() {
    registerTazraFonts();
    TazraApp::applyToApplication();
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setShared(PreferenceStore::file(_dir->filePath("shared.ini")));
    // The same two players place each other: every ranked game of the day moves rank.
    _server = std::make_unique<RealServer>(_tls, QStringList{"--ranked-repeats-per-day", "100"});
    QVERIFY2(_server->start(), qPrintable(_server->error()));
    _top = player("Top", "nkc");
    _low = player("Low", "nkc");
    _third = player("Third", "adr");
    _fourth = player("Fourth", QString());
    _fresh = player("Fresh", "trz");
    QVERIFY(_top && _low && _third && _fourth && _fresh);
    // Five games place a player.
    for (int g = 0; g < 5; ++g) QVERIFY(rankedWin(*_top, *_low));
    for (int g = 0; g < 5; ++g) QVERIFY(rankedWin(g < 3 ? *_third : *_fourth, g < 3 ? *_fourth : *_third));
    Inbox friends(*_third);
    _top->online().friendRequest(_third->profile().publicId());
    QVERIFY(friends.waitFor("friends", 0));
    const int from = friends.seen.size();
    _third->online().friendAccept(_top->profile().publicId());
    QVERIFY(friends.waitFor("friends", from));
  }

  void scopes_data() {
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QStringList>("players");  // who is on the board, in any order
    QTest::newRow("all") << "third"
                         << "all" << QStringList{"top", "low", "third", "fourth"};
    QTest::newRow("wilaya") << "top"
                            << "wilaya" << QStringList{"top", "low"};
    QTest::newRow("friends") << "third"
                             << "friends" << QStringList{"top", "third"};
  }
  void scopes() {
    QFETCH(QString, viewer);
    QFETCH(QString, scope);
    QFETCH(QStringList, players);
    const QMap<QString, AppSession*> sessions{
        {"top", _top.get()}, {"low", _low.get()}, {"third", _third.get()}, {"fourth", _fourth.get()}};
    AppSession* me = sessions.value(viewer);
    LeaderboardScreen screen(&me->online(), me->profile().publicId());
    screen.resize(600, 900);
    screen.show();
    QCOMPARE(screen.scope(), QString("all"));
    QVERIFY(answered(screen));
    if (scope != "all") {
      QTest::mouseClick(screen.findChild<QWidget*>("leaderboardTab_" + scope), Qt::LeftButton);
      QCOMPARE(screen.scope(), scope);
      QVERIFY(!screen.entries());
      QVERIFY(answered(screen));
    }
    QStringList expected;
    for (const QString& p : players) expected << sessions.value(p)->profile().publicId();
    QStringList ids = idsOf(*screen.entries());
    std::sort(ids.begin(), ids.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(ids, expected);

    // The rows follow the server's order; only the viewer's own is highlighted, and its place is the
    // one on the player's card.
    const QList<QWidget*> shown = rows(screen);
    QCOMPARE(shown.size(), screen.entries()->size());
    int ownRows = 0;
    for (int i = 0; i < shown.size(); ++i) {
      const LeaderboardEntry& e = screen.entries()->at(i);
      QCOMPARE(e.rank, i + 1);
      QCOMPARE(shownText(shown[i], "leaderboardPlace"), LeaderboardScreen::placeText(e.rank));
      QVERIFY(shownText(shown[i], "leaderboardName").contains(e.name));
      const bool own = e.publicId == me->profile().publicId();
      QCOMPARE(shown[i]->property("own").toBool(), own);
      if (own) {
        ++ownRows;
        QCOMPARE(screen.myRank(), e.rank);
      }
    }
    QCOMPARE(ownRows, 1);
    QVERIFY(shownText(&screen, "leaderboardMyRank").contains("#" + QString::number(screen.myRank())));
    QVERIFY(screen.myProgress());
    QCOMPARE(shownText(&screen, "leaderboardMyLabel"), "رتبتك: " + me->profile().rank().label());
  }

  // Placement unfinished, no friends, a wilaya where nobody is ranked; and a player without a wilaya.
  void emptyScopes_data() {
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("friends") << "fresh"
                             << "friends"
                             << "لا أصدقاء مصنّفون بعد."
                             << "أضِف أصدقاء والعبوا مباريات مصنّفة!";
    QTest::newRow("wilaya known") << "fresh"
                                  << "wilaya"
                                  << "لا مصنّفون في الترارزة بعد."
                                  << "كن أوّل بطل لولايتك!";
    QTest::newRow("no wilaya") << "fourth"
                               << "wilaya"
                               << "لم تحدّد ولايتك بعد."
                               << "حدّدها من ملفك لترى متصدري ولايتك.";
  }
  void emptyScopes() {
    QFETCH(QString, viewer);
    QFETCH(QString, scope);
    QFETCH(QString, first);
    QFETCH(QString, second);
    AppSession* me = viewer == "fresh" ? _fresh.get() : _fourth.get();
    LeaderboardScreen screen(&me->online(), me->profile().publicId());
    screen.show();
    QVERIFY(answered(screen));
    screen.selectScope(scope);
    QVERIFY(answered(screen));
    QVERIFY(screen.entries()->isEmpty());
    QVERIFY(rows(screen).isEmpty());
    // Only the letters count: the wilaya's name stands in an isolate of its own.
    QString shown = shownText(&screen, "leaderboardEmptyFirst");
    shown.remove(QChar(0x2068)).remove(QChar(0x2069));
    QCOMPARE(shown, first);
    QCOMPARE(shownText(&screen, "leaderboardEmptySecond"), second);
    if (viewer == "fresh") {
      QCOMPARE(screen.myRank(), 0);
      QCOMPARE(shownText(&screen, "leaderboardMyStanding"), QString("غير مصنّف بعد — العب مباراة مصنّفة"));
      QVERIFY(!screen.findChild<QLabel*>("leaderboardMyRank"));
    }
  }

  // The answer for a scope already left is ignored: the indicator stays until the answer for the scope
  // now chosen.
  void lateAnswerIgnored() {
    LeaderboardScreen screen(&_top->online(), _top->profile().publicId());
    screen.show();
    QVERIFY(answered(screen));
    QList<bool> waitingWhenWilayaCame;
    // Connected after the screen: runs once the screen has taken each message.
    connect(&_top->online(), &OnlineService::messages, &screen, [&](const QJsonObject& m) {
      if (m.value("type").toString() == "leaderboard" && m.value("scope").toString() == "wilaya")
        waitingWhenWilayaCame << !screen.entries().has_value();
    });
    screen.selectScope("wilaya");
    screen.selectScope("friends");
    QVERIFY(answered(screen));
    QCOMPARE(waitingWhenWilayaCame, QList<bool>{true});
    QCOMPARE(screen.scope(), QString("friends"));
    QStringList ids = idsOf(*screen.entries());
    QVERIFY(ids.contains(_third->profile().publicId()));
    QVERIFY(!ids.contains(_low->profile().publicId()));
    // Tapping the current tab asks nothing and keeps what is shown.
    QTest::mouseClick(screen.findChild<QWidget*>("leaderboardTab_friends"), Qt::LeftButton);
    QVERIFY(screen.entries());
  }

  // What the real server never sends: malformed entries are left out, missing members take their
  // defaults, and an answer without a standing keeps the card of the one before.
  void entriesAsRead() {
    LeaderboardScreen screen(nullptr, "me");
    const QJsonObject progress{{"tier", "gold"}, {"division", 2}, {"rp", 40}, {"games", 9}, {"wins", 6}};
    screen.handleMessage({{"type", "leaderboard"}, {"entries", QJsonArray{}}, {"myProgress", progress}});
    QVERIFY(screen.myProgress());
    const QJsonArray entries{
        QJsonObject{{"rank", 1}, {"publicId", "x1"}, {"name", "A"}, {"tier", "legend"}, {"rp", 900}},
        QJsonObject{{"rank", 2}, {"publicId", "bad"}, {"rp", "lots"}},
        "not an entry",
        QJsonObject{{"rank", 3}, {"publicId", "x3"}, {"ladder", 1.5}},
        QJsonObject{
            {"rank", 4}, {"publicId", "me"}, {"tier", "copper"}, {"division", 2}, {"wins", 3}, {"games", 5}},
        QJsonObject{{"rank", 5}, {"publicId", "x5"}, {"name", "E"}, {"tier", "gold"}, {"division", 0}},
    };
    screen.handleMessage({{"type", "leaderboard"}, {"entries", entries}, {"myRank", 4}});
    QCOMPARE(idsOf(*screen.entries()), (QStringList{"x1", "me", "x5"}));
    const LeaderboardEntry& mine = screen.entries()->at(1);
    QCOMPARE(mine.name, QString("لاعب"));
    QCOMPARE(mine.tier, RankTier(RankTier::bronze));
    QCOMPARE(mine.label(), QString("برونز II"));
    QCOMPARE(screen.entries()->at(2).label(), QString("ذهبي"));
    QCOMPARE(screen.entries()->at(0).label(), QString("أسطورة"));
    QCOMPARE(screen.myProgress()->tier, RankTier(RankTier::gold));
    QCOMPARE(screen.myRank(), 4);
    const QList<QWidget*> shown = rows(screen);
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shownText(shown[0], "leaderboardPlace"), QString("🥇"));
    QCOMPARE(shownText(shown[1], "leaderboardPlace"), QString("4"));
    QVERIFY(shown[1]->property("own").toBool());
    QVERIFY(shownText(shown[1], "leaderboardDetail").startsWith("برونز II • "));
    QVERIFY(shownText(shown[1], "leaderboardDetail").contains("3/5"));
    QVERIFY(shownText(&screen, "leaderboardMyStanding").contains("40 RP"));
    QVERIFY(shownText(&screen, "leaderboardMyLabel").endsWith("ذهبي II"));
    // "entries" that is not a list is an empty board; another scope's answer changes nothing.
    screen.handleMessage({{"type", "leaderboard"}, {"scope", "friends"}, {"entries", QJsonArray{}}});
    QCOMPARE(screen.entries()->size(), 3);
    screen.handleMessage({{"type", "leaderboard"}, {"scope", "all"}, {"entries", "none"}});
    QVERIFY(screen.entries()->isEmpty());
    QCOMPARE(shownText(&screen, "leaderboardEmptyFirst"), QString("لا مصنّفون بعد."));
  }

  void standingTexts_data() {
    QTest::addColumn<int>("games");
    QTest::addColumn<bool>("placement");
    QTest::addColumn<QString>("text");
    QTest::newRow("no game") << 0 << false << "غير مصنّف بعد — العب مباراة مصنّفة";
    QTest::newRow("placement") << 2 << true << "تموضع 2/5";
    QTest::newRow("ranked") << 8 << false << "30 RP • 6/8 فوز";
  }
  void standingTexts() {
    QFETCH(int, games);
    QFETCH(bool, placement);
    QFETCH(QString, text);
    RankProgress p;
    p.games = games;
    p.wins = 6;
    p.rp = 30;
    p.inPlacement = placement;
    QString shown = LeaderboardScreen::standingText(p);
    shown.remove(QChar(0x2066)).remove(QChar(0x2069));
    QCOMPARE(shown, text);
  }

  // The lobby's link (and the home's "عرض الكل") opens the screen for the session's player; once closed,
  // later answers reach nothing.
  void openedFromTheLobbyLink() {
    TazraApp app([] { return new QWidget; });
    app.resize(900, 600);
    app.show();
    lobby_links::openLeaderboard(app.navigator()->current(), _top.get());
    auto* screen = qobject_cast<LeaderboardScreen*>(app.navigator()->current());
    QVERIFY(screen);
    QCOMPARE(screen->publicId(), _top->profile().publicId());
    QVERIFY(answered(*screen));
    QPointer<LeaderboardScreen> gone(screen);
    QVERIFY(app.navigator()->pop());
    QTRY_VERIFY(!gone);
    Inbox inbox(*_top);
    _top->online().getLeaderboard(50, "all");
    QVERIFY(inbox.waitFor("leaderboard", 0));
  }
};

QTEST_MAIN(TstLeaderboardScreen)
#include "tst_leaderboard_screen.moc"
