// Voice tokens: what the game server signs, tazra_voice accepts only unchanged, with the same secret, of
// the expected kind and before it expires.
#include <QtTest>

#include "voice/voice_token.h"

using voice_token::Claims;
using voice_token::Refusal;

namespace {

// The secret both sign and verify use; kNow stands in for the clock, so every expiry check here is
// the same on each run.
const QByteArray kSecret = "a-secret-shared-by-both-programs";
constexpr qint64 kNow = 1'800'000'000;

// Replaces one character of the token's claims or signature part, keeping it valid base64url.
QString flipped(QString token, bool inSignature) {
  const qsizetype dot = token.indexOf('.');
  // dot / 2 is the middle of the claims part, and size - 3 lies inside the signature near its end.
  const qsizetype at = inSignature ? token.size() - 3 : dot / 2;
  // A becomes B and any other character becomes A; both are base64url characters, so the token is
  // still well formed and can only fail on its signature.
  token[at] = token[at] == 'A' ? 'B' : 'A';
  return token;
}

QString withClaims(const QByteArray& json, const QByteArray& secret) {
  // Builds a token by hand from raw JSON: the base64url claims without padding, a dot, and the
  // HMAC-SHA256 of that encoded part under the secret, so the rows that use it test the claims
  // check and not the signature.
  constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
  const QByteArray body = json.toBase64(b64);
  return QString::fromLatin1(
      body + '.' + QMessageAuthenticationCode::hash(body, secret, QCryptographicHash::Sha256).toBase64(b64));
}

}  // namespace

class TestVoiceToken : public QObject {
  Q_OBJECT
 private slots:
  void roundTrip_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("player");
    // Rows cover a join token, an end token with an empty player, and an Arabic player id that
    // must come back unchanged.
    QTest::newRow("join") << "join"
                          << "P7K2QX";
    QTest::newRow("end") << "end"
                         << "";
    QTest::newRow("non-latin ids") << "join"
                                   << "لاعب-١";
  }
  void roundTrip() {
    QFETCH(QString, kind);
    QFETCH(QString, player);
    const Claims c{kind, "game-42", player, kNow + voice_token::kJoinTtlSecs};
    Refusal why = Refusal::malformed;
    // verify gets the kind that was signed and a now 300 seconds before expiry.
    const auto back = voice_token::verify(voice_token::sign(c, kSecret), kSecret, kNow, kind, &why);
    QVERIFY(back);
    QCOMPARE(back->kind, kind);
    QCOMPARE(back->room, QString("game-42"));
    QCOMPARE(back->player, player);
    QCOMPARE(back->expiresAt, c.expiresAt);
  }

  void refused_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<int>("why");
    // good expires at kNow + 300 and is the base for the altered rows.
    const QString good = voice_token::sign({"join", "game-1", "P1", kNow + 300}, kSecret);
    const int malformed = int(Refusal::malformed), badSig = int(Refusal::badSignature);
    QTest::newRow("claims changed") << flipped(good, false) << "join" << kNow << badSig;
    QTest::newRow("signature changed") << flipped(good, true) << "join" << kNow << badSig;
    // game-2's claims with game-1's signature: each part is valid alone, but the pair fails the
    // signature check.
    QTest::newRow("claims of another token")
        << voice_token::sign({"join", "game-2", "P1", kNow + 300}, kSecret).section('.', 0, 0) + "." +
               good.section('.', 1)
        << "join" << kNow << badSig;
    QTest::newRow("other secret") << voice_token::sign({"join", "game-1", "P1", kNow + 300}, "other")
                                  << "join" << kNow << badSig;
    // now equal to expiresAt already counts as expired.
    QTest::newRow("expired") << good << "join" << kNow + 300 << int(Refusal::expired);
    QTest::newRow("end used to join") << voice_token::sign({"end", "game-1", "", kNow + 60}, kSecret)
                                      << "join" << kNow << int(Refusal::wrongKind);
    QTest::newRow("join used to end") << good << "end" << kNow << int(Refusal::wrongKind);
    QTest::newRow("empty") << ""
                           << "join" << kNow << malformed;
    QTest::newRow("no dot") << "abcdef"
                            << "join" << kNow << malformed;
    QTest::newRow("two dots") << good + ".x"
                              << "join" << kNow << malformed;
    // A signature of asterisks is malformed, not a mismatch.
    QTest::newRow("signature not base64") << good.section('.', 0, 0) + ".***"
                                          << "join" << kNow << malformed;
    // 10001 characters with a single dot are refused as malformed.
    QTest::newRow("huge") << QString(5000, 'a') + "." + QString(5000, 'b') << "join" << kNow << malformed;
    QTest::newRow("claims not json") << withClaims("not json", kSecret) << "join" << kNow << malformed;
    // e must be a JSON number; the same value as a string is malformed.
    QTest::newRow("expiry a string") << withClaims(R"({"k":"join","r":"g","p":"P","e":"1900000000"})",
                                                   kSecret)
                                     << "join" << kNow << malformed;
    // An empty room is malformed even under a valid signature.
    QTest::newRow("no room") << withClaims(R"({"k":"join","r":"","p":"P","e":1900000000})", kSecret) << "join"
                             << kNow << malformed;
    // A join claim without p is malformed, while the end row above shows an empty player is
    // accepted.
    QTest::newRow("player missing") << withClaims(R"({"k":"join","r":"g","e":1900000000})", kSecret) << "join"
                                    << kNow << malformed;
  }
  void refused() {
    QFETCH(QString, token);
    QFETCH(QString, kind);
    QFETCH(qint64, now);
    QFETCH(int, why);
    Refusal got = Refusal::malformed;
    QVERIFY(!voice_token::verify(token, kSecret, now, kind, &got));
    QCOMPARE(int(got), why);
  }

  // Without a secret nothing verifies, not even a token "signed" with the empty key.
  void emptySecretRefusesAll() {
    const QString t = voice_token::sign({"join", "game-1", "P1", kNow + 300}, {});
    QVERIFY(!voice_token::verify(t, {}, kNow, "join"));
  }
};

QTEST_GUILESS_MAIN(TestVoiceToken)
#include "tst_voice_token.moc"
