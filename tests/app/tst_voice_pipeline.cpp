// The voice client's audio path without a network: the Opus codec, the jitter buffer, the speaking
// detector and the conversion to and from a device's own format.
#include <QtTest>

#include "services/voice/audio_convert.h"
#include "services/voice/jitter_buffer.h"
#include "services/voice/opus_codec.h"
#include "services/voice/speaking_detector.h"
#include "voice_test_support.h"

using voice_test::tone;
using voice_test::toneShare;

namespace {

QList<qint16> joined(const QList<VoiceFrame>& frames, int from = 0) {
  QList<qint16> out;
  for (int i = from; i < frames.size(); ++i) out += frames[i];
  return out;
}

}  // namespace

class TestVoicePipeline : public QObject {
  Q_OBJECT

 private slots:
  void codecKeepsTheTone_data();
  void codecKeepsTheTone();
  void lostAndBrokenPacketsAreConcealed();
  void jitterBuffer_data();
  void jitterBuffer();
  void jitterBufferStaysBounded();
  void speaking_data();
  void speaking();
  void deviceFormats_data();
  void deviceFormats();
};

void TestVoicePipeline::codecKeepsTheTone_data() {
  QTest::addColumn<double>("hz");
  QTest::newRow("440 Hz") << 440.0;
  QTest::newRow("1 kHz") << 1000.0;
}

void TestVoicePipeline::codecKeepsTheTone() {
  QFETCH(double, hz);
  VoiceEncoder enc;
  VoiceDecoder dec;
  QVERIFY(enc.isValid() && dec.isValid());
  QList<VoiceFrame> decoded;
  for (const VoiceFrame& f : tone(hz, 50)) {
    const QByteArray packet = enc.encode(f);
    QVERIFY(!packet.isEmpty());
    QVERIFY(packet.size() <= voice::kMaxPacketBytes);
    decoded.append(dec.decode(packet));
    QCOMPARE(decoded.last().size(), voice::kFrameSamples);
  }
  // Past the codec's start-up, the second half second is the tone and little else.
  const QList<qint16> out = joined(decoded, 25);
  QVERIFY2(toneShare(out, hz) > 0.8, qPrintable(QString::number(toneShare(out, hz))));
  QVERIFY(toneShare(out, hz * 1.5) < 0.05);
  QVERIFY(voice_test::rms(out) > 3000);
}

void TestVoicePipeline::lostAndBrokenPacketsAreConcealed() {
  VoiceEncoder enc;
  VoiceDecoder dec;
  const QList<VoiceFrame> in = tone(440, 30);
  for (int i = 0; i < 25; ++i) dec.decode(enc.encode(in[i]));
  // A lost frame is filled with more of the same sound, not with a click of silence.
  const VoiceFrame guess = dec.conceal();
  QCOMPARE(guess.size(), voice::kFrameSamples);
  QVERIFY(voice_test::rms(guess) > 1000);
  // Garbage in a packet's place is a loss too, never a crash or a short frame.
  const VoiceFrame broken = dec.decode(QByteArray("\xff\xff\xff\xff\xff", 5));
  QCOMPARE(broken.size(), voice::kFrameSamples);
  const VoiceFrame empty = dec.decode(QByteArray());
  QCOMPARE(empty.size(), voice::kFrameSamples);
}

// A script, step by step: "+N" pushes sequence N and expects it accepted ("+N=late", "=dup", "=reset"
// expect that instead); "N" pops and expects the packet of N, "c" a concealed frame, "-" silence.
void TestVoicePipeline::jitterBuffer_data() {
  QTest::addColumn<QString>("script");
  QTest::newRow("fills to three frames, then plays in order") << "+0 +1 - +2 0 1 2 -";
  QTest::newRow("reordered packets play in order") << "+0 +2 +1 0 1 2";
  QTest::newRow("a frame that never came is concealed") << "+0 +1 +3 0 1 c 3";
  QTest::newRow("two lost frames") << "+0 +1 +4 0 1 c c 4";
  QTest::newRow("a packet behind the playout is dropped") << "+0 +1 +2 0 1 +0=late 2 -";
  QTest::newRow("a packet already held is dropped") << "+0 +1 +1=dup +2 0 1 2 -";
  QTest::newRow("a concealed frame's packet coming later is late") << "+0 +1 +3 0 1 c +2=late 3";
  QTest::newRow("sequence wraps") << "+65534 +65535 +0 65534 65535 0 +1 +2 +3 1 2 3";
  QTest::newRow("reordered across the wrap") << "+65535 +1 +0 65535 0 1";
  QTest::newRow("an earlier packet before playout starts the stream sooner") << "+5 +4 +6 4 5 6";
  QTest::newRow("underrun fills up again") << "+0 +1 +2 0 1 2 - +3 +4 - +5 3 4 5";
  QTest::newRow("after an underrun, resumes where the sender does")
      << "+0 +1 +2 0 1 2 - +40 +41 +42 40 41 42";
  QTest::newRow("late after an underrun") << "+0 +1 +2 0 1 2 - +1=late";
  QTest::newRow("a backlog after a stall is cut back to the target")
      << "+0 +1 +2 0 +3 +4 +5 +6 +7 +8 +9 +10 8 9 10 -";
  QTest::newRow("a small backlog is played out") << "+0 +1 +2 0 +3 +4 +5 +6 1 2 3 4 5 6 -";
  QTest::newRow("a jump far ahead starts afresh") << "+0 +1 +2 0 +500=reset +501 - +502 500 501 502";
  QTest::newRow("a jump far behind starts afresh") << "+1000 +1001 +1002 1000 +10=reset +11 +12 10 11 12";
}

void TestVoicePipeline::jitterBuffer() {
  QFETCH(QString, script);
  JitterBuffer buffer;
  const QHash<QString, JitterBuffer::Arrival> arrivals{{"", JitterBuffer::Arrival::accepted},
                                                       {"late", JitterBuffer::Arrival::late},
                                                       {"dup", JitterBuffer::Arrival::duplicate},
                                                       {"reset", JitterBuffer::Arrival::reset}};
  for (const QString& step : script.split(' ')) {
    if (step.startsWith('+')) {
      const QStringList parts = step.mid(1).split('=');
      const auto seq = quint16(parts[0].toUInt());
      QCOMPARE(int(buffer.push(seq, parts[0].toUtf8())), int(arrivals.value(parts.value(1))));
      continue;
    }
    const JitterBuffer::Playout out = buffer.pop();
    if (step == "-") {
      QVERIFY2(out.kind == JitterBuffer::Kind::silence, qPrintable(step));
    } else if (step == "c") {
      QVERIFY2(out.kind == JitterBuffer::Kind::conceal, qPrintable(step));
    } else {
      QVERIFY2(out.kind == JitterBuffer::Kind::packet, qPrintable(step));
      QCOMPARE(out.packet, step.toUtf8());
    }
  }
}

void TestVoicePipeline::jitterBufferStaysBounded() {
  // A sender far ahead of playout (a stalled player): the buffer never holds more than a second.
  JitterBuffer buffer;
  for (int i = 0; i < 1000; ++i) {
    buffer.push(quint16(i * 7), "x");
    QVERIFY(buffer.depth() <= JitterBuffer::kCapacity);
  }
  for (int i = 0; i < 1000; ++i) {
    buffer.push(quint16(i), "x");
    QVERIFY(buffer.depth() <= JitterBuffer::kCapacity);
  }
}

// Frames: "T" a 440 Hz tone, "w" a whisper of the same tone under the threshold, "q" silence; the expected
// flag after each frame.
void TestVoicePipeline::speaking_data() {
  QTest::addColumn<QString>("frames");
  QTest::addColumn<QString>("speaking");
  QTest::newRow("silence") << "qqqq"
                           << "0000";
  QTest::newRow("a whisper under the threshold") << "wwww"
                                                 << "0000";
  QTest::newRow("a tone at once") << "TTT"
                                  << "111";
  const QString hangover = QString(SpeakingDetector::kHangoverFrames - 1, '1');
  QTest::newRow("quiet for the hangover ends speaking")
      << "TT" + QString(SpeakingDetector::kHangoverFrames, 'q') << "11" + hangover + "0";
  QTest::newRow("a pause shorter than the hangover keeps it") << "TqqqqqT"
                                                              << "1111111";
  QTest::newRow("a new word restarts the hangover")
      << "T" + QString(SpeakingDetector::kHangoverFrames - 1, 'q') + "T" +
             QString(SpeakingDetector::kHangoverFrames - 1, 'q') + "q"
      << "1" + hangover + "1" + hangover + "0";
}

void TestVoicePipeline::speaking() {
  QFETCH(QString, frames);
  QFETCH(QString, speaking);
  const VoiceFrame loud = tone(440, 1).first();
  const VoiceFrame whisper = tone(440, 1, 300).first();
  const VoiceFrame quiet(voice::kFrameSamples, 0);
  SpeakingDetector detector;
  bool was = false;
  for (int i = 0; i < frames.size(); ++i) {
    const VoiceFrame& f = frames[i] == 'T' ? loud : frames[i] == 'w' ? whisper : quiet;
    const bool changed = detector.feed(f);
    const bool now = speaking[i] == '1';
    QCOMPARE(detector.isSpeaking(), now);
    QCOMPARE(changed, now != was);
    was = now;
  }
}

void TestVoicePipeline::deviceFormats_data() {
  QTest::addColumn<int>("rate");
  QTest::addColumn<int>("channels");
  QTest::addColumn<int>("sampleFormat");
  QTest::newRow("the voice format itself") << 48000 << 1 << int(QAudioFormat::Int16);
  QTest::newRow("44.1 kHz stereo float") << 44100 << 2 << int(QAudioFormat::Float);
  QTest::newRow("16 kHz mono 8-bit") << 16000 << 1 << int(QAudioFormat::UInt8);
  QTest::newRow("96 kHz stereo 32-bit") << 96000 << 2 << int(QAudioFormat::Int32);
}

void TestVoicePipeline::deviceFormats() {
  QFETCH(int, rate);
  QFETCH(int, channels);
  QFETCH(int, sampleFormat);
  QAudioFormat device;
  device.setSampleRate(rate);
  device.setChannelCount(channels);
  device.setSampleFormat(QAudioFormat::SampleFormat(sampleFormat));
  FromVoiceFormat toDevice(device);
  ToVoiceFormat fromDevice(device);
  QList<qint16> back;
  const QList<VoiceFrame> in = tone(440, 50);
  for (const VoiceFrame& f : in) {
    QByteArray bytes;
    toDevice.convert(f, &bytes);
    QVERIFY(bytes.size() % device.bytesPerFrame() == 0);
    // Devices hand out pieces of any size, torn frames included.
    fromDevice.convert(bytes.left(bytes.size() / 2 + 1), &back);
    fromDevice.convert(bytes.mid(bytes.size() / 2 + 1), &back);
  }
  // The same second of sound, give or take the resamplers' edges, and the same pitch at the same level.
  QVERIFY2(std::abs(back.size() - 50 * voice::kFrameSamples) <= 4, qPrintable(QString::number(back.size())));
  const QList<qint16> middle = back.mid(voice::kSampleRate / 4, voice::kSampleRate / 2);
  QVERIFY2(toneShare(middle, 440) > 0.95, qPrintable(QString::number(toneShare(middle, 440))));
  QVERIFY(std::abs(voice_test::rms(middle) - 8000 / std::sqrt(2.0)) < 300);
}

QTEST_GUILESS_MAIN(TestVoicePipeline)
#include "tst_voice_pipeline.moc"
