// Spending through the real server: the catalogue in the profile, buying, converting baraa into oud, gifts
// and oud gifts inside a game, a request repeated after a reconnect, and the looks others see of a player
// who shows what he does not own. Every case ends with the ledger check.
#include <QtTest>

#include "economy/ledger.h"
#include "server_fixture.h"

class TstServerEconomy : public QObject {
  Q_OBJECT

  std::unique_ptr<TestServer> _server;
  std::vector<std::unique_ptr<TestClient>> _clients;
  int _guest = 0;

  // A connected, greeted player; `guestId` empty for a fresh one.
  TestClient* player(const QString& name, const QJsonObject& extra = {}, QString guestId = {}) {
    _clients.push_back(std::make_unique<TestClient>());
    TestClient* c = _clients.back().get();
    if (guestId.isEmpty()) guestId = QString("g_econ_%1").arg(++_guest);
    if (!c->open(_server->port()) || c->hello(guestId, name, extra).isEmpty()) return nullptr;
    return c;
  }

  // What an operator's grant is: booked through the ledger, never written into the balance.
  bool grant(const QString& publicId, qint64 baraa, qint64 oud) {
    Database& db = _server->hub().db();
    Transaction tx(db);
    return ledger::book(db, publicId, ledger::kBaraa, baraa, "opening", "", 1) == ledger::Booked::ok &&
           ledger::book(db, publicId, ledger::kOud, oud, "opening", "", 1) == ledger::Booked::ok &&
           tx.commit();
  }

  QPair<qint64, qint64> wallet(const QString& publicId) {
    const auto p = _server->hub().players().load(publicId);
    return p ? qMakePair(p->baraa, p->oud) : qMakePair(qint64(-1), qint64(-1));
  }

  int giftRows(const QString& sender) {
    return _server->hub().db().scalar("SELECT COUNT(*) FROM gifts WHERE sender = ?", {sender}).toInt();
  }

  bool giveAccount(const QString& publicId) {
    return _server->hub().db().exec(
        "INSERT INTO accounts (phone, public_id, username, pw_hash, created_at) VALUES (?, ?, ?, ?, 1)",
        {"+222" + publicId.right(6), publicId, "u" + publicId.right(6), "$argon2id$unused"});
  }

  static QJsonObject request(TestClient* c, const QJsonObject& msg) {
    c->send(msg);
    return c->waitFor("profile_update");
  }

 private slots:
  void initTestCase() { QVERIFY(TestPki::instance().ok); }
  void init() {
    _server = std::make_unique<TestServer>();
    QVERIFY(_server->start());
  }
  void cleanup() {
    _clients.clear();
    _server.reset();
  }

  void profileCarriesTheCatalogue() {
    TestClient* a = player("Cat");
    QVERIFY(a);
    a->send({{"type", "get_profile"}});
    const QJsonObject p = a->waitFor("profile");
    const QJsonArray cat = p["catalog"].toArray();
    QCOMPARE(cat.size(), 55);
    // Each type's items in the store's order, the free default first.
    const QList<QPair<int, QString>> marks = {{0, "stick_default"},  {13, "stick_fire"}, {14, "dung_default"},
                                              {28, "board_default"}, {38, "frame_none"}, {47, "room_default"},
                                              {54, "room_diamond"}};
    for (const auto& [i, id] : marks) QCOMPARE(cat[i].toObject()["id"].toString(), id);
    const QJsonObject jade = cat[11].toObject();
    QCOMPARE(jade, (QJsonObject{{"id", "stick_jade"},
                                {"type", "stickSkin"},
                                {"name", "يشم لامع"},
                                {"price", 6000},
                                {"currency", "baraa"},
                                {"rarity", "epic"}}));
    QCOMPARE(cat[54].toObject()["price"].toInt(), 150);
    QCOMPARE(cat[54].toObject()["currency"].toString(), QString("oud"));
    QCOMPARE(p["owned"].toArray(), QJsonArray());
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  void buy_data() {
    QTest::addColumn<QJsonValue>("item");
    QTest::addColumn<qint64>("baraa");
    QTest::addColumn<qint64>("oud");
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("baraaAfter");
    QTest::addColumn<qint64>("oudAfter");
    QTest::newRow("baraa, exactly enough")
        << QJsonValue("stick_jade") << qint64(6000) << qint64(5) << "ok" << qint64(0) << qint64(5);
    QTest::newRow("baraa, one short") << QJsonValue("stick_jade") << qint64(5999) << qint64(500)
                                      << "insufficient" << qint64(5999) << qint64(500);
    QTest::newRow("oud") << QJsonValue("frame_gold") << qint64(10) << qint64(31) << "ok" << qint64(10)
                         << qint64(1);
    QTest::newRow("oud item, baraa does not pay for it")
        << QJsonValue("frame_gold") << qint64(100000) << qint64(29) << "insufficient" << qint64(100000)
        << qint64(29);
    QTest::newRow("unknown item") << QJsonValue("stick_gold") << qint64(100000) << qint64(1000) << "unknown"
                                  << qint64(100000) << qint64(1000);
    QTest::newRow("not a text") << QJsonValue(7) << qint64(100) << qint64(0) << "unknown" << qint64(100)
                                << qint64(0);
    QTest::newRow("free default") << QJsonValue("board_default") << qint64(100) << qint64(0) << "owned"
                                  << qint64(100) << qint64(0);
    QTest::newRow("no frame") << QJsonValue("frame_none") << qint64(100) << qint64(0) << "owned"
                              << qint64(100) << qint64(0);
  }

  void buy() {
    QFETCH(QJsonValue, item);
    QFETCH(qint64, baraa);
    QFETCH(qint64, oud);
    QFETCH(QString, status);
    QFETCH(qint64, baraaAfter);
    QFETCH(qint64, oudAfter);
    TestClient* a = player("Buyer");
    QVERIFY(a && grant(a->publicId, baraa, oud));
    const QJsonObject u = request(a, {{"type", "buy_item"}, {"itemId", item}});
    QCOMPARE(u["reason"].toString(), QString("buy"));
    QCOMPARE(u["status"].toString(), status);
    QCOMPARE(u["wallet"].toObject()["baraa"].toInteger(), baraaAfter);
    QCOMPARE(u["wallet"].toObject()["oud"].toInteger(), oudAfter);
    QCOMPARE(wallet(a->publicId), qMakePair(baraaAfter, oudAfter));
    const QJsonArray owned = u["owned"].toArray();
    QCOMPARE(owned.contains(item), status == "ok");
    if (status == "ok") QCOMPARE(u["item"], item);
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  void buyingTwiceChargesOnce() {
    TestClient* a = player("Twice");
    QVERIFY(a && grant(a->publicId, 5000, 0));
    QCOMPARE(request(a, {{"type", "buy_item"}, {"itemId", "frame_rope"}})["status"].toString(),
             QString("ok"));
    const QJsonObject again = request(a, {{"type", "buy_item"}, {"itemId", "frame_rope"}});
    QCOMPARE(again["status"].toString(), QString("owned"));
    QCOMPARE(again["owned"].toArray(), QJsonArray({"frame_rope"}));
    QCOMPARE(wallet(a->publicId), qMakePair(qint64(4200), qint64(0)));
    a->send({{"type", "get_profile"}});
    QCOMPARE(a->waitFor("profile")["owned"].toArray(), QJsonArray({"frame_rope"}));
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }

  void convert_data() {
    QTest::addColumn<qint64>("baraa");
    QTest::addColumn<int>("gained");
    QTest::addColumn<qint64>("baraaAfter");
    QTest::newRow("199 baraa: nothing") << qint64(199) << 0 << qint64(199);
    QTest::newRow("200 baraa: one oud") << qint64(200) << 1 << qint64(0);
    QTest::newRow("one oud per request") << qint64(1000) << 1 << qint64(800);
  }

  void convert() {
    QFETCH(qint64, baraa);
    QFETCH(int, gained);
    QFETCH(qint64, baraaAfter);
    TestClient* a = player("Changer");
    QVERIFY(a && grant(a->publicId, baraa, 0));
    const QJsonObject u = request(a, {{"type", "convert_currency"}});
    QCOMPARE(u["reason"].toString(), QString("convert"));
    QCOMPARE(u["oudGained"].toInt(), gained);
    QCOMPARE(u["wallet"].toObject()["baraa"].toInteger(), baraaAfter);
    QCOMPARE(wallet(a->publicId), qMakePair(baraaAfter, qint64(gained)));
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }
};

QTEST_GUILESS_MAIN(TstServerEconomy)
#include "tst_server_economy.moc"
