// The profile mirror fed from message fixtures: defaults, partial updates, the one-shot events and their
// texts, and messages abandoned part-way on a wrong member type.
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include "services/profile_state.h"

namespace {

// A malformed fixture gives a null document and so an empty object, which then fails handle()
// instead of reaching any member code.
QJsonObject msg(const char* json) {
  return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A player who has played ranked games: silver II with 40 of 100 RP.
const char* kProfile = R"({"type":"profile","publicId":"P1","name":"سالم","baraaPerOud":150,
  "wallet":{"baraa":1000,"oud":7},
  "stats":{"wins":3,"losses":1,"draws":0,"games":4,"streak":2,"bestStreak":3,"winRate":75},
  "rank":{"tier":"silver","division":2,"rp":40,"rpToNext":100,"games":4,"wins":3,"ladder":12},
  "seasonEndsAt":1700000000000,"seasonHistory":[{"season":1,"peakTier":"gold"},5],
  "achievements":["first_win"],"honors":{"tournamentTitles":2,"wilayaName":"نواكشوط","stateChampion":true},
  "owned":["stick_jade","frame_gold"],"catalog":[]})";

}  // namespace

// Each slot feeds JSON fixtures straight into a fresh ProfileState with no network, and checks
// what handle() returns, how often changed is emitted, and which one-shot event is left pending.
class TstProfileState : public QObject {
  Q_OBJECT

 private slots:
  void initialValues() {
    ProfileState p;
    QVERIFY(!p.loaded());
    // Before any message the state is not loaded and uses a default name and a rate of 200 baraa
    // per oud.
    QCOMPARE(p.name(), QStringLiteral("ضيف"));
    QCOMPARE(p.baraaPerOud(), qint64(200));
    QCOMPARE(p.rank(), RankProgress::initial());
    QVERIFY(p.rank().inPlacement);
    QVERIFY(!p.event());
    // Without a server catalogue the built-in one serves, in its order.
    QCOMPARE(p.catalogOf(CosmeticType::room).size(), 8);
    QCOMPARE(p.catalogOf(CosmeticType::stickSkin).first().id, QStringLiteral("stick_default"));
  }

  void fullProfile() {
    ProfileState p;
    QSignalSpy changed(&p, &ProfileState::changed);
    QVERIFY(p.handle(msg(kProfile)));
    // The whole profile, with members of every kind, raises changed exactly once.
    QCOMPARE(changed.count(), 1);
    QVERIFY(p.loaded());
    QCOMPARE(p.publicId(), QStringLiteral("P1"));
    QCOMPARE(p.name(), QStringLiteral("سالم"));
    QCOMPARE(p.baraa(), qint64(1000));
    QCOMPARE(p.oud(), qint64(7));
    QCOMPARE(p.baraaPerOud(), qint64(150));
    QCOMPARE(p.stats().bestStreak, 3);
    QCOMPARE(p.stats().winRate, 75);
    QCOMPARE(p.rank().tier, RankTier(RankTier::silver));
    QCOMPARE(p.rank().label(), QStringLiteral("فضّي II"));
    QCOMPARE(p.seasonEndsAt(), qint64(1700000000000));
    QCOMPARE(p.seasonHistory().size(), 1);  // only object elements
    QCOMPARE(p.tournamentTitles(), 2);
    QCOMPARE(p.wilayaName(), std::optional<QString>("نواكشوط"));
    QVERIFY(p.stateChampion());
    QVERIFY(!p.nationalChampion());
    QVERIFY(p.owns("stick_jade"));
    QVERIFY(p.owns("board_default"));  // every default is owned
    QVERIFY(!p.owns("board_oasis"));
    QVERIFY(!p.owns("frame_none"));  // free, but the store decides that one by price
    QVERIFY(!p.event());
  }

  void absentMembersKeepTheirValues() {
    ProfileState p;
    QVERIFY(p.handle(msg(kProfile)));
    // A profile carrying only wallet.baraa changes baraa from 1000 to 5 and leaves oud at 7 and
    // every other member as it was.
    QVERIFY(p.handle(msg(R"({"type":"profile","wallet":{"baraa":5}})")));
    QCOMPARE(p.baraa(), qint64(5));
    QCOMPARE(p.oud(), qint64(7));
    QCOMPARE(p.name(), QStringLiteral("سالم"));
    QCOMPARE(p.rank().tier, RankTier(RankTier::silver));
    // A top-level member of the wrong type, here a string seasonEndsAt and an array wallet, is
    // skipped and handle() still succeeds; in wrongTypeAbandonsPartWay, by contrast, a wrong type
    // inside wallet, rank or stats abandons the message.
    QVERIFY(p.handle(msg(R"({"type":"profile","seasonEndsAt":"soon","wallet":[]})")));
    QCOMPARE(p.seasonEndsAt(), qint64(1700000000000));
    QCOMPARE(p.baraa(), qint64(5));
  }

  void serverCatalogue_data() {
    QTest::addColumn<QString>("catalog");
    QTest::addColumn<QStringList>("frames");
    // The built-in frames begin with frame_none and frame_rope. An empty server list keeps them;
    // an item with no type is a frame and non-object elements are skipped; one item without an id
    // rejects the whole list, so the built-in one stays.
    QTest::newRow("empty list keeps the built-in one") << "[]" << QStringList{"frame_none", "frame_rope"};
    QTest::newRow("item without type is a frame, non-objects skipped")
        << R"([{"id":"x_new","name":"ن","price":12.9}, 3, "y"])" << QStringList{"x_new"};
    QTest::newRow("one item without id rejects the list")
        << R"([{"id":"frame_a","type":"frame"},{"name":"no id"}])" << QStringList{"frame_none", "frame_rope"};
  }

  void serverCatalogue() {
    QFETCH(QString, catalog);
    QFETCH(QStringList, frames);
    ProfileState p;
    // The catalog text is spliced into a profile message as raw JSON.
    QVERIFY(p.handle(msg(QByteArray(R"({"type":"profile","catalog":)" + catalog.toUtf8() + "}"))));
    const QList<CosmeticItem> items = p.catalogOf(CosmeticType::frame);
    // Only the first frames.size() items are compared, so for the built-in rows the rest of the
    // list goes unchecked.
    for (int i = 0; i < frames.size(); ++i) QCOMPARE(items.at(i).id, frames.at(i));
    if (frames.first() == "x_new") {
      QCOMPARE(items.size(), 1);
      // The price 12.9 is kept as 12 and the currency defaults to oud; the server list replaces
      // the built-in one entirely, so no stick skins are left.
      QCOMPARE(items.first().price, qint64(12));
      QCOMPARE(items.first().currency, CosmeticCurrency::oud);
      QVERIFY(p.catalogOf(CosmeticType::stickSkin).isEmpty());
    }
  }

  void seasonReward_data() {
    QTest::addColumn<QString>("reward");
    QTest::addColumn<QString>("message");
    // Both amounts are joined with a separator and an absent one is left out; a missing or
    // unrecognized peakTier is named as bronze.
    QTest::newRow("both currencies") << R"({"baraa":500,"oud":3,"peakTier":"gold"})"
                                     << "انتهى الموسم! جائزة ذهبي: +500 بعرة • +3 عود 🏆";
    QTest::newRow("baraa only, tier defaults to bronze") << R"({"baraa":100})"
                                                         << "انتهى الموسم! جائزة برونز: +100 بعرة 🏆";
    QTest::newRow("unknown tier") << R"({"oud":1,"peakTier":"mythic"})"
                                  << "انتهى الموسم! جائزة برونز: +1 عود 🏆";
  }

  void seasonReward() {
    QFETCH(QString, reward);
    QFETCH(QString, message);
    ProfileState p;
    QVERIFY(p.handle(msg(QByteArray(R"({"type":"profile","seasonReward":)" + reward.toUtf8() + "}"))));
    QVERIFY(p.event());
    QCOMPARE(p.event()->kind, QStringLiteral("season"));
    QCOMPARE(p.event()->message, message);
  }

  void updateEvents_data() {
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("success");
    // Only a successful purchase sets success; every other event, however good the news, leaves it
    // false.
    QTest::newRow("buy ok") << R"({"reason":"buy","status":"ok","item":"stick_fire","owned":["stick_fire"]})"
                            << "buy"
                            << "تمّ الشراء ✅" << true;
    QTest::newRow("buy owned") << R"({"reason":"buy","status":"owned","item":"x"})"
                               << "buy"
                               << "تملكه بالفعل" << false;
    QTest::newRow("buy insufficient") << R"({"reason":"buy","status":"insufficient"})"
                                      << "buy"
                                      << "الرصيد لا يكفي" << false;
    QTest::newRow("buy other") << R"({"reason":"buy","status":"nope"})"
                               << "buy"
                               << "تعذّر الشراء" << false;
    QTest::newRow("daily") << R"({"reason":"daily","baraaAwarded":50})"
                           << "daily"
                           << "مكافأة يومية: +50 بعرة 🎁" << false;
    QTest::newRow("convert") << R"({"reason":"convert","oudGained":2})"
                             << "convert"
                             << "حوّلت إلى +2 عود 🪵" << false;
    QTest::newRow("convert short") << R"({"reason":"convert"})"
                                   << "convert"
                                   << "لا يكفي رصيد البعرة للتحويل" << false;
    QTest::newRow("friendly match, no award") << R"({"reason":"match"})"
                                              << "match"
                                              << "كسبت +0 بعرة من المباراة" << false;
    QTest::newRow("ranked match up a division")
        << R"({"reason":"match","ranked":true,"baraaAwarded":30,"rank":{"tier":"silver","division":1,"rp":5,"games":5}})"
        << "promote"
        << "ترقية إلى فضّي I! 🎉" << false;
    QTest::newRow("ranked match down a tier")
        << R"({"reason":"match","ranked":true,"rank":{"tier":"bronze","division":1,"rp":90,"games":5}})"
        << "demote"
        << "هبوط إلى برونز I" << false;
    QTest::newRow("ranked match, same step")
        << R"({"reason":"match","ranked":true,"baraaAwarded":30,"rank":{"tier":"silver","division":2,"rp":60,"games":5}})"
        << "ranked"
        << "فضّي II • 60 RP • +30 بعرة" << false;
    // newAchievements take the event over from the match result, and an id with no known label is
    // shown as the raw id.
    QTest::newRow("achievement outranks the match")
        << R"({"reason":"match","ranked":true,"newAchievements":["wins_10"],"rank":{"tier":"legend"}})"
        << "achievement"
        << "إنجاز جديد: ١٠ انتصارات 🏅" << false;
    QTest::newRow("unknown achievement id shows the id")
        << R"({"reason":"daily","baraaAwarded":9,"newAchievements":["odd_one"]})"
        << "achievement"
        << "إنجاز جديد: odd_one 🏅" << false;
  }

  // From a silver II player with four ranked games.
  void updateEvents() {
    QFETCH(QString, update);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(bool, success);
    ProfileState p;
    QVERIFY(p.handle(msg(kProfile)));
    QJsonObject m = msg(update.toUtf8());
    m.insert("type", "profile_update");
    QSignalSpy changed(&p, &ProfileState::changed);
    // Each update raises changed once, whatever it touched.
    QVERIFY(p.handle(m));
    QCOMPARE(changed.count(), 1);
    QVERIFY(p.event());
    QCOMPARE(p.event()->kind, kind);
    QCOMPARE(p.event()->message, message);
    QCOMPARE(p.event()->success, success);
    if (kind == "achievement") QCOMPARE(p.rank().tier, RankTier(RankTier::silver));  // waits for the profile
  }

  void firstRankedGameIsNotAPromotion() {
    ProfileState p;  // the initial standing has no games
    // Because the standing before has no games, a first ranked game at gold III counts as neither
    // promotion nor demotion, yet the rank is applied.
    QVERIFY(p.handle(msg(R"({"type":"profile_update","reason":"match","ranked":true,"baraaAwarded":10,
      "rank":{"tier":"gold","division":3,"rp":0,"games":1}})")));
    QCOMPARE(p.event()->kind, QStringLiteral("ranked"));
    QCOMPARE(p.event()->message, QStringLiteral("ذهبي III • 0 RP • +10 بعرة"));
    QCOMPARE(p.rank().tier, RankTier(RankTier::gold));
  }

  void buyKeepsItemAndOwned() {
    ProfileState p;
    QVERIFY(p.handle(msg(R"({"type":"profile_update","reason":"buy","status":"ok","item":"room_royal",
      "owned":["room_royal"],"wallet":{"baraa":1,"oud":0},"newAchievements":["first_win"]})")));
    // A successful buy keeps its item and adds the owned list it carries.
    QCOMPARE(p.event()->item, std::optional<QString>("room_royal"));
    QVERIFY(p.owns("room_royal"));
    QVERIFY(p.achievements().isEmpty());  // a purchase carries no achievements
    p.clearEvent();
    // An empty item string is kept as no item.
    QVERIFY(p.handle(msg(R"({"type":"profile_update","reason":"buy","status":"insufficient","item":""})")));
    QCOMPARE(p.event()->item, std::nullopt);
  }

  // A season's reward comes in the profile sent at connection, the daily reward's update right after it:
  // both reach the screen, one after the other, and a claim with nothing to award drops neither.
  void eventsWaitTheirTurn() {
    ProfileState p;
    // Three updates in turn: a season reward, a daily claim of 0 that raises nothing and drops
    // nothing, then a daily claim of 60. The newest is pending, and the season reward waits behind
    // it, counted by eventsWaiting().
    QVERIFY(p.handle(msg(R"({"type":"profile","seasonReward":{"baraa":400,"oud":1,"peakTier":"gold"}})")));
    QVERIFY(p.handle(msg(R"({"type":"profile_update","reason":"daily","baraaAwarded":0})")));
    QVERIFY(p.handle(msg(R"({"type":"profile_update","reason":"daily","baraaAwarded":60})")));
    QCOMPARE(p.event()->message, QStringLiteral("مكافأة يومية: +60 بعرة 🎁"));
    QCOMPARE(p.eventsWaiting(), 1);
    QSignalSpy changed(&p, &ProfileState::changed);
    // Clearing does not bring the waiting event forward at once and emits nothing; it arrives
    // later with one changed, within the 10 s allowed.
    p.clearEvent();
    QVERIFY(!p.event());  // not at once: the daily notice stays up for a while
    QCOMPARE(changed.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(p.event().has_value(), 10000);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(p.event()->kind, QStringLiteral("season"));
    p.clearEvent();
    QCOMPARE(p.eventsWaiting(), 0);
    // With nothing waiting, the next event is pending at once.
    QVERIFY(p.handle(msg(R"({"type":"profile_update","reason":"convert","oudGained":1})")));
    QCOMPARE(p.event()->kind, QStringLiteral("convert"));
  }

  // A daily reward nobody has shown yet (the store is in front and takes only purchases) does not hold
  // back the purchase's answer; the reward still comes after it.
  void anOlderEventOfAnotherKindDoesNotHoldBackANewOne() {
    // Here too the later event, the purchase, is pending first, and the older daily reward follows
    // only after a clear and a delay.
    ProfileState p;
    QVERIFY(p.handle(msg(R"({"type":"profile_update","reason":"daily","baraaAwarded":60})")));
    QVERIFY(p.handle(msg(R"({"type":"profile_update","reason":"buy","status":"ok","item":"stick_jade"})")));
    QCOMPARE(p.event()->kind, QStringLiteral("buy"));
    p.clearEvent();
    QTRY_VERIFY_WITH_TIMEOUT(p.event().has_value(), 10000);
    QCOMPARE(p.event()->kind, QStringLiteral("daily"));
  }

  void otherReasonsRaiseNothing() {
    ProfileState p;
    QSignalSpy changed(&p, &ProfileState::changed);
    // Another reason keeps wallet and stats but raises nothing.
    QVERIFY(p.handle(msg(R"({"type":"profile_update","reason":"gift","wallet":{"oud":4}})")));
    QVERIFY(!p.event());
    // The wallet is applied even though no event is raised.
    QCOMPARE(p.oud(), qint64(4));
  }

  void newAchievementsAreAppendedOnce() {
    ProfileState p;
    QVERIFY(p.handle(msg(kProfile)));
    QVERIFY(p.handle(
        msg(R"({"type":"profile_update","reason":"match","newAchievements":["first_win","wins_10"]})")));
    QCOMPARE(p.achievements(), QList<QString>({"first_win", "wins_10"}));
    QCOMPARE(p.event()->message, QStringLiteral("إنجاز جديد: أول فوز 🏅"));
  }

  void friendsAndFriendResult_data() {
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    // A success picks its text by status, with a generic text for an unknown one; a refusal shows
    // the server's message, and an ok that is not a boolean counts as a refusal, which without a
    // message falls back to a generic text.
    QTest::newRow("pending") << R"({"ok":true,"status":"pending"})"
                             << "أُرسل طلب الصداقة";
    QTest::newRow("accepted") << R"({"ok":true,"status":"accepted"})"
                              << "صرتما صديقين 🎉";
    QTest::newRow("already") << R"({"ok":true,"status":"already"})"
                             << "أنتما صديقان بالفعل";
    QTest::newRow("blocked") << R"({"ok":true,"status":"blocked"})"
                             << "تعذّر — محظور";
    QTest::newRow("other") << R"({"ok":true,"status":"x"})"
                           << "تمّ";
    QTest::newRow("refused with message") << R"({"ok":false,"message":"لا يوجد"})"
                                          << "لا يوجد";
    QTest::newRow("ok not a boolean, no message") << R"({"ok":"true"})"
                                                  << "تعذّر";
  }

  void friendsAndFriendResult() {
    QFETCH(QString, result);
    QFETCH(QString, message);
    ProfileState p;
    QJsonObject m = msg(result.toUtf8());
    m.insert("type", "friend_result");
    QVERIFY(p.handle(m));
    QCOMPARE(p.event()->kind, QStringLiteral("friend"));
    QCOMPARE(p.event()->message, message);
  }

  void friendsList() {
    ProfileState p;
    QVERIFY(
        p.handle(msg(R"({"type":"friends","friends":[{"publicId":"A","online":true,"avatar":"x","title":"t"},
      {"publicId":"B","online":1}, 7],"incoming":"none"})")));
    QCOMPARE(p.friends().size(), 2);
    QCOMPARE(p.friends().at(0).name, QStringLiteral("لاعب"));
    QVERIFY(p.friends().at(0).online);
    QVERIFY(!p.friends().at(1).online);
    QCOMPARE(p.friends().at(1).avatar, std::nullopt);
    QVERIFY(p.incoming().isEmpty());
    // A title that is not a string makes the record malformed: the message is abandoned.
    QSignalSpy changed(&p, &ProfileState::changed);
    // handle() returns false, changed is not emitted and the two earlier friends stay: the list is
    // not replaced by a partial one.
    QVERIFY(!p.handle(msg(R"({"type":"friends","friends":[{"publicId":"C","title":5}]})")));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(p.friends().size(), 2);
  }

  // The blocked players come in the same message and are replaced with the other lists.
  void blockedList() {
    ProfileState p;
    // Only object entries are kept, so the bare string TZ-BBBBBB is not blocked, and an empty id
    // is not blocked either.
    QVERIFY(p.handle(msg(R"({"type":"friends","friends":[],"incoming":[],
      "blocked":[{"publicId":"TZ-AAAAAA","name":"x"}, "TZ-BBBBBB"]})")));
    QCOMPARE(p.blocked().size(), 1);
    QVERIFY(p.isBlocked(QStringLiteral("TZ-AAAAAA")));
    QVERIFY(!p.isBlocked(QStringLiteral("TZ-BBBBBB")));
    QVERIFY(!p.isBlocked(QString()));
    // A friends message without a blocked member empties the earlier blocked list.
    QVERIFY(p.handle(msg(R"({"type":"friends","friends":[],"incoming":[]})")));
    QVERIFY(p.blocked().isEmpty());
    QVERIFY(!p.isBlocked(QStringLiteral("TZ-AAAAAA")));
  }

  void missionsAndResults_data() {
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");  // empty: no event
    // Zero amounts are left out, leaving the fixed parts with nothing between; a claim of all with
    // a count gives a summary line; an unrecognized status raises no event.
    QTest::newRow("one claimed") << R"({"status":"ok","baraa":40,"oud":1})"
                                 << "مكافأة المهمّة: +40 بعرة • +1 عود 🎁";
    QTest::newRow("nothing awarded") << R"({"status":"ok","baraa":0,"oud":0})"
                                     << "مكافأة المهمّة:  🎁";
    QTest::newRow("all claimed") << R"({"status":"ok","all":true,"count":3,"baraa":90})"
                                 << "استلمت 3 مهمّة: +90 بعرة 🎁";
    QTest::newRow("none ready") << R"({"status":"none"})"
                                << "لا مهام جاهزة للاستلام";
    QTest::newRow("not ready") << R"({"status":"not_ready"})"
                               << "المهمّة لم تكتمل بعد";
    QTest::newRow("other status") << R"({"status":"later"})"
                                  << "";
  }

  void missionsAndResults() {
    QFETCH(QString, result);
    QFETCH(QString, message);
    ProfileState p;
    QJsonObject m = msg(result.toUtf8());
    m.insert("type", "mission_result");
    // Every row carries a wallet, which is applied whatever the status.
    m.insert("wallet", QJsonObject{{"baraa", 77}});
    QVERIFY(p.handle(m));
    QCOMPARE(p.baraa(), qint64(77));
    if (message.isEmpty())
      QVERIFY(!p.event());
    else
      QCOMPARE(p.event()->message, message);
  }

  void missionList() {
    ProfileState p;
    QVERIFY(p.handle(msg(R"({"type":"missions","missions":[
      {"id":"d1","target":4,"progress":1,"title":"العب"},{"id":"w1","period":"weekly","state":"ready","target":0},
      {"id":"m1","period":"monthly","claimed":1}]})")));
    QCOMPARE(p.missions().size(), 3);
    QCOMPARE(p.dailyMissions().size(), 1);
    QCOMPARE(p.weeklyMissions().size(), 1);
    QCOMPARE(p.dailyMissions().first().fraction(), 0.25);
    QVERIFY(p.weeklyMissions().first().ready());
    QCOMPARE(p.weeklyMissions().first().fraction(), 0.0);
    QVERIFY(!p.missions().at(2).claimed);
    QVERIFY(p.handle(msg(R"({"type":"missions","missions":{}})")));  // not an array: unchanged
    QCOMPARE(p.missions().size(), 3);
    // A malformed record, here a string target, makes handle() fail and keeps the three missions
    // from before.
    QVERIFY(!p.handle(msg(R"({"type":"missions","missions":[{"id":"x","target":"4"}]})")));
    QCOMPARE(p.missions().size(), 3);
  }

  // A wrong member type abandons the message part-way: earlier changes stay, nobody is notified.
  void wrongTypeAbandonsPartWay_data() {
    QTest::addColumn<QString>("message");
    // Each row sets name and wallet.baraa 9 before the bad member and, where present, owned after
    // it; baraa ends at 9 and owned stays empty, so members read before the bad one are kept, even
    // inside the same wallet object, and later ones are never applied.
    QTest::newRow("oud is text")
        << R"({"type":"profile","name":"N","wallet":{"baraa":9,"oud":"x"},"owned":["a"]})";
    QTest::newRow("rank division is fractional")
        << R"({"type":"profile","name":"N","wallet":{"baraa":9},"rank":{"division":1.5},"owned":["a"]})";
    QTest::newRow("ladder is text")
        << R"({"type":"profile","name":"N","wallet":{"baraa":9},"rank":{"ladder":"1"}})";
    QTest::newRow("stats member is a boolean")
        << R"({"type":"profile","name":"N","wallet":{"baraa":9},"stats":{"wins":true}})";
    QTest::newRow("award is text") << R"({"type":"profile_update","reason":"daily","wallet":{"baraa":9},
      "baraaAwarded":"5"})";
  }

  void wrongTypeAbandonsPartWay() {
    QFETCH(QString, message);
    ProfileState p;
    QSignalSpy changed(&p, &ProfileState::changed);
    // handle() fails, changed is never emitted and no event is raised, although the earlier
    // members were applied.
    QVERIFY(!p.handle(msg(message.toUtf8())));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(p.baraa(), qint64(9));
    QVERIFY(p.owned().isEmpty());
    QVERIFY(!p.event());
  }

  void welcomeAndOtherTypes() {
    ProfileState p;
    QSignalSpy changed(&p, &ProfileState::changed);
    // A welcome returns false yet emits changed and takes its publicId; an empty publicId keeps
    // the old one.
    QVERIFY(!p.handle(msg(R"({"type":"welcome","publicId":"Z9"})")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(p.publicId(), QStringLiteral("Z9"));
    QVERIFY(!p.handle(msg(R"({"type":"welcome","publicId":""})")));
    QCOMPARE(changed.count(), 2);  // still notifies
    QCOMPARE(p.publicId(), QStringLiteral("Z9"));
    // Other types, and a message with no type, return false and emit nothing.
    QVERIFY(!p.handle(msg(R"({"type":"match_found"})")));
    QVERIFY(!p.handle(msg(R"({"notype":1})")));
    QCOMPARE(changed.count(), 2);
  }

  void clearEventDoesNotNotify() {
    ProfileState p;
    // A friend_result with ok and no status still raises an event, which is then cleared without a
    // notification.
    QVERIFY(p.handle(msg(R"({"type":"friend_result","ok":true})")));
    QSignalSpy changed(&p, &ProfileState::changed);
    p.clearEvent();
    QVERIFY(!p.event());
    QCOMPARE(changed.count(), 0);
  }

  void achievementLabels_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("label");
    // Known ids map to fixed labels; an unknown id such as wins_7 comes back unchanged.
    QTest::newRow("first_win") << "first_win"
                               << "أول فوز";
    QTest::newRow("wins_50") << "wins_50"
                             << "٥٠ انتصاراً";
    QTest::newRow("wins_1000") << "wins_1000"
                               << "١٠٠٠ انتصار";
    QTest::newRow("streak_5") << "streak_5"
                              << "سلسلة ٥ انتصارات";
    QTest::newRow("daily_7") << "daily_7"
                             << "٧ أيام متتالية";
    QTest::newRow("unknown") << "wins_7"
                             << "wins_7";
  }

  void achievementLabels() {
    QFETCH(QString, id);
    QFETCH(QString, label);
    QCOMPARE(ProfileState::achievementLabel(id), label);
  }
};

// No widgets are needed, so QTEST_GUILESS_MAIN runs on a QCoreApplication, whose event loop drives
// the delayed events the slots wait for.
QTEST_GUILESS_MAIN(TstProfileState)
#include "tst_profile_state.moc"
