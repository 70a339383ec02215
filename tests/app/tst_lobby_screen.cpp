// The online lobby against a real tazra_server on loopback: connecting, searching and being matched,
// cancelling, private rooms created and joined (and refused), losing the server and coming back; its
// dialogs and notices; and, with a small fake peer, what the real server does not send on demand.
#include <QClipboard>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "account_test_support.h"
#include "app.h"
#include "messenger.h"
#include "navigator.h"
#include "online_test_support.h"
#include "screens/auth/auth_screen.h"
#include "screens/friends/confirm_dialog.h"
#include "screens/leaderboard/leaderboard_screen.h"
#include "screens/lobby/join_room_dialog.h"
#include "screens/lobby/lobby_menu_button.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/lobby/name_dialog.h"
#include "screens/lobby/private_room_chooser.h"
#include "screens/lobby/room_settings_dialog.h"
#include "screens/profile/profile_screen.h"
#include "screens/spectate/spectate_screen.h"
#include "services/app_session.h"
#include "theme.h"

using namespace online_test;
using View = LobbyScreen::View;

namespace {

// Upper bound in milliseconds on every wait for the server, the fake peer or the lobby to change.
constexpr int kWait = 15000;

// A lobby inside an app shell of its own, as the home screen opens it.
struct Shell {
  // The app shell owns the navigator the lobby is pushed onto; its root route is a bare widget.
  std::unique_ptr<TazraApp> app;
  LobbyScreen* lobby = nullptr;

  // The window is shown before the lobby is opened on its current route, so the lobby starts
  // inside a visible shell; lobby is null if openLobbyScreen gave nothing back.
  explicit Shell(AppSession* session) {
    app = std::make_unique<TazraApp>([] { return new QWidget; });
    app->resize(900, 600);
    app->show();
    lobby = openLobbyScreen(app->navigator()->current(), session);
  }
  // The lobby's notices go to the app's messenger, so tests read texts and actions there.
  Messenger* notices() const { return app->messenger(); }
};

// The "match_found" messages a session received.
struct Matches {
  QList<QJsonObject> found;
  explicit Matches(AppSession& s) {
    // Only match_found messages are kept, in order of arrival, so found.size() counts the matches
    // this session got.
    QObject::connect(&s.online(), &OnlineService::messages, &s.online(), [this](const QJsonObject& m) {
      if (m.value("type").toString() == QLatin1String("match_found")) found.append(m);
    });
  }
};

}  // namespace

// One real server serves the whole run; each test makes its own sessions and shells, and the tests
// that stop a server or need frames the server never sends use a server or fake peer of their own.
class TstLobbyScreen : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  // Holds every preferences file of the run, the shared one included.
  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<RealServer> _server;
  // Numbers the preference files p1.ini, p2.ini and so on, so no two sessions share stored state.
  int _stores = 0;

  // With `account`, signed in (ranked play asks for it): a real account on the real server, a made-up
  // token for a fake peer.
  std::unique_ptr<AppSession> session(const QString& host, const QString& name = QString(),
                                      bool account = false) {
    const PreferenceStore store = PreferenceStore::file(_dir->filePath(QString("p%1.ini").arg(++_stores)));
    if (!name.isEmpty()) store.write({{QStringLiteral("tazra_player_name"), QVariant(name)}});
    // Only the shared server gets a real sign-up; an account asked for on any other host, such as
    // a fake peer, gets a made-up token and user name instead. A failed sign-up returns null,
    // which each caller checks.
    if (account && _server && host == _server->host()) {
      // The real server checks tokens: a real account.
      if (!account_test::signUp(store, host, _tls.cert, _server->outboxPath(), name)) return nullptr;
    } else if (account) {
      store.write({{QStringLiteral("tazra_auth_token"), QVariant(QStringLiteral("test-token"))},
                   {QStringLiteral("tazra_auth_username"), QVariant(QStringLiteral("+22200000000"))}});
    }
    auto s = std::make_unique<AppSession>(IdentityService(store));
    s->online().setServerHost(host);
    s->online().addCaCertificates({_tls.cert});
    // Reconnecting by itself is the session's own business: here only the lobby reconnects.
    s->setReconnectDelays(600000, 600000);
    // Returned unstarted: the lobby or connectedSession starts it.
    return s;
  }

  // A session connected to the shared server, for the other side of a match.
  std::unique_ptr<AppSession> connectedSession(const QString& name) {
    auto s = session(_server->host(), name);
    // done is set once start finishes, whether or not it connected, so isConnected is checked on
    // its own.
    bool done = false;
    s->start([&] { done = true; });
    if (!QTest::qWaitFor([&] { return done; }, kWait) || !s->online().isConnected()) return nullptr;
    return s;
  }

  // The lobby's room-settings dialog, after asking for it.
  static RoomSettingsDialog* openRoomSettings(LobbyScreen* lobby) {
    // createRoom opens the dialog as a child of the lobby; findChild gives the first one, or null
    // when the lobby opened none.
    lobby->createRoom();
    return lobby->findChild<RoomSettingsDialog*>();
  }

  // Creates a room from the lobby with `password`; true once the waiting room shows its code.
  static bool createRoom(LobbyScreen* lobby, const QString& password) {
    RoomSettingsDialog* d = openRoomSettings(lobby);
    if (!d) return false;
    QTest::keyClicks(d->passwordField(), password);
    d->createButton()->click();
    // Both the view change and a non-empty code are required, so a waiting room without its code
    // counts as a failure.
    return QTest::qWaitFor([&] { return lobby->view() == View::waitingRoom; }, kWait) &&
           !lobby->codeShown().isEmpty();
  }

 private slots:
  void initTestCase() {
    registerTazraFonts();
    TazraApp::applyToApplication();
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _dir = std::make_unique<QTemporaryDir>();
    // The shared preferences file is set before any session or app exists.
    PreferenceStore::setShared(PreferenceStore::file(_dir->filePath("shared.ini")));
    // Started once for all tests and left running to the end.
    _server = std::make_unique<RealServer>(_tls);
    QVERIFY2(_server->start(), qPrintable(_server->error()));
  }

  void opensConnectingThenMenu() {
    auto s = session(_server->host());
    Shell shell(s.get());
    QVERIFY(shell.lobby);
    // Checked right after opening, before the event loop runs, so the first view is caught before
    // any answer from the server.
    QCOMPARE(shell.lobby->view(), View::connecting);
    // The menu comes once the server has welcomed the session.
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::menu, kWait);
    QVERIFY(s->online().isConnected());
  }

  void searchEndsInAMatch_data() {
    QTest::addColumn<bool>("ranked");
    QTest::addColumn<QString>("text");
    QTest::newRow("friendly") << false << QStringLiteral("نبحث لك عن خصم…");
    QTest::newRow("ranked") << true << QStringLiteral("نبحث لك عن خصم مصنّف…");
  }
  void searchEndsInAMatch() {
    QFETCH(bool, ranked);
    QFETCH(QString, text);
    // A ranked row needs an account, so this session signs up on the real server first; a failed
    // sign-up leaves it null.
    auto s = session(_server->host(), QString(), ranked);
    QVERIFY(s);
    Matches mine(*s);
    Shell shell(s.get());
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::menu, kWait);
    shell.lobby->findChild<LobbyMenuButton*>(ranked ? "lobbyRanked" : "lobbyFriendly")->click();
    QCOMPARE(shell.lobby->view(), View::searching);
    QCOMPARE(shell.lobby->searchingText(), text);
    QCOMPARE(shell.lobby->findChild<QLabel*>("lobbySearchingText")->text(), text);
    // The elapsed time shown starts from zero when the search starts.
    QCOMPARE(shell.lobby->elapsedText(), QStringLiteral("00:00"));

    // The second player connects only after the lobby is searching and queues for the same kind of
    // game, so the lobby's player is already waiting when it arrives.
    auto other = connectedSession(QStringLiteral("خصم"));
    QVERIFY(other);
    Matches theirs(*other);
    other->online().queueRandom(ranked);
    QTRY_COMPARE_WITH_TIMEOUT(theirs.found.size(), 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(mine.found.size(), 1, kWait);
    // Once matched, the lobby has left the searching view for the menu.
    QCOMPARE(shell.lobby->view(), View::menu);
    // The match's own ranked flag tells the two queues apart.
    QCOMPARE(mine.found.first().value("ranked").toBool(), ranked);
  }

  void cancelledSearchLeavesTheQueue() {
    auto s = session(_server->host());
    Matches mine(*s);
    Shell shell(s.get());
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::menu, kWait);
    shell.lobby->playFriendly();
    QCOMPARE(shell.lobby->view(), View::searching);
    shell.lobby->findChild<QPushButton*>("lobbyCancelSearch")->click();
    QCOMPARE(shell.lobby->view(), View::menu);
    // Two more players queue in turn: had the lobby's player stayed queued, the first would meet it.
    auto b = connectedSession(QStringLiteral("باء"));
    auto c = connectedSession(QStringLiteral("جيم"));
    QVERIFY(b && c);
    Matches bFound(*b), cFound(*c);
    b->online().queueRandom();
    c->online().queueRandom();
    QTRY_COMPARE_WITH_TIMEOUT(cFound.found.size(), 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(bFound.found.size(), 1, kWait);
    // The opponent's name pins the pairing: b met c, not the lobby's player.
    QCOMPARE(bFound.found.first().value("opponent").toObject().value("name").toString(),
             QStringLiteral("جيم"));
    QVERIFY(mine.found.isEmpty());
  }

  // The default room: no timer is sent as 0 and the style is left out, which the game it starts shows.
  void roomCreatedThenJoinedWithATypedCode() {
    auto s = session(_server->host());
    Matches mine(*s);
    Shell shell(s.get());
    LobbyScreen* lobby = shell.lobby;
    QTRY_COMPARE_WITH_TIMEOUT(lobby->view(), View::menu, kWait);

    RoomSettingsDialog* d = openRoomSettings(lobby);
    QVERIFY(d);
    // This player owns no priced style, so no room section is offered and the settings are the
    // defaults.
    QVERIFY(!d->hasRoomSection());
    QCOMPARE(d->current(), RoomSettings{});
    // A blank password keeps the dialog open with its error; typing clears it.
    QTest::keyClicks(d->passwordField(), "   ");
    d->createButton()->click();
    QVERIFY(d->isVisible());
    QCOMPARE(d->errorText(), QStringLiteral("اكتب كلمة سر للغرفة أولاً"));
    QCOMPARE(lobby->view(), View::menu);
    QCOMPARE(d->passwordField()->echoMode(), QLineEdit::Password);
    // The field now holds three spaces, then sirr and a space; what the lobby keeps is the trimmed
    // sirr.
    QTest::keyClicks(d->passwordField(), "sirr ");
    QCOMPARE(d->errorText(), QString());
    d->createButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(lobby->view(), View::waitingRoom, kWait);
    QCOMPARE(lobby->password(), QStringLiteral("sirr"));
    const QString code = lobby->codeShown();
    QVERIFY(!code.isEmpty());
    QCOMPARE(lobby->findChild<QLineEdit*>("lobbyCode")->text(), code);
    QCOMPARE(lobby->findChild<QLineEdit*>("lobbyPassword")->text(), QStringLiteral("sirr"));

    // The other player types the code in lower case with spaces around it, through the lobby's dialog.
    auto other = session(_server->host(), QStringLiteral("ضيف ثان"));
    Matches theirs(*other);
    // Built without a shell: the lobby alone takes this unstarted session to the menu.
    LobbyScreen joiner(other.get());
    joiner.resize(900, 600);
    joiner.show();
    QTRY_COMPARE_WITH_TIMEOUT(joiner.view(), View::menu, kWait);
    joiner.joinRoom();
    auto* join = joiner.findChild<JoinRoomDialog*>();
    QVERIFY(join);
    // The code field takes focus as the dialog opens, so typing goes straight into it.
    QCOMPARE(QApplication::focusWidget(), join->codeField());
    QTest::keyClicks(join->codeField(), "  " + code.toLower() + " ");
    // Letters show upper case as typed while the spaces stay; trimming happens only when the
    // request goes out.
    QCOMPARE(join->codeField()->text(), "  " + code + " ");
    QTest::keyClicks(join->passwordField(), "sirr");
    QCOMPARE(join->passwordField()->echoMode(), QLineEdit::Password);
    join->joinButton()->click();

    QTRY_COMPARE_WITH_TIMEOUT(mine.found.size(), 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(theirs.found.size(), 1, kWait);
    QCOMPARE(lobby->view(), View::menu);
    const QJsonObject found = mine.found.first();
    // The -1 fallback makes a missing secondsPerMove fail here instead of reading as 0.
    QCOMPARE(found.value("secondsPerMove").toInt(-1), 0);
    QCOMPARE(found.value("rounds").toInt(), 1);
    // With the style left out the match carries no room; the value is printed if one came.
    QVERIFY2(found.value("room").toString().isEmpty(), qPrintable(found.value("room").toString()));
  }

  void roomSettingsReachTheGame() {
    auto s = session(_server->host());
    Matches mine(*s);
    Shell shell(s.get());
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::menu, kWait);
    RoomSettingsDialog* d = openRoomSettings(shell.lobby);
    QVERIFY(d);
    d->selectRounds(5);
    d->selectSeconds(45);
    // A password is still required, since a blank one keeps the dialog open.
    QTest::keyClicks(d->passwordField(), "x");
    d->createButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::waitingRoom, kWait);
    auto other = connectedSession(QStringLiteral("ب"));
    QVERIFY(other);
    // Joined straight through the service with the code shown and the same password.
    other->online().joinRoom(shell.lobby->codeShown(), "x");
    QTRY_COMPARE_WITH_TIMEOUT(mine.found.size(), 1, kWait);
    QCOMPARE(mine.found.first().value("rounds").toInt(), 5);
    QCOMPARE(mine.found.first().value("secondsPerMove").toInt(), 45);
  }

  // Back from the waiting room and a second room: the new code and password are shown.
  void secondRoomShowsItsOwnCode() {
    auto s = session(_server->host());
    Shell shell(s.get());
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::menu, kWait);
    QVERIFY(createRoom(shell.lobby, "one"));
    const QString first = shell.lobby->codeShown();
    // Leaving the waiting room returns to the menu at once, without waiting for the server.
    shell.lobby->findChild<QPushButton*>("lobbyLeaveRoom")->click();
    QCOMPARE(shell.lobby->view(), View::menu);
    QVERIFY(createRoom(shell.lobby, "two"));
    QVERIFY(shell.lobby->codeShown() != first);
    QCOMPARE(shell.lobby->findChild<QLineEdit*>("lobbyCode")->text(), shell.lobby->codeShown());
    QCOMPARE(shell.lobby->findChild<QLineEdit*>("lobbyPassword")->text(), QStringLiteral("two"));
    // Copy puts the code on the clipboard and confirms it with a notice.
    shell.lobby->findChild<QPushButton*>("lobbyCodeCopy")->click();
    QCOMPARE(QApplication::clipboard()->text(), shell.lobby->codeShown());
    QCOMPARE(shell.notices()->currentText(), QStringLiteral("نُسخ"));
  }

  void refusedJoinShowsTheServersText_data() {
    QTest::addColumn<bool>("rightCode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wrong password") << true << QStringLiteral("كلمة السر غير صحيحة");
    QTest::newRow("unknown code") << false << QStringLiteral("لا توجد غرفة بهذا الكود");
  }
  void refusedJoinShowsTheServersText() {
    QFETCH(bool, rightCode);
    QFETCH(QString, expected);
    auto owner = connectedSession(QStringLiteral("صاحب"));
    QVERIFY(owner);
    QString code;
    // The owner has no lobby on screen, so its room code is read from its own room_created
    // message.
    QObject::connect(&owner->online(), &OnlineService::messages, owner.get(), [&](const QJsonObject& m) {
      if (m.value("type").toString() == QLatin1String("room_created")) code = m.value("code").toString();
    });
    // Created through the service, with right as its password.
    owner->online().createRoom("right", "room_default", 1, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!code.isEmpty(), kWait);

    auto s = session(_server->host());
    Matches mine(*s);
    Shell shell(s.get());
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::menu, kWait);
    shell.lobby->joinRoom();
    auto* join = shell.lobby->findChild<JoinRoomDialog*>();
    QVERIFY(join);
    // With rightCode false, ZZZZZZ is taken as a code no room has; either way the password typed
    // is wrong.
    QTest::keyClicks(join->codeField(), rightCode ? code : QStringLiteral("ZZZZZZ"));
    QTest::keyClicks(join->passwordField(), "wrong");
    join->joinButton()->click();
    // The server's refusal text becomes the notice, and nothing else changes: still the menu, no
    // match.
    QTRY_COMPARE_WITH_TIMEOUT(shell.notices()->currentText(), expected, kWait);
    QCOMPARE(shell.lobby->view(), View::menu);
    QVERIFY(mine.found.isEmpty());
  }

  // The server goes away and comes back on the same port: the lobby fails, and retrying (or the
  // session's own reconnection) brings the menu back.
  void losingTheServer_data() {
    QTest::addColumn<bool>("pressRetry");
    QTest::newRow("retry button") << true;
    QTest::newRow("session reconnects by itself") << false;
  }
  void losingTheServer() {
    QFETCH(bool, pressRetry);
    // A server of its own, so stopping it leaves the shared one running for the other tests.
    RealServer server(_tls);
    QVERIFY2(server.start(), qPrintable(server.error()));
    auto s = session(server.host());
    // Short reconnect delays only in the second row, so the session comes back by itself; in the
    // first the long delays leave the retry button as the only way back.
    if (!pressRetry) s->setReconnectDelays(50, 200);
    Shell shell(s.get());
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::menu, kWait);
    shell.lobby->playFriendly();
    QCOMPARE(shell.lobby->view(), View::searching);
    // Stopped in the middle of a search, so the failure interrupts work in progress.
    server.stop();
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::failed, kWait);
    // A request while disconnected turns to the failure view instead of going out.
    shell.lobby->findChild<LobbyMenuButton*>("lobbyFriendly")->click();
    QCOMPARE(shell.lobby->view(), View::failed);
    // Restarted on the port it had, so the session's host string still reaches it.
    QVERIFY2(server.start(server.port()), qPrintable(server.error()));
    if (pressRetry) {
      shell.lobby->findChild<QPushButton*>("lobbyRetry")->click();
      // Retrying shows the connecting view at once, before the server answers.
      QCOMPARE(shell.lobby->view(), View::connecting);
    }
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::menu, kWait);
    QVERIFY(s->online().isConnected());
  }

  void failsWithoutAServer() {
    // A host where no server is started, so the lobby can only fail.
    auto s = session(QStringLiteral("127.0.0.1:1"));
    Shell shell(s.get());
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::failed, kWait);
    shell.lobby->createRoom();
    // While failed, asking for a room opens no settings dialog.
    QVERIFY(!shell.lobby->findChild<RoomSettingsDialog*>());
  }

  // What the real server only sends when friends play: a fake peer says it.
  void friendPlaying_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("searching");
    QTest::addColumn<QString>("expected");
    // The name stands between the isolate marks U+2068 and U+2069 so its own direction cannot
    // disturb the sentence; without a name صديقك takes its place.
    QTest::newRow("named friend") << R"({"type":"friend_playing","name":"مريم","gameId":"G1"})" << false
                                  << QStringLiteral("\u2068مريم\u2069 يلعب الآن");
    QTest::newRow("no name") << R"({"type":"friend_playing","gameId":"G1"})" << false
                             << QStringLiteral("\u2068صديقك\u2069 يلعب الآن");
    // An empty or absent gameId, or a search in progress, shows no notice at all.
    QTest::newRow("empty game id") << R"({"type":"friend_playing","name":"مريم","gameId":""})" << false
                                   << QString();
    QTest::newRow("no game id") << R"({"type":"friend_playing","name":"مريم"})" << false << QString();
    QTest::newRow("while searching") << R"({"type":"friend_playing","name":"مريم","gameId":"G1"})" << true
                                     << QString();
  }
  void friendPlaying() {
    QFETCH(QString, frame);
    QFETCH(bool, searching);
    QFETCH(QString, expected);
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = session(peer.host());
    Shell shell(s.get());
    // Waits until the session has connected to the fake peer; only then can the welcome frame
    // bring the lobby to the menu.
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), kWait);
    peer.sendText(R"({"type":"welcome","publicId":"P1"})");
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::menu, kWait);
    if (searching) shell.lobby->playFriendly();
    // The spy starts after the menu is up, so only notices caused by the frames below are
    // recorded.
    QSignalSpy shown(shell.notices(), &Messenger::noticeShown);
    peer.sendText(frame);
    // The error after it is shown in any case, so once it is there the friend's notice had its chance.
    peer.sendText(R"({"type":"error","message":"after"})");
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 1 && shown.last().first().toString() == "after", kWait);
    // Every notice text, in the order shown.
    const QStringList texts = [&] {
      QStringList out;
      for (const QList<QVariant>& a : shown) out << a.first().toString();
      return out;
    }();
    // A row with no expected text wants the error alone, proving the friend frame showed nothing.
    const QStringList wanted = expected.isEmpty() ? QStringList{"after"} : QStringList{expected, "after"};
    QCOMPARE(texts, wanted);
    if (expected.isEmpty()) return;
    // Sent again, the notice stays with its action until used.
    peer.sendText(frame);
    QTRY_COMPARE_WITH_TIMEOUT(shell.notices()->currentText(), expected, kWait);
    QCOMPARE(shell.notices()->currentActionLabel(), QStringLiteral("شاهد"));
    // Using the action opens the spectate screen on top.
    QVERIFY(shell.notices()->triggerAction());
    QVERIFY(qobject_cast<SpectateScreen*>(shell.app->navigator()->current()));
  }

  // The frames themselves, as a peer receives them.
  void roomFramesAsSent() {
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    auto s = session(peer.host());
    Shell shell(s.get());
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), kWait);
    peer.sendText(R"({"type":"welcome","publicId":"P1"})");
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::menu, kWait);
    // A blank code sends nothing: the room created next is the first request after the opening ones.
    shell.lobby->joinRoom();
    auto* blank = shell.lobby->findChild<JoinRoomDialog*>();
    QVERIFY(blank);
    QTest::keyClicks(blank->codeField(), "   ");
    QTest::keyClicks(blank->passwordField(), "pw");
    blank->joinButton()->click();
    // A blank code closes the dialog all the same.
    QVERIFY(!blank->isVisible());
    RoomSettingsDialog* d = openRoomSettings(shell.lobby);
    QVERIFY(d);
    // Sent with its spaces trimmed: the frame below carries sirr.
    QTest::keyClicks(d->passwordField(), " sirr ");
    d->createButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(peer.types().contains("create_room"), kWait);
    QVERIFY2(!peer.types().contains("join_room"), qPrintable(peer.types().join(',')));
    // The whole frame is compared, so key order, the trimmed password and the absent style are all
    // pinned.
    QCOMPARE(peer.frames.last(),
             QStringLiteral(
                 R"({"type":"create_room","password":"sirr","config":{"rounds":1,"secondsPerMove":0}})"));
    shell.lobby->joinRoom();
    JoinRoomDialog* join = nullptr;
    // The first join dialog may still be a hidden child of the lobby, so the visible one is taken.
    for (auto* candidate : shell.lobby->findChildren<JoinRoomDialog*>())
      if (candidate->isVisible()) join = candidate;
    QVERIFY(join);
    QTest::keyClicks(join->codeField(), " ab12 ");
    QTest::keyClicks(join->passwordField(), " pw ");
    join->joinButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(peer.types().contains("join_room"), kWait);
    // The code is trimmed and upper-cased, AB12 from ab12, and the password is trimmed as well.
    QCOMPARE(peer.frames.last(), QStringLiteral(R"({"type":"join_room","code":"AB12","password":"pw"})"));
  }

  void errorShownAsSentAndBackToMenu_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("expected");
    // The message reaches the notice exactly as sent, markup included.
    QTest::newRow("text") << R"({"type":"error","message":"<b>الغرفة ممتلئة</b>"})"
                          << QStringLiteral("<b>الغرفة ممتلئة</b>");
    // With no message the notice falls back to خطأ.
    QTest::newRow("no message") << R"({"type":"error"})" << QStringLiteral("خطأ");
  }
  void errorShownAsSentAndBackToMenu() {
    QFETCH(QString, frame);
    QFETCH(QString, expected);
    FakePeer peer(_tls);
    QVERIFY(peer.listen());
    // Ranked play needs an account; towards a fake peer that is the made-up token.
    auto s = session(peer.host(), QString(), true);
    Shell shell(s.get());
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasClient(), kWait);
    peer.sendText(R"({"type":"welcome","publicId":"P1"})");
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::menu, kWait);
    shell.lobby->playRanked();
    QCOMPARE(shell.lobby->view(), View::searching);
    // Waits for the ranked queue request to reach the peer, so the error answers a search that is
    // really under way.
    QTRY_VERIFY_WITH_TIMEOUT(!peer.frames.isEmpty() && peer.frames.last().contains("\"ranked\":true"), kWait);
    peer.sendText(frame);
    QTRY_COMPARE_WITH_TIMEOUT(shell.notices()->currentText(), expected, kWait);
    // The error ends the search: the lobby is back on the menu.
    QCOMPARE(shell.lobby->view(), View::menu);
  }

  void profileEventsOnlyWhileOnTop_data() {
    QTest::addColumn<bool>("covered");
    QTest::newRow("lobby on top") << false;
    QTest::newRow("another screen on top") << true;
  }
  void profileEventsOnlyWhileOnTop() {
    QFETCH(bool, covered);
    // Only the profile is fed here, so no server is needed and the lobby stays failed.
    auto s = session(QStringLiteral("127.0.0.1:1"));
    Shell shell(s.get());
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::failed, kWait);
    // A bare widget pushed over the lobby takes it off the top of the navigator.
    if (covered) shell.app->navigator()->push(new QWidget);
    s->profile().handle(QJsonObject{{"type", "profile_update"}, {"reason", "daily"}, {"baraaAwarded", 50}});
    // With the lobby on top the event is taken and shown at once; covered, it waits in the
    // profile.
    QVERIFY(s->profile().event().has_value() == covered);
    if (!covered) QVERIFY(shell.notices()->currentText().contains("50"));
    if (!covered) return;
    // Back on top, the lobby shows what was left for it.
    shell.app->navigator()->pop();
    QTRY_VERIFY(!s->profile().event().has_value());
    QVERIFY(shell.notices()->currentText().contains("50"));
  }

  void profileBarFollowsTheProfile() {
    auto s = session(QStringLiteral("127.0.0.1:1"));
    Shell shell(s.get());
    auto* rank = shell.lobby->findChild<QWidget*>("lobbyRank");
    // Hidden until a profile brings a rank.
    QVERIFY(rank && rank->isHidden());
    s->profile().handle(
        QJsonObject{{"type", "profile"},
                    {"publicId", "P1"},
                    {"wallet", QJsonObject{{"baraa", 1250}, {"oud", 7}}},
                    {"rank", QJsonObject{{"tier", "gold"}, {"division", 2}, {"rp", 64}, {"games", 3}}}});
    // Wallet amounts show as plain numbers, without grouping: 1250, not 1,250.
    QCOMPARE(shell.lobby->findChild<QLabel*>("lobbyBaraa")->text(), QStringLiteral("1250"));
    QCOMPARE(shell.lobby->findChild<QLabel*>("lobbyOud")->text(), QStringLiteral("7"));
    QVERIFY(!rank->isHidden());
    // The rank's points show with RP after them: rp 64 reads 64 RP.
    QCOMPARE(shell.lobby->findChild<QLabel*>("lobbyRankPoints")->text(), QStringLiteral("64 RP"));
  }

  void nameDialog_data() {
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("confirmed with Enter") << true << QStringLiteral("  ليلى  ") << QStringLiteral("ليلى");
    // A name of spaces trims to nothing, and the guest name ضيف takes its place.
    QTest::newRow("blank becomes the guest name") << true << QStringLiteral("   ") << QStringLiteral("ضيف");
    // Escape keeps the stored name سالم.
    QTest::newRow("cancelled") << false << QStringLiteral("ليلى") << QStringLiteral("سالم");
  }
  void nameDialog() {
    QFETCH(bool, confirm);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    auto s = session(QStringLiteral("127.0.0.1:1"), QStringLiteral("سالم"));
    Shell shell(s.get());
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::failed, kWait);
    QCOMPARE(shell.lobby->nameShown(), QStringLiteral("سالم"));
    shell.lobby->editName();
    auto* d = shell.lobby->findChild<NameDialog*>();
    QVERIFY(d);
    QCOMPARE(QApplication::focusWidget(), d->nameField());
    // Names are capped at 20 characters by the field itself.
    QCOMPARE(d->nameField()->maxLength(), 20);
    d->nameField()->clear();
    // insert puts the text in as given, leading and trailing spaces included.
    d->nameField()->insert(typed);
    if (confirm)
      QTest::keyClick(d->nameField(), Qt::Key_Return);
    else
      QTest::keyClick(d->nameField(), Qt::Key_Escape);
    QVERIFY(!d->isVisible());
    // The identity and the lobby's name label both carry the result.
    QCOMPARE(s->identity()->name, expected);
    QCOMPARE(shell.lobby->nameShown(), expected);
  }

  void chooserLeadsToBothDialogs() {
    auto s = connectedSession(QStringLiteral("أ"));
    QVERIFY(s);
    Shell shell(s.get());
    QTRY_COMPARE_WITH_TIMEOUT(shell.lobby->view(), View::menu, kWait);
    shell.lobby->findChild<LobbyMenuButton*>("lobbyPrivateRoom")->click();
    auto* chooser = shell.lobby->findChild<PrivateRoomChooser*>();
    QVERIFY(chooser);
    // Choosing join closes the chooser and opens the join dialog in its place.
    chooser->joinButton()->click();
    QVERIFY(!chooser->isVisible());
    auto* join = shell.lobby->findChild<JoinRoomDialog*>();
    QVERIFY(join && join->isVisible());
    join->cancel();
    QVERIFY(!join->isVisible());
    shell.lobby->openPrivateRoom();
    // The first chooser may remain a hidden child, so the visible one is kept; QPointer turns null
    // if it is destroyed.
    QPointer<PrivateRoomChooser> second;
    for (auto* c : shell.lobby->findChildren<PrivateRoomChooser*>())
      if (c->isVisible()) second = c;
    QVERIFY(second);
    second->createButton()->click();
    // Choosing create leads to the room settings dialog.
    QVERIFY(shell.lobby->findChild<RoomSettingsDialog*>());
  }

  void profileLinkOpensTheProfile() {
    auto s = session(QStringLiteral("127.0.0.1:1"));
    Shell shell(s.get());
    auto* bar = shell.lobby->findChild<QWidget*>(QStringLiteral("lobbyProfileBar"));
    QVERIFY(bar);
    // The click lands inside the bar near its left edge, at mid height.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(24, bar->height() / 2));
    QVERIFY(qobject_cast<ProfileScreen*>(shell.app->navigator()->current()));
  }

  // A guest's ranked play asks for an account first: "لاحقاً" leaves the menu as it was, the other
  // answer opens the sign-in screen, and closing it without an account starts nothing.
  void rankedPlayAsksAGuestForAnAccount() {
    auto s = session(QStringLiteral("127.0.0.1:1"));
    Shell shell(s.get());
    // No token is stored, so this session is a guest and playRanked asks first.
    shell.lobby->playRanked();
    auto* dialog = shell.lobby->findChild<ConfirmDialog*>(QStringLiteral("requireAccountDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->text(),
             QStringLiteral("اللعب المصنّف متاح لأصحاب الحسابات فقط. سجّل الدخول برقم هاتفك لتحمي "
                            "تقدّمك وتفتح هذه الميزة."));
    QCOMPARE(dialog->cancelButtonWidget()->text(), QStringLiteral("لاحقاً"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("الدخول برقم الهاتف"));
    dialog->cancelButtonWidget()->click();
    // QTRY because the dialog may leave the lobby's children only once the event loop has run.
    QTRY_VERIFY(!shell.lobby->findChild<ConfirmDialog*>(QStringLiteral("requireAccountDialog")));
    // Nothing was queued: rankedSearch stays false.
    QVERIFY(!shell.lobby->rankedSearch());
    QCOMPARE(shell.app->navigator()->current(), shell.lobby);

    shell.lobby->playRanked();
    dialog = shell.lobby->findChild<ConfirmDialog*>(QStringLiteral("requireAccountDialog"));
    QVERIFY(dialog);
    dialog->confirmButton()->click();
    // QPointer notes the auth screen's destruction once it is closed.
    QPointer<AuthScreen> auth = qobject_cast<AuthScreen*>(shell.app->navigator()->current());
    QVERIFY(auth);
    QCOMPARE(auth->mode(), AuthMode::login);
    // back() closes the sign-in screen with no account made.
    QVERIFY(shell.app->navigator()->back());
    QTRY_VERIFY(!auth);
    QVERIFY(!shell.lobby->rankedSearch());
    // Closing the sign-in without an account leaves no search running.
    QVERIFY(shell.lobby->view() != View::searching);
  }

  void spectateLinkOpensTheScreen() {
    auto s = session(QStringLiteral("127.0.0.1:1"));
    Shell shell(s.get());
    shell.lobby->findChild<LobbyMenuButton*>(QStringLiteral("lobbySpectate"))->click();
    auto* spectate = qobject_cast<SpectateScreen*>(shell.app->navigator()->current());
    QVERIFY(spectate);
    // The spectate screen opens on its list.
    QCOMPARE(spectate->view(), SpectateScreen::View::list);
  }

  // The leaderboard of the lobby's player, on top of the lobby.
  void leaderboardLinkOpensTheBoard() {
    auto s = session(QStringLiteral("127.0.0.1:1"));
    Shell shell(s.get());
    shell.lobby->findChild<LobbyMenuButton*>("lobbyLeaderboard")->click();
    auto* board = qobject_cast<LeaderboardScreen*>(shell.app->navigator()->current());
    QVERIFY(board);
    // The board is for this session's player, even though no server ever answered here.
    QCOMPARE(board->publicId(), s->profile().publicId());
    QCOMPARE(board->scope(), QString("all"));
  }

  void elapsedTime_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << "00:00";
    // Part seconds are dropped: 999 ms still reads 00:00.
    QTest::newRow("under a second") << qint64(999) << "00:00";
    // 65000 ms is 65 s, one minute and five seconds.
    QTest::newRow("a minute and five") << qint64(65000) << "01:05";
    // Minutes are not folded into hours: 3725000 ms is 3725 s, 62 minutes and 5 seconds, shown
    // 62:05.
    QTest::newRow("over an hour") << qint64(3725000) << "62:05";
  }
  void elapsedTime() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(LobbyScreen::formatElapsed(ms), text);
  }
};

QTEST_MAIN(TstLobbyScreen)
#include "tst_lobby_screen.moc"
