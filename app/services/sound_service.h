#pragma once
// The game's three short sounds: a move, a capture and the win jingle (also played, more quietly, for a
// purchase). One instance for the whole process; a mute flag silences everything. Missing or broken
// sound files and playback errors are swallowed: the game simply goes on without sound.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "game_controller.h"
#include "services/identity_service.h"

class QSoundEffect;

// Players preloaded with one sound. A sound started while every player is busy gets another player, so
// quick successive sounds overlap instead of cutting each other off.
class SoundPool : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxIdle = 4;
  // Bounds the players alive at once. Without an audio device a started sound never reports its end, and
  // each new sound would otherwise keep one more player forever; the oldest is restarted instead.
  static constexpr int kMaxBusy = 8;

  SoundPool(const QUrl& source, QObject* parent = nullptr);

  void start(double volume);
  // Stops every playing sound; the players go back to the idle list (at most kMaxIdle are kept).
  void stopAll();

  int busyCount() const { return static_cast<int>(_busy.size()); }
  int idleCount() const { return static_cast<int>(_idle.size()); }
  QList<const QSoundEffect*> busyPlayers() const;

 private:
  QSoundEffect* _newPlayer();
  void _onPlayingChanged(QSoundEffect* player);

  QUrl _source;
  QList<QSoundEffect*> _idle;
  QList<QSoundEffect*> _busy;  // oldest first
};

class SoundService : public QObject {
  Q_OBJECT

 public:
  static constexpr double kMoveVolume = 0.55;
  static constexpr double kCaptureVolume = 1.0;
  static constexpr double kWinVolume = 0.9;
  static constexpr double kPurchaseVolume = 0.6;
  static inline const QString kMutedKey = QStringLiteral("sound_muted");

  // The process-wide service over the shared preference store and the embedded sounds, made on first use.
  static SoundService& instance();

  // `soundDir` holds move.wav, capture.wav and win.wav.
  explicit SoundService(PreferenceStore store, const QString& soundDir = QStringLiteral(":/sounds"),
                        QObject* parent = nullptr);
  ~SoundService() override;

  void move();
  void capture();
  void win();
  void purchase();
  // The sound a finished move asks for.
  void play(GameSound sound);

  bool muted() const { return _muted; }
  // For the running session only (the game screen's sound button).
  void setMuted(bool muted);
  // Sets the flag at once and stores it under "sound_muted" (the settings switch); false when the store
  // refused the write, the flag then holds for this session only.
  bool saveMuted(bool muted);

  // Absent when its sound could not be loaded.
  const SoundPool* movePool() const { return _movePool; }
  const SoundPool* capturePool() const { return _capturePool; }
  const QSoundEffect* jinglePlayer() const { return _jingle; }

 signals:
  void mutedChanged(bool muted);

 private:
  void _load(const QString& soundDir);
  void _playJingle(double volume);

  PreferenceStore _store;
  QPointer<SoundPool> _movePool;
  QPointer<SoundPool> _capturePool;
  QSoundEffect* _jingle = nullptr;
  bool _initialised = false;
  bool _muted = false;
};
