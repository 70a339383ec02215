// The list of live games through the real server: the newest games only, and avatars as small thumbnails
// made once per avatar on a worker, with the size of the list before and after.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "avatar_thumb.h"
#include "games_handler.h"
#include "server_fixture.h"

namespace {

// A photograph-like avatar: a JPEG in Base64 of close to 12,000 characters.
QString photoAvatar(int seed) {
  // Draws a 256 x 256 picture whose background hue comes from the seed and whose 60 ellipses come
  // from a generator seeded the same way, so each seed always yields the same image.
  QImage img(256, 256, QImage::Format_RGB32);
  QRandomGenerator rng(seed);
  QPainter p(&img);
  p.fillRect(img.rect(), QColor::fromHsv(seed * 37 % 360, 120, 200));
  for (int i = 0; i < 60; ++i) {
    p.setBrush(QColor::fromRgb(rng.generate()));
    p.drawEllipse(QPoint(rng.bounded(256), rng.bounded(256)), rng.bounded(8, 60), rng.bounded(8, 60));
  }
  p.end();
  // Tries qualities 95, 90 and so on down to 10, returning the first Base64 text of at most 12,000
  // characters; if even quality 10 is too long, the result is an empty string.
  for (int quality = 95; quality > 5; quality -= 5) {
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    img.save(&out, "JPEG", quality);
    const QString text = QString::fromLatin1(jpeg.toBase64());
    if (text.size() <= 12000) return text;
  }
  return {};
}

// Yields a null image when the text does not decode to a picture, and a null image's size never
// equals the expected square, so such a comparison fails.
QImage decoded(const QString& base64) {
  return QImage::fromData(QByteArray::fromBase64(base64.toLatin1()));
}

// A PNG header claiming 60000 x 60000 pixels, padded out past the thumbnail limit.
QString hugeClaim() {
  QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
  png += QByteArray::fromHex("0000ea600000ea600806000000");
  png += QByteArray(4000, '\0');
  return QString::fromLatin1(png.toBase64());
}

}  // namespace

class TstServerMatches : public QObject {
  Q_OBJECT

  std::unique_ptr<TestServer> _server;
  // Counts guests so each call to player() says hello with a new guest id; newAvatarNewThumbnail
  // reads the current value to speak again as the same guest.
  int _guest = 0;

  // Returns nullptr if the connection fails or hello brings back no public id, so callers only
  // need to check the pointer.
  std::unique_ptr<TestClient> player(const QString& name, const QString& avatar) {
    auto c = std::make_unique<TestClient>();
    if (!c->open(_server->port())) return nullptr;
    c->hello(QString("g_matches_%1_%2").arg(QCoreApplication::applicationPid()).arg(++_guest), name,
             {{"avatar", avatar}});
    return c->publicId.isEmpty() ? nullptr : std::move(c);
  }

  // Empty both when the player is not stored and when no thumbnail has been made yet, which is
  // what the polling in newAvatarNewThumbnail relies on.
  QString storedThumb(const QString& publicId) {
    const auto p = _server->hub().players().load(publicId);
    return p ? p->pub.avatarThumb : QString();
  }

 private slots:
  void initTestCase() { QVERIFY(TestPki::instance().ok); }
  // A fresh server for every test function and every data row, so thumbnails and games never carry
  // over.
  void init() {
    _server = std::make_unique<TestServer>();
    QVERIFY(_server->start());
  }
  void cleanup() { _server.reset(); }

  void thumbnails_data() {
    QTest::addColumn<QString>("avatar");
    QTest::addColumn<QString>("expect");  // "picture" or "none"
    QTest::newRow("photo") << photoAvatar(1) << "picture";
    QTest::newRow("short, not a picture") << QString(800, 'A') << "none";
    QTest::newRow("not base64") << QString(5000, '!') << "none";
    QTest::newRow("not a picture") << QString::fromLatin1(QByteArray(4000, 'x').toBase64()) << "none";
    QTest::newRow("claims a huge size") << hugeClaim() << "none";
  }
  void thumbnails() {
    QFETCH(QString, avatar);
    QFETCH(QString, expect);
    // Keeps every row within the same 12,000-character bound the photo avatars meet, so a "none"
    // result comes from the content and not from the length.
    QVERIFY(avatar.size() <= 12000);
    const QString thumb = avatar_thumb::make(avatar);
    if (expect == "none") {
      QCOMPARE(thumb, QString());
    } else {
      QVERIFY(thumb.size() <= avatar_thumb::kMaxChars);
      QCOMPARE(decoded(thumb).size(), QSize(avatar_thumb::kSide, avatar_thumb::kSide));
    }
  }

  // Ten games of players with full avatars: the list carries thumbnails, and its size is printed against the
  // same list with the full avatars.
  void listCarriesThumbnails() {
    std::vector<std::unique_ptr<TestClient>> clients;
    QHash<QString, QString> avatarOf;  // name -> full avatar
    for (int i = 0; i < 20; ++i) {
      const QString name = QString("P%1").arg(i), avatar = photoAvatar(i + 2);
      // The size comparison at the end only means something when the full avatars are large.
      QVERIFY(avatar.size() > 9000);
      auto c = player(name, avatar);
      QVERIFY(c);
      avatarOf.insert(name, avatar);
      clients.push_back(std::move(c));
    }
    // Pairs neighbours: 0 with 1, 2 with 3, and so on, giving ten games from twenty players.
    for (int i = 0; i < 20; i += 2) {
      Seat a, b;
      QVERIFY(meetFriendly(*clients[i], *clients[i + 1], a, b));
    }
    auto watcher = player("Watcher", {});
    QVERIFY(watcher);
    QJsonArray list;
    // Asks for a fresh list on every call; QTRY_VERIFY repeats it until every game shows both
    // thumbnails, since they appear some time after hello.
    auto allThumbs = [&] {
      watcher->send({{"type", "list_matches"}});
      list = watcher->waitFor("matches_list")["matches"].toArray();
      for (const QJsonValue& m : list)
        if (m["p1Avatar"].toString().isEmpty() || m["p2Avatar"].toString().isEmpty()) return false;
      return true;
    };
    QTRY_VERIFY(allThumbs());
    QCOMPARE(list.size(), 10);
    QJsonArray full;
    for (const QJsonValue& v : list) {
      QJsonObject m = v.toObject();
      for (const char* side : {"p1", "p2"}) {
        const QString thumb = m[QString(side) + "Avatar"].toString();
        QVERIFY(thumb.size() <= avatar_thumb::kMaxChars);
        QCOMPARE(decoded(thumb).size(), QSize(avatar_thumb::kSide, avatar_thumb::kSide));
        // Puts back the full avatar, found by the player's name, to build the list as it would be
        // without thumbnails.
        m[QString(side) + "Avatar"] = avatarOf.value(m[QString(side) + "Name"].toString());
      }
      full.append(m);
    }
    auto bytes = [](const QJsonArray& matches) {
      return QJsonDocument(QJsonObject{{"type", "matches_list"}, {"matches", matches}})
          .toJson(QJsonDocument::Compact)
          .size();
    };
    qInfo("matches_list for 10 games: %lld bytes with full avatars, %lld bytes with thumbnails",
          qint64(bytes(full)), qint64(bytes(list)));
    // For example, if the full list takes 240,000 bytes, the list with thumbnails must stay under
    // 80,000.
    QVERIFY(bytes(list) < bytes(full) / 3);
  }

  // A new avatar replaces the thumbnail; a player whose thumbnail is not ready shows none, never the avatar.
  void newAvatarNewThumbnail() {
    const QString first = photoAvatar(40), second = photoAvatar(41);
    auto c = player("Changer", first);
    QVERIFY(c);
    QTRY_VERIFY(!storedThumb(c->publicId).isEmpty());
    const QString firstThumb = storedThumb(c->publicId);
    // Reuses the current guest number rather than incrementing it, so the server sees the same
    // player with a new avatar.
    c->hello(QString("g_matches_%1_%2").arg(QCoreApplication::applicationPid()).arg(_guest), "Changer",
             {{"avatar", second}});
    QTRY_VERIFY(!storedThumb(c->publicId).isEmpty() && storedThumb(c->publicId) != firstThumb);
    QCOMPARE(decoded(storedThumb(c->publicId)).size(), QSize(avatar_thumb::kSide, avatar_thumb::kSide));
  }

  void listShowsTheNewestFifty() {
    PublicFields pub;
    // Players are made through the hub without a client hello, so they have a full avatar but no
    // thumbnail.
    pub.avatar = photoAvatar(50);  // never said hello, so no thumbnail was made
    QStringList games;
    // Fifty-five games, five more than the list is expected to hold.
    for (int i = 0; i < 55; ++i) {
      pub.name = QString("A%1").arg(i);
      const auto a = _server->hub().players().hello(QString("g_l_a%1").arg(i), pub, ServerHub::now());
      pub.name = QString("B%1").arg(i);
      const auto b = _server->hub().players().hello(QString("g_l_b%1").arg(i), pub, ServerHub::now());
      QVERIFY(a && b);
      games << _server->hub().games().startGame(a->publicId, b->publicId, GameSettings{});
    }
    auto watcher = player("Watcher", {});
    QVERIFY(watcher);
    watcher->send({{"type", "list_matches"}});
    const QJsonArray list = watcher->waitFor("matches_list")["matches"].toArray();
    QStringList listed;
    for (const QJsonValue& m : list) {
      listed << m["gameId"].toString();
      // With no thumbnail ready the entry stays empty; the full avatar must never stand in.
      QCOMPARE(m["p1Avatar"].toString(), QString());
    }
    // The expected list is the last fifty games started, newest first: indices 54 down to 5 of
    // games.
    QCOMPARE(listed, QStringList(games.rbegin(), games.rbegin() + 50));
  }
};

QTEST_MAIN(TstServerMatches)
#include "tst_server_matches.moc"
