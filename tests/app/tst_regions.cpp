/*
 * Checks the lookups over the built-in place tables: the wilaya list with its code-to-label lookup
 * and validity check, and the country list with dial codes and flags. Data rows name a code or row
 * and the text expected. Whole-table tests check the sizes, the form of each entry, that no code
 * repeats, and that each stored flag matches flagOf of its ISO code.
 */
#include <QSet>
#include <QtTest>

#include "data/countries.h"
#include "models/wilaya.h"

using OptText = std::optional<QString>;
// The declaration lets std::optional<QString> be used as a QTest column and compared with
// QCOMPARE.
Q_DECLARE_METATYPE(OptText)

class TstRegions : public QObject {
  Q_OBJECT

 private slots:
  void wilayaLabel_data() {
    QTest::addColumn<OptText>("code");
    QTest::addColumn<OptText>("label");
    QTest::newRow("first") << OptText("nkc") << OptText("نواكشوط");
    QTest::newRow("seventh") << OptText("trz") << OptText("الترارزة");
    QTest::newRow("last") << OptText("trs") << OptText("تيرس زمور");
    // Lookup is exact: "NKC" and " nkc" find nothing, so the code is neither lower-cased nor
    // trimmed first.
    QTest::newRow("capitals are another code") << OptText("NKC") << OptText();
    QTest::newRow("surrounding space") << OptText(" nkc") << OptText();
    QTest::newRow("unknown") << OptText("abc") << OptText();
    QTest::newRow("empty") << OptText("") << OptText();
    QTest::newRow("none") << OptText() << OptText();
  }
  void wilayaLabel() {
    QFETCH(OptText, code);
    QFETCH(OptText, label);
    QCOMPARE(::wilayaLabel(code), label);
    // A code is valid exactly when it has a label, so both functions must agree on every row.
    QCOMPARE(isValidWilaya(code), label.has_value());
  }

  void wilayaTable() {
    const QList<Wilaya>& table = wilayas();
    QCOMPARE(table.size(), 13);
    QSet<QString> codes;
    for (const Wilaya& w : table) {
      QVERIFY2(QRegularExpression(QStringLiteral("^[a-z]{3}$")).match(w.code).hasMatch(), qPrintable(w.code));
      QVERIFY(!w.name.isEmpty());
      codes.insert(w.code);
    }
    // The set is as large as the table only when no code repeats.
    QCOMPARE(codes.size(), table.size());
    // Ties the table's order to the "seventh" row above: index 6 holds "trz".
    QCOMPARE(table.at(6).code, QStringLiteral("trz"));
  }

  void countries_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dialCode");
    QTest::addColumn<QString>("flag");
    QTest::newRow("default first row") << 0 << "موريتانيا"
                                       << "+222"
                                       << "🇲🇷";
    QTest::newRow("two-digit code") << 7 << "مصر"
                                    << "+20"
                                    << "🇪🇬";
    QTest::newRow("US and Canada") << 28 << "الولايات المتحدة / كندا"
                                   << "+1"
                                   << "🇺🇸";
    QTest::newRow("one-digit code") << 41 << "روسيا"
                                    << "+7"
                                    << "🇷🇺";
    QTest::newRow("Japan, last") << 43 << "اليابان"
                                 << "+81"
                                 << "🇯🇵";
  }
  void countries() {
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, dialCode);
    QFETCH(QString, flag);
    // Rows are fixed positions, so reordering the country table breaks these cases.
    const Country& c = ::countries().at(row);
    QCOMPARE(c.name, name);
    QCOMPARE(c.dialCode, dialCode);
    QCOMPARE(c.flag, flag);
  }

  void countryTable() {
    const QList<Country>& table = ::countries();
    QCOMPARE(table.size(), 44);
    QSet<QString> isos;
    for (const Country& c : table) {
      // A plus, then one to three digits with no leading zero: "+1", "+20" and "+222" pass.
      QVERIFY2(QRegularExpression(QStringLiteral("^\\+[1-9][0-9]{0,2}$")).match(c.dialCode).hasMatch(),
               qPrintable(c.dialCode));
      QCOMPARE(c.flag, flagOf(c.iso));
      QCOMPARE(c.flag.size(), 4);  // two regional indicators, each a surrogate pair
      isos.insert(c.iso);
    }
    QCOMPARE(isos.size(), table.size());
  }

  void flagOfRejectsBadCodes_data() {
    QTest::addColumn<QString>("iso");
    QTest::newRow("empty") << "";
    QTest::newRow("lower case") << "mr";
    QTest::newRow("three letters") << "MRT";
    QTest::newRow("digit") << "M1";
  }
  void flagOfRejectsBadCodes() {
    QFETCH(QString, iso);
    // Each of these codes gives an empty flag.
    QVERIFY(flagOf(iso).isEmpty());
  }
};

QTEST_GUILESS_MAIN(TstRegions)
#include "tst_regions.moc"
