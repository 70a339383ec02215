#pragma once
// What the voice tests share: how much of a signal is one frequency (Goertzel), generated tones, and a
// real tazra_voice on a loopback port with the test certificate and a throw-away secret.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

#include "online_test_support.h"
#include "services/voice/voice_frame.h"
#include "voice/voice_token.h"

namespace voice_test {

// The share of the signal's power at `hz` (Goertzel), 0..1: about 1 for a pure tone at `hz` over whole
// periods, about 0 for silence or another frequency.
inline double toneShare(const QList<qint16>& samples, double hz) {
  if (samples.isEmpty()) return 0.0;
  const double w = 2.0 * std::numbers::pi * hz / voice::kSampleRate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0, energy = 0.0;
  for (const qint16 x : samples) {
    const double s0 = double(x) + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
    energy += double(x) * double(x);
  }
  if (energy <= 0.0) return 0.0;
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2.0 * power / (double(samples.size()) * energy);
}

inline double rms(const QList<qint16>& samples) {
  if (samples.isEmpty()) return 0.0;
  double sum = 0.0;
  for (const qint16 x : samples) sum += double(x) * double(x);
  return std::sqrt(sum / double(samples.size()));
}

// `frames` frames of a sine at `hz`, continuing across frames.
inline QList<VoiceFrame> tone(double hz, int frames, double amplitude = 8000.0) {
  QList<VoiceFrame> out;
  qint64 n = 0;
  for (int f = 0; f < frames; ++f) {
    VoiceFrame frame(voice::kFrameSamples);
    for (qint16& s : frame)
      s = qint16(
          std::lround(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(n++) / voice::kSampleRate)));
    out.append(frame);
  }
  return out;
}

inline QString voiceBinary() {
  const QString beside = QCoreApplication::applicationDirPath() + "/../../server/tazra_voice";
  if (QFileInfo::exists(beside)) return QFileInfo(beside).canonicalFilePath();
#ifdef TAZRA_VOICE_BIN
  return QStringLiteral(TAZRA_VOICE_BIN);
#else
  return QString();
#endif
}

// One tazra_voice process on 127.0.0.1, on a port of its choosing.
class VoiceServer {
 public:
  explicit VoiceServer(const online_test::TlsFixture& tls) : _tls(tls) {}
  ~VoiceServer() { stop(); }

  bool start(const QByteArray& secret) {
    const QString bin = voiceBinary();
    if (bin.isEmpty() || !_dir.isValid()) {
      _error = "tazra_voice not built";
      return false;
    }
    const QString conf = _dir.filePath("voice.conf");
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write("voice-secret = " + secret + "\n");
    f.close();
    _proc = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TAZRA_VOICE_SECRET");
    _proc->setProcessEnvironment(env);
    _proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _proc->start(
        bin, {"--listen", "127.0.0.1:0", "--cert", _tls.certPath, "--key", _tls.keyPath, "--config", conf});
    if (!_proc->waitForStarted(10000)) {
      _error = _proc->errorString();
      return false;
    }
    return online_test::waitForPort(*_proc, &_port, &_error);
  }
  // Kills the process: the rooms see their connections drop.
  void stop() {
    if (!_proc) return;
    _proc->kill();
    _proc->waitForFinished(5000);
    _proc.reset();
  }

  QString url() const { return QStringLiteral("wss://127.0.0.1:%1/voice").arg(_port); }
  quint16 port() const { return _port; }
  QString error() const { return _error; }

 private:
  const online_test::TlsFixture& _tls;
  QTemporaryDir _dir;
  std::unique_ptr<QProcess> _proc;
  quint16 _port = 0;
  QString _error;
};

// A join token for `player` in the room of `game`, valid for the usual five minutes from now.
inline QString joinToken(const QByteArray& secret, const QString& game, const QString& player,
                         qint64 ttlSecs = voice_token::kJoinTtlSecs) {
  return voice_token::sign({"join", game, player, QDateTime::currentSecsSinceEpoch() + ttlSecs}, secret);
}

}  // namespace voice_test
