// The missions screen and the competitions hub: what a mission card shows for the progress that matters,
// what each screen draws from the profile mirror and which notices it takes; then against a real
// tazra_server on loopback, missions that progress from played games and are claimed from the screen.

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <functional>

#include "app.h"
#include "elements/desert_scaffold.h"
#include "elements/gold_button.h"
#include "home_test_support.h"
#include "messenger.h"
#include "navigator.h"
#include "online_play_support.h"
#include "progress_ring.h"
#include "screens/common/coming_soon.h"
#include "screens/game/resign_dialog.h"
#include "screens/leaderboard/leaderboard_screen.h"
#include "screens/lobby/lobby_menu_button.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/missions/mission_card.h"
#include "screens/missions/missions_screen.h"
#include "screens/ranked/ranked_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/tournaments/hub_ranked_card.h"
#include "screens/tournaments/tournaments_list_screen.h"
#include "screens/tournaments/tournaments_screen.h"
#include "services/app_session.h"
#include "theme.h"

using namespace online_test;
using online_play::Player;

namespace {

// Timeout in milliseconds for every wait on the loopback server and every QTRY_..._WITH_TIMEOUT
// below.
constexpr int kWait = 20000;

// Bytes that do not parse as a JSON object give an empty QJsonObject, so callers see a parse
// failure as an empty message, not a crash.
QJsonObject msg(const QByteArray& json) {
  return QJsonDocument::fromJson(json).object();
}

// Without the direction isolates numbers are wrapped in.
QString plain(QString text) {
  // U+2066 to U+2069 are the Unicode isolate and pop-isolate marks and U+200F is the right-to-left
  // mark; every occurrence is removed so label text can be compared with plain expected strings.
  for (const QChar c : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069), QChar(0x200F)})
    text.remove(c);
  return text;
}

QString labelText(const QWidget* root, const QString& name) {
  const auto* l = root->findChild<QLabel*>(name);
  return l ? plain(l->text()) : QStringLiteral("<none>");
}

// Titles come in the order findChildren returns the cards; the checks against the server's order
// rely on that.
QStringList cardTitles(const QWidget* screen) {
  QStringList titles;
  for (const MissionCard* card : screen->findChildren<MissionCard*>()) titles << card->mission().title;
  return titles;
}

// Reads the button's accessible name, not its text; an empty string means the screen has no
// claim-all button.
QString claimAllLabel(const QWidget* screen) {
  const auto* b = screen->findChild<GoldButton*>(QStringLiteral("claimAllButton"));
  return b ? b->accessibleName() : QString();
}

QString rowTitle(const QWidget* hub, const QString& name) {
  const auto* row = hub->findChild<LobbyMenuButton*>(name);
  return row ? row->title() : QStringLiteral("<none>");
}

// Whether some daily mission of the mirror meets `test`.
bool dailyWith(const ProfileState& profile, const std::function<bool(const Mission&)>& test) {
  // The list is held in one local so cbegin and cend come from the same list.
  const QList<Mission> daily = profile.dailyMissions();
  return std::any_of(daily.cbegin(), daily.cend(), test);
}

// Fails when the widget is null or hidden, because a click on a widget that is not on screen would
// not behave as a user's tap; the press lands at the widget's centre.
void click(QWidget* w) {
  QVERIFY2(w, "nothing to click");
  QVERIFY2(w->isVisible(), qPrintable(w->objectName() + " is not on screen"));
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Two ready daily missions, one active and one claimed; one ready weekly one.
const QByteArray kMixed = R"({"type":"missions","missions":[
  {"id":"d1","period":"daily","title":"العب 3 مباريات","desc":"أونلاين","target":3,"progress":3,
   "state":"ready","baraa":50},
  {"id":"w1","period":"weekly","title":"اربح 10 مباريات","target":10,"progress":10,"state":"ready",
   "baraa":300,"oud":2},
  {"id":"d2","period":"daily","title":"اربح مباراتين","target":2,"progress":1,"baraa":80},
  {"id":"d3","period":"daily","title":"أرسل هدية","target":1,"progress":1,"state":"ready","oud":1},
  {"id":"d4","period":"daily","title":"اربح مباراة مصنّفة","target":1,"progress":1,"claimed":true,
   "state":"ready","baraa":40},
  {"id":"x1","period":"monthly","title":"شهرية","target":1,"progress":1,"state":"ready"}]})";

}  // namespace

// Shares one TLS fixture and one temporary folder across all slots; the folder holds the shared
// preference file, each offline session's file and the online players' stores.
class TstMissionsScreen : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  // Created in initTestCase rather than in the constructor, and kept until the object goes, so
  // every slot writes into the same folder.
  std::unique_ptr<QTemporaryDir> _dir;
  // Bumped by offline() so each offline session gets its own preference file.
  int _stores = 0;

  // Both players back home, then in one friendly game together.
  static bool meetFriendly(Player& a, Player& b) {
    // Each player is first brought back to depth 1 (home), so a game screen left by an earlier
    // round cannot be mistaken for the new one.
    for (Player* p : {&a, &b}) {
      while (p->nav()->depth() > 1) p->nav()->pop();
      openLobbyScreen(p->home, p->session.get());
      auto* lobby = qobject_cast<LobbyScreen*>(p->top());
      // The friendly request is made only once the lobby shows its menu; any timeout returns false
      // so the caller's QVERIFY fails.
      if (!lobby || !QTest::qWaitFor([&] { return lobby->view() == LobbyScreen::View::menu; }, kWait))
        return false;
      lobby->playFriendly();
    }
    // Both must have a game screen, since one side's screen alone does not show the server paired
    // them.
    return QTest::qWaitFor([&] { return a.game() && b.game(); }, kWait);
  }

  // One game: each side plays its first legal move (a game without a move of each side counts for
  // nothing), then `loser` resigns.
  static bool playOneMoveEachThenResign(Player& loser, Player& winner) {
    if (!meetFriendly(loser, winner)) return false;
    // Each pass waits for whichever side has the turn, so the moves follow the game's turn order,
    // not the argument order.
    for (int moves = 0; moves < 2; ++moves) {
      Player* mover = nullptr;
      // The mover is the player whose input is unlocked and whose controller says its own player
      // is to move; the predicate polls until one qualifies.
      if (!QTest::qWaitFor(
              [&] {
                for (Player* p : {&loser, &winner}) {
                  OnlineGameScreen* g = p->game();
                  if (g && !g->inputLocked() && g->controller().state.currentPlayer == g->config().yourPlayer)
                    mover = p;
                }
                return mover != nullptr;
              },
              kWait))
        return false;
      OnlineGameScreen* g = mover->game();
      const std::optional<Move> move = online_play::firstMove(*g);
      if (!move) return false;
      // The side to move is recorded so the wait below ends only when the opponent's screen shows
      // the turn changed, meaning the server relayed the move.
      const int before = g->controller().state.currentPlayer;
      online_play::tapMove(*g, *move);
      // The screen of the side that did not move, found by comparing the mover's address with the
      // loser's.
      OnlineGameScreen* other = (mover == &loser ? winner : loser).game();
      if (!QTest::qWaitFor([&] { return other->controller().state.currentPlayer != before; }, kWait))
        return false;
    }
    // leave() during a game raises the resign dialog; without it the resignation cannot be
    // confirmed, so the helper gives up.
    loser.game()->leave();
    if (!loser.game()->resignDialog()) return false;
    QTest::mouseClick(loser.game()->resignDialog()->resignButton(), Qt::LeftButton);
    // The game counts as over once the winner's screen reports the online game ended.
    return QTest::qWaitFor([&] { return winner.game() && winner.game()->onlineEnded(); }, kWait);
  }

  // The first call uses offline1.ini, the next offline2.ini, and so on, so no two sessions see
  // each other's stored preferences.
  std::unique_ptr<AppSession> offline() {
    return offlineSession(
        PreferenceStore::file(_dir->filePath(QStringLiteral("offline%1.ini").arg(++_stores))));
  }

 private slots:
  // Runs once before every other slot: the certificate is needed by RealServer, and the shared
  // preference store is pointed into the temporary folder before any screen reads it.
  void initTestCase() {
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setShared(PreferenceStore::file(_dir->filePath("shared.ini")));
    registerTazraFonts();
  }

  // Worked rows: 2 of 3 shows 67%, so 66.7 rounds up; 7 of 5 caps the fill at 1.0 and shows 100%;
  // a missing target reads as 1; the light bar appears whenever progress has reached the target,
  // even 0 of 0. Only a ready, unclaimed mission is highlighted, and "claimed" wins over "ready".
  void card_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("action");  // "claimed", "claim", or the percentage shown
    QTest::addColumn<double>("fill");
    QTest::addColumn<bool>("lightBar");
    QTest::addColumn<bool>("highlighted");
    QTest::newRow("under way") << QByteArray(R"({"target":4,"progress":1})") << "1/4"
                               << "25%" << 0.25 << false << false;
    QTest::newRow("past the target, not marked ready") << QByteArray(R"({"target":5,"progress":7})") << "7/5"
                                                       << "100%" << 1.0 << true << false;
    QTest::newRow("target 0") << QByteArray(R"({"target":0,"progress":0})") << "0/0"
                              << "0%" << 0.0 << true << false;
    QTest::newRow("no target means 1") << QByteArray(R"({"progress":0})") << "0/1"
                                       << "0%" << 0.0 << false << false;
    QTest::newRow("two thirds round up") << QByteArray(R"({"target":3,"progress":2})") << "2/3"
                                         << "67%" << 2.0 / 3 << false << false;
    QTest::newRow("ready") << QByteArray(R"({"target":2,"progress":2,"state":"ready"})") << "2/2"
                           << "claim" << 1.0 << true << true;
    QTest::newRow("claimed though active")
        << QByteArray(R"({"target":2,"progress":0,"claimed":true})") << "0/2"
        << "claimed" << 0.0 << false << false;
    QTest::newRow("claimed and ready") << QByteArray(R"({"target":1,"progress":1,"claimed":true,
      "state":"ready"})") << "1/1"
                                       << "claimed" << 1.0 << true << false;
  }
  // The bar, the count under it, the action at its end and the highlight, for the progress that matters.
  void card() {
    QFETCH(QByteArray, record);
    QFETCH(QString, progress);
    QFETCH(QString, action);
    QFETCH(double, fill);
    QFETCH(bool, lightBar);
    QFETCH(bool, highlighted);
    // Each record parses on its own, with absent fields falling back to the mission's defaults.
    const Mission m = Mission::fromJson(msg(record)).value();
    bool claimed = false;
    // The callback only sets a flag, so the click below can prove the button reaches it.
    MissionCard card(m, [&] { claimed = true; });
    // Sized at the 420 px width used for the app windows in the other slots, with the card's own
    // preferred height.
    card.resize(420, card.sizeHint().height());
    QCOMPARE(labelText(&card, "missionProgress"), progress);
    const auto* bar = card.findChild<FillBar*>("missionBar");
    QVERIFY(bar);
    // QCOMPARE on doubles is fuzzy, so the 2.0 / 3 row matches a computed fraction.
    QCOMPARE(bar->fraction(), fill);
    QCOMPARE(bar->color(), lightBar ? MissionCard::kBarDone : MissionCard::kBarActive);
    QCOMPARE(card.highlighted(), highlighted);
    // The highlight must also reach the card's style as a glow.
    QCOMPARE(card.style().glow, highlighted);
    auto* claim = card.findChild<QPushButton*>("missionClaim");
    // The claimed marker is found by object name only, whatever widget type it is.
    const bool shownClaimed = card.findChild<QWidget*>("missionClaimed") != nullptr;
    if (action == u"claimed") {
      QVERIFY(shownClaimed);
      QVERIFY(!claim);
      bool saysClaimed = false;
      // Every label is scanned because the word may sit in any child label, not one with a fixed
      // name.
      for (const QLabel* l : card.findChildren<QLabel*>()) saysClaimed |= l->text() == u"استُلمت";
      QVERIFY(saysClaimed);
      // The title of a claimed mission is muted.
      QCOMPARE(card.findChild<QLabel*>("missionTitle")->palette().color(QPalette::WindowText),
               argb(TazraPalette::mutedSand));
    } else if (action == u"claim") {
      QVERIFY(claim && !shownClaimed);
      QCOMPARE(claim->text(), QStringLiteral("استلام"));
      // Shown first because click() refuses a widget that is not visible.
      card.show();
      click(claim);
      QVERIFY(claimed);
    } else {
      // An unfinished, unclaimed mission has neither button nor marker; the percentage label takes
      // the action's place.
      QVERIFY(!claim && !shownClaimed);
      QCOMPARE(labelText(&card, "missionPercent"), action);
    }
  }

  void rewards() {
    // A reward label exists only for a positive amount: both here, only oud in the next card, and
    // none when baraa is 0.
    const Mission both = Mission::fromJson(msg(R"({"baraa":150,"oud":3})")).value();
    MissionCard a(both, {});
    QCOMPARE(labelText(&a, "missionBaraa"), QStringLiteral("+150"));
    QCOMPARE(labelText(&a, "missionOud"), QStringLiteral("+3"));
    MissionCard b(Mission::fromJson(msg(R"({"oud":1})")).value(), {});
    QVERIFY(!b.findChild<QLabel*>("missionBaraa"));
    QCOMPARE(labelText(&b, "missionOud"), QStringLiteral("+1"));
    MissionCard none(Mission::fromJson(msg(R"({"baraa":0})")).value(), {});
    QVERIFY(!none.findChild<QLabel*>("missionBaraa") && !none.findChild<QLabel*>("missionOud"));
  }

  // The wait until the first list, the period's cards in the server's order, the claim-all button counting
  // only the shown period, and a period without missions showing neither button nor heading.
  void screenFromTheMirror() {
    auto session = offline();
    // The factory makes a plain QWidget the home screen, so the navigator starts with one empty
    // screen to push onto.
    TazraApp app([] { return new QWidget; });
    app.resize(420, 860);
    app.show();
    // The bool picks the period: false opens the daily list, true the weekly one.
    MissionsScreen* daily = openMissionsScreen(app.navigator()->current(), false, session.get());
    QVERIFY(daily);
    QCOMPARE(app.navigator()->current(), daily);
    // Before any list arrives the screen shows only the waiting ring: no heading and no cards.
    QVERIFY(daily->findChild<ProgressRing*>("missionsWaiting"));
    QVERIFY(!daily->findChild<QWidget*>("missionsHeading"));
    QVERIFY(cardTitles(daily).isEmpty());

    ProfileState& profile = session->profile();
    // Only weekly missions: the daily screen shows neither the button nor a heading, and no longer waits.
    QVERIFY(profile.handle(msg(R"({"type":"missions","missions":[
      {"id":"w1","period":"weekly","title":"W","target":1,"progress":1,"state":"ready"}]})")));
    // QTRY polls until the screen has reacted to the message, with QtTest's default timeout.
    QTRY_VERIFY(!daily->findChild<ProgressRing*>("missionsWaiting"));
    QVERIFY(!daily->findChild<GoldButton*>("claimAllButton"));
    QVERIFY(!daily->findChild<QWidget*>("missionsHeading"));
    QVERIFY(cardTitles(daily).isEmpty());

    QVERIFY(profile.handle(msg(kMixed)));
    // In kMixed, d1 and d3 are ready and unclaimed, so the count is 2; d4 is ready but claimed, d2
    // is still active, and the monthly x1 belongs to neither screen.
    QTRY_COMPARE(claimAllLabel(daily), QStringLiteral("استلام كل الجاهز (2)"));
    QVERIFY(daily->findChild<QWidget*>("missionsHeading"));
    QCOMPARE(cardTitles(daily),
             (QStringList{"العب 3 مباريات", "اربح مباراتين", "أرسل هدية", "اربح مباراة مصنّفة"}));
    // Only the two counted missions get their own claim button.
    QCOMPARE(daily->findChildren<QPushButton*>("missionClaim").size(), 2);

    // Opened over the daily screen; w1 is the only weekly mission and is ready, so the count is 1.
    MissionsScreen* weekly = openMissionsScreen(daily, true, session.get());
    QVERIFY(weekly);
    QCOMPARE(claimAllLabel(weekly), QStringLiteral("استلام كل الجاهز (1)"));
    QCOMPARE(cardTitles(weekly), QStringList{"اربح 10 مباريات"});

    // Nothing ready any more: no button, the cards stay.
    QVERIFY(profile.handle(msg(R"({"type":"missions","missions":[
      {"id":"w1","period":"weekly","title":"W","target":1,"progress":1,"claimed":true}]})")));
    QTRY_VERIFY(!weekly->findChild<GoldButton*>("claimAllButton"));
    QCOMPARE(cardTitles(weekly), QStringList{"W"});
    // A list that is not a list leaves the cards as they are.
    profile.handle(msg(R"({"type":"missions","missions":{"id":"w2"}})"));
    QCOMPARE(cardTitles(weekly), QStringList{"W"});
  }

  // The claims' results are this screen's notices, shown while it is in front; other kinds are left to
  // the screens that show them.
  void claimNotices() {
    auto session = offline();
    TazraApp app([] { return new QWidget; });
    app.resize(420, 860);
    app.show();
    ProfileState& profile = session->profile();
    // The mirror is filled before the screen opens, so the screen builds its cards from data
    // already held.
    QVERIFY(profile.handle(msg(kMixed)));
    MissionsScreen* screen = openMissionsScreen(app.navigator()->current(), false, session.get());
    QVERIFY(screen);
    // A single claim: the notice shows the paid amounts, the screen records it as its own, the
    // event is consumed, and the wallet in the message sets baraa to 1050.
    QVERIFY(profile.handle(msg(R"({"type":"mission_result","status":"ok","baraa":50,"oud":1,
      "wallet":{"baraa":1050,"oud":4}})")));
    QCOMPARE(app.messenger()->currentText(), QStringLiteral("مكافأة المهمّة: +50 بعرة • +1 عود 🎁"));
    QCOMPARE(screen->lastNotice(), app.messenger()->currentText());
    QVERIFY(!profile.event());
    QCOMPARE(profile.baraa(), 1050);

    // A claim-all result reads its count and totals from "count", "baraa" and "oud".
    QVERIFY(profile.handle(msg(R"({"type":"mission_result","status":"ok","all":true,"count":3,
      "baraa":430,"oud":2})")));
    QCOMPARE(app.messenger()->currentText(), QStringLiteral("استلمت 3 مهمّة: +430 بعرة • +2 عود 🎁"));
    QVERIFY(profile.handle(msg(R"({"type":"mission_result","status":"none"})")));
    QCOMPARE(app.messenger()->currentText(), QStringLiteral("لا مهام جاهزة للاستلام"));

    // A purchase's notice is not this screen's.
    app.messenger()->hideNotice();
    QVERIFY(profile.handle(msg(R"({"type":"profile_update","reason":"buy","status":"ok","item":"x"})")));
    // Not taken by this screen, the purchase stays as the profile's current event.
    QCOMPARE(profile.event()->kind, QStringLiteral("buy"));
    QVERIFY(!app.messenger()->isShowing());
    // Cleared so the next result can become the current event.
    profile.clearEvent();

    // Under another screen it shows nothing; the result waits for whoever is in front.
    QTest::qWait(ProfileState::kEventGapMs + 100);
    // A plain widget pushed on top leaves the missions screen no longer in front.
    app.navigator()->push(new QWidget);
    QVERIFY(profile.handle(msg(R"({"type":"mission_result","status":"not_ready"})")));
    // The result is held as the profile's event with its text, for whichever screen comes to the
    // front.
    QCOMPARE(profile.event()->message, QStringLiteral("المهمّة لم تكتمل بعد"));
    QVERIFY(!app.messenger()->isShowing());
  }

  void hubTexts() {
    // With 0 ready the row shows the period's title alone; from 1 ready it appends the count.
    QCOMPARE(TournamentsScreen::missionsRowText(false, 0), QStringLiteral("المهام اليومية"));
    QCOMPARE(TournamentsScreen::missionsRowText(false, 2), QStringLiteral("المهام اليومية • 2 جاهزة"));
    QCOMPARE(TournamentsScreen::missionsRowText(true, 1), QStringLiteral("المهام الأسبوعية • 1 جاهزة"));
  }

  void seasonCountdown_data() {
    QTest::addColumn<qint64>("left");
    QTest::addColumn<QString>("text");
    // Units in milliseconds, as seasonText takes epoch milliseconds.
    constexpr qint64 m = 60 * 1000, h = 60 * m, d = 24 * h;
    // Negative and zero remaining time give the same "ends soon" text. Units round down: 42 min 30
    // s shows 42 minutes and one millisecond short of a day shows 23 hours, while 6 days 5 hours
    // shows 6 days.
    QTest::newRow("ended") << qint64(-1) << QStringLiteral("الموسم — ينتهي قريباً");
    QTest::newRow("now") << qint64(0) << QStringLiteral("الموسم — ينتهي قريباً");
    QTest::newRow("minutes") << 42 * m + 30000 << QStringLiteral("الموسم — يبقى 42 دقيقة");
    QTest::newRow("an hour") << h << QStringLiteral("الموسم — يبقى 1 ساعة");
    QTest::newRow("hours") << d - 1 << QStringLiteral("الموسم — يبقى 23 ساعة");
    QTest::newRow("days") << 6 * d + 5 * h << QStringLiteral("الموسم — يبقى 6 يوماً");
  }
  void seasonCountdown() {
    QFETCH(qint64, left);
    QFETCH(QString, text);
    // A fixed now, so the text depends only on the remaining time; seasonText takes the end and
    // the current time.
    const qint64 now = 1700000000000;
    QCOMPARE(hub_ranked_card::seasonText(now + left, now), text);
  }

  void rankedCardTexts_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("caption");
    // With rp 64 and no rpToNext the caption says 36, which is 100 − 64; with no game it says the
    // full 100. A streak of 1 is not shown but 3 is. At the top tier the caption shows the
    // accumulated rp instead.
    QTest::newRow("no game") << QByteArray(R"({"games":0})") << "العب مباراة مصنّفة لتبدأ رحلتك"
                             << "للترقية: 100 RP";
    QTest::newRow("placement") << QByteArray(R"({"games":2,"wins":1,"inPlacement":true})")
                               << "تموضع 2/5 — العب لتُصنَّف"
                               << "للترقية: 100 RP";
    QTest::newRow("streak of 1") << QByteArray(R"({"tier":"gold","division":2,"rp":64,"games":24,"wins":15,
      "streak":1})") << "64 RP • 15/24 فوز"
                                 << "للترقية: 36 RP";
    QTest::newRow("streak of 3") << QByteArray(R"({"tier":"gold","division":2,"rp":64,"games":24,"wins":15,
      "streak":3})") << "64 RP • 15/24 فوز • 🔥3"
                                 << "للترقية: 36 RP";
    QTest::newRow("nothing to next") << QByteArray(R"({"tier":"diamond","division":1,"rp":40,"rpToNext":0,
      "games":9,"wins":5})") << "40 RP • 5/9 فوز"
                                     << "للترقية: 0 RP";
    QTest::newRow("summit") << QByteArray(R"({"tier":"legend","rp":700,"rpToNext":0,"games":90,"wins":60})")
                            << "700 RP • 60/90 فوز"
                            << "رتبة القمّة — 700 RP تراكمية 👑";
  }
  void rankedCardTexts() {
    QFETCH(QByteArray, record);
    QFETCH(QString, subtitle);
    QFETCH(QString, caption);
    const RankProgress r = RankProgress::fromJson(msg(record)).value();
    QCOMPARE(plain(hub_ranked_card::subtitleText(r)), subtitle);
    QCOMPARE(plain(hub_ranked_card::captionText(r)), caption);
  }

  // The hub from the mirror: the ranked card, the rows with the ready counts of each period, where each
  // row leads, and the season's end notice; and the bottom bar's fourth tab leads to it.
  void hub() {
    auto session = offline();
    TazraApp app([] { return new QWidget; });
    app.resize(420, 860);
    app.show();
    ProfileState& profile = session->profile();
    // A season end far in the future, so the countdown is in days.
    QVERIFY(profile.handle(msg(R"({"type":"profile","publicId":"P1","seasonEndsAt":9999999999999,
      "rank":{"tier":"gold","division":2,"rp":64,"games":24,"wins":15,"streak":3}})")));
    TournamentsScreen* hub = openTournamentsScreen(app.navigator()->current(), session.get());
    QVERIFY(hub);
    QCOMPARE(labelText(hub, "hubRankTitle"), QStringLiteral("ذهبي II"));
    QCOMPARE(labelText(hub, "hubRankSubtitle"), QStringLiteral("64 RP • 15/24 فوز • 🔥3"));
    QVERIFY(labelText(hub, "hubSeason").endsWith(QStringLiteral(" يوماً")));
    // 64 rp gives a bar fraction of 0.64, matching the 100 rp step seen in the caption rows.
    QCOMPARE(hub->findChild<FillBar*>("hubRankBar")->fraction(), 0.64);
    // The rows must appear in exactly this order.
    const QStringList rows{"hubTournaments",   "hubHallOfFame",     "hubCentre",
                           "hubDailyMissions", "hubWeeklyMissions", "hubLeaderboard"};
    QStringList shown;
    for (const LobbyMenuButton* b : hub->findChildren<LobbyMenuButton*>()) shown << b->objectName();
    QCOMPARE(shown, rows);
    QCOMPARE(rowTitle(hub, "hubDailyMissions"), QStringLiteral("المهام اليومية"));

    // From kMixed: 2 ready daily and 1 ready weekly.
    QVERIFY(profile.handle(msg(kMixed)));
    QTRY_COMPARE(rowTitle(hub, "hubDailyMissions"), QStringLiteral("المهام اليومية • 2 جاهزة"));
    QCOMPARE(rowTitle(hub, "hubWeeklyMissions"), QStringLiteral("المهام الأسبوعية • 1 جاهزة"));

    // Placement: no bar, the placement line; no season end known: no countdown.
    QVERIFY(profile.handle(msg(R"({"type":"profile","seasonEndsAt":0,
      "rank":{"tier":"bronze","games":3,"inPlacement":true}})")));
    QTRY_COMPARE(labelText(hub, "hubRankTitle"), QStringLiteral("غير مصنّف"));
    QCOMPARE(labelText(hub, "hubRankSubtitle"), QStringLiteral("تموضع 3/5 — العب لتُصنَّف"));
    QVERIFY(!hub->findChild<FillBar*>("hubRankBar"));
    QVERIFY(!hub->findChild<QLabel*>("hubSeason"));

    // The season's end is this screen's notice.
    QVERIFY(
        profile.handle(msg(R"({"type":"profile","seasonReward":{"baraa":400,"oud":1,"peakTier":"gold"}})")));
    QCOMPARE(app.messenger()->currentText(),
             QStringLiteral("انتهى الموسم! جائزة ذهبي: +400 بعرة • +1 عود 🏆"));
    QCOMPARE(hub->lastNotice(), app.messenger()->currentText());
    QVERIFY(!profile.event());

    // Where the rows lead.
    click(hub->findChild<LobbyMenuButton*>("hubTournaments"));
    QVERIFY(qobject_cast<TournamentsListScreen*>(app.navigator()->current()));
    app.navigator()->pop();
    // Hall of fame and centre only show a coming-soon notice; the hub stays in front.
    click(hub->findChild<LobbyMenuButton*>("hubHallOfFame"));
    QCOMPARE(app.messenger()->currentText(), comingSoonText(QStringLiteral("قاعة المشاهير")));
    click(hub->findChild<LobbyMenuButton*>("hubCentre"));
    QCOMPARE(app.messenger()->currentText(), comingSoonText(QStringLiteral("مركز تازرا")));
    QCOMPARE(app.navigator()->current(), hub);
    // Each missions row opens the screen for its own period.
    click(hub->findChild<LobbyMenuButton*>("hubWeeklyMissions"));
    auto* missions = qobject_cast<MissionsScreen*>(app.navigator()->current());
    QVERIFY(missions && missions->weekly());
    app.navigator()->pop();
    click(hub->findChild<LobbyMenuButton*>("hubDailyMissions"));
    missions = qobject_cast<MissionsScreen*>(app.navigator()->current());
    QVERIFY(missions && !missions->weekly());
    app.navigator()->pop();
    click(hub->findChild<LobbyMenuButton*>("hubLeaderboard"));
    auto* board = qobject_cast<LeaderboardScreen*>(app.navigator()->current());
    QVERIFY(board);
    // The leaderboard opens on the player's own public id, P1 from the profile message.
    QCOMPARE(board->publicId(), QStringLiteral("P1"));
    app.navigator()->pop();
    click(hub->findChild<QWidget*>("hubRankedCard"));
    QVERIFY(qobject_cast<RankedScreen*>(app.navigator()->current()));
  }

  // Two friendly games won by the same player, each with a move from both sides, make the daily missions
  // progress; the hub counts the ready ones, the screen claims one by its button and the rest with
  // claim-all, each paid once into the wallet; a third claim finds nothing. The server's books balance.
  void missionsFromPlayedGames() {
    // A real tazra_server on loopback, started with the extra arguments shown.
    RealServer server(_tls, QStringList{"--grace-ms", "2000"});
    QVERIFY2(server.start(), qPrintable(server.error()));
    // Two fresh guests, each with its own preference store; a wins both games and b resigns them.
    auto a = online_play::makePlayer(
        _tls, server.host(), online_play::guestStore(_dir->filePath(QStringLiteral("a.ini")), "فائز"));
    auto b = online_play::makePlayer(
        _tls, server.host(), online_play::guestStore(_dir->filePath(QStringLiteral("b.ini")), "خاسر"));
    QVERIFY(a && b);
    ProfileState& profile = a->session->profile();
    // The screen asks for the list when it opens: the wait gives way to the server's missions.
    QVERIFY(profile.missions().isEmpty());
    MissionsScreen* weekly = openMissionsScreen(a->top(), true, a->session.get());
    QVERIFY(weekly && weekly->findChild<ProgressRing*>("missionsWaiting"));
    QTRY_VERIFY_WITH_TIMEOUT(!cardTitles(weekly).isEmpty(), kWait);
    QCOMPARE(cardTitles(weekly).size(), profile.weeklyMissions().size());
    QVERIFY(!weekly->findChild<GoldButton*>("claimAllButton"));
    // A fresh guest has no progress and nothing claimed, so no claim-all button.
    for (const Mission& m : profile.missions()) {
      QCOMPARE(m.progress, 0);
      QVERIFY(!m.claimed);
    }
    a->nav()->pop();

    for (int game = 0; game < 2; ++game) QVERIFY(playOneMoveEachThenResign(*b, *a));

    // The server counted both games: some daily mission went to 2, and at least one is ready.
    QTRY_VERIFY_WITH_TIMEOUT(dailyWith(profile, [](const Mission& m) { return m.progress == 2; }), kWait);
    QList<Mission> ready;
    // MissionCard::claimable is the screen's own test, so this count matches what the hub and
    // screen show; at least two are needed, one for the button and one for claim-all.
    for (const Mission& m : profile.dailyMissions())
      if (MissionCard::claimable(m)) ready << m;
    QVERIFY(ready.size() >= 2);

    // Back home, where the games' own notices are shown first.
    while (a->nav()->depth() > 1) a->nav()->pop();
    // Waits until the games' notices are all shown, so none of them masks the mission notices that
    // follow.
    QTRY_VERIFY_WITH_TIMEOUT(!profile.event() && profile.eventsWaiting() == 0, kWait);
    a->home->onTab(TournamentsScreen::kSection);
    auto* hub = qobject_cast<TournamentsScreen*>(a->top());
    QVERIFY(hub);
    QTRY_COMPARE_WITH_TIMEOUT(rowTitle(hub, "hubDailyMissions"),
                              TournamentsScreen::missionsRowText(false, int(ready.size())), kWait);
    click(hub->findChild<LobbyMenuButton*>("hubDailyMissions"));
    auto* screen = qobject_cast<MissionsScreen*>(a->top());
    QVERIFY(screen && !screen->weekly());
    QTRY_COMPARE_WITH_TIMEOUT(claimAllLabel(screen), MissionsScreen::claimAllText(int(ready.size())), kWait);

    // One by its own button.
    const Mission first = ready.takeFirst();
    QPushButton* button = nullptr;
    for (MissionCard* card : screen->findChildren<MissionCard*>())
      if (card->mission().id == first.id) button = card->findChild<QPushButton*>("missionClaim");
    const qint64 before = profile.baraa();
    click(button);
    QTRY_COMPARE_WITH_TIMEOUT(
        screen->lastNotice(),
        QStringLiteral("مكافأة المهمّة: ") + rewardParts(first.baraa, first.oud) + QStringLiteral(" 🎁"),
        kWait);
    QCOMPARE(profile.baraa(), before + first.baraa);
    QTRY_VERIFY_WITH_TIMEOUT(
        dailyWith(profile, [&](const Mission& m) { return m.id == first.id && m.claimed; }), kWait);
    // After one claim the count drops by one, which is now ready.size().
    QTRY_COMPARE_WITH_TIMEOUT(claimAllLabel(screen), MissionsScreen::claimAllText(int(ready.size())), kWait);

    // The rest with claim-all.
    qint64 rest = 0, restOud = 0;
    for (const Mission& m : ready) {
      rest += m.baraa;
      restOud += m.oud;
    }
    const qint64 middle = profile.baraa();
    click(screen->findChild<GoldButton*>("claimAllButton"));
    QTRY_COMPARE_WITH_TIMEOUT(screen->lastNotice(),
                              QStringLiteral("استلمت %1 مهمّة: ").arg(ready.size()) +
                                  rewardParts(rest, restOud) + QStringLiteral(" 🎁"),
                              kWait);
    QCOMPARE(profile.baraa(), middle + rest);
    // With every daily mission claimed the claim-all button disappears.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->findChild<GoldButton*>("claimAllButton"), kWait);

    // Nothing is paid twice.
    const qint64 after = profile.baraa();
    // Counts the notices shown from here on, so each repeat claim must produce exactly one answer.
    QSignalSpy shown(a->app->messenger(), &Messenger::noticeShown);
    screen->claimAll();
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, kWait);
    QCOMPARE(shown.last().first().toString(), QStringLiteral("لا مهام جاهزة للاستلام"));
    // Claiming an already claimed id gets the same "no ready missions" answer and pays nothing.
    screen->claim(first.id);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, kWait);
    QCOMPARE(shown.last().first().toString(), QStringLiteral("لا مهام جاهزة للاستلام"));
    QCOMPARE(profile.baraa(), after);
    // An empty string means the server found nothing wrong in its books.
    QCOMPARE(server.ledgerProblems(), QString());
  }

  void bottomBarTab() {
    auto session = offline();
    HomeScreen* home = nullptr;
    // The factory records the home screen so the bottom bar can be driven directly.
    TazraApp app([&] { return home = new HomeScreen(session.get()); });
    app.resize(420, 860);
    app.show();
    QVERIFY(home);
    home->onTab(TournamentsScreen::kSection);
    QVERIFY(qobject_cast<TournamentsScreen*>(app.navigator()->current()));
    QCOMPARE(home->selectedTab(), TournamentsScreen::kSection);
    // From another section's bar the hub takes that section's place.
    app.navigator()->pop();
    home->onTab(SettingsScreen::kSection);
    auto* scaffold = app.navigator()->current()->findChild<DesertScaffold*>();
    QVERIFY(scaffold);
    scaffold->_onTab(TournamentsScreen::kSection);
    QVERIFY(qobject_cast<TournamentsScreen*>(app.navigator()->current()));
    // Depth 2: the hub took the settings screen's place instead of stacking on it.
    QCOMPARE(app.navigator()->depth(), 2);
  }
};

QTEST_MAIN(TstMissionsScreen)
#include "tst_missions_screen.moc"
