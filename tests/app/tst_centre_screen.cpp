// The centre: the "center" message read with its type rules, the duration text of the countdowns, and the
// screen built from messages as the server sends them (sections, event states and countdowns on a fixed
// clock, multiplier pills, page dots, news cards), and pictures fetched for real over HTTPS from a
// loopback server that the app trusts only through its extra certificate.
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QSslSocket>
#include <QTcpServer>
#include <QtTest>

#include "elements/gold_text.h"
#include "online_test_support.h"
#include "screens/centre/banner_carousel.h"
#include "screens/centre/center_cards.h"
#include "screens/centre/center_screen.h"
#include "screens/centre/picture_loader.h"
#include "services/app_session.h"
#include "services/identity_service.h"
#include "services/online_service.h"
#include "theme.h"

namespace {

// Event times are given as millisecond offsets from this value, so every countdown text comes out
// the same on each run.
constexpr qint64 kNow = 1765000000000;  // the fixed clock of the screens below
// The longest any wait here lasts, in milliseconds, whether for the network, a signal or a picture
// state.
constexpr int kWait = 15000;

// Copies the caller's fields and sets the "type" key that the screen dispatches on; insert
// overwrites any type the caller passed.
QJsonObject centerMessage(const QJsonObject& fields) {
  QJsonObject m = fields;
  m.insert("type", "center");
  return m;
}

// Only the kind, the time window and the multiplier vary between tests. A multiplier of 1 is the
// value for which the pill test expects no pill.
QJsonObject liveEvent(const QString& kind, qint64 startsAt, qint64 endsAt, int multiplier = 1) {
  return {{"id", 3},
          {"title", "بعرة مضاعفة"},
          {"body", "كل فوز بضعف البعرة"},
          {"kind", kind},
          {"startsAt", startsAt},
          {"endsAt", endsAt},
          {"multiplier", multiplier}};
}

// Removes the four Unicode directional isolate marks (U+2066 to U+2069), so expected strings hold
// only the visible text and need no such marks.
QString plain(const QString& shown) {
  QString s = shown;
  s.remove(QChar(0x2066)).remove(QChar(0x2067)).remove(QChar(0x2068)).remove(QChar(0x2069));
  return s;
}

// Returns the name of the first of the three pages that would be visible with the screen shown, or
// an empty string when none would be.
QString shownPage(const CenterScreen& screen) {
  for (const char* name : {"centerWaiting", "centerEmpty", "centerColumn"}) {
    QWidget* w = screen.findChild<QWidget*>(name);
    if (w && w->isVisibleTo(&screen)) return name;
  }
  return {};
}

QString labelText(const QWidget* root, const char* name) {
  const QLabel* l = root->findChild<QLabel*>(name);
  return l ? plain(l->text()) : QStringLiteral("<none>");
}

// Encodes a single-colour image as PNG in memory. Because the colour is solid, tests can check the
// centre pixel of whatever the screen draws.
QByteArray pngBytes(const QSize& size, const QColor& color) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Runs the server's operator command for the centre on `server`'s database and files; empty when it
// worked, else what it printed.
QString centreCommand(const online_test::RealServer& server, const QStringList& command) {
  QProcess p;
  // Merging stdout and stderr makes the returned text include error output as well.
  p.setProcessChannelMode(QProcess::MergedChannels);
  // The database is passed with a "sqlite:" prefix, and its folder doubles as the data directory.
  // The operator's words follow "--center".
  p.start(online_test::serverBinary(), QStringList{"--db", "sqlite:" + server.dbPath(), "--data-dir",
                                                   QFileInfo(server.dbPath()).path(), "--center"} +
                                           command);
  // A hung command returns its own text, so the caller's comparison with an empty string still
  // fails.
  if (!p.waitForFinished(30000)) return QStringLiteral("the command did not finish");
  const QString out = QString::fromUtf8(p.readAll());
  // A crash or a nonzero exit both return the captured output.
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : out;
}

// A one-file HTTPS server on loopback: "/center/<name>" answers the picture, anything else 404.
class PictureServer : public QTcpServer {
 public:
  // Keeps only a reference to the fixture. The test class declares _tls before _server, so the
  // server is destroyed first.
  PictureServer(const online_test::TlsFixture& tls, QByteArray png) : _tls(tls), _png(std::move(png)) {}
  // Uses the port chosen by listen, so it only makes sense once listening has succeeded.
  QString url(const QString& path) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path);
  }
  // Counts only the answers that carried the picture; 404 answers leave it unchanged.
  int served = 0;

 protected:
  // Each connection gets its own QSslSocket, parented to the server, so sockets still open go away
  // with the server.
  void incomingConnection(qintptr descriptor) override {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    socket->setLocalCertificate(_tls.cert);
    socket->setPrivateKey(_tls.key);
    // The buffer is shared by the lambda's copies, so data that arrives over several readyRead
    // calls accumulates in one place.
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
      *request += socket->readAll();
      // Waits for the blank line that ends the headers; the request body is never read.
      if (!request->contains("\r\n\r\n")) return;
      // The path is the second space-separated token of the request line: "GET /center/x.png
      // HTTP/1.1" gives "/center/x.png". A shorter request gives an empty path.
      const QByteArray path = request->split(' ').value(1);
      // Only this exact path is found, so the "not found" test rows use a different file name.
      const bool found = path == "/center/0123456789abcdef.png";
      const QByteArray body = found ? _png : QByteArray("not found");
      // The Content-Length header and "Connection: close" let the client know the reply is
      // complete before the socket closes.
      socket->write((found ? "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                           : "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n") +
                    QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body);
      served += found ? 1 : 0;
      socket->disconnectFromHost();
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // Handshakes the client refuses end here.
    connect(socket, &QSslSocket::errorOccurred, socket, &QObject::deleteLater);
    // The certificate and key must be set before this call, because the handshake starts here.
    // Decrypted data then arrives through readyRead.
    socket->startServerEncryption();
  }

 private:
  const online_test::TlsFixture& _tls;
  QByteArray _png;
};

}  // namespace

class TstCentreScreen : public QObject {
  Q_OBJECT
  online_test::TlsFixture _tls;
  // Created in initTestCase, after _tls.make, because the server needs the generated certificate.
  std::unique_ptr<PictureServer> _server;

  // The caller owns the returned screen. The clock is fixed before the message arrives, so the
  // first draw already uses kNow. The fixed size keeps card positions comparable, and
  // processEvents lets the layout settle.
  CenterScreen* screenWith(const QJsonObject& message, OnlineService* online = nullptr) {
    auto* screen = new CenterScreen(online);
    screen->setClock([] { return kNow; });
    screen->resize(480, 1600);
    screen->show();
    screen->handleMessage(message);
    QCoreApplication::processEvents();
    return screen;
  }

 private slots:
  // Fonts are registered before any widget is built. The picture server listens on loopback on a
  // port chosen by the system.
  void initTestCase() {
    registerTazraFonts();
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _server = std::make_unique<PictureServer>(_tls, pngBytes(QSize(64, 32), Qt::red));
    QVERIFY(_server->listen(QHostAddress::LocalHost));
  }
  // The picture cache is static and is cleared before every test function, so a picture loaded in
  // one row cannot make a later row ready at once.
  void init() { PictureLoader::clearCache(); }

  // Zero and negative times give the same text. Under one second shows 0 seconds. Only the two
  // largest units appear: 3 h 7 min 59 s drops the 59 seconds, and 2 days 5 h 30 min drops the
  // minutes.
  void durationText_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("over") << qint64(-5000) << "لحظات";
    QTest::newRow("nothing left") << qint64(0) << "لحظات";
    QTest::newRow("under a second") << qint64(999) << "0 ث";
    QTest::newRow("45 seconds") << qint64(45'000) << "45 ث";
    QTest::newRow("90 seconds") << qint64(90'000) << "1 د و 30 ث";
    QTest::newRow("3 hours 7 minutes") << qint64((3 * 3600 + 7 * 60 + 59) * 1000) << "3 س و 7 د";
    QTest::newRow("2 days 5 hours") << qint64((2 * 86400 + 5 * 3600 + 1800) * 1000) << "2 ي و 5 س";
  }
  void durationText() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(CenterSnapshot::durationText(ms), text);
  }

  // One wrongly typed container or field rejects the whole message. Non-object elements are
  // skipped instead: news [1, {title}] keeps one item and banners ["x"] keeps none, for a total of
  // 1.
  void reading_data() {
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("items");  // news, banners and events together
    QTest::newRow("nothing") << centerMessage({}) << true << 0;
    QTest::newRow("elements that are not objects are skipped")
        << centerMessage({{"news", QJsonArray{1, QJsonObject{{"title", "a"}}}}, {"banners", QJsonArray{"x"}}})
        << true << 1;
    QTest::newRow("news as an object") << centerMessage({{"news", QJsonObject{}}}) << false << 0;
    QTest::newRow("events as text") << centerMessage({{"events", "soon"}}) << false << 0;
    QTest::newRow("multiplier as text")
        << centerMessage({{"events", QJsonArray{QJsonObject{{"multiplier", "2"}}}}}) << false << 0;
    QTest::newRow("banner id with a fraction")
        << centerMessage({{"banners", QJsonArray{QJsonObject{{"id", 2.5}}}}}) << false << 0;
    QTest::newRow("news priority as a boolean")
        << centerMessage({{"news", QJsonArray{QJsonObject{{"priority", true}}}}}) << false << 0;
  }
  void reading() {
    QFETCH(QJsonObject, message);
    QFETCH(bool, valid);
    QFETCH(int, items);
    const auto snapshot = CenterSnapshot::fromJson(message);
    QCOMPARE(snapshot.has_value(), valid);
    // The item count is only checked when the message was accepted.
    if (valid)
      QCOMPARE(int(snapshot->news.size() + snapshot->banners.size() + snapshot->events.size()), items);
  }

  // The text "true" does not count as pinned, an empty imageUrl becomes no address, and an empty
  // event defaults to kind "special" with multiplier 1. isLive covers the half-open range
  // [startsAt, endsAt): 9 is out, 10 is in, 20 is out.
  void defaults() {
    const auto s = CenterSnapshot::fromJson(
        centerMessage({{"news", QJsonArray{QJsonObject{{"pinned", "true"}, {"imageUrl", ""}}}},
                       {"events", QJsonArray{QJsonObject{}}}}));
    QVERIFY(s);
    QCOMPARE(s->news.at(0).kind, QStringLiteral("news"));
    QVERIFY(!s->news.at(0).pinned);
    QVERIFY(!s->news.at(0).imageUrl);
    QCOMPARE(s->events.at(0).kind, QStringLiteral("special"));
    QCOMPARE(s->events.at(0).multiplier, 1);
    LiveEvent e;
    e.startsAt = 10;
    e.endsAt = 20;
    QVERIFY(!e.isLive(9));
    QVERIFY(e.isLive(10));
    QVERIFY(!e.isLive(20));
  }

  // The progress indicator, the empty state, the column; a malformed message keeps what is shown, and the
  // one-second redraw runs only while there are events.
  void states() {
    // A message of another type leaves the progress page showing.
    std::unique_ptr<CenterScreen> screen(screenWith(QJsonObject{{"type", "hall"}}));
    QCOMPARE(shownPage(*screen), QStringLiteral("centerWaiting"));
    // An empty news list moves the screen to the empty state, with no redraw timer running.
    screen->handleMessage(centerMessage({{"news", QJsonArray{}}}));
    QCOMPARE(shownPage(*screen), QStringLiteral("centerEmpty"));
    QCOMPARE(screen->findChild<GoldText*>("centerEmptyHeading")->text(), QStringLiteral("لا أخبار حالياً"));
    QVERIFY(!screen->ticking());
    // Only events: not empty.
    screen->handleMessage(
        centerMessage({{"events", QJsonArray{liveEvent("ramadan", kNow + 90'000, kNow + 999'000)}}}));
    QCOMPARE(shownPage(*screen), QStringLiteral("centerColumn"));
    QVERIFY(screen->ticking());
    // The malformed message is rejected, so the earlier snapshot stays: one event of kind
    // "ramadan", with the timer still running.
    screen->handleMessage(centerMessage({{"events", QJsonArray{QJsonObject{{"startsAt", "tomorrow"}}}}}));
    QCOMPARE(shownPage(*screen), QStringLiteral("centerColumn"));
    QCOMPARE(screen->snapshot()->events.size(), 1);
    QCOMPARE(screen->snapshot()->events.at(0).kind, QStringLiteral("ramadan"));
    QVERIFY(screen->ticking());
    // A valid news-only message replaces the snapshot; with no events left, the timer stops.
    screen->handleMessage(centerMessage({{"news", QJsonArray{QJsonObject{{"title", "خبر"}}}}}));
    QVERIFY(!screen->ticking());
  }

  // Only a live event is highlighted. In the "over" row the end equals kNow, so the half-open
  // window makes it not live. Its start lies 9000 ms in the past, so the countdown gets a negative
  // time, which gives the same text as zero.
  void eventCard_data() {
    QTest::addColumn<QJsonObject>("event");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("countdown");
    QTest::addColumn<bool>("highlighted");
    QTest::newRow("90 seconds before its start")
        << liveEvent("double_baraa", kNow + 90'000, kNow + 3'600'000) << "قادمة"
        << "يبدأ خلال 1 د و 30 ث" << false;
    // The end is 2 days 5 h 59 s away, which shows as days and hours only.
    QTest::newRow("live with 2 days and 5 hours left")
        << liveEvent("weekend", kNow - 1000, kNow + (2 * 86400 + 5 * 3600 + 59) * 1000LL) << "جارية الآن"
        << "ينتهي خلال 2 ي و 5 س" << true;
    // A start equal to kNow counts as live, and the 45 000 ms left show as 45 seconds.
    QTest::newRow("live from this very moment")
        << liveEvent("national_day", kNow, kNow + 45'000) << "جارية الآن"
        << "ينتهي خلال 45 ث" << true;
    QTest::newRow("over") << liveEvent("special", kNow - 9000, kNow) << "قادمة"
                          << "يبدأ خلال لحظات" << false;
  }
  void eventCard() {
    QFETCH(QJsonObject, event);
    QFETCH(QString, state);
    QFETCH(QString, countdown);
    QFETCH(bool, highlighted);
    std::unique_ptr<CenterScreen> screen(screenWith(centerMessage({{"events", QJsonArray{event}}})));
    const auto* card = screen->findChild<EventCard*>();
    QVERIFY(card);
    QCOMPARE(labelText(card, "eventState"), state);
    QCOMPARE(labelText(card, "eventCountdown"), countdown);
    QCOMPARE(card->highlighted(), highlighted);
  }

  // The redraw moves an upcoming event on to live once its start has passed.
  void countdownMovesOn() {
    // The clock lambda reads the local variable by reference. The screen is declared after it, so
    // the screen is destroyed first.
    qint64 now = kNow;
    std::unique_ptr<CenterScreen> screen(screenWith(centerMessage({})));
    screen->setClock([&now] { return now; });
    screen->handleMessage(
        centerMessage({{"events", QJsonArray{liveEvent("ramadan", kNow + 2000, kNow + 62'000)}}}));
    const auto* card = screen->findChild<EventCard*>();
    // The start is 2000 ms away, so the countdown shows 2 seconds.
    QCOMPARE(labelText(card, "eventCountdown"), QStringLiteral("يبدأ خلال 2 ث"));
    now = kNow + 2000;
    // refresh redraws at once instead of waiting for the one-second timer.
    screen->refresh();
    QCOMPARE(labelText(card, "eventState"), QStringLiteral("جارية الآن"));
    // At the new time, 62 000 − 2000 = 60 000 ms remain, which shows as 1 minute and 0 seconds.
    QCOMPARE(labelText(card, "eventCountdown"), QStringLiteral("ينتهي خلال 1 د و 0 ث"));
    QVERIFY(card->highlighted());
  }

  // An absent multiplier or 1 draws no pill; any other value N shows "×N".
  void multiplierPill_data() {
    QTest::addColumn<QJsonValue>("multiplier");
    QTest::addColumn<QString>("pill");
    QTest::newRow("absent") << QJsonValue() << "<none>";
    QTest::newRow("1") << QJsonValue(1) << "<none>";
    QTest::newRow("2") << QJsonValue(2) << "×2";
    QTest::newRow("10") << QJsonValue(10) << "×10";
  }
  void multiplierPill() {
    QFETCH(QJsonValue, multiplier);
    QFETCH(QString, pill);
    QJsonObject e = liveEvent("double_baraa", kNow, kNow + 1000);
    // Drops the helper's default, so only the row's value decides whether there is a pill.
    e.remove("multiplier");
    if (!multiplier.isUndefined()) e.insert("multiplier", multiplier);
    std::unique_ptr<CenterScreen> screen(screenWith(centerMessage({{"events", QJsonArray{e}}})));
    QCOMPARE(labelText(screen.get(), "eventMultiplier"), pill);
  }

  void pageDots_data() {
    QTest::addColumn<int>("banners");
    // A count of 0 stands for a missing dot row, which is what a single banner produces.
    QTest::addColumn<int>("dots");  // 0: no row of dots
    QTest::newRow("one banner") << 1 << 0;
    QTest::newRow("two banners") << 2 << 2;
    QTest::newRow("four banners") << 4 << 4;
  }
  void pageDots() {
    QFETCH(int, banners);
    QFETCH(int, dots);
    QJsonArray list;
    for (int i = 0; i < banners; ++i)
      list.append(QJsonObject{{"id", i}, {"title", QString("عرض %1").arg(i)}});
    std::unique_ptr<CenterScreen> screen(screenWith(centerMessage({{"banners", list}})));
    QVERIFY(screen->findChild<BannerCarousel*>());
    const auto* row = screen->findChild<PageDots*>();
    // A missing dot row is read as 0, so the one-banner row checks that the row is absent.
    QCOMPARE(row ? row->count() : 0, dots);
  }

  // A drag with the mouse turns the page: towards the left under right-to-left, and not past the last.
  void swipe() {
    QJsonArray list;
    for (int i = 0; i < 3; ++i) list.append(QJsonObject{{"title", QString("عرض %1").arg(i)}});
    std::unique_ptr<CenterScreen> screen(screenWith(centerMessage({{"banners", list}})));
    screen->setLayoutDirection(Qt::RightToLeft);
    auto* carousel = screen->findChild<BannerCarousel*>();
    const auto* dots = screen->findChild<PageDots*>();
    // Sends a press, a move and a release across the carousel's vertical middle. A positive dx
    // drags to the right.
    const auto drag = [carousel](double dx) {
      const QPointF from(carousel->width() / 2.0, BannerCarousel::kHeight / 2.0);
      const QPointF to = from + QPointF(dx, 0);
      QMouseEvent press(QEvent::MouseButtonPress, from, carousel->mapToGlobal(from), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QMouseEvent move(QEvent::MouseMove, to, carousel->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, to, carousel->mapToGlobal(to), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(carousel, &press);
      QApplication::sendEvent(carousel, &move);
      QApplication::sendEvent(carousel, &release);
    };
    // Under right-to-left, a rightward drag of half the width turns the carousel from page 0 to
    // page 1.
    drag(carousel->width() * 0.5);
    QCOMPARE(carousel->currentPage(), 1);
    QCOMPARE(dots->current(), 1);
    // A tenth of the width is below the turning distance, so the page stays at 1.
    drag(carousel->width() * 0.1);  // too short to turn
    QCOMPARE(carousel->currentPage(), 1);
    drag(carousel->width() * 0.5);
    drag(carousel->width() * 0.5);
    // The first of the two drags reaches page 2, the last of three banners; the second drag cannot
    // go past it.
    QCOMPARE(carousel->currentPage(), 2);
    // A leftward drag turns back, from page 2 to page 1.
    drag(-carousel->width() * 0.5);
    QCOMPARE(carousel->currentPage(), 1);
  }

  void newsKinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("word");
    QTest::newRow("announcement") << "announcement"
                                  << "إعلان";
    QTest::newRow("update") << "update"
                            << "تحديث";
    QTest::newRow("maintenance") << "maintenance"
                                 << "صيانة";
    QTest::newRow("event") << "event"
                           << "فعالية";
    QTest::newRow("news") << "news"
                          << "خبر";
    // An unknown kind falls back to the same word as "news".
    QTest::newRow("a kind we do not know") << "gossip"
                                           << "خبر";
  }
  void newsKinds() {
    QFETCH(QString, kind);
    QFETCH(QString, word);
    std::unique_ptr<CenterScreen> screen(
        screenWith(centerMessage({{"news", QJsonArray{QJsonObject{{"title", "t"}, {"kind", kind}}}}})));
    QCOMPARE(labelText(screen.get(), "newsKind"), word);
  }

  void pinnedNews() {
    std::unique_ptr<CenterScreen> screen(
        screenWith(centerMessage({{"news", QJsonArray{QJsonObject{{"title", "مثبّت"}, {"pinned", true}},
                                                      QJsonObject{{"title", "عادي"}, {"body", ""}}}}})));
    QList<NewsCard*> cards = screen->findChildren<NewsCard*>();
    // The cards are sorted by their y position, because findChildren does not return them in
    // layout order.
    std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    QCOMPARE(cards.size(), 2);
    QVERIFY(cards.at(0)->highlighted());
    QVERIFY(cards.at(0)->findChild<QLabel*>("newsPin"));
    QVERIFY(!cards.at(1)->highlighted());
    QVERIFY(!cards.at(1)->findChild<QLabel*>("newsPin"));
    // An empty body gets no body label at all.
    QVERIFY(!cards.at(1)->findChild<QLabel*>("newsBody"));
  }

  // The loader trusts the server only through the app's extra certificate, and a failure is a failure.
  void loader_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("ready");
    QTest::newRow("the picture") << "/center/0123456789abcdef.png" << true << true;
    QTest::newRow("without the extra certificate") << "/center/0123456789abcdef.png" << false << false;
    QTest::newRow("not found") << "/center/ffffffffffffffff.png" << true << false;
  }
  void loader() {
    QFETCH(QString, path);
    QFETCH(bool, trusted);
    QFETCH(bool, ready);
    PictureLoader loader(trusted ? QList<QSslCertificate>{_tls.cert} : QList<QSslCertificate>{});
    const QString url = _server->url(path);
    QSignalSpy settled(&loader, &PictureLoader::settled);
    // The first request only starts the fetch. A later request for the same address reports the
    // settled state without fetching again.
    QCOMPARE(loader.request(url), PictureLoader::State::loading);
    QVERIFY(settled.wait(kWait));
    QCOMPARE(loader.request(url) == PictureLoader::State::ready, ready);
    // A failed address yields a null image, whose size differs from the 64×32 picture.
    QCOMPARE(loader.image(url).size(), ready ? QSize(64, 32) : QImage().size());
  }

  // Non-HTTPS, file and unparsable addresses fail synchronously, so there is no signal to wait
  // for.
  void plainAddressesFailAtOnce() {
    PictureLoader loader({});
    QCOMPARE(loader.request("http://127.0.0.1/center/a.png"), PictureLoader::State::failed);
    QCOMPARE(loader.request("file:///etc/passwd"), PictureLoader::State::failed);
    QCOMPARE(loader.request("not an address"), PictureLoader::State::failed);
  }

  // The screen fetches with the certificates its connection trusts: the news picture and the banner's show,
  // and a picture that fails takes its space away.
  void picturesOnTheScreen() {
    OnlineService online;
    // The screen takes its trust from this connection, so the loopback picture server is accepted.
    online.addCaCertificates({_tls.cert});
    const QString good = _server->url("/center/0123456789abcdef.png");
    const QString bad = _server->url("/center/ffffffffffffffff.png");
    std::unique_ptr<CenterScreen> screen(screenWith(
        centerMessage({{"banners", QJsonArray{QJsonObject{{"title", "عرض"}, {"imageUrl", good}}}},
                       {"news", QJsonArray{QJsonObject{{"title", "بصورة"}, {"imageUrl", good}},
                                           QJsonObject{{"title", "صورة مفقودة"}, {"imageUrl", bad}},
                                           QJsonObject{{"title", "بلا صورة"}}}}}),
        &online));
    QList<NewsCard*> cards = screen->findChildren<NewsCard*>();
    std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    QCOMPARE(cards.size(), 3);
    QWidget* shown = cards.at(0)->findChild<QWidget*>("newsPicture");
    QWidget* failing = cards.at(1)->findChild<QWidget*>("newsPicture");
    QVERIFY(shown && failing);
    QVERIFY(!cards.at(2)->findChild<QWidget*>("newsPicture"));
    // A blank 150-pixel space while loading.
    QCOMPARE(shown->height(), 150);
    QVERIFY(QTest::qWaitFor([&] { return screen->pictures()->request(good) == PictureLoader::State::ready; },
                            kWait));
    // A failed picture hides its widget, which gives the space back.
    QVERIFY(QTest::qWaitFor([&] { return failing->isHidden(); }, kWait));
    QVERIFY(!shown->isHidden());
    // The red picture is drawn in the news card and in the banner.
    QCoreApplication::processEvents();
    const QImage card = shown->grab().toImage();
    QCOMPARE(QColor(card.pixel(card.width() / 2, card.height() / 2)), QColor(Qt::red));
    auto* carousel = screen->findChild<BannerCarousel*>();
    const QImage banner = carousel->grab().toImage();
    // Samples near the top of the banner and accepts anything mostly red, not exactly red.
    const QColor top(banner.pixel(banner.width() / 2, 20));
    QVERIFY2(top.red() > 200 && top.green() < 60, qPrintable(top.name()));
  }

  // The whole way: an operator publishes a news item and a banner with a picture on the real server, the
  // screen asks for the centre over the game's connection and fetches the picture from the server's
  // HTTPS port with the connection's trust.
  void picturesFromTheRealServer() {
    QTemporaryDir dir;
    // Both preference stores live in a temporary directory; setShared replaces the shared store
    // for the whole process.
    const PreferenceStore store = PreferenceStore::file(dir.filePath("player.ini"));
    PreferenceStore::setShared(PreferenceStore::file(dir.filePath("shared.ini")));
    // A 50 ms poll lets the server pick up the published items quickly.
    online_test::RealServer server(_tls, {"--center-poll-ms", "50"});
    QVERIFY2(server.start(), qPrintable(server.error()));
    QFile png(dir.filePath("dunes.png"));
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(pngBytes(QSize(80, 40), Qt::red));
    png.close();
    // The operator command must succeed, which shows up as empty output.
    QCOMPARE(centreCommand(
                 server, {"add", "news", "--title", "صورة من الخادم", "--image", png.fileName(), "--pinned"}),
             QString());
    QCOMPARE(centreCommand(server, {"add", "banner", "--title", "عرض", "--image", png.fileName()}),
             QString());

    store.write({{prefkeys::kName, QVariant("Viewer")}, {QStringLiteral("tazra_entered"), QVariant(true)}});
    AppSession session{IdentityService(store)};
    session.online().setServerHost(server.host());
    session.online().addCaCertificates({_tls.cert});
    // Both delays are 600 000 ms, longer than any wait in this test.
    session.setReconnectDelays(600000, 600000);
    bool started = false;
    session.start([&] { started = true; });
    QVERIFY(QTest::qWaitFor([&] { return started && session.online().isConnected(); }, kWait));

    // The server picks new items up on its next poll: reopening the screen asks again.
    std::unique_ptr<CenterScreen> screen;
    // Each attempt builds a fresh screen, which replaces and frees the previous one. It waits up
    // to 2 s for a snapshot and passes once the snapshot holds one news item and one banner.
    QVERIFY(QTest::qWaitFor(
        [&] {
          screen = std::make_unique<CenterScreen>(&session.online());
          screen->resize(480, 1200);
          screen->show();
          return QTest::qWaitFor([&] { return screen->snapshot().has_value(); }, 2000) &&
                 screen->snapshot()->news.size() == 1 && screen->snapshot()->banners.size() == 1;
        },
        kWait));
    const QString url = screen->snapshot()->news.at(0).imageUrl.value_or(QString());
    QVERIFY2(url.startsWith("https://127.0.0.1:") && url.contains("/center/") && url.endsWith(".png"),
             qPrintable(url));
    // Both items were published from the same file, and the test expects them to share one picture
    // address.
    QCOMPARE(screen->snapshot()->banners.at(0).imageUrl, url);
    QVERIFY(QTest::qWaitFor([&] { return screen->pictures()->request(url) != PictureLoader::State::loading; },
                            kWait));
    QCOMPARE(screen->pictures()->request(url), PictureLoader::State::ready);
    // 80×40 is the size of the file the operator uploaded.
    QCOMPARE(screen->pictures()->image(url).size(), QSize(80, 40));
    QWidget* picture = screen->findChild<QWidget*>("newsPicture");
    QVERIFY(picture && !picture->isHidden());
    const QImage shown = picture->grab().toImage();
    QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
  }
};

QTEST_MAIN(TstCentreScreen)
#include "tst_centre_screen.moc"
