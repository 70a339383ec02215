// The centre against the real server: what the operator command publishes reaches players in "center"
// with pictures fetched over HTTPS, picture requests outside the exact names get 404, broadcasts reach
// online players at once and the others' inboxes, and a live double-baraa event doubles match awards and
// mission rewards with the books still balanced.
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslSocket>
#include <QtTest>

#include "account_http.h"
#include "center/center_admin.h"
#include "center/center_service.h"
#include "pg_cluster.h"
#include "server_fixture.h"

namespace {

// The status stays 0 when the reply has no HTTP status code, for example when the request never
// finished.
struct Fetched {
  int status = 0;
  QByteArray type;
  QByteArray cache;
  QByteArray body;
};

// Fetched as the game fetches pictures: QNetworkAccessManager over TLS, trusting the test CA.
Fetched fetch(const QString& url) {
  // The local loop returns on "finished" or after 10 seconds, whichever comes first, so a stalled
  // request cannot hang the test.
  QNetworkAccessManager nam;
  QNetworkRequest req{QUrl(url)};
  req.setSslConfiguration(trustingTestCa());
  QNetworkReply* reply = nam.get(req);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  Fetched f;
  f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  f.type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  f.cache = reply->rawHeader("Cache-Control");
  f.body = reply->readAll();
  // The reply is deleted here, before the manager that made it goes out of scope.
  delete reply;
  return f;
}

// A 24x16 image filled with one colour and encoded in `format`. Each format and colour gives
// different bytes, so each picture is stored under its own name.
QByteArray picture(const char* format, QRgb colour) {
  QImage img(24, 16, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, format);
  return bytes;
}

// The first item with that title, or an empty object when there is none; tests use the empty
// object to mean "absent".
QJsonObject byTitle(const QJsonArray& list, const QString& title) {
  for (const QJsonValue& v : list)
    if (v.toObject().value("title").toString() == title) return v.toObject();
  return {};
}

// The mission with that id in the "missions" array, or an empty object when it is missing.
QJsonObject missionIn(const QJsonObject& list, const QString& id) {
  for (const QJsonValue& v : list.value("missions").toArray())
    if (v.toObject().value("id").toString() == id) return v.toObject();
  return {};
}

}  // namespace

// Tests run against a real server, optionally on PostgreSQL, and change the centre through the
// operator command against that server's storage, as an operator would.
class TstServerCenter : public QObject {
  Q_OBJECT

  std::unique_ptr<PgCluster> _pg;
  std::unique_ptr<TestServer> _server;
  // Holds the picture files handed to the command's --image.
  QTemporaryDir _files;

  // Runs the operator command on the running server's database; the new item's id for "add".
  qint64 admin(const QStringList& command, int expected = 0) {
    // The command is pointed at the running server's data directory and database. It returns -1
    // when the exit code is not the one expected. Output "added #7 ..." gives 7. Any other output
    // matches nothing and gives 0, which is why update, remove and broadcast are compared with 0.
    QString out, err;
    QTextStream o(&out), e(&err);
    QStringList settings{"--data-dir", _server->cfg.dataDir};
    if (!_server->cfg.db.isEmpty()) settings << "--db" << _server->cfg.db;
    const int code = center::runAdmin(settings + QStringList{"--center"} + command, o, e);
    if (code != expected) qWarning("--center %s: %s", qPrintable(command.join(' ')), qPrintable(err));
    if (code != expected) return -1;
    static const QRegularExpression added(QStringLiteral("^added #(\\d+) "));
    return added.match(out).captured(1).toLongLong();
  }

  // Returns the file's path, or an empty string if it could not be opened or was only partly
  // written.
  QString file(const QString& name, const QByteArray& bytes) {
    QFile f(_files.filePath(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? f.fileName() : QString();
  }

  // The snapshot once the server's poll has picked up what `ready` wants, or the last one seen.
  static QJsonObject centreWhen(TestClient& c, const std::function<bool(const QJsonObject&)>& ready) {
    // Asks again every 20 ms for up to 10 s. Published changes reach the snapshot only when the
    // server next polls, not when the command returns.
    QJsonObject s;
    QDeadlineTimer deadline(10000);
    do {
      c.send({{"type", "get_center"}});
      s = c.waitFor("center");
      if (ready(s)) break;
      QTest::qWait(20);
    } while (!deadline.hasExpired());
    return s;
  }

  static QString pictureName(const QString& url) { return url.section('/', -1); }

  // One friendly game in which both move and the side to move resigns; the awards of winner and loser.
  static QPair<qint64, qint64> playAndResign(TestClient& a, TestClient& b, QRandomGenerator& rng) {
    // Returns {-1, -1} if the game could not start, the opening could not be played, or either
    // side missed game_over.
    Seat sa, sb;
    if (!meetFriendly(a, b, sa, sb) || !playOpening(sa, sb, rng)) return {-1, -1};
    // The resigning side is whoever is to move in a's copy of the game.
    Seat& quitter = sa.ctl.state.currentPlayer == sa.me ? sa : sb;
    Seat& winner = &quitter == &sa ? sb : sa;
    quitter.client->send({{"type", "resign"}});
    qint64 awards[2] = {-1, -1};
    // The winner is handled first, so awards[0] is the winner's and awards[1] the loser's. A
    // profile_update without "baraaAwarded" counts as -1. Each inbox is drained after "missions",
    // so the next game starts empty.
    for (Seat* s : {&winner, &quitter}) {
      if (s->client->waitFor("game_over").isEmpty()) return {-1, -1};
      const QJsonObject upd = s->client->waitFor("profile_update");
      awards[s == &winner ? 0 : 1] = upd.value("baraaAwarded").toInteger(-1);
      s->client->waitFor("missions");
      s->client->clear();
    }
    return {awards[0], awards[1]};
  }

  // The rows differ only by tag; init() reads the tag to choose the storage, and the column itself
  // is never used.
  static void storages() {
    QTest::addColumn<int>("unused");
    QTest::newRow("sqlite") << 0;
    QTest::newRow("postgres") << 0;
  }

  // The latest "match" row in the ledger for that player; the highest id is the newest row.
  qint64 lastMatchRow(const QString& publicId) {
    return _server->hub()
        .db()
        .scalar("SELECT amount FROM ledger WHERE public_id = ? AND reason = 'match' ORDER BY id DESC LIMIT 1",
                {publicId})
        .toLongLong();
  }

 private slots:
  void initTestCase() { QVERIFY(TestPki::instance().ok); }
  // Rows tagged "postgres" run on a throw-away PostgreSQL cluster (skipped when it is not installed).
  void init() {
    QString db;
    // Tests without data rows have no "postgres" tag, so they run on the default storage with an
    // empty db setting.
    if (QByteArray(QTest::currentDataTag()) == "postgres") {
      _pg = std::make_unique<PgCluster>();
      QString why;
      if (!_pg->start(&why)) QSKIP(qPrintable(why));
      db = _pg->newDatabase("centre");
    }
    _server = std::make_unique<TestServer>(db);
    QVERIFY(_server->start());
  }
  // The server is destroyed first, so its database connection ends before the cluster it uses
  // stops.
  void cleanup() {
    _server.reset();
    _pg.reset();
  }

  void publishedItemsReachPlayers_data() { storages(); }
  void broadcastReachesEveryone_data() { storages(); }

  // News, a banner and events published while players are connected: what is current shows, in order, with
  // picture addresses that serve the very bytes; expired news and ended events stay out until changed, and
  // a removed item's picture is gone.
  void publishedItemsReachPlayers() {
    TestClient c;
    QVERIFY(c.open(_server->port()));
    QVERIFY(!c.hello("g_centre", "Reader").isEmpty());
    c.send({{"type", "get_center"}});
    const QJsonObject empty = c.waitFor("center");
    // A new server has no news, banners or events.
    for (const char* key : {"news", "banners", "events"}) QCOMPARE(empty[key].toArray().size(), 0);

    const QByteArray png = picture("PNG", qRgb(200, 30, 30)), jpeg = picture("JPEG", qRgb(20, 120, 200));
    // Times are in milliseconds, so an hour is 3600000.
    const qint64 now = ServerHub::now(), hour = 3600000;
    const qint64 pinned = admin({"add", "news", "--title", "بطولة الجمعة", "--body", "سجّل الآن", "--kind",
                                 "announcement", "--image", file("news.png", png), "--pinned"});
    const qint64 plain = admin({"add", "news", "--title", "Update", "--kind", "update", "--priority", "5"});
    const qint64 expired = admin({"add", "news", "--title", "Old", "--expires", QString::number(now - hour)});
    const qint64 banner = admin({"add", "banner", "--title", "Gold", "--image", file("banner.jpg", jpeg),
                                 "--action", "center", "--priority", "2"});
    const qint64 live =
        admin({"add", "event", "--title", "Double", "--kind", "double_baraa", "--multiplier", "2", "--starts",
               QString::number(now - hour), "--ends", QString::number(now + hour)});
    const qint64 later = admin({"add", "event", "--title", "Ramadan", "--kind", "ramadan", "--starts",
                                QString::number(now + 2 * hour), "--ends", QString::number(now + 3 * hour)});
    const qint64 ended = admin({"add", "event", "--title", "Past", "--starts",
                                QString::number(now - 3 * hour), "--ends", QString::number(now - 2 * hour)});
    // An id of -1 (failed command) or 0 (no "added" line) fails here.
    for (qint64 id : {pinned, plain, expired, banner, live, later, ended}) QVERIFY(id > 0);

    // Two events means the live one and the later one, with the ended one left out; waiting for
    // that means the poll has taken in everything added above.
    QJsonObject s = centreWhen(c, [](const QJsonObject& s) { return s["events"].toArray().size() == 2; });
    const QJsonArray news = s["news"].toArray(), banners = s["banners"].toArray(),
                     events = s["events"].toArray();
    // The pinned item comes first although the plain item has priority 5, and the item already
    // expired is not listed.
    QCOMPARE(news.size(), 2);
    QCOMPARE(news[0].toObject()["id"].toInteger(), pinned);
    QCOMPARE(news[1].toObject()["id"].toInteger(), plain);
    QCOMPARE(news[0].toObject()["title"].toString(), QString("بطولة الجمعة"));
    QCOMPARE(news[0].toObject()["kind"].toString(), QString("announcement"));
    QCOMPARE(news[0].toObject()["pinned"].toBool(), true);
    QVERIFY(!news[1].toObject().contains("imageUrl"));
    QCOMPARE(banners.size(), 1);
    QCOMPARE(banners[0].toObject()["action"].toString(), QString("center"));
    // The live event is listed before the one still to come.
    QCOMPARE(events[0].toObject()["id"].toInteger(), live);
    QCOMPARE(events[0].toObject()["multiplier"].toInt(), 2);
    QCOMPARE(events[0].toObject()["startsAt"].toInteger(), now - hour);
    QCOMPARE(events[1].toObject()["id"].toInteger(), later);
    QCOMPARE(events[1].toObject()["kind"].toString(), QString("ramadan"));

    // Picture addresses are served over HTTPS on the same port as the game connection.
    const QString base = QString("https://127.0.0.1:%1/center/").arg(_server->port());
    const QString newsUrl = news[0].toObject()["imageUrl"].toString();
    const QString bannerUrl = banners[0].toObject()["imageUrl"].toString();
    QVERIFY2(newsUrl.startsWith(base) && newsUrl.endsWith(".png"), qPrintable(newsUrl));
    QVERIFY2(bannerUrl.startsWith(base) && bannerUrl.endsWith(".jpg"), qPrintable(bannerUrl));
    Fetched f = fetch(newsUrl);
    QCOMPARE(f.status, 200);
    QCOMPARE(f.type, QByteArray("image/png"));
    QCOMPARE(f.body, png);
    // A name is never reused for other bytes, so clients may keep pictures.
    QCOMPARE(f.cache, QByteArray("public, max-age=31536000, immutable"));
    f = fetch(bannerUrl);
    QCOMPARE(f.status, 200);
    QCOMPARE(f.type, QByteArray("image/jpeg"));
    QCOMPARE(f.body, jpeg);

    // Brought back by a later expiry; the pinned item removed, its picture with it.
    QCOMPARE(admin({"update", QString::number(expired), "--expires", QString::number(now + hour)}), 0);
    QCOMPARE(admin({"remove", QString::number(pinned)}), 0);
    // Waits for the next poll to pick up both changes, shown by "Old" coming back.
    s = centreWhen(c, [&](const QJsonObject& s) { return !byTitle(s["news"].toArray(), "Old").isEmpty(); });
    QCOMPARE(s["news"].toArray().size(), 2);
    QCOMPARE(s["news"].toArray()[0].toObject()["id"].toInteger(), plain);  // priority 5 before 0
    QCOMPARE(byTitle(s["news"].toArray(), "Old")["expiresAt"].toInteger(), now + hour);
    // The removed item's picture now gives 404, while the banner's picture is still served.
    QCOMPARE(fetch(newsUrl).status, 404);
    QCOMPARE(fetch(bannerUrl).status, 200);
  }

  // Only "/center/<16 hex>.<png|jpg|webp>" of a stored picture is served, with GET or HEAD.
  void pictureRequests_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("body");
    // "@" stands for the stored picture's name. "@upper", "@gif" and "@encoded" stand for that
    // name in upper case, with a .gif extension, and with its first character percent-escaped.
    QTest::newRow("stored") << QByteArray("GET /center/@") << 200 << true;
    QTest::newRow("with a query") << QByteArray("GET /center/@?v=2") << 200 << true;
    QTest::newRow("HEAD") << QByteArray("HEAD /center/@") << 200 << false;
    QTest::newRow("POST") << QByteArray("POST /center/@") << 405 << false;
    QTest::newRow("missing") << QByteArray("GET /center/0123456789abcdef.png") << 404 << false;
    QTest::newRow("upper case") << QByteArray("GET /center/@upper") << 404 << false;
    QTest::newRow("other extension") << QByteArray("GET /center/@gif") << 404 << false;
    QTest::newRow("trailing slash") << QByteArray("GET /center/@/") << 404 << false;
    QTest::newRow("parent") << QByteArray("GET /center/../tazra.sqlite") << 404 << false;
    QTest::newRow("encoded parent") << QByteArray("GET /center/%2e%2e%2ftazra.sqlite") << 404 << false;
    QTest::newRow("encoded name") << QByteArray("GET /center/@encoded") << 404 << false;
    QTest::newRow("folder") << QByteArray("GET /center/") << 404 << false;
  }
  void pictureRequests() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(bool, body);
    const QByteArray png = picture("PNG", qRgb(1, 2, 3));
    QVERIFY(admin({"add", "banner", "--image", file("b.png", png)}) > 0);
    // The served name is the first 16 hex digits of the SHA-256 of the bytes, plus the extension.
    const QByteArray name =
        QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex().left(16) + QByteArray(".png");
    // The longer markers are replaced before the bare "@"; otherwise "@upper" would become the
    // name followed by "upper".
    request.replace("@upper", name.toUpper());
    request.replace("@gif", name.left(16) + ".gif");
    request.replace("@encoded", "%30" + name.mid(1));
    request.replace("@", name);
    // The reply's status and body, from a request written directly to the socket.
    const auto [got, content] =
        rawExchange(_server->port(), request + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QCOMPARE(got, status);
    // The body must be the stored bytes exactly for 200 GET rows, and empty for every other row,
    // HEAD included.
    QCOMPARE(content == png, body);
    if (!body) QVERIFY(content.isEmpty());
  }

  // A broadcast reaches the online player as a "notification" at once and waits in every other inbox; it
  // is sent once, as one row per player.
  void broadcastReachesEveryone() {
    TestClient a, b;
    QVERIFY(a.open(_server->port()) && b.open(_server->port()));
    QVERIFY(!a.hello("g_bc_a", "Online").isEmpty() && !b.hello("g_bc_b", "Away").isEmpty());
    // b leaves, and the test waits until the hub reports it offline, so its copy of the broadcast
    // can only wait in its inbox.
    b.close();
    QVERIFY(b.waitClosed());
    QTRY_VERIFY(!_server->hub().online(b.publicId));

    QCOMPARE(admin({"broadcast", "--title", "صيانة الليلة", "--body", "من 2 إلى 3", "--action", "center"}),
             0);
    const QJsonObject n = a.waitFor("notification");
    QCOMPARE(n["kind"].toString(), QString("announcement"));
    QCOMPARE(n["title"].toString(), QString("صيانة الليلة"));
    QCOMPARE(n["body"].toString(), QString("من 2 إلى 3"));
    QCOMPARE(n["action"].toString(), QString("center"));
    QCOMPARE(n["read"].toBool(), false);
    QVERIFY(n["id"].isDouble() && n["createdAt"].isDouble());
    // The second broadcast has no --action, and the notification then carries no "action" key.
    QCOMPARE(admin({"broadcast", "--title", "New version", "--kind", "update"}), 0);
    const QJsonObject second = a.waitFor("notification");
    QCOMPARE(second["kind"].toString(), QString("update"));
    QVERIFY(!second.contains("action"));

    a.send({{"type", "get_notifications"}});
    const QJsonArray inboxA = a.waitFor("notifications")["notifications"].toArray();
    QCOMPARE(inboxA.size(), 2);
    // The inbox lists the newest first.
    QCOMPARE(inboxA[0].toObject()["id"].toInteger(), second["id"].toInteger());
    QCOMPARE(inboxA[1].toObject()["id"].toInteger(), n["id"].toInteger());

    TestClient back;
    // Logging in again with the same guest id reaches the player who was offline during both
    // broadcasts.
    QVERIFY(back.open(_server->port()));
    QVERIFY(!back.hello("g_bc_b", "Away").isEmpty());
    back.send({{"type", "get_notifications"}});
    const QJsonObject inboxB = back.waitFor("notifications");
    QCOMPARE(inboxB["unread"].toInt(), 2);
    QCOMPARE(inboxB["notifications"].toArray()[1].toObject()["title"].toString(), QString("صيانة الليلة"));
    QCOMPARE(inboxB["notifications"].toArray()[1].toObject()["action"].toString(), QString("center"));

    Database& db = _server->hub().db();
    // Every broadcast has been marked sent.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM broadcasts WHERE sent_at = 0").toInt(), 0);
    // Later polls send nothing again.
    QTest::qWait(5 * _server->cfg.centerPollMs);
    // Two broadcasts for two players give exactly four rows, so no poll sent a broadcast twice.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM notifications").toInt(), 4);
    QVERIFY(!a.sees("notification", 0));
  }

  // While a double-baraa event is live, match awards and mission baraa are doubled in the messages and in
  // the ledger; once it ends they are back to normal. The books balance throughout.
  void liveEventMultipliesRewards() {
    TestClient a, b;
    QVERIFY(a.open(_server->port()) && b.open(_server->port()));
    QVERIFY(!a.hello("g_x2_a", "A").isEmpty() && !b.hello("g_x2_b", "B").isEmpty());
    QRandomGenerator rng(17);
    // Awards before any event, the baseline for the doubled and restored games.
    const auto [win, loss] = playAndResign(a, b, rng);
    QVERIFY(win > 0 && loss > 0);

    const qint64 now = ServerHub::now(), hour = 3600000;
    const qint64 event =
        admin({"add", "event", "--title", "Double baraa", "--kind", "double_baraa", "--multiplier", "2",
               "--starts", QString::number(now - hour), "--ends", QString::number(now + hour)});
    QVERIFY(event > 0);
    // Waits until the multiplier at the current time reads 2 before the game that must be doubled.
    QTRY_COMPARE(center::multiplierAt(ServerHub::now()), 2);
    const auto [win2, loss2] = playAndResign(a, b, rng);
    QCOMPARE(win2, 2 * win);
    QCOMPARE(loss2, 2 * loss);
    // The ledger's latest match rows hold the doubled amounts the messages reported.
    QCOMPARE(lastMatchRow(a.publicId) + lastMatchRow(b.publicId), win2 + loss2);

    a.send({{"type", "get_missions"}});
    // "daily_play_1" should be claimable after the two games just played.
    const QJsonObject listed = missionIn(a.waitFor("missions"), "daily_play_1");
    QCOMPARE(listed["state"].toString(), QString("ready"));
    const qint64 before = _server->hub().players().load(a.publicId)->baraa;
    a.clear();
    a.send({{"type", "claim_mission"}, {"missionId", "daily_play_1"}});
    const QJsonObject claimed = a.waitFor("mission_result");
    QCOMPARE(claimed["status"].toString(), QString("ok"));
    QCOMPARE(claimed["baraa"].toInteger(), 2 * listed["baraa"].toInteger());
    // The doubled reward is added to the wallet read from storage just before the claim.
    QCOMPARE(claimed["wallet"].toObject()["baraa"].toInteger(), before + 2 * listed["baraa"].toInteger());

    // The event now ends one millisecond before the original time, so it is already over.
    QCOMPARE(admin({"update", QString::number(event), "--ends", QString::number(now - 1)}), 0);
    QTRY_COMPARE(center::multiplierAt(ServerHub::now()), 1);
    const auto [win3, loss3] = playAndResign(a, b, rng);
    QCOMPARE(win3, win);
    QCOMPARE(loss3, loss);
    // The ledger checks report nothing after all the games and the claim.
    QCOMPARE(_server->ledgerProblems(), QStringList());
  }
};

QTEST_MAIN(TstServerCenter)
#include "tst_server_center.moc"
