// The account service on the game port: SMS codes through the outbox, accounts made from a verified phone,
// sign-in, sign-out and deletion, every error word, attempt limits that outlive a restart, and secrets kept
// only hashed.
#include <QCryptographicHash>
#include <QDir>
#include <QtTest>

#include "account_http.h"
#include "economy/ledger.h"
#include "pg_cluster.h"

// Each test slot gets a fresh server from init(), with an outbox file named after the test. Tests
// that need other settings discard that server and build and start their own TestServer. The
// helpers go through the HTTP endpoints the way a client would: verify sends a code and checks it,
// and registerPhone feeds the resulting token to the phone endpoint.
class TstServerAccounts : public QObject {
  Q_OBJECT

  QTemporaryDir _tmp;
  // Owned here and reset in cleanup() and before every replacement, so only one server holds a
  // port and the database at a time.
  std::unique_ptr<TestServer> _server;
  // Path of the JSON-lines file the server appends each outgoing SMS to; init() points it at a
  // file for the current test.
  QString _outbox;

  // A server with an outbox; `db` empty gives it its own database.
  bool startServer(const QString& db = {}, bool withSms = true) {
    // Resetting before constructing means the old server is gone before the new one opens the same
    // database, which lockSurvivesRestart relies on when it restarts on one sqlite file.
    _server.reset();
    _server = std::make_unique<TestServer>(db);
    // An empty outbox path leaves the server without an SMS sender, which
    // withoutSenderPhoneSignInIsOff expects to turn send-code into 503 phone_auth_disabled.
    _server->cfg.smsOutbox = withSms ? _outbox : QString();
    // With no gap, verify() can run twice for the same phone in one test, as
    // newPasswordRevokesOldTokens and expiredCodeAndVerificationToken do.
    _server->cfg.codeGapMs = 0;  // tests that want the pause set it
    return _server->start();
  }
  quint16 port() const { return _server->port(); }

  // The code of the last SMS sent to `phone`, checking the text it came in.
  QString lastCode(const QString& phone) {
    // Stays empty unless a message to this phone passes every check, so a phone that never got an
    // SMS yields an empty code, as codesPerAddressPerHour expects.
    QString code;
    // Every line is read and each later match overwrites the earlier one, so the result is the
    // most recent code. The trailing empty line parses to an empty object and is skipped by the
    // phone check.
    for (const QByteArray& line : fileBytes(_outbox).split('\n')) {
      const QJsonObject m = QJsonDocument::fromJson(line).object();
      if (m.value("to").toString() != phone) continue;
      const QString text = m.value("text").toString();
      const QString prefix = QStringLiteral("رمز التحقق في تازرا: ");
      // A wrong prefix, a body that is not exactly six characters, or a missing numeric "at"
      // empties the whole lookup, so a malformed SMS fails the caller's check instead of yielding
      // a plausible code. For example, the prefix followed by "123456" passes.
      if (!text.startsWith(prefix) || text.size() != prefix.size() + 6 || !m.value("at").isDouble())
        return {};
      code = text.mid(prefix.size());
    }
    return code;
  }

  // A verification token for `phone`, by the SMS code path.
  QString verify(const QString& phone) {
    const Answer sent = post(port(), "send-code", {{"phone", phone}});
    // A failed send, or an expiresIn of zero or missing, returns an empty token so the caller's
    // isEmpty check fails early.
    if (sent.status != 200 || sent.body.value("expiresIn").toInt() <= 0) return {};
    const Answer checked = post(port(), "check-code", {{"phone", phone}, {"code", lastCode(phone)}});
    // On any refusal the token is empty, and the phone endpoint then answers bad_token.
    return checked.status == 200 ? checked.body.value("idToken").toString() : QString();
  }

  // The caller sees only the phone endpoint's answer, so a failure anywhere in verify() surfaces
  // there as bad_token.
  Answer registerPhone(const QString& phone, const QString& guestId, const QString& password,
                       const QString& name = "Ali") {
    return post(port(), "phone",
                {{"idToken", verify(phone)}, {"guestId", guestId}, {"name", name}, {"password", password}});
  }

  // Reads one value straight from the server's database, for storage facts the HTTP answers do not
  // show; the tests treat a null result as "no such row".
  QVariant dbValue(const QString& sql, const QVariantList& args) {
    return _server->hub().db().scalar(sql, args);
  }

 private slots:
  void initTestCase() {
    // TestPki must be ready before any server starts.
    QVERIFY(TestPki::instance().ok);
    QVERIFY(_tmp.isValid());
  }

  void init() {
    // Data-driven rows share one function name and therefore one file, which is why the next line
    // empties it before each row.
    _outbox = _tmp.filePath(QString("outbox-%1.jsonl").arg(QTest::currentTestFunction()));
    // Removing leftovers means lastCode sees only codes sent during this row of this test.
    QFile::remove(_outbox);
    QVERIFY(startServer());
  }

  void cleanup() { _server.reset(); }

  // Requests that fail the same way whatever the database holds.
  void errorWords_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    const auto row = [](const char* name, const char* op, const QByteArray& body, int status,
                        const char* error) {
      QTest::newRow(name) << QString(op) << body << status << QString(error);
    };
    // Malformed bodies fail before any lookup, so they give bad_request whatever the database
    // holds.
    row("not json", "login", "{nope", 400, "bad_request");
    row("json array", "login", "[1,2]", 400, "bad_request");
    row("empty body", "send-code", "", 400, "bad_request");
    row("phone not a string", "send-code", R"({"phone":22212345})", 400, "bad_request");
    // The phone rows trace the accepted shape: a leading plus, a first digit other than 0, digits
    // only, and a length between "+22212" and "+2221234567890123", both of which are refused;
    // "+22212345678" is accepted elsewhere.
    row("send-code letters", "send-code", R"({"phone":"+2221234abc"})", 400, "bad_phone");
    row("send-code no plus", "send-code", R"({"phone":"22212345678"})", 400, "bad_phone");
    row("send-code leading 0", "send-code", R"({"phone":"+0222123456"})", 400, "bad_phone");
    row("send-code too short", "send-code", R"({"phone":"+22212"})", 400, "bad_phone");
    row("send-code too long", "send-code", R"({"phone":"+2221234567890123"})", 400, "bad_phone");
    row("check-code nothing sent", "check-code", R"({"phone":"+22212345678","code":"123456"})", 400,
        "no_code");
    row("phone unknown token", "phone", R"({"idToken":"00","guestId":"g1","name":"A","password":"secret1"})",
        400, "bad_token");
    // With the same dummy token "00", a five-character password gives bad_password rather than
    // bad_token, so the password length is checked before the token is looked up. Six characters
    // ("bbbbbb") pass elsewhere and 129 fail on the next row.
    row("phone short password", "phone", R"({"idToken":"00","guestId":"g1","name":"A","password":"12345"})",
        400, "bad_password");
    row("phone long password", "phone",
        R"({"idToken":"00","guestId":"g1","name":"A","password":")" + QByteArray(129, 'x') + R"("})", 400,
        "bad_password");
    // A guest id containing a space is refused as bad_request, also before the token is looked up.
    row("phone bad guest id", "phone", R"({"idToken":"00","guestId":"g 1","name":"A","password":"secret1"})",
        400, "bad_request");
    // An unknown phone gets the same answer as a wrong password in registerSignInSignOut, so the
    // reply does not reveal whether a phone has an account.
    row("login unknown phone", "login", R"({"phone":"+22299999999","password":"secret1"})", 400,
        "wrong_credentials");
    row("delete unknown token", "delete-account", R"({"token":"00","password":"secret1"})", 401,
        "unauthorized");
    // Signing out with an unknown token still succeeds with no error word, so repeating a logout
    // is harmless.
    row("logout unknown token", "logout", R"({"token":"00"})", 200, "");
    row("unknown operation", "reboot", "{}", 404, "not_found");
  }
  void errorWords() {
    QFETCH(QString, op);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, error);
    // Raw bytes reach the server unchanged here, which is needed for the rows whose body is not a
    // JSON object.
    const Answer a = request(port(), "POST", "/tazra-auth/" + op, body);
    QCOMPARE(a.status, status);
    QCOMPARE(a.error(), error);
    // "ok" must be true exactly on 200, including the logout row.
    QCOMPARE(a.body.value("ok").toBool(), status == 200);
    QVERIFY(a.headers.value("content-type").startsWith("application/json"));
  }

  void withoutSenderPhoneSignInIsOff() {
    QVERIFY(startServer({}, false));
    const Answer a = post(port(), "send-code", {{"phone", "+22212345678"}});
    QCOMPARE(a.status, 503);
    QCOMPARE(a.error(), QString("phone_auth_disabled"));
  }

  // codeGapMs keeps its default here, so the loop shows that a failed send does not start the
  // per-phone pause: the second try gets sms_failed again, not too_soon.
  void unsentCodeNeedsNoPause() {
    _server.reset();
    _server = std::make_unique<TestServer>();
    // The folder does not exist, so writing the SMS fails.
    _server->cfg.smsOutbox = _tmp.filePath("no-such-folder/outbox.jsonl");
    QVERIFY(_server->start());
    for (int i = 0; i < 2; ++i) {
      const Answer a = post(port(), "send-code", {{"phone", "+22212345678"}});
      QCOMPARE(a.status, 400);
      QCOMPARE(a.error(), QString("sms_failed"));
    }
  }

  // The gateway gets the number and the text with the key; a refusal is "sms_failed".
  void codesOnePerMinuteAndFiveTries() {
    _server.reset();
    _server = std::make_unique<TestServer>();
    _server->cfg.smsOutbox = _outbox;  // the real pause between two codes
    QVERIFY(_server->start());
    const QString phone = "+22212345678";
    // A successful send announces a code lifetime of 600 seconds.
    QCOMPARE(post(port(), "send-code", {{"phone", phone}}).body.value("expiresIn").toInt(), 600);
    const Answer again = post(port(), "send-code", {{"phone", phone}});
    QCOMPARE(again.error(), QString("too_soon"));
    // The wait is reported in whole seconds and never exceeds the one-minute gap.
    QVERIFY(again.body.value("retryIn").toInt() > 0 && again.body.value("retryIn").toInt() <= 60);
    // Another phone is not held up.
    QCOMPARE(post(port(), "send-code", {{"phone", "+22212345679"}}).status, 200);

    const QString code = lastCode(phone);
    QCOMPARE(code.size(), 6);
    // Picks a guess that cannot equal the real code.
    const QString wrong = code == "000000" ? "111111" : "000000";
    // Five tries per code: the misses report 4, 3, 2, then 1 left, and the fifth try, made with
    // the right code, still succeeds.
    for (int left = 4; left >= 1; --left) {
      const Answer a = post(port(), "check-code", {{"phone", phone}, {"code", wrong}});
      QCOMPARE(a.error(), QString("wrong_code"));
      QCOMPARE(a.body.value("triesLeft").toInt(), left);
    }
    // The right code still works after four misses, once.
    const Answer ok = post(port(), "check-code", {{"phone", phone}, {"code", code}});
    QCOMPARE(ok.status, 200);
    QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(ok.body.value("idToken").toString()).hasMatch());
    // A checked code is used up; checking it again finds no pending code.
    QCOMPARE(post(port(), "check-code", {{"phone", phone}, {"code", code}}).error(), QString("no_code"));
  }

  // One address cannot have SMS sent to phone after phone; each phone's own pause does not stop that.
  void codesPerAddressPerHour() {
    _server.reset();
    _server = std::make_unique<TestServer>();
    _server->cfg.smsOutbox = _outbox;
    _server->cfg.codeGapMs = 0;
    // All requests in this test come from the same local address, so the fourth send crosses the
    // limit of three even though each phone is different.
    _server->cfg.codesPerHour = 3;
    QVERIFY(_server->start());
    for (const QString phone : {"+22212340001", "+22212340002", "+22212340003"})
      QCOMPARE(post(port(), "send-code", {{"phone", phone}}).status, 200);
    const Answer fourth = post(port(), "send-code", {{"phone", "+22212340004"}});
    QCOMPARE(fourth.status, 429);
    QCOMPARE(fourth.error(), QString("too_many_attempts"));
    // A refused send writes nothing to the outbox.
    QVERIFY(lastCode("+22212340004").isEmpty());
  }

  void registerSignInSignOut() {
    const QString phone = "+22212345678";
    TestClient ws;
    QVERIFY(ws.open(port()));
    const QString guestPlayer = ws.hello("guest-one", "Ali");
    QVERIFY(!guestPlayer.isEmpty());

    const QString idToken = verify(phone);
    QVERIFY(!idToken.isEmpty());
    const QJsonObject body{
        {"idToken", idToken}, {"guestId", "guest-one"}, {"name", "Ali"}, {"password", "secret1"}};
    const Answer made = post(port(), "phone", body);
    QCOMPARE(made.status, 200);
    QCOMPARE(made.body.value("username").toString(), phone);
    // Linking keeps the guest's existing player rather than creating a new one.
    QCOMPARE(made.body.value("publicId").toString(), guestPlayer);  // the guest's progress is kept
    QCOMPARE(made.body.value("name").toString(), QString("Ali"));
    const QString token1 = made.body.value("token").toString();
    QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(token1).hasMatch());
    // A verification token opens one account once.
    QCOMPARE(post(port(), "phone", body).error(), QString("bad_token"));

    const Answer wrong = post(port(), "login", {{"phone", phone}, {"password", "secret2"}});
    QCOMPARE(wrong.status, 400);
    QCOMPARE(wrong.error(), QString("wrong_credentials"));
    const Answer in = post(port(), "login", {{"phone", phone}, {"password", "secret1"}});
    QCOMPARE(in.status, 200);
    QCOMPARE(in.body.value("publicId").toString(), guestPlayer);
    const QString token2 = in.body.value("token").toString();
    // Each login issues a new token; earlier tokens stay valid until revoked.
    QVERIFY(token2 != token1);

    // Signing out revokes that token only.
    QCOMPARE(post(port(), "logout", {{"token", token1}}).status, 200);
    QCOMPARE(post(port(), "delete-account", {{"token", token1}, {"password", "secret1"}}).error(),
             QString("unauthorized"));
    // token2 still authenticates, so the request gets as far as the password check and fails there
    // with wrong_credentials instead of unauthorized.
    QCOMPARE(post(port(), "delete-account", {{"token", token2}, {"password", "nope-nope"}}).error(),
             QString("wrong_credentials"));

    // The old guest id no longer enters the linked player.
    TestClient again;
    QVERIFY(again.open(port()));
    // Linking moved the guest id off the player, so the same hello now creates a fresh player.
    const QString fresh = again.hello("guest-one", "Ali");
    QVERIFY(!fresh.isEmpty());
    QVERIFY(fresh != guestPlayer);
  }

  void newPasswordRevokesOldTokens() {
    const QString phone = "+22212345678";
    const Answer made = registerPhone(phone, "g1", "secret1");
    QCOMPARE(made.status, 200);
    // The same phone verified again from another device: same player, new password.
    const Answer reset = registerPhone(phone, "g2", "secret2");
    QCOMPARE(reset.status, 200);
    QCOMPARE(reset.body.value("publicId"), made.body.value("publicId"));
    QCOMPARE(post(port(), "delete-account", {{"token", made.body.value("token")}, {"password", "secret2"}})
                 .error(),
             QString("unauthorized"));
    QCOMPARE(post(port(), "login", {{"phone", phone}, {"password", "secret1"}}).error(),
             QString("wrong_credentials"));
    QCOMPARE(post(port(), "login", {{"phone", phone}, {"password", "secret2"}}).status, 200);
    // "g2" was not linked: it is still a plain guest.
    QVERIFY(dbValue("SELECT 1 FROM players WHERE guest_id = ?", {"g2"}).isNull());
  }

  void verificationTokenOpensOnlyItsPhone() {
    const QString a = "+22211111111", b = "+22222222222";
    const Answer bAccount = registerPhone(b, "gb", "bbbbbb");
    QCOMPARE(bAccount.status, 200);
    // A's code does not check B.
    QCOMPARE(post(port(), "send-code", {{"phone", a}}).status, 200);
    // Codes are held per phone: B has no pending code, so A's code answers no_code rather than
    // wrong_code.
    QCOMPARE(post(port(), "check-code", {{"phone", b}, {"code", lastCode(a)}}).error(), QString("no_code"));
    const Answer ok = post(port(), "check-code", {{"phone", a}, {"code", lastCode(a)}});
    const Answer aAccount = post(
        port(), "phone",
        {{"idToken", ok.body.value("idToken")}, {"guestId", "gb"}, {"name", "X"}, {"password", "aaaaaa"}});
    QCOMPARE(aAccount.status, 200);
    QCOMPARE(aAccount.body.value("username").toString(), a);
    QVERIFY(aAccount.body.value("publicId") != bAccount.body.value("publicId"));
    // Registering A left B's password unchanged.
    QCOMPARE(post(port(), "login", {{"phone", b}, {"password", "aaaaaa"}}).error(),
             QString("wrong_credentials"));
    QCOMPARE(post(port(), "login", {{"phone", b}, {"password", "bbbbbb"}}).status, 200);
  }

  void linkedPlayerCannotTakeAnotherPhone() {
    QCOMPARE(registerPhone("+22211111111", "g1", "secret1").status, 200);
    // Only the moved guest id still names the linked player.
    const QString moved =
        dbValue("SELECT p.guest_id FROM players p JOIN accounts a ON a.public_id = p.public_id", {})
            .toString();
    QVERIFY(moved.startsWith("acct_"));
    // The moved id is "acct_" followed by 32 characters.
    QCOMPARE(moved.size(), 5 + 32);
    const QString idToken = verify("+22222222222");
    const QJsonObject body{{"idToken", idToken}, {"guestId", moved}, {"name", "X"}, {"password", "secret2"}};
    QCOMPARE(post(port(), "phone", body).error(), QString("already_linked"));
    // The refused token was not used up.
    QJsonObject other = body;
    other["guestId"] = "g3";
    // The same token succeeds with another guest id, so the already_linked refusal did not consume
    // it.
    QCOMPARE(post(port(), "phone", other).status, 200);
  }

  void expiredCodeAndVerificationToken() {
    _server.reset();
    _server = std::make_unique<TestServer>();
    _server->cfg.smsOutbox = _outbox;
    _server->cfg.codeGapMs = 0;
    // Both lifetimes are 300 ms, and each wait below is twice that.
    _server->cfg.codeTtlMs = 300;
    _server->cfg.verifyTtlMs = 300;
    QVERIFY(_server->start());
    const QString phone = "+22212345678";
    QCOMPARE(post(port(), "send-code", {{"phone", phone}}).status, 200);
    QTest::qWait(600);
    // An expired code is answered like one never sent.
    QCOMPARE(post(port(), "check-code", {{"phone", phone}, {"code", lastCode(phone)}}).error(),
             QString("no_code"));
    const QString idToken = verify(phone);
    QVERIFY(!idToken.isEmpty());
    QTest::qWait(600);
    QCOMPARE(post(port(), "phone",
                  {{"idToken", idToken}, {"guestId", "g1"}, {"name", "A"}, {"password", "secret1"}})
                 .error(),
             QString("bad_token"));
  }

  void lockSurvivesRestart() {
    // A file-backed sqlite database keeps the lock state across the restart below.
    const QString db = "sqlite:" + _tmp.filePath("lock.sqlite");
    QVERIFY(startServer(db));
    const QString phone = "+22212345678";
    QCOMPARE(registerPhone(phone, "g1", "secret1").status, 200);
    // Five wrong passwords lock the phone, so even the right password then gets 429.
    for (int i = 0; i < 5; ++i)
      QCOMPARE(post(port(), "login", {{"phone", phone}, {"password", "wrong!"}}).error(),
               QString("wrong_credentials"));
    const Answer locked = post(port(), "login", {{"phone", phone}, {"password", "secret1"}});
    QCOMPARE(locked.status, 429);
    QCOMPARE(locked.error(), QString("too_many_attempts"));

    // startServer tears down the running server and starts a new one on the same file.
    QVERIFY(startServer(db));
    QCOMPARE(post(port(), "login", {{"phone", phone}, {"password", "secret1"}}).error(),
             QString("too_many_attempts"));
    // The lock also blocks new SMS codes for that phone.
    QCOMPARE(post(port(), "send-code", {{"phone", phone}}).error(), QString("too_many_attempts"));
  }

  void deletion() {
    const QString phone = "+22212345678";
    TestClient ws;
    QVERIFY(ws.open(port()));
    // Profile fields are set so the deletion can be seen clearing them.
    const QString player = ws.hello("g1", "Ali", {{"gender", "male"}, {"avatar", "pic"}, {"wilaya", "nkc"}});
    const Answer made = registerPhone(phone, "g1", "secret1");
    QCOMPARE(made.body.value("publicId").toString(), player);
    const QVariant token = made.body.value("token").toVariant();
    auto& db = _server->hub().db();
    {
      // Both bookings commit together in one transaction.
      Transaction tx(db);
      // 900 baraa and 5 oud, so the balance sum checked after deletion would be 905 had they
      // stayed.
      QCOMPARE(ledger::book(db, player, "baraa", 900, "mission", "m1", 1), ledger::Booked::ok);
      QCOMPARE(ledger::book(db, player, "oud", 5, "mission", "m1", 1), ledger::Booked::ok);
      QVERIFY(tx.commit());
    }
    QVERIFY(db.exec("INSERT INTO owned_items (public_id, item_id) VALUES (?, 'skin_x')", {player}));
    QVERIFY(
        db.exec("INSERT INTO friendships (requester, addressee, status, created_at) VALUES (?, 'TZ-OTHER1',"
                " 'accepted', 0)",
                {player}));

    QCOMPARE(
        post(port(), "delete-account", {{"token", made.body.value("token")}, {"password", "secret1"}}).status,
        200);
    // The name is reset to the fixed placeholder name.
    QCOMPARE(dbValue("SELECT name FROM players WHERE public_id = ?", {player}).toString(), QString("ضيف"));
    QCOMPARE(dbValue("SELECT baraa + oud FROM players WHERE public_id = ?", {player}).toInt(), 0);
    // An empty result covers each of the three fields being empty or NULL, since concatenating
    // with NULL yields NULL.
    QCOMPARE(
        dbValue("SELECT avatar || gender || wilaya FROM players WHERE public_id = ?", {player}).toString(),
        QString());
    // Deletion moves the guest id off the player as well, so no hello can reach it.
    QVERIFY(
        dbValue("SELECT guest_id FROM players WHERE public_id = ?", {player}).toString().startsWith("acct_"));
    QVERIFY(dbValue("SELECT 1 FROM owned_items WHERE public_id = ?", {player}).isNull());
    QVERIFY(dbValue("SELECT 1 FROM friendships WHERE requester = ?", {player}).isNull());
    // An empty list means the balances were removed by ledger bookings rather than by overwriting
    // the columns.
    QCOMPARE(_server->ledgerProblems(), QStringList());  // the balances left through the ledger
    // The old token and password open nothing.
    QCOMPARE(post(port(), "delete-account", {{"token", made.body.value("token")}, {"password", "secret1"}})
                 .error(),
             QString("unauthorized"));
    QCOMPARE(post(port(), "login", {{"phone", phone}, {"password", "secret1"}}).error(),
             QString("wrong_credentials"));
    // The phone can register again, as a new player.
    const Answer again = registerPhone(phone, "g9", "secret9");
    QCOMPARE(again.status, 200);
    // Re-registering after deletion creates a new player, not the old one.
    QVERIFY(again.body.value("publicId").toString() != player);
  }

  // The same statements on PostgreSQL: account, new password, lock, deletion.
  void onPostgres() {
    PgCluster pg;
    QString why;
    // Without a runnable PostgreSQL cluster the test is skipped, not failed.
    if (!pg.start(&why)) QSKIP(qPrintable(why));
    QVERIFY(startServer(pg.newDatabase("accounts")));
    const QString phone = "+22212345678";
    const Answer made = registerPhone(phone, "g1", "secret1");
    QCOMPARE(made.status, 200);
    const Answer reset = registerPhone(phone, "g2", "secret2");
    QCOMPARE(reset.body.value("publicId"), made.body.value("publicId"));
    QCOMPARE(post(port(), "delete-account", {{"token", made.body.value("token")}, {"password", "secret2"}})
                 .error(),
             QString("unauthorized"));
    QCOMPARE(post(port(), "delete-account", {{"token", reset.body.value("token")}, {"password", "secret2"}})
                 .status,
             200);
    // The player is looked up by the original publicId, which the reset kept.
    QCOMPARE(dbValue("SELECT name FROM players WHERE public_id = ?", {made.body.value("publicId").toString()})
                 .toString(),
             QString("ضيف"));
    for (int i = 0; i < 5; ++i)
      QCOMPARE(post(port(), "login", {{"phone", phone}, {"password", "wrong!"}}).error(),
               QString("wrong_credentials"));
    QCOMPARE(post(port(), "login", {{"phone", phone}, {"password", "secret2"}}).error(),
             QString("too_many_attempts"));
    _server.reset();  // before the cluster stops
  }

  void secretsAreNotStoredInClear() {
    const QString phone = "+22212345678";
    QCOMPARE(post(port(), "send-code", {{"phone", phone}}).status, 200);
    const QString code = lastCode(phone);
    const QString idToken =
        post(port(), "check-code", {{"phone", phone}, {"code", code}}).body.value("idToken").toString();
    const QString password = "Pa55-word-unique";
    const Answer made = post(
        port(), "phone", {{"idToken", idToken}, {"guestId", "g1"}, {"name", "A"}, {"password", password}});
    QCOMPARE(made.status, 200);
    // An unused code and verification token too.
    QCOMPARE(post(port(), "send-code", {{"phone", "+22233333333"}}).status, 200);
    const QString code2 = lastCode("+22233333333");
    const QString idToken2 = post(port(), "check-code", {{"phone", "+22233333333"}, {"code", code2}})
                                 .body.value("idToken")
                                 .toString();
    // Verification tokens are 64 characters, the same form as the hex tokens checked elsewhere.
    QCOMPARE(idToken2.size(), 64);
    QCOMPARE(post(port(), "send-code", {{"phone", "+22244444444"}}).status, 200);
    // code3 is never checked, so its stored form is the pending code's hash.
    const QString code3 = lastCode("+22244444444");

    const QString base = QDir(_server->cfg.dataDir).filePath("tazra.sqlite");
    // The WAL file is included because recent writes may still sit there instead of in the main
    // database file.
    const QByteArray stored = fileBytes(base) + fileBytes(base + "-wal");
    QVERIFY(stored.size() > 0);
    // Finding the phone shows that the byte scan actually reaches stored data, so the absence
    // checks below mean something.
    QVERIFY(stored.contains(phone.toUtf8()));  // the reading works
    for (const QString& secret : {password, made.body.value("token").toString(), idToken, idToken2})
      QVERIFY2(!stored.contains(secret.toUtf8()), qPrintable(secret));
    // The unused code is kept as its hash only.
    QVERIFY(stored.contains(QCryptographicHash::hash(code3.toUtf8(), QCryptographicHash::Sha256).toHex()));
    QVERIFY2(!stored.contains(code3.toUtf8()), qPrintable(code3));
  }
};

QTEST_GUILESS_MAIN(TstServerAccounts)
#include "tst_server_accounts.moc"
