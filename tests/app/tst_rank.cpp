// Rank tiers and the standing record: codes, defaults, malformed records and the computed values.
#include <QJsonDocument>
#include <QtTest>

#include "models/rank.h"

// Registering RankTier as a metatype lets it serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(RankTier)

class TstRank : public QObject {
  Q_OBJECT

 private slots:
  void byCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<RankTier>("tier");
    QTest::newRow("bronze") << "bronze" << RankTier(RankTier::bronze);
    QTest::newRow("diamond") << "diamond" << RankTier(RankTier::diamond);
    QTest::newRow("grand master") << "grand_master" << RankTier(RankTier::grandMaster);
    QTest::newRow("legend") << "legend" << RankTier(RankTier::legend);
    // A code that is not listed falls back to bronze rather than failing. That holds for a
    // display-style name, a wrong letter case and the empty string.
    QTest::newRow("display name is not a code") << "grandMaster" << RankTier(RankTier::bronze);
    QTest::newRow("case matters") << "Gold" << RankTier(RankTier::bronze);
    QTest::newRow("empty") << "" << RankTier(RankTier::bronze);
  }

  void byCode() {
    QFETCH(QString, code);
    QFETCH(RankTier, tier);
    QCOMPARE(RankTier::byCode(code), tier);
  }

  void tierTable() {
    const QList<RankTier> tiers = RankTier::all();
    // The eight tiers must keep their list position as index(), and each code must map back to its
    // own tier. Only the first five, bronze through diamond, have divisions.
    QCOMPARE(tiers.size(), 8);
    for (int i = 0; i < tiers.size(); ++i) {
      QCOMPARE(tiers[i].index(), i);
      QCOMPARE(RankTier::byCode(tiers[i].code()), tiers[i]);
      QCOMPARE(tiers[i].hasDivisions(), i < 5);
    }
    QCOMPARE(RankTier(RankTier::master).displayName(), QStringLiteral("أستاذ"));
    QCOMPARE(RankTier(RankTier::platinum).color(), QRgb(0xFF6FD0C8));
  }

  void defaultsWhenAbsent() {
    const auto r = RankProgress::fromJson(QJsonObject());
    QVERIFY(r);
    QCOMPARE(r->tier, RankTier(RankTier::bronze));
    QCOMPARE(r->division, 3);
    QCOMPARE(r->rpToNext, 100);
    QCOMPARE(r->season, 1);
    QCOMPARE(r->placementGames, 5);
    QVERIFY(!r->inPlacement);
    QVERIFY(r->isUnranked());  // no games yet
    // An empty record is not in placement, but initial() is, so the two are different starting
    // points.
    QVERIFY(RankProgress::initial().inPlacement);
    // Null counts as absent.
    const auto n = RankProgress::fromJson(QJsonObject{{"rp", QJsonValue::Null}, {"tier", QJsonValue::Null}});
    QVERIFY(n);
    QCOMPARE(n->rp, 0);
  }

  void malformedRecords_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("valid");
    QTest::newRow("all integers") << R"({"tier":"gold","division":1,"rp":5,"ladder":3,"inPlacement":true})"
                                  << true;
    QTest::newRow("rp as text") << R"({"rp":"5"})" << false;
    QTest::newRow("games fractional") << R"({"games":2.5})" << false;
    QTest::newRow("whole number written as double") << R"({"games":2.0})" << true;
    // The ladder value is checked for type even though the record does not keep it. An array here
    // rejects the whole record.
    QTest::newRow("ladder not kept but checked") << R"({"ladder":[1]})" << false;
    QTest::newRow("inPlacement not a boolean is false") << R"({"inPlacement":1})" << true;
    QTest::newRow("tier as number falls back") << R"({"tier":7})" << true;
  }

  void malformedRecords() {
    QFETCH(QString, json);
    QFETCH(bool, valid);
    const auto r = RankProgress::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
    QCOMPARE(r.has_value(), valid);
    // The JSON text is matched here so that only the inPlacement:1 row gets this extra check.
    if (r && json.contains("inPlacement\":1")) QVERIFY(!r->inPlacement);
  }

  void computedValues_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("fill");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("winRate");
    QTest::newRow("bronze III, fresh") << R"({})"
                                       << "برونز III" << 0.0 << 1 << 0;
    QTest::newRow("bronze I") << R"({"division":1,"rp":50})"
                              << "برونز I" << 0.5 << 3 << 0;
    // The win rate rounds wins/games to a whole percent: 1/3 gives 33, 2/3 gives 67, and 1/8 =
    // 12.5 gives 13.
    QTest::newRow("diamond I, 1 of 3") << R"({"tier":"diamond","division":1,"games":3,"wins":1})"
                                       << "ماسي I" << 0.0 << 43 << 33;
    QTest::newRow("1 of 2 is 50") << R"({"games":2,"wins":1})"
                                  << "برونز III" << 0.0 << 1 << 50;
    QTest::newRow("2 of 3 rounds up") << R"({"games":3,"wins":2})"
                                      << "برونز III" << 0.0 << 1 << 67;
    QTest::newRow("1 of 8 rounds the half away") << R"({"games":8,"wins":1})"
                                                 << "برونز III" << 0.0 << 1 << 13;
    // With rp 300 over an rpToNext of 200, the fill is capped at 1.0.
    QTest::newRow("master ignores its division")
        << R"({"tier":"master","division":2,"rp":300,"rpToNext":200})"
        << "أستاذ" << 1.0 << 54 << 0;
    QTest::newRow("legend") << R"({"tier":"legend"})"
                            << "أسطورة" << 0.0 << 74 << 0;
    // An rpToNext of zero counts as a full bar instead of dividing by zero.
    QTest::newRow("rpToNext 0 is a full bar") << R"({"tier":"gold","division":2,"rp":10,"rpToNext":0})"
                                              << "ذهبي II" << 1.0 << 22 << 0;
    // An rp of -20 is kept at a fill of 0.0.
    QTest::newRow("negative rp clamps") << R"({"rp":-20})"
                                        << "برونز III" << 0.0 << 1 << 0;
    QTest::newRow("division 0 shows the plain name") << R"({"tier":"silver","division":0})"
                                                     << "فضّي" << 0.0 << 14 << 0;
  }

  void computedValues() {
    QFETCH(QString, json);
    QFETCH(QString, label);
    QFETCH(double, fill);
    QFETCH(int, order);
    QFETCH(int, winRate);
    const auto r = RankProgress::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
    QVERIFY(r);
    QCOMPARE(r->label(), label);
    // Exact double comparison works here because every expected fill is 0.0, 0.5 or 1.0.
    QCOMPARE(r->fillFraction(), fill);
    QCOMPARE(r->order(), order);
    QCOMPARE(r->winRate(), winRate);
  }

  void distanceToPromotionNeverNegative() {
    RankProgress r;
    r.rpToNext = 0;
    r.rp = 30;
    // The remaining RP is rpToNext − rp, floored at zero: 0 − 30 gives 0, and 100 − 30 gives 70.
    QCOMPARE(r.rpRemaining(), 0);
    r.rpToNext = 100;
    QCOMPARE(r.rpRemaining(), 70);
    // Only divisions 1 to 3 get a label, so 4 gives an empty string.
    QCOMPARE(divisionLabelOf(4), QString());
  }

  void jsonRoundTrip() {
    RankProgress r;
    r.tier = RankTier::grandMaster;
    r.division = 1;
    r.rp = 12;
    r.inPlacement = true;
    r.season = 4;
    // The round trip needs RankProgress equality to cover every field set above, including
    // inPlacement and season.
    QCOMPARE(RankProgress::fromJson(r.toJson()), std::optional<RankProgress>(r));
  }
};

// The GUI-less main is enough because this suite builds no widgets.
QTEST_GUILESS_MAIN(TstRank)
#include "tst_rank.moc"
