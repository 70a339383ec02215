// tazra_voice for real: rooms of two players entered with signed tokens, audio frames relayed unchanged to
// the other participant only, and every refusal with its reason and close code.
#include <QtTest>

#include "voice_test_support.h"

namespace {

// Given to the service at start and used by joinToken and endToken unless a test passes another
// secret, which must then be refused.
const QByteArray kSecret = "relay-test-secret";

qint64 now() {
  return QDateTime::currentSecsSinceEpoch();
}

QString joinToken(const QString& room, const QString& player, const QByteArray& secret = kSecret,
                  qint64 expiresAt = 0) {
  // An expiresAt of 0 means the default, now plus kJoinTtlSecs; any other value, including a past
  // one such as now() - 1, is signed as given.
  return voice_token::sign({"join", room, player, expiresAt ? expiresAt : now() + voice_token::kJoinTtlSecs},
                           secret);
}

QString endToken(const QString& room, const QByteArray& secret = kSecret) {
  // End tokens name no player and use their own lifetime, kEndTtlSecs.
  return voice_token::sign({"end", room, "", now() + voice_token::kEndTtlSecs}, secret);
}

// One audio frame: version 1, the sequence number big-endian, no flags, then the (fake) Opus packet.
QByteArray frame(quint16 seq, int packetBytes = 60, char fill = 'x') {
  QByteArray f;
  // For seq 0xfffe the header bytes are 01, ff, fe, 00: version, high byte, low byte, flags.
  f.append(char(1)).append(char(seq >> 8)).append(char(seq & 0xff)).append(char(0));
  // packetBytes 0 leaves the four header bytes alone, the "frame without packet" case below.
  return f + QByteArray(packetBytes, fill);
}

}  // namespace

// One VoiceProcess serves every test in this class, so its rooms outlive single tests; tests keep
// apart by room name, and the data-driven floodDropped and protocolFaults rows add their data tag
// to it.
class TestVoiceRelay : public QObject {
  Q_OBJECT
  VoiceProcess _voice;

  // Opens a client and joins it; checks the "joined" answer's peer count.
  bool joined(VoiceClient& c, const QString& room, const QString& player, int peers) {
    // open fails when the socket closes before it reaches the connected state.
    if (!c.open(_voice.port)) return false;
    c.join(joinToken(room, player));
    // nextText returns an empty object after its timeout, so a missing answer fails the comparison
    // instead of hanging.
    const QJsonObject m = c.nextText();
    // The comparison is exact: peers counts those already in the room, 0 for the first and 1 for
    // the second, and any extra field fails.
    if (m != QJsonObject{{"type", "joined"}, {"peers", peers}}) {
      qWarning("join of %s answered %s", qPrintable(player), QJsonDocument(m).toJson().constData());
      return false;
    }
    return true;
  }

  // Checks the whole refusal in order: the "refused" text with its reason, the server closing the
  // socket, then the close code.
  static void expectRefused(VoiceClient& c, const QString& reason, int code) {
    QCOMPARE(c.nextText(), (QJsonObject{{"type", "refused"}, {"reason", reason}}));
    QVERIFY(c.waitClosed());
    QCOMPARE(c.closeCode(), code);
  }

 private slots:
  void initTestCase() {
    // The client connects over wss and trusts TestPki's CA file, so the certificates must exist
    // before the service starts.
    QVERIFY(TestPki::instance().ok);
    // A short join timeout keeps that case quick; everything else runs with the defaults.
    QVERIFY(_voice.start(kSecret, "join-timeout-ms = 600\n"));
  }

  void relaysBothWaysToTheOtherOnly() {
    VoiceClient a, b;
    QVERIFY(joined(a, "g-relay", "P1", 0));
    QVERIFY(joined(b, "g-relay", "P2", 1));
    // Only the participant already inside is told of the newcomer.
    QCOMPARE(a.nextText(), only("peer_joined"));
    // Every byte passes unchanged, the header's sequence and flags included.
    QByteArray fromA = frame(0xfffe, 1275, 'a');
    // A flags byte of 0x80 and sequence 0xfffe must come through as sent: the relay neither
    // rewrites nor rejects them.
    fromA[3] = char(0x80);
    // A one-byte packet, the smallest payload, against the 1275-byte one above.
    const QByteArray fromB = frame(7, 1, 'b');
    a.sendBinary(fromA);
    b.sendBinary(fromB);
    QCOMPARE(b.nextFrame(), fromA);
    QCOMPARE(a.nextFrame(), fromB);
    // The sender never gets its own frames: the next frame each side sees is the other's.
    a.sendBinary(frame(1, 10, 'c'));
    b.sendBinary(frame(8, 10, 'd'));
    // Were frames echoed back to their sender, a's next frame would be its own frame(1) instead of
    // b's frame(8).
    QCOMPARE(a.nextFrame(), frame(8, 10, 'd'));
    QCOMPARE(b.nextFrame(), frame(1, 10, 'c'));
    b.close();
    QCOMPARE(a.nextText(), only("peer_left"));
    // Alone, a participant's frames go nowhere and it stays in.
    a.sendBinary(frame(2));
    VoiceClient c;
    // P2 rejoins with peers 1: the place b left is free again.
    QVERIFY(joined(c, "g-relay", "P2", 1));
    QCOMPARE(a.nextText(), only("peer_joined"));
    a.sendBinary(frame(3));
    // c's first frame is frame(3), so frame(2), sent while a was alone, was never kept for a later
    // peer.
    QCOMPARE(c.nextFrame(), frame(3));
    QVERIFY(c.frames.isEmpty());
  }

  void refusedTokens_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("reason");
    QTest::newRow("wrong signature") << joinToken("g-tok", "P1", "another-secret") << "bad_token";
    QTest::newRow("expired") << joinToken("g-tok", "P1", kSecret, now() - 1) << "expired";
    // The token library reports wrongKind for this, but the relay answers bad_token.
    QTest::newRow("end token to join") << endToken("g-tok") << "bad_token";
    QTest::newRow("no player") << joinToken("g-tok", "") << "bad_token";
    QTest::newRow("garbage") << "not-a-token"
                             << "bad_token";
  }
  void refusedTokens() {
    QFETCH(QString, token);
    QFETCH(QString, reason);
    VoiceClient c;
    QVERIFY(c.open(_voice.port));
    c.join(token);
    // Every token refusal closes with code 4001, whatever its reason.
    expectRefused(c, reason, 4001);
    // The refused connection never entered: the room is still free for its two players.
    VoiceClient a, b;
    // All rows reuse g-tok; had the refused client entered, it would hold one of the two places
    // and P2 would be refused with room_full.
    QVERIFY(joined(a, "g-tok", "P1", 0));
    QVERIFY(joined(b, "g-tok", "P2", 1));
    // The refused token's text must not appear anywhere in the service's stderr log.
    QVERIFY(!_voice.log.contains(token.toLatin1()));
  }

  void thirdRefusedAndRejoinReplaces() {
    VoiceClient a, b, a2, c;
    QVERIFY(joined(a, "g-full", "P1", 0));
    QVERIFY(joined(b, "g-full", "P2", 1));
    QVERIFY(c.open(_voice.port));
    c.join(joinToken("g-full", "P3"));
    // A full room has its own close code, 4002, apart from the token refusals.
    expectRefused(c, "room_full", 4002);
    // The same player again takes its old connection's place rather than counting as a third.
    QVERIFY(joined(a2, "g-full", "P1", 1));
    QVERIFY(a.waitClosed());
    // The replaced connection is closed with 4005.
    QCOMPARE(a.closeCode(), 4005);
    // nextText takes the oldest message first, so b must see the leave before the join.
    QCOMPARE(b.nextText(), only("peer_left"));
    QCOMPARE(b.nextText(), only("peer_joined"));
    b.sendBinary(frame(5));
    QCOMPARE(a2.nextFrame(), frame(5));
  }

  void floodDropped_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("packetBytes");
    // The two rows overload differently: 200 frames of 24 bytes are 4800 bytes, while 60 frames of
    // 1279 bytes are 76740 bytes; both run under the default limits, since initTestCase changes
    // only the join timeout.
    QTest::newRow("too many frames") << 200 << 20;
    QTest::newRow("too many bytes") << 60 << 1275;
  }
  void floodDropped() {
    QFETCH(int, count);
    QFETCH(int, packetBytes);
    // The data tag keeps each row in a room of its own.
    const QString room = QString("g-flood-%1").arg(QTest::currentDataTag());
    VoiceClient a, b;
    QVERIFY(joined(a, room, "P1", 0));
    QVERIFY(joined(b, room, "P2", 1));
    QCOMPARE(a.nextText(), only("peer_joined"));
    // Frames go out back to back without waiting, faster than any limit allows.
    for (int i = 0; i < count; ++i) a.sendBinary(frame(quint16(i), packetBytes));
    expectRefused(a, "flood", 4003);
    // sees searches without taking, since other text may arrive before the leave.
    QVERIFY(b.sees("peer_left"));
    QVERIFY(!b.closed);
    // The one who stayed keeps the room: a newcomer joins it and hears it.
    VoiceClient c;
    // The newcomer reuses the flooder's player id P1 and finds one peer, b.
    QVERIFY(joined(c, room, "P1", 1));
    b.sendBinary(frame(9));
    QCOMPARE(c.nextFrame(), frame(9));
  }

  void emptyRoomRemoved() {
    {
      VoiceClient a, b;
      QVERIFY(joined(a, "g-empty", "P1", 0));
      QVERIFY(joined(b, "g-empty", "P2", 1));
      a.close();
      // While b is still inside, no removal line may appear within 300 ms; logs returns false when
      // the wait runs out.
      QVERIFY(!_voice.logs("room g-empty removed", 300));
      b.close();
      // Once the last participant has left, the removal must be logged within the default 5000 ms.
      QVERIFY(_voice.logs("room g-empty removed"));
    }
    VoiceClient c, d;
    // The room starts afresh: c comes in first with 0 peers even though it is P2.
    QVERIFY(joined(c, "g-empty", "P2", 0));
    QVERIFY(joined(d, "g-empty", "P1", 1));
  }

  void endClosesRoom() {
    VoiceClient a, b;
    QVERIFY(joined(a, "g-end", "P1", 0));
    QVERIFY(joined(b, "g-end", "P2", 1));
    // A forged end is refused and changes nothing.
    VoiceClient forged;
    QVERIFY(forged.open(_voice.port));
    // An end token under the wrong secret is refused as bad_token with 4001.
    forged.sendJson({{"type", "end"}, {"token", endToken("g-end", "another-secret")}});
    expectRefused(forged, "bad_token", 4001);
    VoiceClient joinAsEnd;
    QVERIFY(joinAsEnd.open(_voice.port));
    // A correctly signed join token cannot end a room; it too gets bad_token.
    joinAsEnd.sendJson({{"type", "end"}, {"token", joinToken("g-end", "P1")}});
    expectRefused(joinAsEnd, "bad_token", 4001);
    // After both refusals the room still relays between a and b.
    a.sendBinary(frame(1));
    QCOMPARE(b.nextFrame(), frame(1));

    VoiceClient server;
    QVERIFY(server.open(_voice.port));
    server.sendJson({{"type", "end"}, {"token", endToken("g-end")}});
    // The game server's end is answered "ok" before the server closes that connection.
    QCOMPARE(server.nextText(), only("ok"));
    QVERIFY(server.waitClosed());
    for (VoiceClient* p : {&a, &b}) {
      QVERIFY(p->sees("ended"));
      QVERIFY(p->waitClosed());
      // Participants of an ended room are closed with 4004.
      QCOMPARE(p->closeCode(), 4004);
    }
    // The game is over: even a fresh, valid token no longer opens its room.
    VoiceClient late;
    QVERIFY(late.open(_voice.port));
    late.join(joinToken("g-end", "P1"));
    // The ended room's reason is "ended", but its close code is the token refusals' 4001.
    expectRefused(late, "ended", 4001);
  }

  void protocolFaults_data() {
    QTest::addColumn<bool>("joinFirst");
    QTest::addColumn<QByteArray>("binary");  // sent when not empty
    QTest::addColumn<QString>("text");       // sent when not empty
    // Every row must end in a "protocol" refusal with close code 4000; joinFirst rows join before
    // the fault.
    QTest::newRow("binary before join") << false << frame(0) << "";
    QTest::newRow("not json") << false << QByteArray() << "hello";
    QTest::newRow("unknown type") << false << QByteArray() << R"({"type":"speak","token":"x"})";
    QTest::newRow("join without token") << false << QByteArray() << R"({"type":"join"})";
    // Nothing is sent: after connecting the client just waits, and the 600 ms join timeout set in
    // initTestCase fires well within nextText's 5000 ms.
    QTest::newRow("join timeout") << false << QByteArray() << "";
    // A join on a connection that has already joined is a protocol fault, not a token refusal.
    QTest::newRow("second join") << true << QByteArray() << R"({"type":"join","token":"x"})";
    // A 1276-byte packet is refused, where 1275 bytes passed in relaysBothWaysToTheOtherOnly.
    QTest::newRow("frame too big") << true << frame(0, 1276) << "";
    QTest::newRow("frame without packet") << true << frame(0, 0) << "";
    QByteArray v2 = frame(0);
    // The version byte becomes 2.
    v2[0] = char(2);
    QTest::newRow("unknown version") << true << v2 << "";
  }
  void protocolFaults() {
    QFETCH(bool, joinFirst);
    QFETCH(QByteArray, binary);
    QFETCH(QString, text);
    VoiceClient c;
    if (joinFirst)
      QVERIFY(joined(c, QString("g-proto-%1").arg(QTest::currentDataTag()), "P1", 0));
    else
      QVERIFY(c.open(_voice.port));
    if (!binary.isEmpty()) c.sendBinary(binary);
    if (!text.isEmpty()) c.sendText(text);
    expectRefused(c, "protocol", 4000);
  }

  void otherPathsClosed() {
    VoiceClient c;
    // open's result goes unchecked because the server may close before the handshake completes.
    c.open(_voice.port, "/tazra-ws");
    QVERIFY(c.waitClosed());
    // The connection on another path is closed without any text sent.
    QVERIFY(c.texts.isEmpty());
  }

  void startRefused_data() {
    QTest::addColumn<QStringList>("extraArgs");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("no secret") << QStringList() << QByteArray("listen = 127.0.0.1:0\n")
                               << QByteArray("no voice secret");
    // A secret given on the command line is refused too, and the message points to the config file
    // or the environment variable.
    QTest::newRow("secret as an option") << QStringList{"--voice-secret", "s"} << QByteArray()
                                         << QByteArray("config file or TAZRA_VOICE_SECRET");
    QTest::newRow("bad config line") << QStringList() << QByteArray("voice-secret\n")
                                     << QByteArray("config line 1");
  }
  void startRefused() {
    QFETCH(QStringList, extraArgs);
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, error);
    QTemporaryDir dir;
    QFile f(dir.path() + "/voice.conf");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(config);
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the variable removed, only the config file could supply the secret.
    env.remove("TAZRA_VOICE_SECRET");
    p.setProcessEnvironment(env);
    const TestPki& pki = TestPki::instance();
    p.start(TAZRA_VOICE_BIN, QStringList{"--config", f.fileName(), "--cert", pki.certFile, "--key",
                                         pki.keyFile, "--listen", "127.0.0.1:0"} +
                                 extraArgs);
    // A service that started listening would never exit, so this wait would fail after 10 s.
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    QVERIFY2(p.readAllStandardError().contains(error), error.constData());
    // On a refused start nothing, not even the listening line, is printed on stdout.
    QVERIFY(p.readAllStandardOutput().isEmpty());
  }

  // The secret may come from the environment instead of the file.
  void secretFromEnvironment() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAZRA_VOICE_SECRET", "from-env");
    p.setProcessEnvironment(env);
    const TestPki& pki = TestPki::instance();
    p.start(TAZRA_VOICE_BIN, {"--cert", pki.certFile, "--key", pki.keyFile, "--listen", "127.0.0.1:0"});
    // The first read of stdout must already hold the listening line.
    QVERIFY(p.waitForReadyRead(10000));
    const QByteArray line = p.readAllStandardOutput();
    QVERIFY2(line.startsWith("tazra_voice listening on 127.0.0.1:"), line.constData());
    VoiceClient c;
    // The port is the number after the last colon, since listening on port 0 lets the system
    // choose one.
    QVERIFY(c.open(quint16(line.mid(line.lastIndexOf(':') + 1).trimmed().toUInt())));
    c.join(joinToken("g-env", "P1", "from-env"));
    QCOMPARE(c.nextText(), (QJsonObject{{"type", "joined"}, {"peers", 0}}));
    // The service is killed, as this test starts it outside VoiceProcess.
    p.kill();
    p.waitForFinished(5000);
  }
};

QTEST_GUILESS_MAIN(TestVoiceRelay)
#include "tst_voice_relay.moc"
