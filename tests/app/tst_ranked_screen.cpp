// The ranked screen: its texts for the standings that matter, what it draws from the profile mirror, the
// notices it takes; then against a real tazra_server on loopback, a promotion won in a ranked game started
// from the screen, and a season's end with its reward and the daily reward after it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "app.h"
#include "messenger.h"
#include "navigator.h"
#include "online_play_support.h"
#include "screens/game/resign_dialog.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/ranked/ranked_cards.h"
#include "screens/ranked/ranked_screen.h"
#include "server_db_support.h"
#include "services/app_session.h"
#include "theme.h"

using namespace online_test;
using online_play::Player;
namespace rc = ranked_cards;

namespace {

constexpr int kWait = 20000;

QJsonObject msg(const QByteArray& json) {
  return QJsonDocument::fromJson(json).object();
}

RankProgress rank(const QByteArray& json) {
  return RankProgress::fromJson(msg(json)).value();
}

QString labelText(const QWidget* root, const QString& name) {
  const auto* l = root->findChild<QLabel*>(name);
  // Without the direction mark a line may start with.
  return l ? QString(l->text()).remove(QChar(0x200F)) : QStringLiteral("<none>");
}

QStringList currentLadderRows(const QWidget* root) {
  QStringList rows;
  for (const QWidget* w : root->findChildren<QWidget*>())
    if (w->objectName().startsWith(QStringLiteral("ladderRow_")) && w->property("current").toBool())
      rows << w->objectName();
  return rows;
}

}  // namespace

class TstRankedScreen : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  std::unique_ptr<QTemporaryDir> _dir;
  int _stores = 0;

  std::unique_ptr<Player> player(RealServer& server, const QString& name) {
    return online_play::makePlayer(
        _tls, server.host(),
        online_play::accountStore(_dir->filePath(QString("p%1.ini").arg(++_stores)), name, server, _tls));
  }

  // Stops the server, runs `statements` on its database, and starts it again on the same port; the
  // sessions come back by themselves.
  bool restartWith(RealServer& server, const QStringList& statements) {
    const quint16 port = server.port();
    server.stop();
    const QString error = runSql(server.dbPath(), statements);
    if (!error.isEmpty()) {
      qWarning() << error;
      return false;
    }
    return server.start(port);
  }

 private slots:
  void initTestCase() {
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setShared(PreferenceStore::file(_dir->filePath("shared.ini")));
    registerTazraFonts();
  }

  void countdown_data() {
    QTest::addColumn<qint64>("left");
    QTest::addColumn<QString>("text");
    constexpr qint64 m = 60 * 1000, h = 60 * m, d = 24 * h;
    QTest::newRow("past") << qint64(-5000) << QStringLiteral("ينتهي قريباً");
    QTest::newRow("now") << qint64(0) << QStringLiteral("ينتهي قريباً");
    QTest::newRow("under a minute") << qint64(59000) << QStringLiteral("يبقى 0 دقيقة");
    QTest::newRow("59 minutes") << 59 * m + 59000 << QStringLiteral("يبقى 59 دقيقة");
    QTest::newRow("one hour") << h << QStringLiteral("يبقى 1 ساعة");
    QTest::newRow("23 hours") << d - 1 << QStringLiteral("يبقى 23 ساعة");
    QTest::newRow("one day") << d << QStringLiteral("يبقى 1 يوماً");
    QTest::newRow("27 days and some") << 27 * d + 5 * h << QStringLiteral("يبقى 27 يوماً");
  }
  void countdown() {
    QFETCH(qint64, left);
    QFETCH(QString, text);
    const qint64 now = 1700000000000;
    QCOMPARE(rc::countdownText(now + left, now), text);
  }

  void standingTexts_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no game") << QByteArray(R"({"games":0})") << "غير مصنّف"
                             << "العب مباراة مصنّفة لتبدأ رحلتك"
                             << "للترقية: 100 RP";
    QTest::newRow("placement") << QByteArray(R"({"tier":"gold","games":2,"inPlacement":true})") << "غير مصنّف"
                               << "مباريات التموضع 2/5"
                               << "للترقية: 100 RP";
    QTest::newRow("divided") << QByteArray(R"({"tier":"silver","division":1,"rp":90,"games":9})") << "فضّي I"
                             << "90 / 100 RP"
                             << "للترقية: 10 RP";
    QTest::newRow("rpToNext 0, divided") << QByteArray(R"({"tier":"diamond","division":1,"rp":40,"rpToNext":0,
      "games":9})") << "ماسي I"
                                         << "40 / 0 RP"
                                         << "للترقية: 0 RP";
    QTest::newRow("summit") << QByteArray(R"({"tier":"legend","rp":700,"rpToNext":0,"games":90})") << "أسطورة"
                            << "700 RP تراكمية 👑"
                            << "رتبة القمّة";
  }
  void standingTexts() {
    QFETCH(QByteArray, record);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, caption);
    const RankProgress r = rank(record);
    QCOMPARE(rc::titleText(r), title);
    QCOMPARE(rc::subtitleText(r), subtitle);
    QCOMPARE(rc::progressCaption(r), caption);
  }

  void seasonRows() {
    QCOMPARE(rc::seasonLine(msg(R"({"season":3,"peakTier":"grand_master"})")),
             QStringLiteral("الموسم 3 — أعلى رتبة: أستاذ كبير"));
    QCOMPARE(rc::seasonLine(msg(R"({"peakTier":"nonsense"})")),
             QStringLiteral("الموسم ? — أعلى رتبة: برونز"));
    QCOMPARE(rc::seasonReward(msg(R"({"rewardBaraa":400,"rewardOud":1})")),
             QStringLiteral("400 بعرة • 1 عود"));
    QCOMPARE(rc::seasonReward(msg(R"({"rewardBaraa":100,"rewardOud":0})")), QStringLiteral("100 بعرة"));
    QCOMPARE(rc::seasonReward(msg(R"({"season":1})")), QString());
  }

  // The screen from the mirror: who is highlighted on the ladder, the bar, the history; the notices it
  // takes and the ones it leaves to the other screens.
  void screenFromTheMirror() {
    const PreferenceStore store = PreferenceStore::file(_dir->filePath(QStringLiteral("offline.ini")));
    auto session = std::make_unique<AppSession>(IdentityService(store));
    session->online().setServerHost(QStringLiteral("127.0.0.1:1"));
    TazraApp app([] { return new QWidget; });
    app.resize(420, 860);
    app.show();
    ProfileState& profile = session->profile();
    QVERIFY(profile.handle(msg(R"({"type":"profile","publicId":"P1",
      "rank":{"tier":"gold","games":3,"inPlacement":true}})")));
    RankedScreen* screen = openRankedScreen(app.navigator()->current(), session.get());
    QVERIFY(screen);
    QCOMPARE(labelText(screen, "rankTitle"), QStringLiteral("غير مصنّف"));
    QCOMPARE(labelText(screen, "rankSubtitle"), QStringLiteral("مباريات التموضع 3/5"));
    QVERIFY(!screen->findChild<QWidget*>("rankBar"));
    QVERIFY(currentLadderRows(screen).isEmpty());
    QVERIFY(!screen->findChild<QWidget*>("historyCard"));
    QVERIFY(!screen->findChild<QLabel*>("seasonCountdown"));

    QVERIFY(profile.handle(msg(R"({"type":"profile","seasonEndsAt":9999999999999,
      "rank":{"tier":"platinum","division":2,"rp":30,"games":12,"wins":8,"streak":0,"shield":2},
      "seasonHistory":[{"season":2,"peakTier":"gold","rewardBaraa":400,"rewardOud":1},{"season":1}]})")));
    QCOMPARE(labelText(screen, "rankTitle"), QStringLiteral("بلاتيني II"));
    QCOMPARE(screen->findChild<QWidget*>("rankBar")->property("fraction").toDouble(), 0.3);
    QCOMPARE(currentLadderRows(screen), QStringList{"ladderRow_platinum"});
    QVERIFY(labelText(screen, "seasonCountdown").endsWith(QStringLiteral(" يوماً")));
    QCOMPARE(screen->findChildren<QWidget*>("seasonRow").size(), 2);
    QCOMPARE(labelText(screen, "seasonReward"), QStringLiteral("400 بعرة • 1 عود"));

    // A purchase's notice is not this screen's: it waits for the screens that show any kind.
    QVERIFY(profile.handle(msg(R"({"type":"profile_update","reason":"buy","status":"ok","item":"x"})")));
    QCOMPARE(profile.event()->kind, QStringLiteral("buy"));
    QVERIFY(app.messenger()->currentText().isEmpty());
    profile.clearEvent();
    QVERIFY(profile.handle(msg(R"({"type":"profile_update","reason":"match","ranked":true,"baraaAwarded":60,
      "rank":{"tier":"platinum","division":1,"rp":5,"games":13,"wins":9}})")));
    QCOMPARE(app.messenger()->currentText(), QStringLiteral("ترقية إلى بلاتيني I! 🎉"));
    QVERIFY(!profile.event());
    QCOMPARE(labelText(screen, "rankTitle"), QStringLiteral("بلاتيني I"));
  }

  // Silver I with 90 RP, as a long season would leave it; one ranked win started from the screen promotes.
  // Then the season ends while the screen is in front: its reward, the history, placement again; and the
  // daily reward claimed right after the reward waits its turn instead of replacing it.
  void promotionThenSeasonEnd() {
    RealServer server(_tls, QStringList{"--grace-ms", "2000", "--season-days", "1"});
    QVERIFY2(server.start(), qPrintable(server.error()));
    auto a = player(server, QStringLiteral("صاعد"));
    auto b = player(server, QStringLiteral("منافس"));
    QVERIFY(a && b);
    const QString id = a->publicId();
    // An earlier win too: a first win's achievement would take the place of the promotion's notice.
    QVERIFY(restartWith(
        server,
        {QStringLiteral("UPDATE players SET rank_tier = 1, rank_division = 1, rank_rp = 90, rank_games = 9,"
                        " rank_wins = 7, rank_peak = 13, wins = 1, games = 1 WHERE public_id = '%1'")
             .arg(id),
         QStringLiteral(
             "INSERT INTO achievements (public_id, achievement, earned_at) VALUES ('%1', 'first_win', 1)")
             .arg(id)}));
    QTRY_VERIFY_WITH_TIMEOUT(a->session->online().isConnected() && b->session->online().isConnected(), kWait);

    RankedScreen* screen = openRankedScreen(a->top(), a->session.get());
    QVERIFY(screen);
    QTRY_COMPARE_WITH_TIMEOUT(labelText(screen, "rankTitle"), QStringLiteral("فضّي I"), kWait);
    QCOMPARE(labelText(screen, "rankSubtitle"), QStringLiteral("90 / 100 RP"));
    QCOMPARE(labelText(screen, "progressCaption"), QStringLiteral("للترقية: 10 RP"));
    QCOMPARE(currentLadderRows(screen), QStringList{"ladderRow_silver"});

    LobbyScreen* lobbyB = openLobbyScreen(b->top(), b->session.get());
    QVERIFY(lobbyB);
    QTRY_COMPARE_WITH_TIMEOUT(lobbyB->view(), LobbyScreen::View::menu, kWait);
    lobbyB->playRanked();
    screen->startRanked();
    auto* lobbyA = qobject_cast<LobbyScreen*>(a->top());
    QVERIFY(lobbyA);
    QVERIFY(lobbyA->rankedSearch());
    QTRY_VERIFY_WITH_TIMEOUT(a->game() && b->game(), kWait);
    QVERIFY(a->game()->config().ranked);
    // A move each first: a series nobody played in moves no rank.
    for (int ply = 0; ply < 2; ++ply) {
      OnlineGameScreen* ga = a->game();
      OnlineGameScreen* mover =
          ga->controller().state.currentPlayer == ga->config().yourPlayer ? ga : b->game();
      const std::optional<Move> move = online_play::firstMove(*mover);
      QVERIFY(move);
      online_play::tapMove(*mover, *move);
      QTRY_COMPARE_WITH_TIMEOUT(a->game()->controller().state.toBoardJson(),
                                b->game()->controller().state.toBoardJson(), kWait);
      QTRY_COMPARE_WITH_TIMEOUT(a->game()->controller().state.currentPlayer, 2 - ply, kWait);
    }
    QStringList notices;
    connect(a->app->messenger(), &Messenger::noticeShown, this, [&](const QString& t) { notices << t; });
    b->game()->leave();
    QVERIFY(b->game()->resignDialog());
    QTest::mouseClick(b->game()->resignDialog()->resignButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(a->session->profile().rank().tier, RankTier(RankTier::gold), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(a->game() && a->game()->onlineEnded(), kWait);
    // The game and the lobby give way to the screen, which shows the new standing.
    while (a->top() != screen && a->nav()->pop()) {
    }
    QCOMPARE(a->top(), screen);
    QCOMPARE(labelText(screen, "rankTitle"), QStringLiteral("ذهبي III"));
    QCOMPARE(currentLadderRows(screen), QStringList{"ladderRow_gold"});
    // The promotion is announced by whichever screen is in front when it comes.
    const QString promoted = QStringLiteral("ترقية إلى ذهبي III! 🎉");
    if (a->session->profile().event() && a->session->profile().event()->message == promoted)
      a->session->online().getProfile();
    QTRY_VERIFY2_WITH_TIMEOUT(notices.contains(promoted), qPrintable(notices.join(" | ")), kWait);

    // Both programs of this test share the process's notice area, and the opponent's daily reward is due
    // at the restart too.
    Messenger* root = rootMessengerKey().currentState();
    QVERIFY(root);
    QSignalSpy sharedNotices(root, &Messenger::noticeShown);
    const QString daily = QStringLiteral("مكافأة يومية: +");
    // The season ends at the next start, a day later on the server's clock, so the daily reward is due again.
    notices.clear();
    server.addArgs({"--clock-offset-ms", "86400000"});
    QVERIFY(restartWith(
        server, {QStringLiteral("UPDATE server_state SET value = '1' WHERE key = 'season_ends_at'")}));
    const QString reward = QStringLiteral("انتهى الموسم! جائزة ذهبي: +400 بعرة • +1 عود 🏆");
    QTRY_COMPARE_WITH_TIMEOUT(screen->lastNotice(), reward, kWait);
    QCOMPARE(labelText(screen, "rankTitle"), QStringLiteral("غير مصنّف"));
    QVERIFY(currentLadderRows(screen).isEmpty());
    QCOMPARE(labelText(screen, "seasonLine"), QStringLiteral("الموسم 1 — أعلى رتبة: ذهبي"));
    QCOMPARE(labelText(screen, "seasonReward"), QStringLiteral("400 بعرة • 1 عود"));
    // The daily reward is not this screen's notice: it waits, then the home screen shows it.
    QTRY_VERIFY_WITH_TIMEOUT(a->session->profile().event().has_value(), kWait);
    QCOMPARE(a->session->profile().event()->kind, QStringLiteral("daily"));
    QCOMPARE(notices, QStringList{reward});
    // The opponent's reward goes first (shown by its home, or still waiting there), so that only this
    // player's is counted below.
    const auto opponentsDaily = [&] {
      for (const QList<QVariant>& n : sharedNotices)
        if (n.first().toString().startsWith(daily)) return true;
      const auto& pending = b->session->profile().event();
      return pending && pending->kind == QLatin1String("daily");
    };
    QTRY_VERIFY_WITH_TIMEOUT(opponentsDaily(), kWait);
    b->session->profile().clearEvent();
    a->nav()->pop();
    // The home screen shows its notices in the process's notice area.
    QSignalSpy homeNotices(root, &Messenger::noticeShown);
    a->session->online().getProfile();
    QTRY_VERIFY_WITH_TIMEOUT(!a->session->profile().event(), kWait);
    QCOMPARE(homeNotices.size(), 1);
    QVERIFY(homeNotices.first().first().toString().startsWith(daily));
  }
};

QTEST_MAIN(TstRankedScreen)
#include "tst_ranked_screen.moc"
