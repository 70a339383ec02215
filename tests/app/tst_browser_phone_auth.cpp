// Phone verification through the browser: the page address handed to the browser, the loopback callback
// server answering real HTTP requests (refusing stale or forged ones while the attempt keeps waiting),
// cancelling, the time limit, a browser that will not open, and the international form of a number.
// The browser itself is never opened: every https/http address goes to this test instead.
#include <QDesktopServices>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtTest>

#include "services/auth_service.h"
#include "services/browser_phone_auth.h"

namespace {

// One raw HTTP exchange with the callback server: what came back before the server closed.
struct Exchange {
  // Stays false when the connection is refused; tests use this to show that no server listens on
  // the port any more.
  bool connected = false;
  // Every byte received until the server closed or the wait ran out.
  QByteArray answer;
};

// Connects to the local port and writes the request as soon as the connection opens. It gathers
// replies until the socket disconnects or fails for any reason other than a remote close.
Exchange exchange(quint16 port, const QByteArray& request) {
  Exchange ex;
  QTcpSocket socket;
  bool closed = false;
  QObject::connect(&socket, &QTcpSocket::connected, [&] {
    ex.connected = true;
    socket.write(request);
  });
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { ex.answer += socket.readAll(); });
  QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
  QObject::connect(&socket, &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError e) {
    // A remote close is left to the disconnected handler. Any other error, such as a refused
    // connection, ends the wait here.
    if (e != QAbstractSocket::RemoteHostClosedError) closed = true;
  });
  socket.connectToHost(QHostAddress::LocalHost, port);
  // The server is in this thread: wait by running the event loop, never by blocking.
  QTest::qWaitFor([&] { return closed; }, 10000);
  // Picks up any bytes that were buffered after the last readyRead.
  ex.answer += socket.readAll();
  return ex;
}

// Builds a minimal HTTP/1.1 GET with a Host and an Accept header, ended by the blank line that
// closes the head.
QByteArray get(const QString& target) {
  return "GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n";
}

// Checks that the answer is an HTML page that must not be cached, in right-to-left Arabic markup,
// with the page's two style colours and the given heading.
bool isPage(const QByteArray& answer, const QString& heading) {
  return answer.contains("\r\nContent-Type: text/html; charset=utf-8\r\n") &&
         answer.contains("\r\nCache-Control: no-store\r\n") &&
         answer.contains("<html lang=\"ar\" dir=\"rtl\">") && answer.contains("background:#2b1b0f") &&
         answer.contains("color:#f4e9d0") && answer.contains(("<h2>" + heading + "</h2>").toUtf8());
}

// Heading that the server's page shows for an accepted callback.
const QString kAccepted = QStringLiteral("تم التحقق ✅");
// Heading that the server's page shows for a refused request.
const QString kRejected = QStringLiteral("طلب غير صالح");

}  // namespace

class TstBrowserPhoneAuth : public QObject {
  Q_OBJECT

  QList<QUrl> _opened;

  // A running attempt and what it ended with.
  struct Attempt {
    // Kept inside the Attempt so that the verifier and the results its callback writes live and
    // die together.
    BrowserPhoneAuth auth;
    bool ended = false;
    // After the end, nullopt means the attempt ended without a token: cancelled, timed out or the
    // browser failed.
    std::optional<QString> token;
    // Read from the opened page address. It stays empty unless exactly one address was opened.
    QString state;
    // Captured at start and kept after the server closes, so tests can try the old port again.
    quint16 port = 0;
  };

  // The Attempt is heap-allocated so the raw pointer captured by the callback stays valid when the
  // unique_ptr is moved out. The callback fails the test if it is called a second time.
  std::unique_ptr<Attempt> start(const QString& phone = QStringLiteral("+22212345678")) {
    auto a = std::make_unique<Attempt>();
    _opened.clear();
    a->auth.verify(phone, [p = a.get()](std::optional<QString> t) {
      QVERIFY(!p->ended);
      p->ended = true;
      p->token = std::move(t);
    });
    a->port = a->auth.callbackPort();
    // _opened was cleared just before, so a single entry is this attempt's page address.
    if (_opened.size() == 1) a->state = QUrlQuery(_opened.first()).queryItemValue("state");
    return a;
  }

 public slots:
  // Registered by name as the https and http handler, so every address that would open the browser
  // lands in _opened.
  void browserOpens(const QUrl& url) { _opened << url; }

 private slots:
  void initTestCase() {
    // The system browser must never open from a test.
    QDesktopServices::setUrlHandler("https", this, "browserOpens");
    QDesktopServices::setUrlHandler("http", this, "browserOpens");
    // A fixed host makes the expected page address checkable in
    // browserGetsThePageWithPortStateAndPhone.
    AuthService::setHost("accounts.example.test:9443");
  }

  void cleanupTestCase() {
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
  }

  void browserGetsThePageWithPortStateAndPhone_data() {
    QTest::addColumn<QString>("phone");
    QTest::newRow("with a phone") << "+22212345678";
    QTest::newRow("without") << "";
  }

  // The page address must carry the callback port, a 24-character lowercase state and, when one is
  // given, the phone number.
  void browserGetsThePageWithPortStateAndPhone() {
    QFETCH(QString, phone);
    auto a = start(phone);
    QCOMPARE(_opened.size(), 1);
    const QUrl url = _opened.first();
    QCOMPARE(url.scheme(), "https");
    QCOMPARE(url.authority(), "accounts.example.test:9443");
    QCOMPARE(url.path(), "/tazra-signin.html");
    const QUrlQuery q(url);
    QVERIFY(a->port != 0);
    QCOMPARE(q.queryItemValue("port"), QString::number(a->port));
    QVERIFY2(QRegularExpression("^[0-9a-z]{24}$").match(q.queryItemValue("state")).hasMatch(),
             qPrintable(url.toString()));
    // The "+" must survive: a bare one reads as a space in a query.
    QCOMPARE(q.hasQueryItem("phone"), !phone.isEmpty());
    QCOMPARE(q.queryItemValue("phone", QUrl::FullyDecoded), phone);
    // With no phone, contains("") is always true, so only the hasQueryItem check above tests that
    // case.
    QVERIFY(url.toEncoded().contains(phone.isEmpty() ? "" : "phone=%2B222"));
    // Each attempt draws its own state.
    auto b = start(phone);
    QVERIFY(b->state != a->state);
    QVERIFY(!a->ended);
  }

  void refusedRequestsLeaveTheAttemptWaiting_data() {
    // Each row is replaced into a real request with the attempt's state, so the state is right and
    // only the named part is wrong.
    QTest::addColumn<QByteArray>("request");  // "STATE" stands for the attempt's state
    QTest::newRow("wrong path") << get("/callback?state=STATE&idToken=abc");
    QTest::newRow("root path") << get("/?state=STATE&idToken=abc");
    QTest::newRow("wrong state") << get("/cb?state=000000000000000000000000&idToken=abc");
    QTest::newRow("no state") << get("/cb?idToken=abc");
    QTest::newRow("empty idToken") << get("/cb?state=STATE&idToken=");
    QTest::newRow("no idToken") << get("/cb?state=STATE");
    QTest::newRow("not a request line") << QByteArray("hello\r\n\r\n");
    // The 9000 bytes of padding make the head too long even though the state and the token are
    // valid.
    QTest::newRow("head too long") << get("/cb?state=STATE&idToken=abc")
                                          .replace("\r\n\r\n",
                                                   "\r\nX-Padding: " + QByteArray(9000, 'x') + "\r\n\r\n");
  }

  // Each bad request gets the refusal page while the attempt stays open on the same port. After
  // that, a valid callback still completes the attempt.
  void refusedRequestsLeaveTheAttemptWaiting() {
    QFETCH(QByteArray, request);
    auto a = start();
    const Exchange refused = exchange(a->port, request.replace("STATE", a->state.toLatin1()));
    QVERIFY(refused.connected);
    QVERIFY2(isPage(refused.answer, kRejected), refused.answer.left(300).constData());
    QVERIFY(refused.answer.contains(QStringLiteral("ابدأ من تطبيق تازرا من جديد.").toUtf8()));
    // Gives any completion that was wrongly queued a chance to run before checking that none
    // happened.
    QTest::qWait(20);
    QVERIFY(!a->ended);
    QCOMPARE(a->auth.callbackPort(), a->port);

    // The real callback still completes the attempt, and the browser gets the thanks page.
    const Exchange ok = exchange(a->port, get("/cb?state=" + a->state + "&idToken=tok%2B1"));
    QVERIFY2(isPage(ok.answer, kAccepted), ok.answer.left(300).constData());
    QVERIFY(ok.answer.startsWith("HTTP/1.1 200"));
    QVERIFY(ok.answer.contains(QStringLiteral("عُد إلى لعبة تازرا — يمكنك إغلاق هذه النافذة.").toUtf8()));
    QTRY_VERIFY_WITH_TIMEOUT(a->ended, 5000);
    // The token arrives percent-encoded as tok%2B1 and is handed over decoded.
    QCOMPARE(a->token, QStringLiteral("tok+1"));
    // A zero port after completion shows that the callback server has shut down.
    QCOMPARE(a->auth.callbackPort(), quint16(0));
  }

  void completesOnlyOnce() {
    auto a = start();
    // Two valid callbacks at once: the second must not end the attempt again (start() checks).
    const QByteArray first = get("/cb?state=" + a->state + "&idToken=first");
    const QByteArray second = get("/cb?state=" + a->state + "&idToken=second");
    // Both sockets connect before either writes, so both valid requests reach the server while it
    // still listens.
    QTcpSocket s1, s2;
    s1.connectToHost(QHostAddress::LocalHost, a->port);
    s2.connectToHost(QHostAddress::LocalHost, a->port);
    QTRY_VERIFY_WITH_TIMEOUT(
        s1.state() == QAbstractSocket::ConnectedState && s2.state() == QAbstractSocket::ConnectedState, 5000);
    s1.write(first);
    s2.write(second);
    QTRY_VERIFY_WITH_TIMEOUT(a->ended, 5000);
    // Either request may win the race; the callback in start() checks that it is called only once.
    QVERIFY(a->token == QStringLiteral("first") || a->token == QStringLiteral("second"));
    const auto token = a->token;
    // After completion the server is gone: a later valid callback cannot even connect.
    const Exchange late = exchange(a->port, first);
    QVERIFY(!late.connected);
    QCOMPARE(a->token, token);
  }

  // Cancel ends the attempt at once: the callback has already run when the next line checks it,
  // with no event loop in between.
  void cancelEndsWithNoneAndClosesThePort() {
    auto a = start();
    a->auth.cancel();
    QVERIFY(a->ended);
    QVERIFY(!a->token);
    QCOMPARE(a->auth.callbackPort(), quint16(0));
    QVERIFY(!exchange(a->port, get("/cb?state=" + a->state + "&idToken=abc")).connected);
    // A second cancel must not call the callback again, or the check in start() fails.
    a->auth.cancel();  // nothing left to end
  }

  // Calling verify again on the same object ends the running attempt with none first, then serves
  // a new state, possibly on a new port.
  void newAttemptCancelsTheRunningOne() {
    auto a = start();
    bool secondEnded = false;
    std::optional<QString> second;
    a->auth.verify("+22212345678", [&](std::optional<QString> t) {
      secondEnded = true;
      second = std::move(t);
    });
    QVERIFY(a->ended);
    QVERIFY(!a->token);
    const quint16 port = a->auth.callbackPort();
    QVERIFY(port != 0);
    // The second attempt's state is read from the most recently opened address.
    const QString state = QUrlQuery(_opened.last()).queryItemValue("state");
    // The first attempt's state is no good for the second.
    QVERIFY(isPage(exchange(port, get("/cb?state=" + a->state + "&idToken=old")).answer, kRejected));
    QVERIFY(!secondEnded);
    QVERIFY(isPage(exchange(port, get("/cb?state=" + state + "&idToken=new")).answer, kAccepted));
    QTRY_VERIFY_WITH_TIMEOUT(secondEnded, 5000);
    QCOMPARE(second, QStringLiteral("new"));
  }

  // With a 200 ms limit the attempt must end with none well inside the ten-second wait, closing
  // its port.
  void timeLimitEndsWithNone() {
    auto a = std::make_unique<Attempt>();
    a->auth.setTimeLimit(200);
    a->auth.verify("", [p = a.get()](std::optional<QString> t) {
      p->ended = true;
      p->token = std::move(t);
    });
    const quint16 port = a->auth.callbackPort();
    QVERIFY(port != 0);
    QTRY_VERIFY_WITH_TIMEOUT(a->ended, 10000);
    QVERIFY(!a->token);
    QCOMPARE(a->auth.callbackPort(), quint16(0));
    // The request is only a probe: no connection means nothing listens.
    QVERIFY(!exchange(port, get("/cb")).connected);
  }

  void browserThatWillNotOpenEndsWithNone() {
    // A handler that cannot be called makes opening fail, as a missing browser would.
    QDesktopServices::setUrlHandler("https", this, "noSuchSlot");
    BrowserPhoneAuth auth;
    bool ended = false;
    std::optional<QString> token = QStringLiteral("unset");
    auth.verify("+22212345678", [&](std::optional<QString> t) {
      ended = true;
      token = std::move(t);
    });
    // The working handler is restored at once so later tests capture addresses again.
    QDesktopServices::setUrlHandler("https", this, "browserOpens");
    // The failure is reported later from the event loop, but the port is already closed when
    // verify returns.
    QVERIFY(!ended);  // never from inside verify()
    QCOMPARE(auth.callbackPort(), quint16(0));
    QTRY_VERIFY_WITH_TIMEOUT(ended, 5000);
    QVERIFY(!token);
  }

  // Destroying the verifier while it waits must close its server and never call the callback.
  void destroyedVerifierCallsNobody() {
    bool ended = false;
    quint16 port = 0;
    {
      BrowserPhoneAuth auth;
      auth.verify("", [&](std::optional<QString>) { ended = true; });
      port = auth.callbackPort();
    }
    QTest::qWait(20);
    QVERIFY(!ended);
    QVERIFY(!exchange(port, get("/cb")).connected);
  }

  void internationalPhone_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("dialCode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("00 and the code") << "0022212345678"
                                     << "+222"
                                     << "+22212345678";
    QTest::newRow("pairs with spaces") << "12 34 56 78"
                                       << "+222"
                                       << "+22212345678";
    QTest::newRow("a leading 0") << "012345678"
                                 << "+222"
                                 << "+22212345678";
    QTest::newRow("the code without 00") << "22212345678"
                                         << "+222"
                                         << "+22212345678";
    QTest::newRow("+ and the code") << "+222 12 34 56 78"
                                    << "+222"
                                    << "+22212345678";
    // Ten digits that happen to start like the code are the number itself.
    QTest::newRow("ten digits starting 222") << "2221234567"
                                             << "+222"
                                             << "+2222221234567";
    // The Arabic-Indic digits become ASCII digits in the same order and the spaces drop, giving
    // +222 followed by 34567812.
    QTest::newRow("Arabic-Indic digits") << "٣٤ ٥٦ ٧٨ ١٢"
                                         << "+222"
                                         << "+22234567812";
    // A leading 0 is dropped before the code is added: 0612345678 with +33 gives +33612345678.
    QTest::newRow("other country") << "0612345678"
                                   << "+33"
                                   << "+33612345678";
    QTest::newRow("dashes and brackets") << "(06) 12-34-56-78"
                                         << "+33"
                                         << "+33612345678";
  }

  void internationalPhone() {
    QFETCH(QString, field);
    QFETCH(QString, dialCode);
    QFETCH(QString, expected);
    QCOMPARE(BrowserPhoneAuth::internationalPhone(field, dialCode), expected);
  }

  // Only digits count towards entry: "abc12345" holds five and is not enough, while six digits
  // are.
  void phoneEntered_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("entered");
    QTest::newRow("5 digits") << "12345" << false;
    QTest::newRow("5 digits and spaces") << "1 2 3 4 5  " << false;
    QTest::newRow("6 digits") << "123456" << true;
    QTest::newRow("letters do not count") << "abc12345" << false;
    QTest::newRow("empty") << "" << false;
  }

  void phoneEntered() {
    QFETCH(QString, field);
    QFETCH(bool, entered);
    QCOMPARE(BrowserPhoneAuth::phoneEntered(field), entered);
  }
};

QTEST_MAIN(TstBrowserPhoneAuth)
#include "tst_browser_phone_auth.moc"
