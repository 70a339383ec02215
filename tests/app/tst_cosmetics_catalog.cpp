// The built-in cosmetic catalogue, a server catalogue read from JSON, and the gift catalogue.
#include <QJsonDocument>
#include <QSet>
#include <QtTest>

#include "cosmetics_visuals.h"
#include "models/cosmetics.h"
#include "models/gifts.h"

class TstCosmeticsCatalog : public QObject {
  Q_OBJECT

 private slots:
  // The prefixes are indexed by the numeric value of the type, so their order must match the
  // CosmeticType enumeration. Ids must be unique, and a free item must be priced in oud.
  void builtInCatalogueShape() {
    const QList<CosmeticItem>& items = builtInCatalog();
    QCOMPARE(items.size(), 55);
    QSet<QString> ids;
    const QStringList prefixes{"stick_", "dung_", "board_", "frame_", "room_"};
    for (const CosmeticItem& item : items) {
      QVERIFY2(!ids.contains(item.id), qPrintable(item.id));
      ids.insert(item.id);
      QVERIFY2(item.id.startsWith(prefixes[static_cast<int>(item.type)]), qPrintable(item.id));
      if (item.price == 0) QCOMPARE(item.currency, CosmeticCurrency::oud);
    }
    // Every skin the painter knows can be bought, and nothing else is a skin.
    for (const QString& id : kStickSkins.keys()) QVERIFY2(cosmeticById(id), qPrintable(id));
    for (const QString& id : kDungSkins.keys()) QVERIFY2(cosmeticById(id), qPrintable(id));
  }

  void lookUp_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("price");
    QTest::addColumn<int>("currency");
    QTest::addColumn<int>("rarity");
    QTest::newRow("jade sticks") << "stick_jade"
                                 << "يشم لامع" << qint64(6000) << int(CosmeticCurrency::baraa)
                                 << int(CosmeticRarity::epic);
    QTest::newRow("diamond palace") << "room_diamond"
                                    << "القصر الماسي" << qint64(150) << int(CosmeticCurrency::oud)
                                    << int(CosmeticRarity::mythic);
    QTest::newRow("no frame") << "frame_none"
                              << "بلا إطار" << qint64(0) << int(CosmeticCurrency::oud)
                              << int(CosmeticRarity::common);
  }

  void lookUp() {
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(qint64, price);
    QFETCH(int, currency);
    QFETCH(int, rarity);
    const auto item = cosmeticById(id);
    QVERIFY(item);
    QCOMPARE(item->name, name);
    QCOMPARE(item->price, price);
    QCOMPARE(int(item->currency), currency);
    QCOMPARE(int(item->rarity), rarity);
    // Unknown and empty ids both find nothing.
    QVERIFY(!cosmeticById("stick_unknown"));
    QVERIFY(!cosmeticById(""));
  }

  // Expected forms are compact JSON with keys in sorted order. 1.7e12 is written back as the
  // integer 1700000000000. Unknown type, rarity or currency names, and a text price, fall back to
  // frame, common, oud and 0. The fields availableUntil and collection only appear when given.
  void serverItem_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected");  // the item's JSON form
    QTest::newRow("complete")
        << R"({"id":"room_x","type":"room","name":"غ","price":99,"currency":"baraa","rarity":"epic","collection":"eid","availableUntil":1.7e12})"
        << true
        << R"({"availableUntil":1700000000000,"collection":"eid","currency":"baraa","id":"room_x","name":"غ","price":99,"rarity":"epic","type":"room"})";
    QTest::newRow("defaults: frame, oud, common, price 0")
        << R"({"id":"z"})" << true
        << R"({"currency":"oud","id":"z","name":"","price":0,"rarity":"common","type":"frame"})";
    QTest::newRow("unknown names and a text price")
        << R"({"id":"q","type":"hat","rarity":"ultra","currency":"gold","price":"5"})" << true
        << R"({"currency":"oud","id":"q","name":"","price":0,"rarity":"common","type":"frame"})";
    // The price is truncated toward zero, so -3.9 becomes -3.
    QTest::newRow("fractional price is truncated")
        << R"({"id":"t","price":-3.9})" << true
        << R"({"currency":"oud","id":"t","name":"","price":-3,"rarity":"common","type":"frame"})";
    QTest::newRow("no id") << R"({"name":"x"})" << false << "";
    // A null id is rejected just like a missing one.
    QTest::newRow("null id") << R"({"id":null})" << false << "";
  }

  void serverItem() {
    QFETCH(QString, json);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);
    const auto item = CosmeticItem::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
    QCOMPARE(item.has_value(), accepted);
    if (!item) return;
    QCOMPARE(QString::fromUtf8(QJsonDocument(item->toJson()).toJson(QJsonDocument::Compact)), expected);
    // Reading the item's own JSON must give back an equal item.
    QCOMPARE(CosmeticItem::fromJson(item->toJson()), item);
  }

  // Non-object elements such as 1 and null are skipped, leaving 2 items. One object without an id
  // rejects the whole list. An empty array gives an empty list, not nothing.
  void serverCatalogueList() {
    const auto doc = [](const char* s) { return QJsonDocument::fromJson(s).array(); };
    QCOMPARE(catalogFromJson(doc(R"([{"id":"a"}, 1, null, {"id":"b","type":"room"}])"))->size(), 2);
    QVERIFY(!catalogFromJson(doc(R"([{"id":"a"}, {"type":"room"}])")));
    QVERIFY(catalogFromJson(doc("[]"))->isEmpty());
  }

  void rarityLabelsAndColours() {
    QCOMPARE(rarityLabel(CosmeticRarity::mythic), QStringLiteral("نادر جداً"));
    // The colour includes a fully opaque alpha byte.
    QCOMPARE(rarityColor(CosmeticRarity::rare), QRgb(0xFF5B9BD5));
    QCOMPARE(cosmeticTypeFromName("boardTheme"), std::optional<CosmeticType>(CosmeticType::boardTheme));
  }

  // The oud flag tells which currency a gift is priced in. A free gift has price 0 and the flag
  // false.
  void gifts_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<qint64>("price");
    QTest::addColumn<bool>("oud");
    QTest::addColumn<QString>("tier");
    QTest::newRow("legend") << "gift_legend" << qint64(100) << true << "legendary";
    QTest::newRow("camel") << "gift_camel" << qint64(300) << false << "medium";
    QTest::newRow("rose is free") << "gift_rose" << qint64(0) << false << "small";
  }

  void gifts() {
    QFETCH(QString, id);
    QFETCH(qint64, price);
    QFETCH(bool, oud);
    QFETCH(QString, tier);
    const auto g = giftById(id);
    QVERIFY(g);
    QCOMPARE(g->price, price);
    QCOMPARE(g->oud, oud);
    const QJsonObject json = g->toJson();
    QCOMPARE(json.value("tier").toString(), tier);
    QCOMPARE(json.value("oud").toBool(), oud);
    QCOMPARE(json.value("id").toString(), id);
  }

  void giftCatalogue() {
    // There are thirteen gifts, starting with the rose and ending with the legend; "oud" is a
    // currency, not a gift id.
    QCOMPARE(giftCatalog().size(), 13);
    QCOMPARE(giftCatalog().first().id, QStringLiteral("gift_rose"));
    QCOMPARE(giftCatalog().last().id, QStringLiteral("gift_legend"));
    QCOMPARE(giftById("gift_heart")->emoji, QString::fromUtf8("\u2764\uFE0F"));
    QVERIFY(!giftById("oud"));
    QVERIFY(!giftById("gift_unknown"));
  }
};

QTEST_GUILESS_MAIN(TstCosmeticsCatalog)
#include "tst_cosmetics_catalog.moc"
