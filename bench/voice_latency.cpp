// Mouth to ear on loopback: two voice rooms of ours through a local tazra_voice, a generated tone in
// place of one microphone, the other's playback recorded. Each repetition starts a tone burst and
// measures from the capture end delivering its first frame to the playback pulling the first frame that
// carries it (encoding, TLS, the relay, the jitter buffer and playout pacing; not a sound card's own
// buffers). Prints the percentiles in milliseconds.
//   build/bench/voice_latency [repetitions]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

#include "services/voice/generated_audio.h"
#include "services/voice/speaking_detector.h"
#include "services/voice/voice_client_room.h"
#include "voice_test_support.h"

namespace {

const QByteArray kSecret = "bench-voice-secret-0123456789";

bool waitFor(const std::function<bool()>& done, int ms) {
  return QTest::qWaitFor(done, ms);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const auto i = static_cast<size_t>(std::clamp(p * double(v.size() - 1) + 0.5, 0.0, double(v.size() - 1)));
  return v[i];
}

int fail(const QString& why) {
  QTextStream(stderr) << "voice_latency: " << why << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 200;

  online_test::TlsFixture tls;
  if (!tls.make()) return fail("could not make a certificate (openssl)");
  voice_test::VoiceServer server(tls);
  if (!server.start(kSecret)) return fail(server.error());

  QElapsedTimer clock;
  clock.start();
  bool armed = false;    // a burst started, its first frame not yet captured
  bool waiting = false;  // its first frame captured, not yet played
  qint64 capturedAt = 0;
  std::vector<double> latencies;
  int quietPlayed = 0;

  auto tone = std::make_unique<ToneCapture>(440.0);
  ToneCapture* mic = tone.get();
  // Connected before the room's own handler, so the time is taken before encoding.
  QObject::connect(mic, &VoiceCapture::frameCaptured, [&](const VoiceFrame& frame) {
    if (armed && SpeakingDetector::rms(frame) >= SpeakingDetector::kThresholdRms) {
      armed = false;
      waiting = true;
      capturedAt = clock.nsecsElapsed();
    }
  });
  auto playback = std::make_unique<CapturingPlayback>();
  QObject::connect(playback.get(), &CapturingPlayback::framePlayed, [&](const VoiceFrame& frame) {
    const bool loud = SpeakingDetector::rms(frame) >= SpeakingDetector::kThresholdRms;
    quietPlayed = loud ? 0 : quietPlayed + 1;
    if (waiting && loud) {
      waiting = false;
      latencies.push_back(double(clock.nsecsElapsed() - capturedAt) / 1e6);
    }
  });
  VoiceClientRoom sender(std::move(tone), std::make_unique<CapturingPlayback>());
  VoiceClientRoom receiver(std::make_unique<ToneCapture>(440.0), std::move(playback));
  int ready = 0;
  bool failed = false;
  for (VoiceClientRoom* room : {&sender, &receiver}) {
    room->addCaCertificates({tls.cert});
    const QString player = room == &sender ? "sender" : "receiver";
    room->connectTo(server.url(), voice_test::joinToken(kSecret, "bench", player),
                    [&, room](std::optional<VoiceFailure> f) {
                      if (f)
                        failed = true;
                      else
                        room->setMicrophoneEnabled(true, [&](std::optional<VoiceFailure> g) {
                          if (g)
                            failed = true;
                          else
                            ++ready;
                        });
                    });
  }
  if (!waitFor([&] { return ready == 2 || failed; }, 10000) || failed) return fail("could not join the room");
  if (!waitFor([&] { return !receiver.remoteParticipants().isEmpty(); }, 10000)) return fail("no peer");

  for (int i = 0; i < repetitions; ++i) {
    // Silence long enough for the playout to settle, with a random offset against the 20 ms ticks.
    if (!waitFor([&] { return quietPlayed >= 10; }, 5000)) return fail("the output never went quiet");
    QTest::qWait(QRandomGenerator::global()->bounded(20, 60));
    armed = true;
    mic->setToneOn(true);
    if (!waitFor([&] { return !armed && !waiting; }, 5000)) return fail("a burst was never heard");
    mic->setToneOn(false);
  }
  sender.disconnectFromRoom();
  receiver.disconnectFromRoom();

  std::printf("voice latency, capture to playout, %d bursts: p50 %.1f ms, p99 %.1f ms (min %.1f, max %.1f)\n",
              repetitions, percentile(latencies, 0.5), percentile(latencies, 0.99),
              *std::min_element(latencies.begin(), latencies.end()),
              *std::max_element(latencies.begin(), latencies.end()));
  return 0;
}
