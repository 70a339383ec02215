// Avatars through the real server: a hello with a full-size avatar is welcomed, the avatar is checked on a
// worker before anyone sees it, hostile ones are refused and reach no one, and frames other than hello keep
// the ordinary size limit.
#include <QImage>
#include <QJsonDocument>
#include <QtTest>

#include "avatar_pictures.h"
#include "avatar_thumb.h"
#include "server_fixture.h"

namespace {

using namespace avatar_pictures;

QString base64(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64());
}

quint32 crc32(const QByteArray& data) {
  quint32 crc = 0xffffffffu;
  for (const char ch : data) {
    crc ^= quint8(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A well-formed PNG that claims 60000 x 60000 pixels: a few bytes that would unpack to gigabytes.
QString hugePng() {
  QByteArray png = encode(noise(8, 3), "PNG");
  png.replace(16, 8, QByteArray::fromHex("0000ea600000ea60"));
  const quint32 crc = crc32(png.mid(12, 17));  // the IHDR chunk's type and data
  for (int i = 0; i < 4; ++i) png[29 + i] = char(crc >> (24 - 8 * i));
  return base64(png);
}

QString helloText(const QString& guestId, const QString& avatar) {
  return QString::fromUtf8(QJsonDocument(QJsonObject{{"type", "hello"},
                                                     {"guestId", guestId},
                                                     {"name", "Photo"},
                                                     {"clientBuild", 0},
                                                     {"platform", "linux"},
                                                     {"skin", "stick_default+dung_default"},
                                                     {"avatar", avatar}})
                               .toJson(QJsonDocument::Compact));
}

}  // namespace

class TstServerAvatars : public QObject {
  Q_OBJECT

  std::unique_ptr<TestServer> _server;
  int _guest = 0;

  QString guestId() { return QString("g_av_%1_%2").arg(QCoreApplication::applicationPid()).arg(++_guest); }

  std::unique_ptr<TestClient> player(const QString& name, const QJsonObject& extra = {}) {
    auto c = std::make_unique<TestClient>();
    if (!c->open(_server->port())) return nullptr;
    c->hello(guestId(), name, extra);
    return c->publicId.isEmpty() ? nullptr : std::move(c);
  }

  QString stored(const QString& publicId) {
    const auto p = _server->hub().players().load(publicId);
    return p ? p->pub.avatar : QStringLiteral("<no player>");
  }

  // Both queue for a friendly game; the "opponent" each one is shown.
  static std::pair<QJsonObject, QJsonObject> meet(TestClient& a, TestClient& b) {
    a.send({{"type", "queue_random"}});
    b.send({{"type", "queue_random"}});
    return {a.waitFor("match_found")["opponent"].toObject(), b.waitFor("match_found")["opponent"].toObject()};
  }

 private slots:
  void initTestCase() { QVERIFY(TestPki::instance().ok); }
  void init() {
    _server = std::make_unique<TestServer>();
    QVERIFY(_server->start());
  }
  void cleanup() { _server.reset(); }

  // The largest avatar the client makes: welcomed at once, later requests answered, stored once checked,
  // shown whole to the opponent and as a thumbnail in the friends list.
  void fullSizeAvatar() {
    const QString avatar = jpegAvatar(avatar_thumb::kMaxAvatarChars, 1);
    QCOMPARE(avatar.size(), avatar_thumb::kMaxAvatarChars);
    const QString id = guestId();
    qInfo("hello with a %lld-character avatar: %lld bytes", qint64(avatar.size()),
          qint64(helloText(id, avatar).toUtf8().size()));
    QVERIFY(helloText(id, avatar).toUtf8().size() > 16 * 1024);

    TestClient a;
    QVERIFY(a.open(_server->port()));
    a.sendRaw(helloText(id, avatar));
    a.publicId = a.waitFor("welcome")["publicId"].toString();
    QVERIFY(!a.publicId.isEmpty());
    a.send({{"type", "get_profile"}});
    QCOMPARE(a.waitFor("profile")["publicId"].toString(), a.publicId);
    QCOMPARE(a.waitFor("avatar_result")["status"].toString(), QString("ok"));
    QCOMPARE(stored(a.publicId), avatar);

    auto b = player("Opponent");
    QVERIFY(b);
    const auto [aSees, bSees] = meet(a, *b);
    QCOMPARE(bSees["avatar"].toString(), avatar);
    QCOMPARE(bSees["publicId"].toString(), a.publicId);
    QVERIFY(!aSees.contains("avatar"));
    for (const QString& frame : b->received())
      if (frame.contains("\"match_found\""))
        qInfo("match_found with that avatar: %lld bytes", qint64(frame.toUtf8().size()));

    // A spectator's bars and the list of live games get the thumbnail.
    auto watcher = player("Watcher");
    QVERIFY(watcher);
    watcher->send({{"type", "list_matches"}});
    const QJsonArray live = watcher->waitFor("matches_list")["matches"].toArray();
    QCOMPARE(live.size(), 1);
    watcher->send({{"type", "spectate"}, {"gameId", live.first()["gameId"]}});
    const QJsonObject watched = watcher->waitFor("spectate_started");
    const int side = watched["p1Name"].toString() == "Photo" ? 1 : 2;
    for (const QJsonObject& m : {live.first().toObject(), watched}) {
      const QString thumb = m[QString("p%1Avatar").arg(side)].toString();
      QVERIFY(!thumb.isEmpty() && thumb.size() <= avatar_thumb::kMaxChars);
    }
    for (const QString& frame : watcher->received()) QVERIFY(!frame.contains(avatar));

    // Lists carry the thumbnail only.
    b->send({{"type", "friend_request"}, {"publicId", a.publicId}});
    QVERIFY(b->waitFor("friend_result")["ok"].toBool());
    a.send({{"type", "friend_accept"}, {"publicId", b->publicId}});
    QVERIFY(a.waitFor("friend_result")["ok"].toBool());
    b->clear();
    b->send({{"type", "get_friends"}});
    const QJsonArray friends = b->waitFor("friends")["friends"].toArray();
    QCOMPARE(friends.size(), 1);
    const QString thumb = friends.first()["avatar"].toString();
    QVERIFY(!thumb.isEmpty() && thumb.size() <= avatar_thumb::kMaxChars);
    QCOMPARE(QImage::fromData(QByteArray::fromBase64(thumb.toLatin1())).size(),
             QSize(avatar_thumb::kSide, avatar_thumb::kSide));
  }

  void hostileAvatarRefused_data() {
    QTest::addColumn<QString>("hostile");
    const QByteArray jpeg = encode(noise(64, 5), "JPEG", 80);
    QTest::newRow("not Base64") << QString(20000, '!');
    QTest::newRow("Base64 of text") << base64(QByteArray(20000, 'x'));
    QTest::newRow("huge PNG") << hugePng();
    QTest::newRow("large JPEG") << base64(encode(QImage(1024, 1024, QImage::Format_RGB32), "JPEG", 50));
    QTest::newRow("SVG") << base64("<svg xmlns='http://www.w3.org/2000/svg' width='99999' height='99999'/>");
    QTest::newRow("HTML") << base64("<html><body><img src=x onerror=alert(1)></body></html>");
    QTest::newRow("GIF") << base64(QByteArray("GIF89a\x10\x00\x10\x00\x00\x00\x00;", 14));
    QTest::newRow("truncated JPEG") << base64(jpeg.left(jpeg.size() / 2));
    QTest::newRow("JPEG head, text body")
        << base64(QByteArray::fromHex("ffd8ffe0") + QByteArray(9000, 'z') + QByteArray::fromHex("ffd9"));
    QTest::newRow("too long") << QString(70000, 'A');
  }
  // A player with a good avatar sends a hostile one: refused, the player is left with none, and the
  // opponent never gets it.
  void hostileAvatarRefused() {
    QFETCH(QString, hostile);
    const QString good = jpegAvatar(20000, 2), id = guestId();
    auto a = std::make_unique<TestClient>();
    QVERIFY(a->open(_server->port()));
    a->sendRaw(helloText(id, good));
    a->publicId = a->waitFor("welcome")["publicId"].toString();
    QCOMPARE(a->waitFor("avatar_result")["status"].toString(), QString("ok"));
    QCOMPARE(stored(a->publicId), good);

    a->sendRaw(helloText(id, hostile));
    QVERIFY(!a->waitFor("welcome").isEmpty());
    QCOMPARE(a->waitFor("avatar_result")["status"].toString(), QString("refused"));
    QCOMPARE(stored(a->publicId), QString());

    auto b = player("Victim");
    QVERIFY(b);
    const QJsonObject bSees = meet(*a, *b).second;
    QCOMPARE(bSees["publicId"].toString(), a->publicId);
    QVERIFY(!bSees.contains("avatar"));
    for (const QString& frame : b->received()) QVERIFY(!frame.contains(hostile));
    // The connection still works.
    a->send({{"type", "get_profile"}});
    QVERIFY(!a->waitFor("profile").isEmpty());
  }

  // Only a hello may be large: any other frame over 16 KiB is garbage, and enough of them close the line.
  void largeOtherFramesDropped() {
    auto a = player("Padder");
    QVERIFY(a);
    const QString pad(17 * 1024, 'p');
    a->send({{"type", "get_profile"}, {"pad", pad}});
    QVERIFY(!a->sees("profile", 300));
    a->send({{"type", "get_profile"}, {"pad", QString(15 * 1024, 'p')}});
    QVERIFY(!a->waitFor("profile").isEmpty());
    a->sendRaw(QString(17 * 1024, ' ') + "{\"type\":\"get_profile\"}");
    QVERIFY(!a->sees("profile", 300));
    // A hello over the hello limit is not welcomed.
    TestClient big;
    QVERIFY(big.open(_server->port()));
    big.sendRaw(helloText(guestId(), QString(97 * 1024, 'A')));
    QVERIFY(!big.sees("welcome", 500));
    for (int i = 0; i < _server->cfg.maxGarbage + 2 && a->isOpen(); ++i)
      a->send({{"type", "chat"}, {"text", pad}});
    QVERIFY(a->waitClosed());
    QCOMPARE(a->closeReason(), QString("garbage"));
  }

  // A large valid avatar is kept through later hellos: a name change, a new connection, the same hello
  // again; only a hello without one removes it.
  void storedAvatarKept() {
    const QString avatar = jpegAvatar(57000, 4);
    const QString id = guestId();
    TestClient a;
    QVERIFY(a.open(_server->port()));
    a.sendRaw(helloText(id, avatar));
    a.publicId = a.waitFor("welcome")["publicId"].toString();
    QCOMPARE(a.waitFor("avatar_result")["status"].toString(), QString("ok"));
    QCOMPARE(stored(a.publicId), avatar);

    QJsonObject renamed = QJsonDocument::fromJson(helloText(id, avatar).toUtf8()).object();
    renamed["name"] = "Renamed";
    a.send(renamed);
    QVERIFY(!a.waitFor("welcome").isEmpty());
    TestClient again;
    QVERIFY(again.open(_server->port()));
    again.sendRaw(helloText(id, avatar));
    QCOMPARE(again.waitFor("welcome")["publicId"].toString(), a.publicId);
    // The same avatar is not checked again, so nothing is erased meanwhile.
    QVERIFY(!again.sees("avatar_result", 300));
    QCOMPARE(stored(a.publicId), avatar);
    auto b = player("Watcher");
    QVERIFY(b);
    again.publicId = a.publicId;
    QCOMPARE(meet(again, *b).second["avatar"].toString(), avatar);

    QJsonObject bare = renamed;
    bare.remove("avatar");
    again.send(bare);
    QVERIFY(!again.waitFor("welcome").isEmpty());
    QCOMPARE(stored(a.publicId), QString());
  }
};

QTEST_MAIN(TstServerAvatars)
#include "tst_server_avatars.moc"
