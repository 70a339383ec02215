// Two online game screens, each over a session of its own, playing one game through a real tazra_server
// on loopback: moves cross and our echo changes nothing, chat and reactions arrive, an opponent away and
// back, our own connection lost and regained, a move that does not fit answered by the server's position,
// and resigning after the confirmation ending the game for the opponent.
#include <QJsonDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "move_generator.h"
#include "online_test_support.h"
#include "screens/game/end_dialog.h"
#include "screens/game/game_controls.h"
#include "screens/game/online_fx/chat_sheet.h"
#include "screens/game/online_fx/flight_layer.h"
#include "screens/game/online_fx/reaction_bar.h"
#include "screens/game/online_game_screen.h"
#include "screens/game/online_overlays.h"
#include "screens/game/online_texts.h"
#include "services/app_session.h"
#include "services/sound_service.h"

using namespace online_test;

class TstOnlineGameServer : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  std::unique_ptr<RealServer> _server;
  QTemporaryDir _dir;
  std::unique_ptr<SoundService> _sound;
  int _stores = 0;

  struct Side {
    std::optional<PreferenceStore> store;
    std::unique_ptr<AppSession> session;
    std::unique_ptr<OnlineGameScreen> screen;
  };

  PreferenceStore freshStore() {
    return PreferenceStore::file(_dir.filePath(QString("p%1.ini").arg(++_stores)));
  }

  std::unique_ptr<AppSession> startedSession(const std::optional<PreferenceStore>& store = std::nullopt) {
    auto s = std::make_unique<AppSession>(IdentityService(store.value_or(freshStore())));
    s->setReconnectDelays(50, 200);
    s->online().setServerHost(_server->host());
    s->online().addCaCertificates({_tls.cert});
    bool done = false;
    s->start([&] { done = true; });
    if (!QTest::qWaitFor([&] { return done && s->online().isConnected(); }, 10000)) return nullptr;
    return s;
  }

  // Both players queue for a friendly game and each opens the screen from its "match_found". The first
  // returned plays player 1.
  bool match(Side& a, Side& b) {
    a.store = freshStore();
    b.store = freshStore();
    a.session = startedSession(a.store);
    b.session = startedSession(b.store);
    if (!a.session || !b.session) return false;
    std::optional<QJsonObject> foundA, foundB;
    // Only while this function runs: the lambdas hold its locals.
    auto watch = [](AppSession* s, std::optional<QJsonObject>& found) {
      return QObject::connect(&s->online(), &OnlineService::messages, s, [&found](const QJsonObject& m) {
        if (m.value("type").toString() == "match_found" && !found) found = m;
      });
    };
    const QMetaObject::Connection watchA = watch(a.session.get(), foundA);
    const QMetaObject::Connection watchB = watch(b.session.get(), foundB);
    a.session->online().queueRandom();
    QTest::qWait(100);
    b.session->online().queueRandom();
    const bool found = QTest::qWaitFor([&] { return foundA && foundB; }, 10000);
    QObject::disconnect(watchA);
    QObject::disconnect(watchB);
    if (!found) return false;
    for (auto [side, found] : {std::pair{&a, &foundA}, std::pair{&b, &foundB}})
      if (!openScreen(*side, **found)) return false;
    if (a.screen->config().yourPlayer == 2) std::swap(a, b);
    return a.screen->config().yourPlayer == 1 && b.screen->config().yourPlayer == 2;
  }

  // Opens the side's screen from a "match_found", as the home screen does.
  bool openScreen(Side& side, const QJsonObject& found) {
    const auto config = GameConfig::fromMatchFound(found, &side.session->online());
    if (!config || !config->gameId) return false;
    GameScreenEnv env;
    env.sound = _sound.get();
    side.screen = std::make_unique<OnlineGameScreen>(*config, side.session.get(), env);
    side.screen->resize(420, 820);
    side.screen->show();
    return true;
  }

  static void play(OnlineGameScreen* s) {
    const GameState& st = s->controller().state;
    const Move m = MoveGenerator::allLegalMoves(st, st.currentPlayer).front();
    s->tapNode(m.fromR, m.fromC);
    for (const Node& n : m.path) s->tapNode(n.r, n.c);
  }

 private slots:
  void initTestCase() {
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath("shared.ini")));
    _sound = std::make_unique<SoundService>(PreferenceStore::file(_dir.filePath("sound.ini")),
                                            QStringLiteral(":/no-sounds"));
    // A long grace period: the away tests must not race its end.
    _server = std::make_unique<RealServer>(_tls, QStringList{"--grace-ms", "60000"});
    QVERIFY2(_server->start(), qPrintable(_server->error()));
  }

  void movesChatAndReactionsCross() {
    Side one, two;
    QVERIFY(match(one, two));
    QVERIFY(two.screen->flipBoard());
    QVERIFY(two.screen->inputLocked());
    QCOMPARE(one.screen->config().gameId, two.screen->config().gameId);

    QSignalSpy echoes(&one.session->online(), &OnlineService::messages);
    play(one.screen.get());
    const GameState afterFirst = one.screen->controller().state;
    QCOMPARE(afterFirst.currentPlayer, 2);
    QTRY_COMPARE_WITH_TIMEOUT(two.screen->controller().state, afterFirst, 10000);
    // Our own move came back as well, and left the board as it was.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(echoes.begin(), echoes.end(),
                                         [](const QList<QVariant>& args) {
                                           return args.first().toJsonObject().value("type") == "move_applied";
                                         }),
                             10000);
    QCOMPARE(one.screen->controller().state, afterFirst);
    QVERIFY(!one.screen->awaitingState());

    play(two.screen.get());
    QTRY_COMPARE_WITH_TIMEOUT(one.screen->controller().state, two.screen->controller().state, 10000);
    QCOMPARE(one.screen->controller().state.currentPlayer, 1);

    emit two.screen->chatSheet()->sendRequested(QStringLiteral("بالتوفيق"));
    QTRY_COMPARE_WITH_TIMEOUT(one.screen->unreadChat(), 1, 10000);
    QCOMPARE(one.screen->chatMessages().first().text, QStringLiteral("بالتوفيق"));
    QVERIFY(two.screen->chatMessages().first().mine);

    emit one.screen->reactionBar()->picked(QStringLiteral("👏"));
    QTRY_COMPARE_WITH_TIMEOUT(two.screen->flightLayer()->activeCount(), 1, 10000);
  }

  // The opponent's program goes away and comes back as the same player: a banner with the seconds of
  // grace while they are gone, and the returning side's new screen has the server's game.
  void opponentAwayAndBack() {
    Side one, two;
    QVERIFY(match(one, two));
    play(one.screen.get());
    QTRY_COMPARE_WITH_TIMEOUT(two.screen->controller().state, one.screen->controller().state, 10000);
    const QString gameId = *two.screen->config().gameId;
    two.session.reset();
    two.screen.reset();  // its session is gone: nothing left to resign with
    QTRY_VERIFY_WITH_TIMEOUT(one.screen->opponentAway(), 10000);
    QVERIFY(
        one.screen->statusBanner()->text().startsWith(QStringLiteral("انقطع اتصال الخصم — ننتظر عودته (")));
    QVERIFY(!one.screen->onlineEnded());

    two.session = std::make_unique<AppSession>(IdentityService(*two.store));
    two.session->online().setServerHost(_server->host());
    two.session->online().addCaCertificates({_tls.cert});
    std::optional<QJsonObject> found;
    connect(&two.session->online(), &OnlineService::messages, two.session.get(), [&](const QJsonObject& m) {
      if (m.value("type") == "match_found" && !found) {
        found = m;
        QVERIFY(openScreen(two, m));  // before the messages that follow it
      }
    });
    two.session->start();
    QTRY_VERIFY_WITH_TIMEOUT(found && two.screen, 10000);
    QCOMPARE(*two.screen->config().gameId, gameId);
    QTRY_COMPARE_WITH_TIMEOUT(two.screen->controller().state, one.screen->controller().state, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!one.screen->opponentAway(), 10000);
    QVERIFY(!one.screen->statusBanner()->isVisible());
    // Play goes on from the server's position.
    play(two.screen.get());
    QTRY_COMPARE_WITH_TIMEOUT(one.screen->controller().state, two.screen->controller().state, 10000);
  }

  // Our own connection is taken over and comes back by itself: a banner meanwhile, and the server's
  // position (with the move we missed) afterwards. A move that does not fit is answered by the server's
  // position too.
  void ownConnectionComesBackToTheServersBoard() {
    Side one, two;
    QVERIFY(match(one, two));
    play(one.screen.get());
    QTRY_COMPARE_WITH_TIMEOUT(two.screen->controller().state, one.screen->controller().state, 10000);
    const GameState before = one.screen->controller().state;
    // A second connection as the same player replaces ours.
    OnlineService intruder;
    intruder.setServerHost(_server->host());
    intruder.addCaCertificates({_tls.cert});
    intruder.setIdentity(std::make_shared<Identity>(*one.session->identity()));
    intruder.connect();
    QTRY_COMPARE_WITH_TIMEOUT(one.screen->statusBanner()->text(), connectionLostText(), 10000);
    play(two.screen.get());
    const GameState server = two.screen->controller().state;
    QTRY_VERIFY_WITH_TIMEOUT(one.screen->statusBanner()->text().isEmpty(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(one.screen->controller().state, server, 10000);
    QVERIFY(!(server == before));
    QVERIFY(!one.screen->inputLocked());

    // A move that does not fit: not played, and the server is asked for its position.
    emit one.session->online().messages(
        QJsonObject{{"type", "move_applied"},
                    {"byPlayer", 2},
                    {"move", QJsonObject{{"fromR", 4}, {"fromC", 4}, {"toR", 5}, {"toC", 4}}}});
    QVERIFY(one.screen->awaitingState());
    QCOMPARE(one.screen->controller().state, server);
    QTRY_VERIFY_WITH_TIMEOUT(!one.screen->awaitingState(), 10000);
    QCOMPARE(one.screen->controller().state, server);
  }

  void resigningEndsTheGameForTheOpponent() {
    Side one, two;
    QVERIFY(match(one, two));
    QSignalSpy left(one.screen.get(), &GameScreen::left);
    one.screen->backButton()->click();
    QVERIFY(one.screen->resignDialog());
    one.screen->resignDialog()->cancelButtonWidget()->click();
    // Nothing went to the server: the game goes on.
    play(one.screen.get());
    QTRY_COMPARE_WITH_TIMEOUT(two.screen->controller().state, one.screen->controller().state, 10000);
    QVERIFY(!two.screen->onlineEnded());

    one.screen->backButton()->click();
    one.screen->resignDialog()->resignButton()->click();
    QCOMPARE(left.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(two.screen->endDialog(), 10000);
    QCOMPARE(two.screen->endDialog()->title(), QStringLiteral("🏆 انسحب الخصم"));
    QVERIFY(two.screen->onlineEnded());
  }
};

QTEST_MAIN(TstOnlineGameServer)
#include "tst_online_game_server.moc"
