// Tournament records read from server JSON, and the texts and badges every tournament screen derives
// from them.

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include "models/tournament.h"
#include "screens/tournaments/tournament_badges.h"

using namespace tournament_text;

namespace {

// Invalid JSON, or JSON that is not an object, gives an empty object, which fromJson then reads
// with its defaults.
QJsonObject obj(const QByteArray& json) {
  return QJsonDocument::fromJson(json).object();
}

// A fixed "now" in milliseconds, so countdowns and schedules do not depend on the clock.
constexpr qint64 kNow = 1'700'000'000'000;

}  // namespace

class TstTournamentModels : public QObject {
  Q_OBJECT
 private slots:
  // An empty object still parses, with every field at its default and every optional field absent.
  void emptyRecordTakesDefaults() {
    const auto t = Tournament::fromJson(QJsonObject());
    QVERIFY(t);
    QCOMPARE(t->id, 0);
    QCOMPARE(t->name, QString());
    QCOMPARE(t->kind, QStringLiteral("weekly"));
    QCOMPARE(t->format, QStringLiteral("single_elim"));
    QCOMPARE(t->state(), TournamentStatus::upcoming);
    QCOMPARE(t->visibility, QStringLiteral("public"));
    QCOMPARE(t->entryFee, 0);
    QCOMPARE(t->feeUnit(), QStringLiteral("بعرة"));
    QCOMPARE(t->tier, QStringLiteral("free"));
    QVERIFY(!t->hasTier() && !t->isDouble() && !t->isPrivate() && !t->hasItemPrize());
    QVERIFY(!t->ownerId && !t->code && !t->championName);
    // The default upcoming state has a badge, but the default kind and tier do not.
    QCOMPARE(statusBadge(t->state()).text, QStringLiteral("قريباً"));
    QVERIFY(kindBadge(*t).text.isEmpty());
    QVERIFY(TournamentTierBadge(*t).isEmpty());
    QVERIFY(TournamentKindBadge(*t).isEmpty());
    QCOMPARE(TournamentStatusChip(t->state()).text(), QStringLiteral("قريباً"));
  }

  void fullRecord() {
    // The name is deliberately a number; the other fields cover every optional and flag the model
    // reads.
    const auto t = Tournament::fromJson(obj(R"({"id":7,"name":42,"kind":"player","format":"double_elim",
        "status":"registering","capacity":16,"prizeBaraa":100,"prizeOud":5,"prize2Baraa":50,"prize3Oud":2,
        "prizeItem":"frame_camel","regOpensAt":10,"startsAt":20,"finishedAt":null,"ownerId":1,
        "ownerName":"سالم","visibility":"private","hasPassword":true,"code":"ABC234","description":"d",
        "entryFee":30,"feeCurrency":"oud","tier":"gold","wilaya":"NKC"})"));
    QVERIFY(t);
    QCOMPARE(t->id, 7);
    QCOMPARE(t->name, QStringLiteral("42"));  // a number where text belongs is its decimal text
    QCOMPARE(t->state(), TournamentStatus::registering);
    QCOMPARE(t->capacity, 16);
    QVERIFY(t->isDouble() && t->isPrivate() && t->hasPassword && t->hasItemPrize() && t->hasTier());
    // ownerId is an optional integer, present here.
    QCOMPARE(t->ownerId, std::optional<qint64>(1));
    // A JSON null reads as absent, not as zero.
    QVERIFY(!t->finishedAt);
    QCOMPARE(t->code, std::optional<QString>(QStringLiteral("ABC234")));
    // feeCurrency "oud" switches the unit from the default.
    QCOMPARE(t->feeUnit(), QStringLiteral("عود"));
    // Only the set part of each lower prize is shown: baraa for second place, oud for third.
    QCOMPARE(runnerUpPrizeLabel(*t), QStringLiteral("50 بعرة"));
    QCOMPARE(thirdPrizeLabel(*t), QStringLiteral("2 عود"));
  }

  // A wrong type in an integer field rejects the whole record, while null counts as absent; text
  // fields accept any type.
  void malformedOrLenient_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::newRow("capacity as text") << QByteArray(R"({"capacity":"16"})") << false;
    QTest::newRow("fractional id") << QByteArray(R"({"id":1.5})") << false;
    QTest::newRow("ownerId as text") << QByteArray(R"({"ownerId":"1"})") << false;
    QTest::newRow("startsAt as bool") << QByteArray(R"({"startsAt":true})") << false;
    QTest::newRow("null integers") << QByteArray(R"({"capacity":null,"ownerId":null})") << true;
    QTest::newRow("text keys of any type") << QByteArray(R"({"kind":3,"tier":true,"status":null})") << true;
  }
  void malformedOrLenient() {
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QCOMPARE(Tournament::fromJson(obj(json)).has_value(), ok);
  }

  void flagsAndItems() {
    // The string "true" is not a JSON true, and an empty prizeItem counts as no item.
    const auto t = Tournament::fromJson(obj(R"({"hasPassword":"true","prizeItem":""})"));
    QVERIFY(t);
    QVERIFY(!t->hasPassword);
    QVERIFY(!t->hasItemPrize());
  }

  void statusMapping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<TournamentStatus>("state");
    QTest::newRow("upcoming") << "upcoming" << TournamentStatus::upcoming;
    QTest::newRow("registering") << "registering" << TournamentStatus::registering;
    QTest::newRow("qualifying") << "qualifying" << TournamentStatus::qualifying;
    QTest::newRow("running") << "running" << TournamentStatus::running;
    QTest::newRow("finished") << "finished" << TournamentStatus::finished;
    QTest::newRow("cancelled") << "cancelled" << TournamentStatus::cancelled;
    // Matching is case-sensitive, so "Running", an empty string and unknown words all map to
    // unknown.
    QTest::newRow("capital") << "Running" << TournamentStatus::unknown;
    QTest::newRow("empty") << "" << TournamentStatus::unknown;
    QTest::newRow("other") << "paused" << TournamentStatus::unknown;
  }
  void statusMapping() {
    QFETCH(QString, text);
    QFETCH(TournamentStatus, state);
    QCOMPARE(statusFrom(text), state);
  }

  void unknownStatusShowsNothing() {
    // A capitalised status is unknown, so even with a champion there is no schedule line and the
    // chip is empty with a zero size hint.
    const auto t = Tournament::fromJson(obj(R"({"status":"Finished","championName":"x"})"));
    QVERIFY(t);
    QCOMPARE(t->state(), TournamentStatus::unknown);
    QCOMPARE(scheduleLabel(*t, kNow), QString());
    TournamentStatusChip chip(t->state());
    QVERIFY(chip.isEmpty());
    QCOMPARE(chip.sizeHint(), QSize(0, 0));
  }

  // Past or zero gives the "now" text; otherwise the largest whole unit, rounded down, is shown: 1
  // ms gives 0 seconds, 90 s gives 1 minute, 23 h 59 min gives 23 hours and 25 h gives 1 day.
  void countdownText_data() {
    QTest::addColumn<qint64>("ahead");
    QTest::addColumn<QString>("text");
    QTest::newRow("past") << qint64(-5000) << "الآن";
    QTest::newRow("now") << qint64(0) << "الآن";
    QTest::newRow("one ms") << qint64(1) << "خلال 0 ثانية";
    QTest::newRow("59 s") << qint64(59'000) << "خلال 59 ثانية";
    QTest::newRow("90 s") << qint64(90'000) << "خلال 1 دقيقة";
    QTest::newRow("23 h 59 min") << qint64((23 * 60 + 59) * 60'000LL) << "خلال 23 ساعة";
    QTest::newRow("25 h") << qint64(25 * 3'600'000LL) << "خلال 1 يوماً";
    QTest::newRow("12 days") << qint64(12 * 86'400'000LL + 5) << "خلال 12 يوماً";
  }
  void countdownText() {
    QFETCH(qint64, ahead);
    QFETCH(QString, text);
    QCOMPARE(countdown(kNow + ahead, kNow), text);
  }

  // The first prize joins its set parts with a bullet and falls back to a dash; the lower prizes
  // fall back to empty text.
  void prizes_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("third");
    QTest::newRow("both parts") << QByteArray(R"({"prizeBaraa":100,"prizeOud":5})") << "100 بعرة • 5 عود"
                                << ""
                                << "";
    QTest::newRow("none") << QByteArray("{}") << "—"
                          << ""
                          << "";
    // A negative baraa amount is left out, so only the oud part of the first prize remains.
    QTest::newRow("oud only, negatives ignored")
        << QByteArray(R"({"prizeBaraa":-3,"prizeOud":10,"prize2Baraa":500,"prize3Oud":1})") << "10 عود"
        << "500 بعرة"
        << "1 عود";
  }
  void prizes() {
    QFETCH(QByteArray, json);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, third);
    const auto t = Tournament::fromJson(obj(json));
    QVERIFY(t);
    QCOMPARE(prizeLabel(*t), first);
    QCOMPARE(runnerUpPrizeLabel(*t), second);
    QCOMPARE(thirdPrizeLabel(*t), third);
  }

  void schedule_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    // Two hours after kNow, so both schedule rows read "2 hours".
    const QByteArray soon = QByteArray::number(kNow + 2 * 3'600'000LL);
    // Upcoming counts down to regOpensAt, registering to startsAt; a startsAt already past gives
    // the "now" wording.
    QTest::newRow("upcoming") << QByteArray(R"({"status":"upcoming","regOpensAt":)" + soon + "}")
                              << "يفتح التسجيل خلال 2 ساعة";
    QTest::newRow("registering") << QByteArray(R"({"status":"registering","startsAt":)" + soon + "}")
                                 << "تبدأ خلال 2 ساعة";
    QTest::newRow("registering past")
        << QByteArray(R"({"status":"registering","startsAt":5})") << "تبدأ الآن";
    QTest::newRow("qualifying") << QByteArray(R"({"status":"qualifying"})")
                                << "تصفيات الولايات جارية — بانتظار الأبطال";
    QTest::newRow("running") << QByteArray(R"({"status":"running"})") << "جارية الآن — تابع القوس";
    QTest::newRow("finished with champion")
        << QByteArray(R"({"status":"finished","championName":"مريم"})") << "انتهت — البطل: مريم";
    QTest::newRow("finished without") << QByteArray(R"({"status":"finished"})") << "انتهت";
    QTest::newRow("cancelled") << QByteArray(R"({"status":"cancelled"})") << "أُلغيت";
  }
  void schedule() {
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    const auto t = Tournament::fromJson(obj(json));
    QVERIFY(t);
    QCOMPARE(scheduleLabel(*t, kNow), text);
  }

  // Weekly and player kinds get no kind badge; an unrecognised tier still gets a text and a
  // colour.
  void badges_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("tier");
    QTest::addColumn<QString>("kindText");
    QTest::addColumn<QString>("tierText");
    QTest::addColumn<QRgb>("tierColour");
    QTest::newRow("national legendary") << "national"
                                        << "legendary"
                                        << "🇲🇷 وطنية"
                                        << "👑 أسطوري" << 0xFFC792EAu;
    QTest::newRow("state silver") << "state"
                                  << "silver"
                                  << "🏳 تصفية ولاية"
                                  << "🥈 فضي" << 0xFFBFC4CCu;
    QTest::newRow("weekly gold") << "weekly"
                                 << "gold"
                                 << ""
                                 << "🥇 ذهبي" << 0xFFE7C24Au;
    QTest::newRow("player bronze") << "player"
                                   << "bronze"
                                   << ""
                                   << "🥉 برونزي" << 0xFFCD7F32u;
    QTest::newRow("odd tier") << "weekly"
                              << "diamond"
                              << ""
                              << "🎫 مجاني" << 0xFFCDBE9Eu;
  }
  void badges() {
    QFETCH(QString, kind);
    QFETCH(QString, tier);
    QFETCH(QString, kindText);
    QFETCH(QString, tierText);
    QFETCH(QRgb, tierColour);
    // A default-constructed record with only kind and tier set, since the badges read nothing else
    // here.
    Tournament t;
    t.kind = kind;
    t.tier = tier;
    QCOMPARE(TournamentKindBadge(t).text(), kindText);
    const TournamentTierBadge badge(t);
    QCOMPARE(badge.text(), tierText);
    QCOMPARE(badge.colour().rgba(), tierColour);
  }

  void statusChipColours() {
    // Badge compares its text and colour together.
    QCOMPARE(statusBadge(TournamentStatus::registering),
             (Badge{"التسجيل مفتوح", QColor::fromRgba(0xFF7AC47A)}));
    QCOMPARE(statusBadge(TournamentStatus::running), (Badge{"جارية", QColor::fromRgba(0xFFF5D58A)}));
    QCOMPARE(statusBadge(TournamentStatus::cancelled), (Badge{"أُلغيت", QColor::fromRgba(0xFFCDBE9E)}));
  }

  void detail() {
    // "yes" is not a boolean, so isOwner stays false; the non-object entries 4, "x" and [1] are
    // dropped from their lists.
    const auto d = TournamentDetail::fromJson(obj(R"({"tournament":{"id":3,"status":"running"},
        "registered":5,"isRegistered":true,"isOwner":"yes",
        "matches":[{"id":9,"round":2,"slot":1,"p1Id":1,"p1Name":"أ","winnerId":1,"status":"done","bracket":"g"},
                   4, "x", {"round":3}],
        "children":[{"id":11,"wilaya":"NKC","wilayaName":"نواكشوط","status":"finished","championName":"سيد"},
                    {"id":12,"status":"running","championName":""}, [1]]})"));
    QVERIFY(d);
    QCOMPARE(d->tournament.id, 3);
    QCOMPARE(d->registered, 5);
    QVERIFY(d->isRegistered);
    QVERIFY(!d->isOwner);
    QCOMPARE(d->matches.size(), 2);
    // Bracket "g" marks the grand final.
    QVERIFY(d->matches[0].isGrandFinal());
    // Missing match fields default to status "pending" and bracket "w", with no player id.
    QCOMPARE(d->matches[1].status, QStringLiteral("pending"));
    QCOMPARE(d->matches[1].bracket, QStringLiteral("w"));
    QVERIFY(!d->matches[1].p1Id);
    // finalRound is the highest round among the matches: 3, from the sparse second match.
    QCOMPARE(d->finalRound(), 3);
    QCOMPARE(d->children.size(), 2);
    QVERIFY(d->children[0].isResolved());
    QVERIFY(!d->children[1].isResolved());  // an empty champion name is no champion
    QCOMPARE(d->children[1].state(), TournamentStatus::running);
    // A default-constructed qualifier has no status text, so its state is unknown.
    QCOMPARE(StateQualifier().state(), TournamentStatus::unknown);
  }

  // A missing, non-object or malformed tournament rejects the detail, and so does one malformed
  // match; matches that are not a list count as none, giving finalRound 0.
  void detailEdges_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("finalRound");
    QTest::newRow("no matches") << QByteArray(R"({"tournament":{}})") << true << 0;
    QTest::newRow("no tournament") << QByteArray(R"({"registered":1})") << false << 0;
    QTest::newRow("tournament not an object") << QByteArray(R"({"tournament":[1]})") << false << 0;
    QTest::newRow("malformed tournament") << QByteArray(R"({"tournament":{"capacity":"8"}})") << false << 0;
    QTest::newRow("malformed match") << QByteArray(R"({"tournament":{},"matches":[{"round":"1"}]})") << false
                                     << 0;
    QTest::newRow("matches not a list")
        << QByteArray(R"({"tournament":{},"matches":{"round":4}})") << true << 0;
  }
  void detailEdges() {
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(int, finalRound);
    const auto d = TournamentDetail::fromJson(obj(json));
    QCOMPARE(d.has_value(), ok);
    if (d) QCOMPARE(d->finalRound(), finalRound);
  }
};

QTEST_MAIN(TstTournamentModels)
#include "tst_tournament_models.moc"
