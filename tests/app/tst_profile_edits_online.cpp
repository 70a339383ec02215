// The profile's edits seen from the other side of the board: two whole players on a real tazra_server; one
// changes name, avatar (a full-size picture) and title through the session, as the profile screen does,
// and the opponent's next game shows them in its player bar.

#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "../server/avatar_pictures.h"
#include "elements/player_avatar.h"
#include "online_play_support.h"
#include "screens/game/player_bar.h"
#include "screens/game/resign_dialog.h"
#include "screens/lobby/lobby_screen.h"
#include "services/profile_state.h"
#include "theme.h"

using namespace online_test;
using namespace online_play;

class TstProfileEditsOnline : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<RealServer> _server;
  int _stores = 0;

  std::unique_ptr<Player> player(const QString& name) {
    return makePlayer(_tls, _server->host(),
                      guestStore(_dir->filePath(QStringLiteral("prefs%1.ini").arg(++_stores)), name));
  }

  // Both players press "friendly" in the lobby and wait for their game.
  static bool meetFriendly(Player& a, Player& b) {
    for (Player* p : {&a, &b}) {
      QWidget* tile = p->home->findChild<QWidget*>(QStringLiteral("tile0"));
      if (!tile) return false;
      QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
      auto* lobby = qobject_cast<LobbyScreen*>(p->top());
      if (!lobby || !QTest::qWaitFor([&] { return lobby->view() == LobbyScreen::View::menu; }, 10000))
        return false;
      QWidget* friendly = lobby->findChild<QWidget*>(QStringLiteral("lobbyFriendly"));
      QTest::mouseClick(friendly, Qt::LeftButton, {}, friendly->rect().center());
      if (lobby->view() != LobbyScreen::View::searching) return false;
    }
    return QTest::qWaitFor([&] { return a.game() && b.game(); }, 10000);
  }

  // One move each, then `loser` resigns; both go back home.
  static bool playAndResign(Player& winner, Player& loser) {
    for (int ply = 0; ply < 2; ++ply) {
      Player& mover = winner.game()->controller().state.currentPlayer == winner.game()->config().yourPlayer
                          ? winner
                          : loser;
      Player& other = &mover == &winner ? loser : winner;
      const int before = other.game()->controller().state.currentPlayer;
      const std::optional<Move> move = firstMove(*mover.game());
      if (!move) return false;
      tapMove(*mover.game(), *move);
      if (!QTest::qWaitFor([&] { return other.game()->controller().state.currentPlayer != before; }, 5000))
        return false;
    }
    loser.game()->leave();
    if (!loser.game()->resignDialog()) return false;
    QTest::mouseClick(loser.game()->resignDialog()->resignButton(), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return winner.game()->onlineEnded(); }, 10000)) return false;
    winner.game()->leave();
    return QTest::qWaitFor([&] { return !winner.game() && !loser.game(); }, 10000);
  }

 private slots:
  void initTestCase() {
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setShared(PreferenceStore::file(_dir->filePath("shared.ini")));
    registerTazraFonts();
    _server = std::make_unique<RealServer>(_tls);
    QVERIFY2(_server->start(), qPrintable(_server->error()));
  }
  void cleanupTestCase() {
    // The won game paid its award: the books still balance.
    QCOMPARE(_server->ledgerProblems(), QString());
    _server.reset();
  }

  void editsReachTheOpponent() {
    auto a = player(QStringLiteral("قبل"));
    auto b = player(QStringLiteral("خصم"));
    QVERIFY(a && b);
    // A title is an achievement the player has: A wins a game first.
    QVERIFY(meetFriendly(*a, *b));
    QVERIFY(playAndResign(*a, *b));
    QTRY_VERIFY(a->session->profile().achievements().contains(QStringLiteral("first_win")));

    QString avatarStatus;
    connect(&a->session->online(), &OnlineService::messages, this, [&](const QJsonObject& m) {
      if (m.value("type").toString() == QLatin1String("avatar_result")) avatarStatus = m["status"].toString();
    });
    const QString avatar = avatar_pictures::jpegAvatar(58000, 7);
    QCOMPARE(avatar.size(), 58000);
    QVERIFY(a->session->setName(QStringLiteral("نور الهدى")));
    QVERIFY(a->session->setAvatar(avatar));
    QVERIFY(a->session->setTitle(QStringLiteral("first_win")));
    // Others get a new avatar once the server has checked it.
    QTRY_COMPARE_WITH_TIMEOUT(avatarStatus, QStringLiteral("ok"), 10000);
    // After the large hellos the connection still answers: the next game below.

    QVERIFY(meetFriendly(*a, *b));
    const GameConfig& seen = b->game()->config();
    QCOMPARE(seen.opponentName, QStringLiteral("نور الهدى"));
    QCOMPARE(seen.opponentAvatar.value_or(QString()), avatar);
    QCOMPARE(seen.opponentTitle.value_or(QString()), QStringLiteral("first_win"));
    PlayerBar* bar = b->game()->topBar();
    QCOMPARE(bar->name(), QStringLiteral("نور الهدى"));
    QCOMPARE(bar->subtitle(), ProfileState::achievementLabel(QStringLiteral("first_win")));
    auto* shown = qobject_cast<PlayerAvatar*>(bar->leadingWidget());
    QVERIFY(shown && shown->hasPicture());
    QCOMPARE(b->game()->config().opponentPublicId.value_or(QString()), a->publicId());
  }

  // The fullest hello the client sends (every member set, the name at its longest, the largest avatar) is
  // measured, then welcomed by the server with its avatar.
  void fullestHelloWelcomed() {
    Identity id;
    id.guestId = QStringLiteral("g_fullest_hello");
    id.name = QString(20, QChar(0x0634));
    id.token = QString(64, QLatin1Char('f'));  // unknown: the server still welcomes the guest
    id.avatar = avatar_pictures::jpegAvatar(58000, 8);
    id.title = QStringLiteral("first_win");
    id.gender = QStringLiteral("female");
    id.wilaya = QStringLiteral("nkc");
    id.stickSkin = QStringLiteral("stick_default");
    id.dungSkin = QStringLiteral("dung_default");
    id.frame = QStringLiteral("frame_gold");
    auto service = [&](const QString& host) {
      auto s = std::make_unique<OnlineService>();
      s->setServerHost(host);
      s->addCaCertificates({_tls.cert});
      s->setIdentity(std::make_shared<Identity>(id));
      return s;
    };

    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto toPeer = service(peer.host());
    toPeer->connect();
    QTRY_VERIFY_WITH_TIMEOUT(!peer.frames.isEmpty(), 10000);
    const qsizetype bytes = peer.frames.first().toUtf8().size();
    qInfo("the fullest hello: %lld bytes, of which %lld the avatar", qint64(bytes),
          qint64(id.avatar->size()));
    QVERIFY(peer.frames.first().contains(*id.avatar));

    auto toServer = service(_server->host());
    QStringList seen;
    connect(toServer.get(), &OnlineService::messages, this,
            [&](const QJsonObject& m) { seen << m.value("type").toString() + m.value("status").toString(); });
    toServer->connect();
    QTRY_VERIFY_WITH_TIMEOUT(seen.contains(QStringLiteral("welcome")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(seen.contains(QStringLiteral("avatar_resultok")), 10000);
  }
};

QTEST_MAIN(TstProfileEditsOnline)
#include "tst_profile_edits_online.moc"
