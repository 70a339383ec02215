// The member reads every server record goes through.
#include <QJsonDocument>
#include <QtTest>

#include "models/json_read.h"

// Each test builds a small JSON object and checks what a json_read helper returns for one member.
class TstJsonRead : public QObject {
  Q_OBJECT

 private slots:
  // Absent and null members both read as the default -1 and count as valid; anything that is not a
  // whole number in 64 bits reads as invalid.
  void integers_data() {
    QTest::addColumn<QString>("value");  // the member's JSON text; empty: absent
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("absent gives the default") << "" << true << qint64(-1);
    QTest::newRow("null gives the default") << "null" << true << qint64(-1);
    QTest::newRow("integer") << "42" << true << qint64(42);
    QTest::newRow("negative") << "-7" << true << qint64(-7);
    QTest::newRow("large epoch ms") << "1734150000123" << true << qint64(1734150000123);
    QTest::newRow("whole double") << "3.0" << true << qint64(3);
    QTest::newRow("fraction") << "3.5" << false << qint64(0);
    QTest::newRow("text") << "\"3\"" << false << qint64(0);
    QTest::newRow("boolean") << "true" << false << qint64(0);
    QTest::newRow("array") << "[3]" << false << qint64(0);
    // 1e30 parses as a double far above the qint64 maximum, so it is rejected rather than clamped.
    QTest::newRow("beyond 64 bits") << "1e30" << false << qint64(0);
  }

  void integers() {
    QFETCH(QString, value);
    QFETCH(bool, valid);
    QFETCH(qint64, expected);
    // An empty value stands for an absent member, so the object is just "{}"; otherwise, for
    // example, "42" becomes {"n":42}.
    const QString json = value.isEmpty() ? "{}" : "{\"n\":" + value + "}";
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    const auto n = json_read::integer(o, "n", -1);
    QCOMPARE(n.has_value(), valid);
    if (valid) QCOMPARE(*n, expected);
    // integerInto must leave the target alone unless it reads a whole number. Row "null": it
    // returns true and 99 stays. Row "42": kept becomes 42. Row "3.5": it returns false and 99
    // stays.
    qint64 kept = 99;
    QCOMPARE(json_read::integerInto(o, "n", &kept), valid);
    QCOMPARE(kept, value.isEmpty() || value == "null" || !valid ? qint64(99) : expected);
  }

  void int32Range() {
    // 1 << 40 is 1099511627776, above the int32 maximum of 2147483647, so int32 yields nothing.
    const QJsonObject o{{"big", qint64(1) << 40}};
    QVERIFY(!json_read::int32(o, "big"));
  }

  void textForms_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("string") << "\"abc\""
                            << "abc";
    QTest::newRow("integer") << "12"
                             << "12";
    QTest::newRow("double") << "1.5"
                            << "1.5";
    QTest::newRow("true") << "true"
                          << "true";
    QTest::newRow("false") << "false"
                           << "false";
    // Only null gives the fallback. An array comes back as its compact JSON text.
    QTest::newRow("null") << "null"
                          << "fallback";
    QTest::newRow("array") << "[1,\"a\"]"
                           << "[1,\"a\"]";
  }

  void textForms() {
    QFETCH(QString, value);
    QFETCH(QString, text);
    const QJsonObject o = QJsonDocument::fromJson(("{\"t\":" + value + "}").toUtf8()).object();
    QCOMPARE(json_read::text(o, "t", "fallback"), text);
  }

  void flagsAreTrueOnlyForTrue() {
    // A flag counts only a JSON true: the number 1 and the string "true" read as false.
    const QJsonObject o = QJsonDocument::fromJson(R"({"a":true,"b":1,"c":"true","d":false})").object();
    QVERIFY(json_read::flag(o, "a"));
    QVERIFY(!json_read::flag(o, "b"));
    QVERIFY(!json_read::flag(o, "c"));
    QVERIFY(!json_read::flag(o, "d"));
    QVERIFY(!json_read::flag(o, "missing"));
  }

  void optionalTextAndNumbers() {
    const QJsonObject o = QJsonDocument::fromJson(R"({"e":"","s":"x","f":-2.7,"t":"5"})").object();
    QVERIFY(!json_read::optionalText(o, "e"));
    // By default an empty string reads as absent; with the third argument false it comes back as
    // "".
    QCOMPARE(json_read::optionalText(o, "e", false), std::optional<QString>(""));
    QCOMPARE(json_read::optionalText(o, "s"), std::optional<QString>("x"));
    QVERIFY(!json_read::optionalText(o, "missing"));
    // -2.7 truncates toward zero to -2, not down to -3, and the string "5" is not taken as a
    // number.
    QCOMPARE(json_read::truncatedNumber(o, "f"), std::optional<qint64>(-2));
    QVERIFY(!json_read::truncatedNumber(o, "t"));
  }
};

QTEST_GUILESS_MAIN(TstJsonRead)
#include "tst_json_read.moc"
