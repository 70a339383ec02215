// Text from other players and the server, through every element that shows it: never read as markup,
// never able to turn the direction of the line around it, bounded in length and in the room it takes.
#include <QJsonArray>
#include <QLineEdit>
#include <QtTest>

#include "elements/outside_text.h"
#include "elements/player_avatar.h"
#include "elements/player_card.h"
#include "home_test_support.h"
#include "hostile_text.h"
#include "messenger.h"
#include "models/app_notification.h"
#include "models/update_info.h"
#include "screens/centre/banner_carousel.h"
#include "screens/centre/center_screen.h"
#include "screens/friends/confirm_dialog.h"
#include "screens/friends/friends_screen.h"
#include "screens/game/friend_badge.h"
#include "screens/game/online_fx/chat_sheet.h"
#include "screens/game/online_fx/gift_burst.h"
#include "screens/game/online_game_screen.h"
#include "screens/game/online_overlays.h"
#include "screens/game/player_bar.h"
#include "screens/game/turn_indicator.h"
#include "screens/hall/hall_of_fame_screen.h"
#include "screens/history/history_screen.h"
#include "screens/history/replay_screen.h"
#include "screens/home/challenge_dialog.h"
#include "screens/home/live_panels.h"
#include "screens/leaderboard/leaderboard_screen.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/lobby/room_settings_dialog.h"
#include "screens/missions/missions_screen.h"
#include "screens/notifications/notif_card.h"
#include "screens/notifications/notification_bell.h"
#include "screens/notifications/notification_toaster.h"
#include "screens/notifications/notifications_popup.h"
#include "screens/profile/account_dialogs.h"
#include "screens/profile/profile_screen.h"
#include "screens/ranked/ranked_screen.h"
#include "screens/spectate/spectate_screen.h"
#include "screens/spectate/spectate_watch.h"
#include "screens/store/store_screen.h"
#include "screens/tournaments/bracket_sections.h"
#include "screens/tournaments/tournament_card.h"
#include "screens/tournaments/tournament_detail_screen.h"
#include "screens/tournaments/tournament_dialogs.h"
#include "screens/update/update_dialog.h"
#include "services/app_session.h"
#include "services/identity_service.h"
#include "services/notifications_state.h"
#include "services/online_service.h"
#include "theme.h"

namespace {

// Generous bounds: a name, a one-line text and a paragraph may be cut for display, never shown whole
// when they are absurdly long.
constexpr int kNameChars = 64;
// Bound for one line of text, and for every label of a whole screen checked with labelsFault; rows
// that join two names use their own, larger sums built from kNameChars.
constexpr int kLineChars = 300;
// Used for notification bodies, update notes, the tournament-won dialog and the centre's bodies,
// each of which may wrap over several lines.
constexpr int kParagraphChars = 2000;
// An element must still fit a phone-sized column whatever it is given.
constexpr int kMaxMinimumWidth = 480;
// Upper bound on a card's heightForWidth(400) and on the banner carousel's height, so one long
// text cannot stretch an element without limit.
constexpr int kMaxHeight = 1500;

// Searches every QLabel under root, including nested ones, and returns the first whose text
// contains needle, or nullptr when none does. When several labels match, the one returned depends
// on the order findChildren gives.
QLabel* labelShowing(const QWidget& root, const QString& needle) {
  for (QLabel* l : root.findChildren<QLabel*>())
    if (l->text().contains(needle)) return l;
  return nullptr;
}

// Builds a notification with a fixed id of 7 and only a title and a body set; every other field
// keeps its default.
AppNotification notification(const QString& title, const QString& body) {
  AppNotification n;
  n.id = 7;
  n.title = title;
  n.body = body;
  return n;
}

}  // namespace

// Each data-driven test here gets its "text" column from hostile::addRows(), puts that text into
// one element the way the server or another player would, then requires every check to return an
// empty QString. The temporary directory holds the preference files that each test creates, so no
// test reads or writes the real settings.
class TstOutsideText : public QObject {
  Q_OBJECT
  QTemporaryDir _dir;

 private slots:
  // Runs once before every test: the shared store points into the temporary directory, and the
  // fonts are registered before any element is built or measured.
  void initTestCase() {
    QVERIFY(_dir.isValid());
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("shared.ini"))));
    registerTazraFonts();
  }

  // Fills the "text" column that every QFETCH(QString, text) in the tests below reads.
  void leadersPanel_data() { hostile::addRows(); }
  void leadersPanel() {
    QFETCH(QString, text);
    LivePanels panels(nullptr);
    const QJsonObject entry{{"rank", 1}, {"name", text}, {"rp", 10}};
    panels.handle(QJsonObject{{"type", "leaderboard"}, {"entries", QJsonArray{entry}}});
    // Confirms the entry was taken in; without this step an entry that was dropped would leave no
    // labels and the fault check would pass with nothing to check.
    QCOMPARE(panels.leaders().size(), 1);
    QCOMPARE(hostile::labelsFault(panels, kNameChars), QString());
    // Whatever the name, the panel must still fit the phone-sized column.
    QVERIFY(panels.minimumSizeHint().width() <= kMaxMinimumWidth);
    panels.resize(360, 500);
    // Rendering to a pixmap must succeed with the hostile text laid out.
    QVERIFY(!panels.grab().isNull());
  }

  // Names on the leaderboard, and a wilaya name in the text of an empty scope.
  void leaderboard_data() { hostile::addRows(); }
  void leaderboard() {
    QFETCH(QString, text);
    // The entry below carries the same id, "me", that the screen is built with.
    LeaderboardScreen screen(nullptr, "me");
    const QJsonObject entry{{"rank", 1}, {"publicId", "me"}, {"name", text}, {"rp", 10}};
    screen.handleMessage(QJsonObject{{"type", "leaderboard"}, {"entries", QJsonArray{entry}}});
    QCOMPARE(screen.entries()->size(), 1);
    QCOMPARE(hostile::labelsFault(screen, kLineChars), QString());
    // The scope is switched before the wilaya answer arrives, so that answer, which has no
    // entries, is shown with myWilayaName in the text of the empty scope.
    screen.selectScope("wilaya");
    screen.handleMessage(QJsonObject{{"type", "leaderboard"}, {"scope", "wilaya"}, {"myWilayaName", text}});
    QCOMPARE(hostile::labelsFault(screen, kLineChars), QString());
    screen.resize(360, 640);
    QVERIFY(!screen.grab().isNull());
  }

  // Players' names in the history's rows (from the server's list) and in the replay's bars and panel.
  void historyAndReplay_data() { hostile::addRows(); }
  void historyAndReplay() {
    QFETCH(QString, text);
    // The service is never connected; the list of games is pushed in by emitting its signal
    // directly, with an empty QString as the second argument.
    OnlineService online;
    HistoryScreen history(&online, nullptr, QStringLiteral("me"));
    GameSummary game;
    game.id = QStringLiteral("g1");
    game.mode = QStringLiteral("friendly");
    game.player1 = text;
    game.player2 = text;
    game.winner = 2;
    emit online.gamesListed({game}, QString());
    // One row proves the game reached the list before its labels are checked.
    QCOMPARE(history.onlineEntries()->size(), 1);
    QCOMPARE(hostile::labelsFault(history, kLineChars), QString());
    history.resize(360, 640);
    QVERIFY(!history.grab().isNull());

    // The replay gets the hostile text as its mode as well as both players' names, and one round
    // so there is something to replay.
    GameRecord record;
    record.mode = text;
    record.player1 = text;
    record.player2 = text;
    RecordedRound round;
    round.winner = 1;
    record.rounds.push_back(round);
    ReplayScreen replay(record);
    QCOMPARE(hostile::labelsFault(replay, kLineChars), QString());
    // Every player bar in the replay is checked through shownName, the text it displays, against
    // the name bound.
    for (PlayerBar* bar : replay.findChildren<PlayerBar*>())
      QCOMPARE(hostile::fault(bar->shownName(), kNameChars), QString());
    replay.resize(360, 640);
    QVERIFY(!replay.grab().isNull());
  }

  // A tournament's detail: its name, description, organiser and champion, the names in its bracket and
  // its qualifiers' wilayas and champions.
  void tournamentDetail_data() { hostile::addRows(); }
  void tournamentDetail() {
    QFETCH(QString, text);
    // The id 5 given to the screen matches the "id" in the record sent below.
    TournamentDetailScreen screen(5, nullptr);
    const QJsonObject record{
        {"id", 5},           {"name", text},         {"description", text},  {"ownerId", 1},
        {"ownerName", text}, {"status", "finished"}, {"championName", text}, {"code", text}};
    const QJsonObject match{{"round", 1}, {"slot", 1},      {"p1Id", 1},     {"p1Name", text},
                            {"p2Id", 2},  {"p2Name", text}, {"winnerId", 1}, {"status", "done"}};
    const QJsonObject qualifier{
        {"id", 9}, {"wilayaName", text}, {"status", "finished"}, {"championName", text}};
    screen.handleMessage(QJsonObject{{"type", "tournament"},
                                     {"tournament", record},
                                     {"isOwner", true},
                                     {"matches", QJsonArray{match}},
                                     {"children", QJsonArray{qualifier}}});
    // detail() being set shows the message was taken in, so the checks that follow have content to
    // look at.
    QVERIFY(screen.detail());
    QCOMPARE(hostile::labelsFault(screen, kLineChars), QString());
    // Checks the bracket's name shortening directly, at size-13 Cairo metrics and 200 units of
    // width.
    QCOMPARE(hostile::fault(bracket_sections::shownName(text, QFontMetricsF(cairoFont(13)), 200), kNameChars),
             QString());
    QVERIFY(hostile::fault(screen.title(), kLineChars).isEmpty());
    // Rendered at a phone size and then at a wide landscape size, so both layouts are drawn with
    // the hostile text.
    screen.resize(360, 640);
    QVERIFY(!screen.grab().isNull());
    screen.resize(1280, 720);
    QVERIFY(!screen.grab().isNull());
  }

  void liveGamesPanel_data() { hostile::addRows(); }
  void liveGamesPanel() {
    QFETCH(QString, text);
    LivePanels panels(nullptr);
    const QJsonObject match{{"gameId", "g1"}, {"p1Name", text}, {"p2Name", text}};
    panels.handle(QJsonObject{{"type", "matches_list"}, {"matches", QJsonArray{match}}});
    // A live-game label may hold both players' names plus the words between them, hence twice the
    // name bound plus 20.
    QCOMPARE(hostile::labelsFault(panels, 2 * kNameChars + 20), QString());
    QVERIFY(panels.minimumSizeHint().width() <= kMaxMinimumWidth);
    panels.resize(360, 500);
    QVERIFY(!panels.grab().isNull());
  }

  // A name keeps its own direction and leaves the rest of its row alone: "Bob!" reads so on an Arabic
  // page, and with two Latin names the first player still stands first, at the right.
  void namesStandApartInThePanels() {
    // Laid out right to left, as an Arabic page would be.
    LivePanels panels(nullptr);
    panels.setLayoutDirection(Qt::RightToLeft);
    // The same "Bob!" reaches the panel twice, once as a leader and once as the second player of a
    // match, so the loop below must find exactly two labels.
    panels.handle(
        QJsonObject{{"type", "leaderboard"},
                    {"entries", QJsonArray{QJsonObject{{"rank", 1}, {"name", "Bob!"}, {"rp", 10}}}}});
    // The first player's name opens with U+202E, the Unicode right-to-left override, which would
    // reverse the text after it if it were not isolated.
    panels.handle(QJsonObject{
        {"type", "matches_list"},
        {"matches", QJsonArray{QJsonObject{{"gameId", "g"}, {"p1Name", "\u202Eevil"}, {"p2Name", "Bob!"}}}}});
    panels.resize(360, 500);
    // WA_DontShowOnScreen lets the panel be shown and laid out, giving real positions, without a
    // window appearing.
    panels.setAttribute(Qt::WA_DontShowOnScreen);
    panels.show();
    QLabel* first = labelShowing(panels, QStringLiteral("evil"));
    QVERIFY(first);
    QVERIFY2(hostile::isolates(first->text(), QStringLiteral("evil")), qPrintable(first->text()));
    int bobs = 0;
    for (QLabel* l : panels.findChildren<QLabel*>()) {
      if (!l->text().contains(QStringLiteral("Bob!"))) continue;
      ++bobs;
      QVERIFY2(hostile::isolates(l->text(), QStringLiteral("Bob!")), qPrintable(l->text()));
      // Only a "Bob!" in the same row as "evil" is compared: on a right-to-left row the first
      // player stands at the right, so the second player's label must lie further left.
      if (l->parentWidget() == first->parentWidget())
        QVERIFY(l->mapTo(&panels, QPoint()).x() < first->mapTo(&panels, QPoint()).x());
    }
    QCOMPARE(bobs, 2);
  }

  void inboxCard_data() { hostile::addRows(); }
  void inboxCard() {
    QFETCH(QString, text);
    // The card is given the hostile text as both its title and its body.
    NotifCard card(notification(text, text), 0);
    QCOMPARE(hostile::labelsFault(card, kParagraphChars, true), QString());
    QVERIFY(card.minimumSizeHint().width() <= kMaxMinimumWidth);
    // The card's height for a 400-wide column stays bounded even for a paragraph-long body.
    QVERIFY(card.heightForWidth(400) <= kMaxHeight);
    // At least 60 high, so grab() always has a real area to render.
    card.resize(400, qMax(60, card.heightForWidth(400)));
    QVERIFY(!card.grab().isNull());
  }

  // The bell with an inbox of hostile notifications, and the popup it opens over them.
  void bellAndPopup_data() { hostile::addRows(); }
  void bellAndPopup() {
    QFETCH(QString, text);
    NotificationsState inbox;
    const QJsonObject n{{"id", 1}, {"title", text}, {"body", text}};
    // handle() returns true when it accepts the message; two identical notifications fill the
    // inbox.
    QVERIFY(inbox.handle(QJsonObject{{"type", "notifications"}, {"notifications", QJsonArray{n, n}}}));
    QWidget window;
    window.resize(480, 800);
    auto* bell = new NotificationBell(argb(TazraPalette::lightGold), false, &inbox, &window);
    bell->setGeometry(10, 10, 48, 48);
    window.show();
    // The click on the bell opens the popup as a child of the window, which is where findChild
    // looks for it.
    QTest::mouseClick(bell, Qt::LeftButton);
    auto* popup = window.findChild<NotificationsPopup*>();
    QVERIFY(popup);
    QCOMPARE(hostile::labelsFault(*popup, kParagraphChars, true), QString());
    QVERIFY(!window.grab().isNull());
  }

  void toaster_data() { hostile::addRows(); }
  void toaster() {
    QFETCH(QString, text);
    // The body is left empty, so the notice is built from the title alone.
    const QString shown = NotificationToaster::noticeText(notification(text, {}));
    // The notice keeps its bell prefix whatever the title holds.
    QVERIFY(shown.startsWith(QStringLiteral("🔔 ")));
    QCOMPARE(hostile::fault(shown, kLineChars), QString());
  }

  void playerBar_data() { hostile::addRows(); }
  void playerBar() {
    QFETCH(QString, text);
    PlayerBar bar(2);
    bar.resize(320, 50);
    bar.setName(text);
    // name() gives back the text exactly as it was set; only shownName, the displayed form, is
    // held to the bound.
    QCOMPARE(bar.name(), text);
    QCOMPARE(hostile::fault(bar.shownName(), kNameChars), QString());
    QVERIFY(!bar.grab().isNull());
  }

  // The opponent's name and title, and what they say in chat, on the online game screen.
  void onlineGameScreen_data() { hostile::addRows(); }
  void onlineGameScreen() {
    QFETCH(QString, text);
    AppSession session{IdentityService(PreferenceStore::file(_dir.filePath(QStringLiteral("online.ini"))))};
    // Port 1 on the loopback address, so the session never reaches a server and every message
    // below is fed in directly.
    session.online().setServerHost(QStringLiteral("127.0.0.1:1"));
    GameConfig config(GameMode::online);
    config.yourPlayer = 2;
    config.opponentName = text;
    config.opponentTitle = text;
    config.opponentPublicId = QStringLiteral("TZ-X");
    OnlineGameScreen screen(config, &session);
    screen.resize(412, 860);
    // The turn line wraps the opponent's name in a few words of its own, hence eight characters
    // over the name bound.
    QCOMPARE(hostile::fault(screen.turnIndicator()->text(), kNameChars + 8), QString());
    QCOMPARE(hostile::fault(screen.topBar()->subtitle(), kNameChars), QString());
    // The chat arrives as if from the server, by emitting the service's messages signal.
    emit session.online().messages(QJsonObject{{"type", "chat"}, {"from", text}, {"text", text}});
    QCOMPARE(hostile::fault(screen.floatBubble()->text(), kNameChars + kLineChars), QString());
    // The click on the friend badge puts a notice in the snack bar, and that notice is checked.
    screen.friendBadge()->click();
    QCOMPARE(hostile::fault(screen.snack()->currentText(), kNameChars + kLineChars), QString());
    screen.chatSheet()->open();
    QCOMPARE(screen.chatSheet()->bubbles().size(), 1);
    const auto shown = screen.chatSheet()->bubbles().first()->findChildren<OutsideLabel*>();
    // Each chat bubble holds exactly two OutsideLabel children; both are checked with the wrapping
    // form of the check.
    QCOMPARE(shown.size(), 2);  // the sender and the text
    for (const OutsideLabel* l : shown) QCOMPARE(hostile::fault(l->text(), kLineChars, true), QString());
    QVERIFY(!screen.grab().isNull());
  }

  void spectateScreen_data() { hostile::addRows(); }
  void spectateScreen() {
    QFETCH(QString, text);
    AppSession session{IdentityService(PreferenceStore::file(_dir.filePath(QStringLiteral("spectate.ini"))))};
    session.online().setServerHost(QStringLiteral("127.0.0.1:1"));
    SpectateScreen screen(&session);
    screen.resize(412, 860);
    // Two hostile names and a count of rounds, as one entry in the list of live matches.
    const QJsonObject match{{"gameId", "g1"}, {"p1Name", text}, {"p2Name", text}, {"rounds", 3}};
    emit session.online().messages(QJsonObject{{"type", "matches_list"}, {"matches", QJsonArray{match}}});
    // The title joins both names with a few characters between them, hence twice the name bound
    // plus five.
    QCOMPARE(hostile::fault(SpectateScreen::matchTitle(match), 2 * kNameChars + 5), QString());
    QCOMPARE(hostile::labelsFault(screen, kLineChars), QString());
    QVERIFY(!screen.grab().isNull());

    // The start of spectating carries the initial board and the hostile names and title, which
    // moves the screen to the watching view.
    emit session.online().messages(QJsonObject{{"type", "spectate_started"},
                                               {"gameId", "g1"},
                                               {"board", GameState::initial().toBoardJson()},
                                               {"p1Name", text},
                                               {"p2Name", text},
                                               {"p1Title", text},
                                               {"rounds", 3}});
    QCOMPARE(screen.view(), SpectateScreen::View::watching);
    SpectateWatchView* watch = screen.watchView();
    // The watch view's turn line, bottom bar name and subtitle are each held to the name bound,
    // the turn line with eight characters to spare.
    QCOMPARE(hostile::fault(watch->turnLine()->text(), kNameChars + 8), QString());
    QCOMPARE(hostile::fault(watch->bottomBar()->shownName(), kNameChars), QString());
    QCOMPARE(hostile::fault(watch->bottomBar()->subtitle(), kNameChars), QString());
    emit session.online().messages(QJsonObject{{"type", "chat"}, {"from", text}, {"text", text}});
    QCOMPARE(hostile::fault(screen.bubble().value_or(QString()), kNameChars + kLineChars), QString());
    emit session.online().messages(QJsonObject{{"type", "reaction"}, {"from", text}, {"emoji", text}});
    // A reaction carries the sender's name and a hostile emoji field, both bounded as names.
    QCOMPARE(hostile::fault(screen.bubble().value_or(QString()), 2 * kNameChars), QString());
    // The notice for a player who stepped away is built from numbers alone, and its banner is
    // still checked.
    emit session.online().messages(QJsonObject{{"type", "player_away"}, {"player", 1}, {"seconds", 9}});
    QCOMPARE(hostile::fault(watch->statusBanner()->text(), kLineChars), QString());
    emit session.online().messages(QJsonObject{{"type", "game_over"}, {"winner", 2}});
    // The end text may wrap, so it gets the wrapping form of the check.
    QCOMPARE(hostile::fault(screen.endText().value_or(QString()), kLineChars, true), QString());
    QVERIFY(!screen.grab().isNull());
  }

  void playerBarKeepsTheNameApart() {
    PlayerBar bar(1);
    bar.setName(QStringLiteral("Bob!"));
    // Even a short Latin name must come back from shownName set apart from the text around it.
    QVERIFY2(hostile::isolates(bar.shownName(), QStringLiteral("Bob!")), qPrintable(bar.shownName()));
  }

  void playerCard_data() { hostile::addRows(); }
  void playerCard() {
    QFETCH(QString, text);
    // The avatar is created without a parent here; the card takes it as a constructor argument.
    PlayerCard card(PlayerCardData{text, text, true, 5, 6}, new PlayerAvatar(QString(), 30), {});
    QCOMPARE(hostile::labelsFault(card, kLineChars), QString());
    QVERIFY(card.minimumSizeHint().width() <= kMaxMinimumWidth);
    card.resize(420, 120);
    QVERIFY(!card.grab().isNull());
  }

  // The lobby shows the player's own name, a friend's name, the server's refusals, the room code it was
  // given and the names of room styles from the server's catalogue.
  // The profile's header (name, code), account card (the account's user name), the wilaya and its
  // champion's chip, and achievements the client does not know, with a dialog open.
  void profileScreen_data() { hostile::addRows(); }
  void profileScreen() {
    QFETCH(QString, text);
    // Named after the text's hash, so each data row starts from a store file of its own.
    const PreferenceStore store =
        PreferenceStore::file(_dir.filePath(QStringLiteral("profile%1.ini").arg(qHash(text))));
    // An auth token and a user name are written so the session comes up as a registered account;
    // the objectName check below confirms this.
    store.write({{QStringLiteral("tazra_entered"), QVariant(true)},
                 {QStringLiteral("tazra_player_name"), QVariant(text)},
                 {QStringLiteral("tazra_auth_token"), QVariant(QStringLiteral("t"))},
                 {QStringLiteral("tazra_auth_username"), QVariant(text)}});
    auto session = offlineSession(store);
    bool started = false;
    // The session must finish starting before the profile message is handled.
    session->start([&] { started = true; });
    QTRY_VERIFY(started);
    // The profile message puts the hostile text into the public id, the name, an unknown
    // achievement and the wilaya of a state champion.
    session->profile().handle(QJsonObject{
        {"type", "profile"},
        {"publicId", text},
        {"name", text},
        {"achievements", QJsonArray{text}},
        {"honors", QJsonObject{{"wilayaName", text}, {"stateChampion", true}, {"tournamentTitles", 1}}}});
    ProfileScreen screen(session.get());
    screen.resize(420, 900);
    QCOMPARE(screen.accountCard()->objectName(), QStringLiteral("accountCardRegistered"));
    // The sign-out dialog is opened before the check, so its labels are checked together with the
    // screen's.
    screen.openSignOutDialog();
    QCOMPARE(hostile::labelsFault(screen, kLineChars), QString());
    QVERIFY(screen.minimumSizeHint().width() <= kMaxMinimumWidth);
    QVERIFY(!screen.grab().isNull());
  }

  void friendsScreen_data() { hostile::addRows(); }
  void friendsScreen() {
    QFETCH(QString, text);
    auto session = offlineSession(PreferenceStore::file(_dir.filePath(QStringLiteral("friends.ini"))));
    const RecentOpponents recent(PreferenceStore::file(_dir.filePath(QStringLiteral("recent.ini"))));
    // A recent opponent is recorded under a fixed id with the hostile name.
    recent.record(QStringLiteral("TZ-R3C3NT"), text, 1);
    const QJsonObject record{{"publicId", text}, {"name", text}, {"online", true}};
    QJsonObject other = record;
    // The incoming request gets a different id, which askBlock then targets.
    other[QStringLiteral("publicId")] = QStringLiteral("TZ-AAAAAA");
    session->profile().handle(QJsonObject{{"type", "friends"},
                                          {"friends", QJsonArray{record}},
                                          {"incoming", QJsonArray{other}},
                                          {"blocked", QJsonArray{record}}});
    FriendsScreen screen(session.get(), recent);
    screen.resize(420, 900);
    // The block prompt names the hostile player, and confirmDialog() shows that the prompt is open
    // while its labels are checked.
    screen.askBlock(QStringLiteral("TZ-AAAAAA"), text);
    QVERIFY(screen.confirmDialog());
    QCOMPARE(hostile::labelsFault(screen, kLineChars), QString());
    // A short Latin name inside the removal question must stand apart from the question's Arabic
    // words.
    QVERIFY2(hostile::isolates(FriendsScreen::removeQuestion(QStringLiteral("Bob!")), QStringLiteral("Bob!")),
             "the name in the question stands apart");
    QCOMPARE(
        hostile::fault(FriendsScreen::resultText(QJsonObject{{"ok", false}, {"message", text}}), kLineChars),
        QString());
    QVERIFY(screen.minimumSizeHint().width() <= kMaxMinimumWidth);
    QVERIFY(!screen.grab().isNull());
  }

  // A server catalogue names its items: on the cards and on the reveal of a purchase.
  void storeScreen_data() { hostile::addRows(); }
  void storeScreen() {
    QFETCH(QString, text);
    auto session = offlineSession(PreferenceStore::file(_dir.filePath(QStringLiteral("store.ini"))));
    const QJsonObject item{{"id", "stick_odd"}, {"type", "stickSkin"}, {"name", text},
                           {"price", 5},        {"currency", "baraa"}, {"rarity", "mythic"}};
    // Ten baraa in the wallet, enough for the item priced at five.
    session->profile().handle(QJsonObject{{"type", "profile"},
                                          {"publicId", "TZ-ST0RE1"},
                                          {"wallet", QJsonObject{{"baraa", 10}}},
                                          {"catalog", QJsonArray{item}}});
    StoreScreen screen(session.get());
    screen.resize(420, 900);
    screen.show();
    // A successful "buy" update for that item brings up the purchase reveal, whose labels are
    // checked together with the cards.
    session->profile().handle(QJsonObject{{"type", "profile_update"},
                                          {"reason", "buy"},
                                          {"status", "ok"},
                                          {"item", "stick_odd"},
                                          {"owned", QJsonArray{"stick_odd"}}});
    QVERIFY(screen.reveal());
    QCOMPARE(hostile::labelsFault(screen, kLineChars), QString());
    QVERIFY(screen.minimumSizeHint().width() <= kMaxMinimumWidth);
    QVERIFY(!screen.grab().isNull());
  }

  void lobby_data() { hostile::addRows(); }
  void lobby() {
    QFETCH(QString, text);
    const PreferenceStore store = PreferenceStore::file(_dir.filePath(QStringLiteral("lobby.ini")));
    // Written past the session's own cleaning, as another program or an old build might have left it.
    store.write({{QStringLiteral("tazra_player_name"), QVariant(text)}});
    auto session = offlineSession(store);
    LobbyScreen lobby(session.get());
    lobby.resize(420, 800);
    // The session cannot reach a server, so the lobby is waited on, for up to ten seconds, until
    // it settles on its failed view; showSample then brings up the menu for checking.
    QTRY_COMPARE_WITH_TIMEOUT(lobby.view(), LobbyScreen::View::failed, 10000);
    lobby.showSample(LobbyScreen::View::menu);
    QCOMPARE(hostile::labelsFault(lobby, kLineChars), QString());
    QVERIFY(lobby.minimumSizeHint().width() <= kMaxMinimumWidth);

    const QString playing = LobbyScreen::friendPlayingText(text);
    QCOMPARE(hostile::fault(playing, kLineChars), QString());
    // The friend's name comes first and the fixed Arabic ending must stay last.
    QVERIFY(playing.endsWith(QStringLiteral(" يلعب الآن")));
    QCOMPARE(hostile::fault(LobbyScreen::errorText(text), kLineChars), QString());

    // A room code taken from the server moves the lobby to its waiting room, and every text box
    // there is held to the name bound.
    lobby.handleMessage(QJsonObject{{"type", "room_created"}, {"code", text}});
    QCOMPARE(lobby.view(), LobbyScreen::View::waitingRoom);
    QCOMPARE(hostile::fault(lobby.codeShown(), kNameChars), QString());
    for (QLineEdit* box : lobby.findChildren<QLineEdit*>())
      QCOMPARE(hostile::fault(box->text(), kNameChars), QString());
    QVERIFY(!lobby.grab().isNull());

    // A room style the client does not know, named by the catalogue, still gets a bounded chip
    // label.
    CosmeticItem style;
    style.id = QStringLiteral("room_unknown");
    style.type = CosmeticType::room;
    style.name = text;
    QCOMPARE(hostile::fault(RoomSettingsDialog::styleChipLabel(style), kLineChars), QString());
  }

  // A past season whose number the server sent as text, and a tier code that is not one.
  void rankedSeasonHistory_data() { hostile::addRows(); }
  void rankedSeasonHistory() {
    QFETCH(QString, text);
    auto session = offlineSession(PreferenceStore::file(_dir.filePath(QStringLiteral("ranked.ini"))));
    // The season number arrives as text and the tier as a code that is not a tier; handle() must
    // still accept the message.
    QVERIFY(session->profile().handle(
        QJsonObject{{"type", "profile"},
                    {"seasonHistory",
                     QJsonArray{QJsonObject{{"season", text}, {"peakTier", text}, {"rewardBaraa", 5}}}}}));
    RankedScreen screen(session.get());
    screen.resize(420, 800);
    QCOMPARE(hostile::labelsFault(screen, kLineChars), QString());
    // The label searched for is the one the test expects when the tier code is unknown.
    QVERIFY(labelShowing(screen, QStringLiteral(" — أعلى رتبة: برونز")));
    QVERIFY(screen.minimumSizeHint().width() <= kMaxMinimumWidth);
    QVERIFY(!screen.grab().isNull());
  }

  // A mission's title and description are the server's words.
  void missionsScreen_data() { hostile::addRows(); }
  void missionsScreen() {
    QFETCH(QString, text);
    auto session = offlineSession(PreferenceStore::file(_dir.filePath(QStringLiteral("missions.ini"))));
    // The second mission has no id and is already claimed, so both kinds of entry are drawn.
    QVERIFY(session->profile().handle(QJsonObject{
        {"type", "missions"},
        {"missions",
         QJsonArray{QJsonObject{{"id", text}, {"title", text}, {"desc", text}, {"state", "ready"}},
                    QJsonObject{{"title", text}, {"claimed", true}}}}}));
    MissionsScreen screen(false, session.get());
    screen.resize(360, 800);
    QCOMPARE(hostile::labelsFault(screen, kLineChars), QString());
    QVERIFY(screen.minimumSizeHint().width() <= kMaxMinimumWidth);
    QVERIFY(!screen.grab().isNull());
  }

  // Chat from the opponent (and the names on it) in the sheet, on either side of the list.
  void chatSheet_data() { hostile::addRows(); }
  void chatSheet() {
    QFETCH(QString, text);
    QWidget screen;
    screen.resize(400, 760);
    ChatSheet sheet(&screen);
    // The first message is the opponent's and the second the player's own, differing in the third
    // field, so bubbles on both sides of the list are checked.
    sheet.setMessages({ChatMsg{text, text, false}, ChatMsg{QStringLiteral("أنت"), text, true}});
    sheet.open();
    QCOMPARE(sheet.bubbles().size(), 2);
    QCOMPARE(hostile::labelsFault(sheet, kLineChars, true), QString());
    // Each bubble alone must fit the column as well as the sheet as a whole.
    for (QWidget* bubble : sheet.bubbles()) QVERIFY(bubble->minimumSizeHint().width() <= kMaxMinimumWidth);
    QVERIFY(!screen.grab().isNull());
  }

  void chatSheetKeepsTheNameApart() {
    QWidget screen;
    screen.resize(400, 760);
    ChatSheet sheet(&screen);
    sheet.setMessages({ChatMsg{QStringLiteral("Bob!"), QStringLiteral("hi"), false}});
    // The sender's name is found by its object name, chatSender.
    auto* name = sheet.findChild<QLabel*>(QStringLiteral("chatSender"));
    QVERIFY(name);
    QVERIFY2(hostile::isolates(name->text(), QStringLiteral("Bob!")), qPrintable(name->text()));
  }

  // The gift burst draws the sender's name into its caption.
  void giftCaption_data() { hostile::addRows(); }
  void giftCaption() {
    QFETCH(QString, text);
    // The caption for a gift of ten oud: the sender's name, then the fixed ending that the next
    // line checks.
    const QString shown = gift_burst::caption(text, oudGiftItem(10));
    QVERIFY(shown.endsWith(QStringLiteral(" أهدى عيدان ×10")));
    QCOMPARE(hostile::fault(shown, kNameChars + 20), QString());
  }

  // A friend's challenge names the challenger.
  void challengeDialog_data() { hostile::addRows(); }
  void challengeDialog() {
    QFETCH(QString, text);
    QWidget home;
    home.resize(800, 600);
    // The dialog is a child of a home window, which grab() then renders with the dialog on top.
    ChallengeDialog d(text, QStringLiteral("ABC123"), &home);
    QCOMPARE(hostile::labelsFault(d, kLineChars), QString());
    // The static text() puts the challenger's name first and keeps the question at the end.
    QVERIFY(ChallengeDialog::text(text).endsWith(QStringLiteral(" يتحدّاك لمباراة. هل تقبل؟")));
    QVERIFY(!home.grab().isNull());
  }

  // The notes of an update come from the download server.
  void updateNotes_data() { hostile::addRows(); }
  void updateNotes() {
    QFETCH(QString, text);
    QWidget home;
    home.resize(800, 600);
    // The notes are the hostile text; the download address points at the loopback host.
    UpdateDialog d(UpdateInfo{QStringLiteral("1.2.0"), text, QStringLiteral("https://127.0.0.1/x.exe"), {}},
                   &home);
    QCOMPARE(hostile::labelsFault(d, kParagraphChars, true), QString());
    QVERIFY(!home.grab().isNull());
  }

  // A tournament's name and its champion's come from the server (and from the player who made it).
  void tournamentCard_data() { hostile::addRows(); }
  void tournamentCard() {
    QFETCH(QString, text);
    Tournament t;
    t.name = text;
    t.status = QStringLiteral("finished");
    t.championName = text;
    // The card holds a finished tournament with a hostile name and champion, and its height for
    // 400 wide is used as in the inbox card.
    TournamentCard card(t, 0);
    QCOMPARE(hostile::labelsFault(card, kLineChars), QString());
    QVERIFY(card.minimumSizeHint().width() <= kMaxMinimumWidth);
    card.resize(400, qMax(60, card.heightForWidth(400)));
    QVERIFY(!card.grab().isNull());
  }

  void tournamentWonDialog_data() { hostile::addRows(); }
  void tournamentWonDialog() {
    QFETCH(QString, text);
    QWidget home;
    home.resize(800, 600);
    // A prize of 1000 and 10, which must reappear unchanged on the last line after the hostile
    // name.
    TournamentWonDialog d(text, 1000, 10, &home);
    QCOMPARE(hostile::labelsFault(d, kParagraphChars, true), QString());
    QVERIFY(d.text().endsWith(QStringLiteral("\nالجائزة: 1000 بعرة • 10 عود")));
    QVERIFY(!home.grab().isNull());
  }

  // Every text of the hall comes from the server: names of players, tournaments and wilayas.
  void hallOfFame_data() { hostile::addRows(); }
  void hallOfFame() {
    QFETCH(QString, text);
    // One entry type serves as the national champion, the state champions, the past nationals and
    // the recent list, so every section gets hostile text.
    const QJsonObject entry{
        {"name", text}, {"kind", "national"}, {"championName", text}, {"wilayaName", text}};
    HallOfFameScreen screen(nullptr);
    screen.handleMessage(QJsonObject{{"type", "hall"},
                                     {"nationalChampion", entry},
                                     {"topChampions", QJsonArray{QJsonObject{{"name", text}, {"titles", 3}}}},
                                     {"stateChampions", QJsonArray{entry}},
                                     {"pastNationals", QJsonArray{entry}},
                                     {"recent", QJsonArray{entry}}});
    // A hall that is set and not empty shows the message filled the screen before its labels are
    // checked.
    QVERIFY(screen.hall() && !screen.hall()->isEmpty());
    QCOMPARE(hostile::labelsFault(screen, kLineChars), QString());
    QVERIFY(screen.minimumSizeHint().width() <= kMaxMinimumWidth);
    screen.resize(360, 640);
    QVERIFY(!screen.grab().isNull());
  }

  // Banners, events and news: titles and bodies from the server, the banner's title painted.
  void centre_data() { hostile::addRows(); }
  void centre() {
    QFETCH(QString, text);
    // The hostile text also goes into the kind field, and the item is pinned.
    const QJsonObject item{{"title", text}, {"body", text}, {"kind", text}, {"pinned", true}};
    QJsonObject event = item;
    // The event copy adds a multiplier and an end time to the same fields.
    event.insert("multiplier", 2);
    event.insert("endsAt", qint64(4102444800000));
    CenterScreen screen(nullptr);
    screen.handleMessage(QJsonObject{{"type", "center"},
                                     {"banners", QJsonArray{item, item}},
                                     {"events", QJsonArray{event}},
                                     {"news", QJsonArray{item}}});
    // As with the hall, a snapshot that is set and not empty shows the message was taken in.
    QVERIFY(screen.snapshot() && !screen.snapshot()->isEmpty());
    // Bodies wrap and keep the server's line breaks.
    QCOMPARE(hostile::labelsFault(screen, kParagraphChars, true), QString());
    QVERIFY(screen.minimumSizeHint().width() <= kMaxMinimumWidth);
    screen.resize(360, 640);
    QVERIFY(!screen.grab().isNull());
    // The carousel paints the banner's title itself, so its height is the check here, since it has
    // no label to search.
    QVERIFY(screen.findChild<BannerCarousel*>()->height() < kMaxHeight);
  }
};

// Builds the test's main(), which runs every private slot above in turn.
QTEST_MAIN(TstOutsideText)
#include "tst_outside_text.moc"
