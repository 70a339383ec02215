#pragma once
// Voice chat for one online game: joins the game's room on the voice service with the address and token
// the game server handed out, switches the microphone, mutes the opponent locally, and tells who is
// speaking. A change notifier: `changed` follows every change of what it reports.

#include <QObject>
#include <QPointer>
#include <memory>

#include "services/voice/voice_room.h"

enum class VoiceState { off, connecting, on, denied, error };

class VoiceService : public QObject {
  Q_OBJECT
 public:
  // `rooms` makes the real-time voice client's rooms; empty: ours, on the system's microphone and speakers.
  explicit VoiceService(VoiceRoomFactory rooms = {}, QObject* parent = nullptr);
  ~VoiceService() override;

  VoiceState state() const { return _state; }
  bool micMuted() const { return _micMuted; }
  bool remoteMuted() const { return _remoteMuted; }
  bool hasRoom() const { return _room != nullptr; }
  bool localSpeaking() const;
  bool remoteSpeaking() const;

  // Asynchronous; ignored while connecting or on.
  void join(const QString& url, const QString& token);
  void leave();
  void toggleMic();
  void toggleRemoteMute();
  // Starts the clean-up without waiting for it and deletes the service later; nothing is notified after.
  void dispose();

 signals:
  void changed();

 private:
  void _applyRemoteMute();
  void _onDisconnected();
  void _cleanUp();
  void _set(VoiceState state);

  VoiceRoomFactory _rooms;
  VoiceState _state = VoiceState::off;
  std::unique_ptr<VoiceRoom> _room;
  QMetaObject::Connection _events;
  QMetaObject::Connection _disconnects;
  bool _micMuted = false;
  bool _remoteMuted = false;
  bool _disposed = false;
  // Bumped by every join and clean-up, so that a late answer of an abandoned room is ignored.
  quint64 _attempt = 0;
};
