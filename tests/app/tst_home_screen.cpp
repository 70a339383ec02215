// The home screen in the app shell: the ways to play it opens, the sections, the player's card, the
// gender question, profile events and the desktop live panels.

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include "app.h"
#include "elements/custom_bottom_bar.h"
#include "elements/desktop_rail.h"
#include "elements/gold_button.h"
#include "home_test_support.h"
#include "messenger.h"
#include "navigator.h"
#include "screens/friends/friends_screen.h"
#include "screens/game/ai_level_screen.h"
#include "screens/game/game_screen.h"
#include "screens/home/gender_dialog.h"
#include "screens/home/home_screen.h"
#include "screens/home/live_panels.h"
#include "screens/home/play_tile.h"
#include "screens/home/pulse_effect.h"
#include "screens/leaderboard/leaderboard_screen.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/spectate/spectate_screen.h"
#include "screens/store/store_screen.h"
#include "screens/tournaments/tournaments_screen.h"
#include "theme.h"

namespace {
// The two window sizes the tests switch between; playEntriesOpenTheirScreens checks that
// isDesktop() is true exactly when the app has the desktop size.
const QSize kPhone(480, 860);
const QSize kDesktop(1280, 800);
}  // namespace

// Each test builds its own TazraApp over an offline session with makeApp and keeps it in a local;
// the app is destroyed when the test function returns, before cleanup resets the session it was
// built on.
class TstHomeScreen : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  // Numbers the prefs files so every guestStore call writes a new file and no test reads another
  // test's preferences.
  int _stores = 0;
  // Owned here, not by the app; makeApp replaces it and cleanup resets it after every test.
  std::unique_ptr<AppSession> _session;
  // Set by the app's factory lambda when the home screen is built; not owned here and left
  // dangling once the test's app is gone.
  HomeScreen* _home = nullptr;

  // A guest who already chose a gender, unless `gender` is empty.
  PreferenceStore guestStore(const QString& gender = QStringLiteral("male")) {
    // The entered flag and a name are always written, so the app starts as a returning guest
    // rather than at the welcome screen.
    const PreferenceStore store =
        PreferenceStore::file(_dir.filePath(QStringLiteral("prefs%1.ini").arg(++_stores)));
    std::vector<PreferenceStore::Change> changes{
        {QStringLiteral("tazra_entered"), QVariant(true)},
        {QStringLiteral("tazra_player_name"), QVariant(QStringLiteral("سالم"))}};
    // An empty gender leaves the key absent; genderIsAskedOnceAndCannotBeDismissed relies on this
    // to make the gender dialog appear.
    if (!gender.isEmpty()) changes.push_back({QStringLiteral("tazra_player_gender"), QVariant(gender)});
    store.write(changes);
    return store;
  }

  // `beforeHome` runs once the session has started, before the home screen exists.
  std::unique_ptr<TazraApp> makeApp(QSize size, const PreferenceStore& store,
                                    const std::function<void()>& beforeHome = {}) {
    // Replaces any previous session; the home screen built below is given this one.
    _session = offlineSession(store);
    bool started = false;
    // start reports completion through the callback; waiting for it up to 10 s and returning
    // nullptr on timeout lets the caller's QVERIFY(app) fail instead of using a half-started
    // session.
    _session->start([&] { started = true; });
    if (!QTest::qWaitFor([&] { return started; }, 10000)) return nullptr;
    // Runs after the session has started but before TazraApp calls the factory, so whatever it
    // does happens while no home screen exists.
    if (beforeHome) beforeHome();
    // TazraApp builds its first screen through this factory; the lambda records the screen in
    // _home so tests can reach it.
    auto app = std::make_unique<TazraApp>([this] {
      _home = new HomeScreen(_session.get());
      return _home;
    });
    app->resize(size);
    app->show();
    // Lets the show and the first layout take effect before a test checks visibility or finds
    // children.
    QCoreApplication::processEvents();
    return app;
  }

  // The connection line of the card on show (a replaced card lingers hidden until deleted).
  QString cardConnection() const {
    // Several labels with this name can exist at once, so only one that is visible within the home
    // screen counts; if none is, an empty string is returned.
    for (QLabel* l : _home->findChildren<QLabel*>(QStringLiteral("cardConnection")))
      if (l->isVisibleTo(_home)) return l->text();
    return QString();
  }

  // Null when the navigator's front screen is not a T, so QVERIFY(current<T>(app)) checks which
  // screen is in front.
  template <class T>
  static T* current(TazraApp* app) {
    return qobject_cast<T*>(app->navigator()->current());
  }

 private slots:
  void initTestCase() {
    QVERIFY(_dir.isValid());
    // Keeps the shared store in the temporary directory for the whole run.
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("shared.ini"))));
    registerTazraFonts();
  }
  // Drops the session after each test; the app that used it is already destroyed by then.
  void cleanup() { _session.reset(); }

  void playEntriesOpenTheirScreens_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("computer");
    QTest::newRow("phone: two players") << kPhone << false;
    QTest::newRow("phone: computer") << kPhone << true;
    QTest::newRow("desktop: two players") << kDesktop << false;
    QTest::newRow("desktop: computer") << kDesktop << true;
  }
  void playEntriesOpenTheirScreens() {
    QFETCH(QSize, size);
    QFETCH(bool, computer);
    auto app = makeApp(size, guestStore());
    QVERIFY(app);
    QCOMPARE(_home->isDesktop(), size == kDesktop);
    const PlayWay way = computer ? PlayWay::computer : PlayWay::twoPlayers;
    // Entries are named by layout, "tileN" on desktop and "playN" on phone, where N is the PlayWay
    // value, e.g. "play1" for whichever way has value 1.
    const QString name =
        (_home->isDesktop() ? QStringLiteral("tile%1") : QStringLiteral("play%1")).arg(int(way));
    QWidget* entry = _home->findChild<QWidget*>(name);
    QVERIFY2(entry, qPrintable(name));
    QVERIFY(entry->isVisible());
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    // Depth 2 is the home screen plus the screen the tap pushed.
    QCOMPARE(app->navigator()->depth(), 2);
    if (computer) {
      QVERIFY(current<AiLevelScreen>(app.get()));
    } else {
      auto* game = current<GameScreen>(app.get());
      QVERIFY(game);
      QCOMPARE(game->config(), GameConfig::twoPlayers());
      QCOMPARE(game->config().opponentName, QStringLiteral("الخصم"));
    }
    // Back from the game or chooser: home again.
    QVERIFY(app->navigator()->pop());
    QCOMPARE(app->navigator()->current(), static_cast<QWidget*>(_home));
  }

  // Every way in leads somewhere: online to the lobby, the store and the competitions tabs to their
  // screens, highlighted until they close.
  void onlineAndTheSectionsOpenTheirScreens() {
    auto app = makeApp(kPhone, guestStore());
    QVERIFY(app);
    // play opens the lobby directly, without a tap on an entry.
    _home->play(PlayWay::online);
    QVERIFY(current<LobbyScreen>(app.get()));
    QVERIFY(app->navigator()->pop());
    _home->onTab(StoreScreen::kSection);
    QVERIFY(current<StoreScreen>(app.get()));
    // selectedTab follows the open section while its screen is in front.
    QCOMPARE(_home->selectedTab(), StoreScreen::kSection);
    app->navigator()->popToFirst();
    _home->onTab(TournamentsScreen::kSection);
    QVERIFY(current<TournamentsScreen>(app.get()));
    QCOMPARE(_home->selectedTab(), TournamentsScreen::kSection);
    app->navigator()->popToFirst();
    // Returning to home resets the highlighted tab to 0.
    QCOMPARE(_home->selectedTab(), 0);
    _home->onTab(0);
    // Asking for tab 0 while home is already in front pushes nothing.
    QCOMPARE(app->navigator()->depth(), 1);
    QCOMPARE(_home->selectedTab(), 0);
  }

  // The friends tab and the play-with-a-friend tile open the same section, highlighted until it closes.
  void friendsSectionFromTheTabAndTheTile() {
    auto app = makeApp(kPhone, guestStore());
    QVERIFY(app);
    // The tab is tried first, then the tile; both must lead to the same section index, and each
    // pass returns to home before the next.
    for (bool fromTile : {false, true}) {
      if (fromTile)
        _home->play(PlayWay::friend_);
      else
        _home->onTab(FriendsScreen::kSection);
      QVERIFY(current<FriendsScreen>(app.get()));
      QCOMPARE(_home->selectedTab(), FriendsScreen::kSection);
      app->navigator()->popToFirst();
      QCOMPARE(_home->selectedTab(), 0);
    }
  }

  void settingsSectionHighlightsAndComesBack() {
    auto app = makeApp(kPhone, guestStore());
    QVERIFY(app);
    auto* bar = _home->findChild<CustomBottomBar*>();
    QVERIFY(bar);
    // Index 4 of the bottom bar is the item this test expects to open settings.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(4).center().toPoint());
    QVERIFY(current<SettingsScreen>(app.get()));
    QCOMPARE(_home->selectedTab(), 4);
    QCOMPARE(_home->findChild<CustomBottomBar*>()->currentIndex(), 4);
    app->navigator()->popToFirst();
    QCOMPARE(_home->selectedTab(), 0);
    // QTRY lets the bar's index catch up after the pop instead of requiring it at once.
    QTRY_COMPARE(_home->findChild<CustomBottomBar*>()->currentIndex(), 0);
  }

  void resizingSwitchesLayoutAndKeepsState() {
    auto app = makeApp(kPhone, guestStore());
    QVERIFY(app);
    QVERIFY(!_home->isDesktop());
    // Resized while a section covers it, home takes the new layout when it comes back to the front.
    _home->onTab(4);
    app->resize(kDesktop);
    app->navigator()->popToFirst();
    // The layout switch happens only once home is back in front, hence the retry.
    QTRY_VERIFY(_home->isDesktop());
    QCOMPARE(_home->selectedTab(), 0);
    // The desktop layout replaces the bottom bar with a DesktopRail and the phone buttons with
    // tiles.
    QTRY_VERIFY(_home->findChild<DesktopRail*>());
    QCOMPARE(_home->findChild<DesktopRail*>()->currentIndex(), 0);
    QVERIFY(_home->findChild<PlayTile*>(QStringLiteral("tile0")));
    // And in front, a resize back to a phone switches at once.
    app->resize(kPhone);
    QTRY_VERIFY(!_home->isDesktop());
    QTRY_VERIFY(_home->findChild<CustomBottomBar*>());
  }

  void cardFollowsIdentityAndProfile() {
    auto app = makeApp(kPhone, guestStore());
    QVERIFY(app);
    // Before any profile arrives, the card shows the stored name and the prompt to set up an
    // account.
    QCOMPARE(_home->cardName(), QStringLiteral("سالم"));
    QCOMPARE(_home->cardSubtitle(), QStringLiteral("اضغط لإعداد حسابك"));
    // A profile message carrying a publicId is accepted, and the card subtitle changes to that id.
    QVERIFY(_session->profile().handle(QJsonObject{
        {"type", "profile"}, {"publicId", "TZ-1234"}, {"wallet", QJsonObject{{"baraa", 350}, {"oud", 4}}}}));
    QCOMPARE(_home->cardSubtitle(), QStringLiteral("TZ-1234"));
    QVERIFY(_session->profile().loaded());
    QVERIFY(_session->setTitle(QStringLiteral("first_win")));
    // A title set afterwards takes the subtitle's place instead of the public id, shown as its
    // achievement label.
    QCOMPARE(_home->cardSubtitle(), ProfileState::achievementLabel(QStringLiteral("first_win")));
    QVERIFY(_session->setName(QStringLiteral("مريم")));
    QCOMPARE(_home->cardName(), QStringLiteral("مريم"));
  }

  void genderIsAskedOnceAndCannotBeDismissed() {
    // No gender is written, so the home screen must ask for one.
    auto app = makeApp(kPhone, guestStore(QString()));
    QVERIFY(app);
    QTRY_VERIFY(_home->genderDialogOpen());
    // QPointer becomes null if the dialog is deleted, so the identity check below never compares
    // against a freed object.
    QPointer<GenderDialog> dialog = qobject_cast<GenderDialog*>(_home->genderDialog());
    QVERIFY(dialog);
    // Drawn inside the game window over the home screen, not as a window of its own.
    QVERIFY(!dialog->isWindow());
    QCOMPARE(dialog->window(), app.get());
    // The dialog's geometry equals the home screen's rect, so it covers all of the home screen.
    QCOMPARE(dialog->geometry(), _home->rect());
    QVERIFY(dialog->isVisible());
    QVERIFY(_home->rect().contains(dialog->cardRect()));
    // Neither Escape nor a tap beside the card dismisses it.
    QTest::keyClick(dialog, Qt::Key_Escape);
    // A point near the corner lies outside the card; a tap there must not dismiss the dialog.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(_home->genderDialog(), dialog.data());
    QVERIFY(dialog->isVisible());
    // A forced close succeeds, but with no answer given the home screen opens the question again.
    QVERIFY(dialog->close());
    QTRY_VERIFY(_home->genderDialogOpen());  // closed without an answer: asked again at once
    // The reopened dialog may be a new object, so it is fetched again before answering.
    dialog = qobject_cast<GenderDialog*>(_home->genderDialog());
    QVERIFY(dialog);
    dialog->choose(QStringLiteral("female"));
    QTRY_VERIFY(!_home->genderDialogOpen());
    QCOMPARE(_session->identity()->gender, std::optional<QString>(QStringLiteral("female")));
    // After a real answer the dialog must stay closed; the short wait gives a wrongly reopened
    // dialog time to appear.
    QTest::qWait(20);
    QVERIFY(!_home->genderDialogOpen());
  }

  void profileEventShownOnlyWhenHomeIsInFront() {
    auto app = makeApp(kPhone, guestStore());
    QVERIFY(app);
    const QJsonObject daily{{"type", "profile_update"}, {"reason", "daily"}, {"baraaAwarded", 50}};
    _home->onTab(4);  // settings on top: the event waits
    _session->profile().handle(daily);
    // While home is covered, the event stays pending in the profile and the messenger stays
    // silent.
    QVERIFY(_session->profile().event().has_value());
    QVERIFY(!app->messenger()->isShowing());
    app->navigator()->popToFirst();
    // Handled again with home in front, the event is shown and then consumed, so no event is left
    // pending.
    _session->profile().handle(daily);
    QVERIFY(app->messenger()->isShowing());
    QVERIFY(app->messenger()->currentText().contains(QStringLiteral("مكافأة يومية")));
    QVERIFY(!_session->profile().event().has_value());
  }

  // The first daily reward of a new player arrives under the welcome screen, before any home exists.
  void profileEventWaitingBeforeHomeIsShownOnArrival() {
    const QJsonObject daily{{"type", "profile_update"}, {"reason", "daily"}, {"baraaAwarded", 50}};
    // The event is handled before the home screen exists; the new home must show it as it arrives
    // and clear it.
    auto app = makeApp(kPhone, guestStore(), [this, daily] { _session->profile().handle(daily); });
    QVERIFY(app);
    QTRY_VERIFY(app->messenger()->isShowing());
    QVERIFY(app->messenger()->currentText().contains(QStringLiteral("مكافأة يومية")));
    QVERIFY(!_session->profile().event().has_value());
  }

  // Before the profile is known the card says whether an attempt is running or the player is offline.
  void cardTellsConnectingFromOffline() {
    auto app = makeApp(kPhone, guestStore());
    QVERIFY(app);
    // With the offline session, the card first settles on the offline line.
    QTRY_COMPARE(cardConnection(), QStringLiteral("غير متصل"));
    // Port 0 picks a free port; the server accepts connections but never answers, so the welcome
    // never arrives.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    _session->online().setServerHost(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    // Once 1500 ms pass without a welcome, the attempt is given up; the 5000 ms wait below
    // outlasts this.
    _session->online().setWelcomeTimeout(1500);
    _session->start();
    // The connecting line must show within 1000 ms, before the 1500 ms welcome timeout ends the
    // attempt.
    QTRY_COMPARE_WITH_TIMEOUT(cardConnection(), QStringLiteral("جارٍ الاتصال…"), 1000);
    // The attempt is given up: offline again until the next one.
    QTRY_COMPARE_WITH_TIMEOUT(cardConnection(), QStringLiteral("غير متصل"), 5000);
  }

  void pulseBreathesTheOnlineButton() {
    // pulseValue maps a phase in 0..1 to 0 at both ends and 1 at the midpoint, and is symmetric
    // about 0.5, e.g. 0.25 and 0.75 give the same value.
    QCOMPARE(pulseValue(0.0), 0.0);
    QCOMPARE(pulseValue(0.5), 1.0);
    QCOMPARE(pulseValue(1.0), 0.0);
    QVERIFY(qAbs(pulseValue(0.25) - pulseValue(0.75)) < 1e-9);
    auto app = makeApp(kPhone, guestStore());
    QVERIFY(app);
    auto* online = _home->findChild<GoldButton*>(QStringLiteral("play0"));
    QVERIFY(online);
    // The pulse on the play0 button is drawn by a ScaleEffect. The button must be seen growing
    // past 1.005, and it must never grow past 1.04.
    auto* effect = qobject_cast<ScaleEffect*>(online->graphicsEffect());
    QVERIFY(effect);
    QTRY_VERIFY(effect->scale() > 1.005);
    QVERIFY(effect->scale() <= 1.04 + 1e-9);
  }

  void leadersPanel_data() {
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QStringList>("places");
    // Builds a well-formed leader row whose rp is 10 times its rank, e.g. rank 3 gives rp 30.
    const auto entry = [](int rank) { return QJsonObject{{"rank", rank}, {"name", "n"}, {"rp", 10 * rank}}; };
    QJsonArray seven;
    for (int i = 1; i <= 7; ++i) seven.append(entry(i));
    // Seven entries arrive but only the first five are kept; ranks 1 to 3 show as medals and the
    // rest as numbers.
    QTest::newRow("first five, medals for 1 to 3")
        << QJsonObject{{"type", "leaderboard"}, {"scope", "all"}, {"entries", seven}}
        << QStringList{"🥇", "🥈", "🥉", "4", "5"};
    // A message with no scope is treated as scope all; rank 0 is shown as plain "0".
    QTest::newRow("absent scope counts as all")
        << QJsonObject{{"type", "leaderboard"}, {"entries", QJsonArray{entry(0)}}} << QStringList{"0"};
    // A scope other than all leaves the panel empty.
    QTest::newRow("another scope is ignored")
        << QJsonObject{{"type", "leaderboard"}, {"scope", "wilaya"}, {"entries", seven}} << QStringList{};
    // The first entry has its rank as a string and no name or rp, so it is dropped; only the
    // rank-2 entry remains, shown as the second medal.
    QTest::newRow("malformed entry skipped")
        << QJsonObject{{"type", "leaderboard"}, {"entries", QJsonArray{QJsonObject{{"rank", "1"}}, entry(2)}}}
        << QStringList{"🥈"};
  }
  void leadersPanel() {
    QFETCH(QJsonObject, message);
    QFETCH(QStringList, places);
    // Built with no parent and fed messages directly, so no app or session is needed.
    LivePanels panels(nullptr);
    panels.handle(message);
    QStringList shown;
    for (const LeaderRow& r : panels.leaders()) shown << LivePanels::placeText(r.place);
    QCOMPARE(shown, places);
  }

  void liveGamesPanel() {
    LivePanels panels(nullptr);
    QJsonArray matches;
    // Six matches arrive but only four are kept, in arrival order, so the fourth keeps spectators
    // 3. Since no player names are sent, the default name is shown.
    for (int i = 0; i < 6; ++i)
      matches.append(QJsonObject{{"gameId", QString::number(i)}, {"spectators", i}});
    panels.handle(QJsonObject{{"type", "matches_list"}, {"matches", matches}});
    QCOMPARE(panels.games().size(), 4);
    QCOMPARE(panels.games().first().p1Name, QStringLiteral("لاعب"));
    QCOMPARE(panels.games().at(3).spectators, 3);
  }

  // "عرض الكل" of the leaders opens the leaderboard; the live games' "عرض الكل" and a tap on a live game
  // open the spectate screen.
  void livePanelLinksOpenTheirScreens() {
    auto app = makeApp(kDesktop, guestStore());
    QVERIFY(app);
    auto* panels = _home->findChild<LivePanels*>();
    QVERIFY(panels);
    // Counts gameTapped emissions across both taps below.
    QSignalSpy tapped(panels, &LivePanels::gameTapped);
    panels->handle(
        QJsonObject{{"type", "matches_list"}, {"matches", QJsonArray{QJsonObject{{"gameId", "G7"}}}}});
    QCoreApplication::processEvents();
    // Each link must open a SpectateScreen; after each pop, the loop waits until that screen is
    // actually deleted before the next tap.
    for (const QString name : {QStringLiteral("gamesShowAll"), QStringLiteral("liveGame")}) {
      auto* w = panels->findChild<QWidget*>(name);
      QVERIFY2(w && w->isVisible(), qPrintable(name));
      QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
      QVERIFY2(qobject_cast<SpectateScreen*>(app->navigator()->current()), qPrintable(name));
      QVERIFY(app->navigator()->pop());
      QTRY_VERIFY(!app->findChild<SpectateScreen*>());
    }
    // Only the tap on the live game emits gameTapped, carrying that game's id; the show-all link
    // does not.
    QCOMPARE(tapped.size(), 1);
    QCOMPARE(tapped.first().first().toString(), QStringLiteral("G7"));
    QCOMPARE(app->navigator()->depth(), 1);
    auto* leaders = panels->findChild<QWidget*>(QStringLiteral("leadersShowAll"));
    QVERIFY(leaders && leaders->isVisible());
    QTest::mouseClick(leaders, Qt::LeftButton, {}, leaders->rect().center());
    QVERIFY(qobject_cast<LeaderboardScreen*>(app->navigator()->current()));
  }

  // Rows replaced by an answer go at once, not when the deferred delete runs: the empty-state line
  // must not be painted under the first rows.
  void replacedRowsVanishAtOnce() {
    LivePanels panels(nullptr);
    panels.resize(460, 500);
    // With this attribute, show() makes the widgets visible to Qt without putting a window on
    // screen.
    panels.setAttribute(Qt::WA_DontShowOnScreen);
    panels.show();
    const QString empty = QStringLiteral("لا متصدرون بعد — العب مباراة مصنّفة لتظهر هنا");
    auto visibleEmptyLines = [&] {
      int n = 0;
      for (QLabel* l : panels.findChildren<QLabel*>())
        if (l->text() == empty && l->isVisible()) ++n;
      return n;
    };
    // Before any data the panel shows exactly one empty-state line.
    QCOMPARE(visibleEmptyLines(), 1);
    panels.handle(QJsonObject{{"type", "leaderboard"},
                              {"entries", QJsonArray{QJsonObject{{"rank", 1}, {"name", "a"}, {"rp", 10}}}}});
    // Checked with no event processing in between, so the old rows must be hidden at once, not
    // when a deferred delete runs.
    QCOMPARE(visibleEmptyLines(), 0);
  }
};

QTEST_MAIN(TstHomeScreen)
#include "tst_home_screen.moc"
