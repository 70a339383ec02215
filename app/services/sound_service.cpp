/*
 * Plays the game's sounds through QSoundEffect. Move and capture each get a SoundPool that reuses
 * finished players and adds more for overlapping sounds, up to kMaxBusy. The win and purchase
 * jingles share one player that is restarted on each play. The mute flag is read from the
 * preference store at construction, and each play call checks it first.
 */
#include "sound_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>

SoundPool::SoundPool(const QUrl& source, QObject* parent) : QObject(parent), _source(source) {
  // One player is made up front so the first sound does not wait for a player to be created.
  _idle.append(_newPlayer());
}

QSoundEffect* SoundPool::_newPlayer() {
  auto* player = new QSoundEffect(this);
  player->setLoopCount(1);
  player->setSource(_source);
  connect(player, &QSoundEffect::playingChanged, this, [this, player] { _onPlayingChanged(player); });
  return player;
}

void SoundPool::start(double volume) {
  QSoundEffect* player = nullptr;
  if (!_idle.isEmpty()) {
    player = _idle.takeLast();
  } else if (_busy.size() >= kMaxBusy) {
    // Reusing the oldest playing player restarts it, so the number of players never grows beyond
    // kMaxBusy.
    player = _busy.takeFirst();  // out of the busy list first, so stopping it does not park it as idle
    player->stop();
  } else {
    player = _newPlayer();
  }
  _busy.append(player);
  player->setVolume(static_cast<float>(volume));
  player->play();
}

void SoundPool::stopAll() {
  // The loop runs over a copy because each stop can fire playingChanged, which removes the player
  // from _busy.
  const QList<QSoundEffect*> playing = _busy;
  for (QSoundEffect* player : playing) player->stop();
}

QList<const QSoundEffect*> SoundPool::busyPlayers() const {
  return {_busy.begin(), _busy.end()};
}

void SoundPool::_onPlayingChanged(QSoundEffect* player) {
  // Start notifications are ignored, and so are players no longer in _busy, such as one taken over
  // by start.
  if (player->isPlaying() || !_busy.removeOne(player)) return;
  if (_idle.size() < kMaxIdle)
    _idle.append(player);
  else
    player->deleteLater();
}

SoundService& SoundService::instance() {
  // QPointer makes a fresh service if the previous one was destroyed. It is parented to the
  // application object.
  static QPointer<SoundService> service;
  if (!service) service = new SoundService(PreferenceStore::shared(), QStringLiteral(":/sounds"), qApp);
  return *service;
}

SoundService::SoundService(PreferenceStore store, const QString& soundDir, QObject* parent)
    : QObject(parent), _store(std::move(store)) {
  _jingle = new QSoundEffect(this);
  _muted = _store.value(kMutedKey).toBool();
  _load(soundDir);
}

SoundService::~SoundService() = default;

void SoundService::_load(const QString& soundDir) {
  if (_initialised) return;
  _initialised = true;
  // Each step needs its file; the first one missing ends loading and leaves the rest absent.
  auto source = [&](const QString& name) -> std::optional<QUrl> {
    const QString path = QDir(soundDir).filePath(name);
    if (!QFileInfo(path).isFile()) return std::nullopt;
    // Resource paths get the qrc scheme, so ":/sounds/move.wav" becomes "qrc:/sounds/move.wav".
    // Other paths become file URLs.
    return path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path);
  };
  const auto moveSource = source(QStringLiteral("move.wav"));
  if (!moveSource) return;
  _movePool = new SoundPool(*moveSource, this);
  const auto captureSource = source(QStringLiteral("capture.wav"));
  if (!captureSource) return;
  _capturePool = new SoundPool(*captureSource, this);
  const auto winSource = source(QStringLiteral("win.wav"));
  if (!winSource) return;
  _jingle->setLoopCount(1);
  _jingle->setSource(*winSource);
}

void SoundService::move() {
  if (_muted || !_movePool) return;
  _movePool->start(kMoveVolume);
}

void SoundService::capture() {
  if (_muted || !_capturePool) return;
  _capturePool->start(kCaptureVolume);
}

void SoundService::win() {
  _playJingle(kWinVolume);
}

void SoundService::purchase() {
  _playJingle(kPurchaseVolume);
}

void SoundService::_playJingle(double volume) {
  // A jingle without a source means win.wav was not loaded. Stopping first makes a repeat start
  // again from the beginning.
  if (_muted || _jingle->source().isEmpty()) return;
  _jingle->stop();
  _jingle->setVolume(static_cast<float>(volume));
  _jingle->play();
}

void SoundService::play(GameSound sound) {
  switch (sound) {
    case GameSound::move:
      move();
      break;
    case GameSound::capture:
      capture();
      break;
    case GameSound::none:
      break;
  }
}

void SoundService::setMuted(bool muted) {
  if (_muted == muted) return;
  _muted = muted;
  emit mutedChanged(muted);
}

bool SoundService::saveMuted(bool muted) {
  // The flag is applied before the write, so a refused write still mutes this session.
  setMuted(muted);
  return _store.write({{kMutedKey, muted}});
}
