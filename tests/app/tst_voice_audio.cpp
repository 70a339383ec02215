// Voice for real without a sound card: two VoiceServices on our voice client, through a real tazra_voice
// on loopback, with a generated tone in place of one microphone and the other's playback recorded.
#include <QMediaDevices>
#include <QTcpServer>
#include <QtTest>

#include "services/voice/default_voice_rooms.h"
#include "services/voice/device_audio.h"
#include "services/voice/generated_audio.h"
#include "services/voice/voice_client_room.h"
#include "services/voice_service.h"
#include "voice_test_support.h"

using voice_test::rms;
using voice_test::toneShare;

namespace {

const QByteArray kSecret = "test-voice-secret-0123456789";
constexpr int kJoinMs = 10000;
// What the recorded output is judged on: the last 200 ms played.
constexpr int kWindowFrames = 10;
constexpr double kSilentRms = 50.0;

// One player: a VoiceService whose rooms are ours, on a tone generator and a recording playback.
struct Side {
  explicit Side(const online_test::TlsFixture& tls) {
    voice = std::make_unique<VoiceService>([this, &tls] {
      auto tone = std::make_unique<ToneCapture>(440.0);
      auto playback = std::make_unique<CapturingPlayback>();
      mic = tone.get();
      speaker = playback.get();
      auto r = std::make_unique<VoiceClientRoom>(std::move(tone), std::move(playback));
      r->addCaCertificates({tls.cert});
      room = r.get();
      return r;
    });
    QObject::connect(voice.get(), &VoiceService::changed, [this] {
      // What a screen redrawing on this notice would show.
      toldLocalSpeaking = toldLocalSpeaking || voice->localSpeaking();
      toldRemoteSpeaking = toldRemoteSpeaking || voice->remoteSpeaking();
    });
  }
  QList<qint16> heard() const { return speaker ? speaker->recent(kWindowFrames) : QList<qint16>(); }
  bool hearsTone() const { return toneShare(heard(), 440.0) > 0.5 && rms(heard()) > 1000; }
  bool hearsSilence() const {
    return heard().size() == kWindowFrames * voice::kFrameSamples && rms(heard()) < kSilentRms;
  }
  int remotes() const { return room ? int(room->remoteParticipants().size()) : 0; }

  QPointer<ToneCapture> mic;
  QPointer<CapturingPlayback> speaker;
  QPointer<VoiceClientRoom> room;
  bool toldLocalSpeaking = false, toldRemoteSpeaking = false;
  std::unique_ptr<VoiceService> voice;
};

}  // namespace

class TestVoiceAudio : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void toneIsHeardAndSpeakingFollowsIt();
  void micMuteSilencesTheListener();
  void remoteMuteSilencesOnlyTheListener();
  void refusedToken();
  void failures_data();
  void failures();
  void peersComeAndGoAndTheServiceDrops();
  void aSecondJoinOfThePlayerReplacesTheFirst();
  void noSoundCard();

 private:
  QString game() { return QStringLiteral("game-%1").arg(++_games); }
  // Both sides in one game's room, each seeing the other.
  bool pair(Side& a, Side& b);

  online_test::TlsFixture _tls;
  std::unique_ptr<voice_test::VoiceServer> _server;
  // Accepts connections and never says a word.
  QTcpServer _silent;
  int _games = 0;
};

void TestVoiceAudio::initTestCase() {
  QVERIFY(_tls.make());
  _server = std::make_unique<voice_test::VoiceServer>(_tls);
  QVERIFY2(_server->start(kSecret), qPrintable(_server->error()));
  QVERIFY(_silent.listen(QHostAddress::LocalHost));
}

bool TestVoiceAudio::pair(Side& a, Side& b) {
  const QString g = game();
  a.voice->join(_server->url(), voice_test::joinToken(kSecret, g, "alice"));
  b.voice->join(_server->url(), voice_test::joinToken(kSecret, g, "bob"));
  return QTest::qWaitFor(
      [&] {
        return a.voice->state() == VoiceState::on && b.voice->state() == VoiceState::on && a.remotes() == 1 &&
               b.remotes() == 1;
      },
      kJoinMs);
}

void TestVoiceAudio::toneIsHeardAndSpeakingFollowsIt() {
  Side a(_tls), b(_tls);
  QVERIFY(pair(a, b));
  QVERIFY(a.room->isMicrophoneEnabled() && b.room->isMicrophoneEnabled());
  QTRY_VERIFY(b.hearsSilence());
  QVERIFY(!a.voice->localSpeaking() && !b.voice->remoteSpeaking());

  a.mic->setToneOn(true);
  QTRY_VERIFY_WITH_TIMEOUT(b.hearsTone(), kJoinMs);
  QTRY_VERIFY(a.voice->localSpeaking());
  QTRY_VERIFY(b.voice->remoteSpeaking());
  // Each was told by a notice, as a screen is.
  QVERIFY(a.toldLocalSpeaking && b.toldRemoteSpeaking);
  // Nobody else speaks: the listener is silent, and the sender hears nothing back.
  QVERIFY(!b.voice->localSpeaking() && !a.voice->remoteSpeaking());
  QVERIFY(a.hearsSilence());

  a.mic->setToneOn(false);
  QTRY_VERIFY(!a.voice->localSpeaking());
  QTRY_VERIFY(!b.voice->remoteSpeaking());
  QTRY_VERIFY(b.hearsSilence());
}

void TestVoiceAudio::micMuteSilencesTheListener() {
  Side a(_tls), b(_tls);
  QVERIFY(pair(a, b));
  a.mic->setToneOn(true);
  QTRY_VERIFY_WITH_TIMEOUT(b.hearsTone(), kJoinMs);

  a.voice->toggleMic();
  QVERIFY(a.voice->micMuted());
  QTRY_VERIFY(b.hearsSilence());
  QTRY_VERIFY(!b.voice->remoteSpeaking());
  QVERIFY(!a.voice->localSpeaking());

  a.voice->toggleMic();
  QTRY_VERIFY_WITH_TIMEOUT(b.hearsTone(), kJoinMs);
  QTRY_VERIFY(a.voice->localSpeaking());
}

void TestVoiceAudio::remoteMuteSilencesOnlyTheListener() {
  Side a(_tls), b(_tls);
  QVERIFY(pair(a, b));
  a.mic->setToneOn(true);
  QTRY_VERIFY_WITH_TIMEOUT(b.hearsTone(), kJoinMs);

  b.voice->toggleRemoteMute();
  QVERIFY(b.voice->remoteMuted());
  QTRY_VERIFY(b.hearsSilence());
  // The sender goes on sending and speaking; only the listener's playback is switched off.
  QTRY_VERIFY(a.voice->localSpeaking());
  QTRY_VERIFY(b.room->remoteParticipants().constFirst()->isSpeaking());
  QVERIFY(!a.voice->micMuted());

  b.voice->toggleRemoteMute();
  QTRY_VERIFY_WITH_TIMEOUT(b.hearsTone(), kJoinMs);
}

void TestVoiceAudio::refusedToken() {
  Side a(_tls);
  a.voice->join(_server->url(), voice_test::joinToken("another secret", game(), "alice"));
  QTRY_COMPARE_WITH_TIMEOUT(a.voice->state(), VoiceState::error, kJoinMs);
  QVERIFY(!a.voice->hasRoom());
}

// The room's own answer, for each way joining can fail.
void TestVoiceAudio::failures_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<QString>("token");
  QTest::addColumn<int>("failure");
  QTest::addColumn<QString>("reason");
  QTcpServer closed;
  QVERIFY(closed.listen(QHostAddress::LocalHost));
  const QString nobody = QStringLiteral("wss://127.0.0.1:%1/voice").arg(closed.serverPort());
  closed.close();
  const QString url = _server->url();
  const QString good = voice_test::joinToken(kSecret, "game-failures", "alice");
  QTest::newRow("another secret") << url << voice_test::joinToken("another secret", "g", "alice")
                                  << int(VoiceFailure::refused) << "bad_token";
  QTest::newRow("expired") << url << voice_test::joinToken(kSecret, "g", "alice", -10)
                           << int(VoiceFailure::refused) << "expired";
  QTest::newRow("not a token") << url << "garbage" << int(VoiceFailure::refused) << "bad_token";
  QTest::newRow("nobody listening") << nobody << good << int(VoiceFailure::network) << "";
  QTest::newRow("another path") << QString(url).replace("/voice", "/other") << good
                                << int(VoiceFailure::network) << "";
  QTest::newRow("a peer that never answers")
      << QStringLiteral("wss://127.0.0.1:%1/voice").arg(_silent.serverPort()) << good
      << int(VoiceFailure::network) << "";
  QTest::newRow("not over TLS") << QString(url).replace("wss:", "ws:") << good << int(VoiceFailure::network)
                                << "";
}

void TestVoiceAudio::failures() {
  QFETCH(QString, url);
  QFETCH(QString, token);
  QFETCH(int, failure);
  QFETCH(QString, reason);
  VoiceClientRoom room(std::make_unique<ToneCapture>(440.0), std::make_unique<CapturingPlayback>());
  room.addCaCertificates({_tls.cert});
  room.setConnectTimeout(1000);
  std::optional<std::optional<VoiceFailure>> result;
  room.connectTo(url, token, [&](std::optional<VoiceFailure> f) { result = f; });
  QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), kJoinMs);
  QVERIFY(result->has_value());
  QCOMPARE(int(**result), failure);
  QCOMPARE(room.refusal(), reason);
}

void TestVoiceAudio::peersComeAndGoAndTheServiceDrops() {
  voice_test::VoiceServer server(_tls);
  QVERIFY2(server.start(kSecret), qPrintable(server.error()));
  Side a(_tls), b(_tls);
  const QString g = game();
  a.voice->join(server.url(), voice_test::joinToken(kSecret, g, "alice"));
  QTRY_COMPARE_WITH_TIMEOUT(a.voice->state(), VoiceState::on, kJoinMs);
  QCOMPARE(a.remotes(), 0);

  QSignalSpy aEvents(a.room.data(), &VoiceRoom::event);
  b.voice->join(server.url(), voice_test::joinToken(kSecret, g, "bob"));
  QTRY_COMPARE_WITH_TIMEOUT(a.remotes(), 1, kJoinMs);
  QVERIFY(!aEvents.isEmpty());
  QCOMPARE(b.remotes(), 1);

  aEvents.clear();
  b.voice->leave();
  QTRY_COMPARE(a.remotes(), 0);
  QVERIFY(!aEvents.isEmpty());

  // The service goes away: the room tells of it once and the player is back to off.
  QSignalSpy dropped(a.room.data(), &VoiceRoom::disconnected);
  server.stop();
  QTRY_COMPARE_WITH_TIMEOUT(a.voice->state(), VoiceState::off, kJoinMs);
  QTRY_COMPARE(dropped.count(), 1);
  QVERIFY(!a.room->isMicrophoneEnabled());
  QVERIFY(!a.mic->isRunning() && !a.speaker->isRunning());
}

void TestVoiceAudio::aSecondJoinOfThePlayerReplacesTheFirst() {
  // The same player joining again (the game screen opened anew) takes the room over from the old join.
  Side a(_tls), again(_tls), b(_tls);
  QVERIFY(pair(a, b));
  QSignalSpy dropped(a.room.data(), &VoiceRoom::disconnected);
  const QString g = QStringLiteral("game-%1").arg(_games);
  again.voice->join(_server->url(), voice_test::joinToken(kSecret, g, "alice"));
  QTRY_COMPARE_WITH_TIMEOUT(again.voice->state(), VoiceState::on, kJoinMs);
  QTRY_COMPARE(a.voice->state(), VoiceState::off);
  QCOMPARE(dropped.count(), 1);
  // The other side hears the new join.
  QTRY_COMPARE(again.remotes(), 1);
  again.mic->setToneOn(true);
  QTRY_VERIFY_WITH_TIMEOUT(b.hearsTone(), kJoinMs);
}

void TestVoiceAudio::noSoundCard() {
  if (!QMediaDevices::defaultAudioInput().isNull() || !QMediaDevices::defaultAudioOutput().isNull())
    QSKIP("this machine has a sound device");
  DeviceCapture capture;
  QCOMPARE(capture.start(), std::optional(VoiceFailure::device));
  DevicePlayback playback;
  QCOMPARE(playback.start([](VoiceFrame*) {}), std::optional(VoiceFailure::device));
  // The rooms voice chat uses by default reach the service, then find nothing to play on.
  const std::unique_ptr<VoiceRoom> room = defaultVoiceRooms({_tls.cert})();
  std::optional<std::optional<VoiceFailure>> result;
  room->connectTo(_server->url(), voice_test::joinToken(kSecret, game(), "alice"),
                  [&](std::optional<VoiceFailure> f) { result = f; });
  QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), kJoinMs);
  QCOMPARE(*result, std::optional(VoiceFailure::device));
}

QTEST_MAIN(TestVoiceAudio)
#include "tst_voice_audio.moc"
