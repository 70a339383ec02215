/*
 * Tests the sound service and its players against real resources and files. The embedded WAV files
 * are checked by parsing their bytes directly, and SoundService is built over a fresh preference
 * file for each test so that no stored mute carries over. The service's move and capture pools of
 * QSoundEffect players are checked through their busy and idle counts and their limits. Win and
 * purchase share one jingle player. Mute lasts past a restart only when it is written with
 * saveMuted. The missing-file and broken-file tests build a sound directory inside the per-test
 * temporary directory.
 */
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>

#include "services/sound_service.h"

namespace {

// seconds() counts samples, not frames, so it is the duration only for one channel, which
// embeddedSounds checks; a zero rate gives 0 instead of a division by zero. Example: 8820 samples
// at 44100 Hz give 0.2 s.
struct Wav {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  QList<double> samples;  // -1..1
  double seconds() const { return rate ? double(samples.size()) / rate : 0; }
};

// Just enough of the format to check what the generator writes: PCM, a "fmt " chunk, then "data".
std::optional<Wav> readWav(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray b = file.readAll();
  // 44 bytes is the smallest header this accepts: "RIFF" at 0, then "WAVE" at 8 with "fmt " right
  // after it at 12, so any chunk placed before "fmt " is rejected.
  if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 8) != "WAVEfmt ") return std::nullopt;
  auto u16 = [&](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
  auto u32 = [&](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
  // Format code 1 at offset 20 means PCM. "data" must sit at 36, and its size at 40 must reach
  // exactly to the end of the file, so trailing chunks are rejected as well.
  if (u16(20) != 1 || b.mid(36, 4) != "data" || 44 + qint64(u32(40)) != b.size()) return std::nullopt;
  Wav wav;
  wav.channels = u16(22);
  wav.rate = int(u32(24));
  wav.bits = u16(34);
  // Every pair of bytes is read as a signed 16-bit sample whatever wav.bits says. Dividing by
  // 32768 maps -32768..32767 onto -1..0.99997, and a final odd byte is dropped by the at + 1
  // bound.
  for (int at = 44; at + 1 < b.size(); at += 2)
    wav.samples.append(qFromLittleEndian<qint16>(b.constData() + at) / 32768.0);
  return wav;
}

// Averages the squares over [from, from + count) with no bounds check, so callers must keep the
// window inside s; a count of 0 gives NaN, which fails every comparison.
double rms(const QList<double>& s, qsizetype from, qsizetype count) {
  double sum = 0;
  for (qsizetype i = from; i < from + count; ++i) sum += s[i] * s[i];
  return std::sqrt(sum / count);
}

// Without an audio output Qt's player reports its sink's fixed volume once the sound has loaded, so the
// volume asked for can only be read back where there is a device.
bool volumeReadable() {
  // Guards every volume comparison below, so those checks run only where an output device exists.
  return !QMediaDevices::audioOutputs().isEmpty();
}

}  // namespace

class TstSoundService : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> _dir;
  PreferenceStore _store;
  int _fileNo = 0;

 private slots:
  // init runs before each test, so each test gets a new directory and a newly numbered preference
  // file.
  void init() {
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    _store = PreferenceStore::file(_dir->filePath(QStringLiteral("prefs%1.ini").arg(++_fileNo)));
  }

  void embeddedSounds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("minSeconds");
    QTest::addColumn<double>("maxSeconds");
    QTest::newRow("move") << "move.wav" << 0.05 << 0.2;
    QTest::newRow("capture") << "capture.wav" << 0.1 << 0.4;
    QTest::newRow("win") << "win.wav" << 0.6 << 1.5;
  }
  void embeddedSounds() {
    QFETCH(QString, name);
    QFETCH(double, minSeconds);
    QFETCH(double, maxSeconds);
    const auto wav = readWav(QStringLiteral(":/sounds/") + name);
    QVERIFY2(wav, "the generated sound is not embedded, or is not a PCM WAV");
    QCOMPARE(wav->channels, 1);
    QCOMPARE(wav->rate, 44100);
    QCOMPARE(wav->bits, 16);
    // These bounds are per sound: move 0.05–0.2 s, capture 0.1–0.4 s, win 0.6–1.5 s.
    QVERIFY(wav->seconds() >= minSeconds && wav->seconds() <= maxSeconds);
    double peak = 0;
    for (double v : wav->samples) peak = std::max(peak, std::abs(v));
    QVERIFY2(peak > 0.5 && peak < 0.99, "neither too quiet nor clipped");
    // Starts from silence and fades out: no click at either end.
    QVERIFY(std::abs(wav->samples.first()) < 0.01);
    QVERIFY(std::abs(wav->samples.last()) < 0.01);
    // For a 0.2 s move sound, tenth is 882 samples. The opening tenth must have more than four
    // times the RMS of the closing tenth.
    const qsizetype tenth = wav->samples.size() / 10;
    QVERIFY(rms(wav->samples, 0, tenth) > 4 * rms(wav->samples, wav->samples.size() - tenth, tenth));
  }

  void captureIsADoubleKnock() {
    const auto wav = readWav(QStringLiteral(":/sounds/capture.wav"));
    QVERIFY(wav);
    // At 44100 Hz, ms is 44 samples. The windows are the first knock at 0–10 ms, the gap at 70–80
    // ms and the second knock at 85–95 ms.
    const int ms = wav->rate / 1000;
    const double first = rms(wav->samples, 0, 10 * ms);
    const double gap = rms(wav->samples, 70 * ms, 10 * ms);
    const double second = rms(wav->samples, 85 * ms, 10 * ms);
    // Each knock must be more than five times louder than the gap, which rules out a single knock
    // with a long tail.
    QVERIFY(first > 5 * gap);
    QVERIFY(second > 5 * gap);
  }

  void loadsThePools() {
    SoundService service(_store);
    QVERIFY(service.movePool() && service.capturePool());
    // One move player is made and loaded at construction, before any sound is asked for.
    QCOMPARE(service.movePool()->idleCount(), 1);  // preloaded
    QCOMPARE(service.jinglePlayer()->source(), QUrl(QStringLiteral("qrc:/sounds/win.wav")));
    QCOMPARE(service.jinglePlayer()->loopCount(), 1);
    service.move();
    const QSoundEffect* player = service.movePool()->busyPlayers().value(0);
    QVERIFY(player);
    // Loading is asynchronous, so QTRY_COMPARE polls until the player reports Ready.
    QTRY_COMPARE(player->status(), QSoundEffect::Ready);  // Qt decodes what the generator wrote
  }

  void quickSoundsOverlap() {
    SoundService service(_store);
    service.capture();
    service.capture();
    const auto busy = service.capturePool()->busyPlayers();
    // Two captures in a row must use two different players playing at once, not restart a single
    // one.
    QCOMPARE(busy.size(), 2);
    QVERIFY(busy[0] != busy[1]);
    QVERIFY(busy[0]->isPlaying() && busy[1]->isPlaying());
    if (volumeReadable()) QCOMPARE(busy[0]->volume(), float(SoundService::kCaptureVolume));
    QCOMPARE(service.movePool()->busyCount(), 0);
    service.move();
    QCOMPARE(service.movePool()->busyCount(), 1);
    if (volumeReadable())
      QCOMPARE(service.movePool()->busyPlayers().value(0)->volume(), float(SoundService::kMoveVolume));
  }

  void poolKeepsAtMostFourIdle() {
    SoundPool pool(QUrl(QStringLiteral("qrc:/sounds/move.wav")));
    // Six starts with nothing idle create six players.
    for (int i = 0; i < 6; ++i) pool.start(0.5);
    QCOMPARE(pool.busyCount(), 6);
    QCOMPARE(pool.idleCount(), 0);
    pool.stopAll();
    QCOMPARE(pool.busyCount(), 0);
    // stopAll keeps only kMaxIdle players. The other two are scheduled with deleteLater, so they
    // still appear as children until the DeferredDelete events are delivered, which makes kMaxIdle
    // 4 here.
    QCOMPARE(pool.idleCount(), SoundPool::kMaxIdle);
    QCOMPARE(pool.findChildren<QSoundEffect*>().size() - 2, SoundPool::kMaxIdle);  // two deleted later
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(pool.findChildren<QSoundEffect*>().size(), SoundPool::kMaxIdle);
    // A start with idle players reuses one of them instead of creating another child.
    pool.start(0.5);  // an idle player is reused
    QCOMPARE(pool.idleCount(), SoundPool::kMaxIdle - 1);
    QCOMPARE(pool.findChildren<QSoundEffect*>().size(), SoundPool::kMaxIdle);
  }

  void busyPlayersAreBounded() {
    SoundPool pool(QUrl(QStringLiteral("qrc:/sounds/move.wav")));
    for (int i = 0; i < SoundPool::kMaxBusy; ++i) pool.start(0.5);
    const QSoundEffect* oldest = pool.busyPlayers().first();
    // With all kMaxBusy players busy, one more start restarts the oldest (the first in
    // busyPlayers) and moves it to the end of the list.
    pool.start(0.5);
    QCOMPARE(pool.busyCount(), SoundPool::kMaxBusy);
    QCOMPARE(pool.busyPlayers().last(), oldest);  // restarted rather than a new player
    QCOMPARE(pool.findChildren<QSoundEffect*>().size(), SoundPool::kMaxBusy);
  }

  void jingleCutsOffJingle() {
    SoundService service(_store);
    QSignalSpy playing(service.jinglePlayer(), &QSoundEffect::playingChanged);
    service.win();
    QVERIFY(service.jinglePlayer()->isPlaying());
    if (volumeReadable()) QCOMPARE(service.jinglePlayer()->volume(), float(SoundService::kWinVolume));
    service.purchase();
    QVERIFY(service.jinglePlayer()->isPlaying());
    if (volumeReadable()) QCOMPARE(service.jinglePlayer()->volume(), float(SoundService::kPurchaseVolume));
    // Started, stopped by the purchase, started again.
    QCOMPARE(playing.size(), 3);
  }

  void mutedTouchesNothing() {
    // Writing true under kMutedKey before construction makes the service start muted.
    QVERIFY(_store.write({{SoundService::kMutedKey, true}}));
    SoundService service(_store);
    QVERIFY(service.muted());
    QSignalSpy jingle(service.jinglePlayer(), &QSoundEffect::playingChanged);
    service.move();
    service.capture();
    service.win();
    service.purchase();
    service.play(GameSound::capture);
    QCOMPARE(service.movePool()->busyCount(), 0);
    QCOMPARE(service.capturePool()->busyCount(), 0);
    // idleCount stays at the preloaded 1, so the pool neither took nor created a player while
    // muted.
    QCOMPARE(service.movePool()->idleCount(), 1);
    QVERIFY(!service.jinglePlayer()->isPlaying());
    QCOMPARE(jingle.size(), 0);
  }

  void gameSounds_data() {
    QTest::addColumn<int>("sound");
    QTest::addColumn<int>("moves");
    QTest::addColumn<int>("captures");
    // GameSound::none must touch neither pool.
    QTest::newRow("none") << int(GameSound::none) << 0 << 0;
    QTest::newRow("move") << int(GameSound::move) << 1 << 0;
    QTest::newRow("capture") << int(GameSound::capture) << 0 << 1;
  }
  void gameSounds() {
    QFETCH(int, sound);
    QFETCH(int, moves);
    QFETCH(int, captures);
    SoundService service(_store);
    service.play(GameSound(sound));
    QCOMPARE(service.movePool()->busyCount(), moves);
    QCOMPARE(service.capturePool()->busyCount(), captures);
  }

  void muteSurvivesRestartOnlyFromSettings_data() {
    QTest::addColumn<bool>("fromSettings");
    QTest::addColumn<bool>("mutedAfterRestart");
    QTest::newRow("settings switch off") << true << true;
    QTest::newRow("game screen button") << false << false;
  }
  void muteSurvivesRestartOnlyFromSettings() {
    QFETCH(bool, fromSettings);
    QFETCH(bool, mutedAfterRestart);
    {
      SoundService service(_store);
      QVERIFY(!service.muted());  // sound is on when nothing is stored
      QSignalSpy changed(&service, &SoundService::mutedChanged);
      // saveMuted also writes kMutedKey to the store and returns whether the write worked.
      // setMuted changes only this running service. Both emit mutedChanged exactly once.
      if (fromSettings)
        QVERIFY(service.saveMuted(true));
      else
        service.setMuted(true);
      QVERIFY(service.muted());
      QCOMPARE(changed.size(), 1);
      service.move();
      QCOMPARE(service.movePool()->busyCount(), 0);
    }
    SoundService restarted(_store);
    QCOMPARE(restarted.muted(), mutedAfterRestart);
    // isValid tells whether the key was written at all. After the game-screen button it is absent,
    // and an absent key means sound on.
    QCOMPARE(_store.value(SoundService::kMutedKey).isValid(), fromSettings);
  }

  void settingsSwitchBackOnStoresFalse() {
    SoundService service(_store);
    QVERIFY(service.saveMuted(true));
    QVERIFY(service.saveMuted(false));
    QCOMPARE(_store.value(SoundService::kMutedKey), QVariant(false));
    // A temporary service built from the same store stands in for the next start.
    QVERIFY(!SoundService(_store).muted());
  }

  void missingFilesAreSilent_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<bool>("movePool");
    QTest::addColumn<bool>("capturePool");
    QTest::addColumn<bool>("jingle");
    QTest::newRow("none") << QStringList() << false << false << false;
    QTest::newRow("only move") << QStringList{"move.wav"} << true << false << false;
    // Loading goes move, capture, win and stops at the first missing file, so win.wav stays unused
    // here and the jingle source stays empty.
    QTest::newRow("capture missing stops loading")
        << QStringList{"move.wav", "win.wav"} << true << false << false;
    QTest::newRow("all") << QStringList{"move.wav", "capture.wav", "win.wav"} << true << true << true;
  }
  void missingFilesAreSilent() {
    QFETCH(QStringList, present);
    QFETCH(bool, movePool);
    QFETCH(bool, capturePool);
    QFETCH(bool, jingle);
    const QString dir = _dir->filePath(QStringLiteral("sounds"));
    QVERIFY(QDir().mkpath(dir));
    for (const QString& name : present)
      QVERIFY(QFile::copy(QStringLiteral(":/sounds/") + name, dir + QLatin1Char('/') + name));
    SoundService service(_store, dir);
    QCOMPARE(service.movePool() != nullptr, movePool);
    QCOMPARE(service.capturePool() != nullptr, capturePool);
    QCOMPARE(!service.jinglePlayer()->source().isEmpty(), jingle);
    // These calls run with whichever pools are null, and only a loaded jingle may end up playing.
    service.move();
    service.capture();
    service.win();
    service.purchase();
    QCOMPARE(service.jinglePlayer()->isPlaying(), jingle);
  }

  void undecodableFileIsSwallowed() {
    const QString dir = _dir->filePath(QStringLiteral("broken"));
    QVERIFY(QDir().mkpath(dir));
    for (const char* name : {"move.wav", "capture.wav", "win.wav"}) {
      QFile f(dir + QLatin1Char('/') + QLatin1String(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      // Each file starts with "RIFF" but holds no valid header, so the service sees it as present
      // and only the decoder rejects it.
      f.write("RIFF not really a sound");
    }
    SoundService service(_store, dir);
    service.move();
    service.capture();
    service.win();
    const QSoundEffect* player = service.movePool()->busyPlayers().value(0);
    QVERIFY(player);
    // The decode failure arrives asynchronously as the Error status.
    QTRY_COMPARE(player->status(), QSoundEffect::Error);
    service.move();  // still callable after the error
  }

  void instanceIsShared() {
    // instance() reads the shared store set here, and both calls must return the same object.
    PreferenceStore::setShared(_store);
    QCOMPARE(&SoundService::instance(), &SoundService::instance());
  }
};

QTEST_MAIN(TstSoundService)
#include "tst_sound_service.moc"
