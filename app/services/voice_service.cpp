#include "services/voice_service.h"

#include "services/voice/default_voice_rooms.h"

VoiceService::VoiceService(VoiceRoomFactory rooms, QObject* parent)
    : QObject(parent), _rooms(rooms ? std::move(rooms) : defaultVoiceRooms()) {}

VoiceService::~VoiceService() {
  _cleanUp();
}

bool VoiceService::localSpeaking() const {
  return _state == VoiceState::on && _room && _room->localSpeaking();
}

bool VoiceService::remoteSpeaking() const {
  if (_state != VoiceState::on || !_room) return false;
  for (const VoiceParticipant* participant : _room->remoteParticipants()) {
    if (participant && participant->isSpeaking()) return true;
  }
  return false;
}

void VoiceService::join(const QString& url, const QString& token) {
  if (_disposed || _state == VoiceState::connecting || _state == VoiceState::on) return;
  // A room that dropped earlier is still held: it goes before the new one comes.
  _cleanUp();
  _set(VoiceState::connecting);
  // A listener may have left or disposed of the service on hearing of it.
  if (_disposed || _state != VoiceState::connecting) return;

  const quint64 attempt = ++_attempt;
  QPointer<VoiceService> self(this);
  // Steps after the first run later, from the room: only the attempt still in progress counts.
  auto current = [self, attempt] {
    return self && !self->_disposed && self->_attempt == attempt && self->_state == VoiceState::connecting;
  };
  auto fail = [self](VoiceFailure why) {
    self->_cleanUp();
    self->_set(why == VoiceFailure::denied ? VoiceState::denied : VoiceState::error);
  };

  _room = _rooms ? _rooms() : nullptr;
  if (!_room) {
    fail(VoiceFailure::device);
    return;
  }
  _disconnects = connect(_room.get(), &VoiceRoom::disconnected, this, &VoiceService::_onDisconnected);
  _events = connect(_room.get(), &VoiceRoom::event, this, [this] {
    // Someone who arrives while the opponent is muted starts muted too.
    if (_remoteMuted) _applyRemoteMute();
    if (!_disposed) emit changed();
  });

  _room->connectTo(url, token, [self, current, fail](std::optional<VoiceFailure> failure) {
    if (!current()) return;
    if (failure) {
      fail(*failure);
      return;
    }
    self->_room->setMicrophoneEnabled(true, [self, current, fail](std::optional<VoiceFailure> failure) {
      if (!current()) return;
      if (failure) {
        fail(*failure);
        return;
      }
      self->_micMuted = false;
      self->_remoteMuted = false;
      self->_set(VoiceState::on);
    });
  });
}

void VoiceService::leave() {
  if (_disposed || (!_room && _state == VoiceState::off)) return;
  _cleanUp();
  _micMuted = false;
  _remoteMuted = false;
  _state = VoiceState::off;
  emit changed();
}

void VoiceService::toggleMic() {
  if (_disposed || _state != VoiceState::on || !_room) return;
  _micMuted = !_micMuted;
  // Switching back on can fail (the device went away); the button still shows what the player chose.
  _room->setMicrophoneEnabled(!_micMuted, [](std::optional<VoiceFailure>) {});
  emit changed();
}

void VoiceService::toggleRemoteMute() {
  if (_disposed || _state != VoiceState::on || !_room) return;
  _remoteMuted = !_remoteMuted;
  _applyRemoteMute();
  emit changed();
}

void VoiceService::dispose() {
  if (_disposed) return;
  _disposed = true;
  _cleanUp();
  setParent(nullptr);
  deleteLater();
}

void VoiceService::_applyRemoteMute() {
  if (!_room) return;
  for (VoiceParticipant* participant : _room->remoteParticipants()) {
    if (!participant) continue;
    for (VoiceTrackSubscription* track : participant->audioTracks()) {
      if (track && track->isEnabled() == _remoteMuted) track->setEnabled(!_remoteMuted);
    }
  }
}

void VoiceService::_onDisconnected() {
  if (_disposed || (_state != VoiceState::on && _state != VoiceState::connecting)) return;
  _set(VoiceState::off);
}

void VoiceService::_cleanUp() {
  ++_attempt;
  if (_events) disconnect(_events);
  if (_disconnects) disconnect(_disconnects);
  _events = {};
  _disconnects = {};
  if (std::unique_ptr<VoiceRoom> room = std::move(_room)) {
    room->disconnectFromRoom();
    // The room may be in the middle of one of its own calls: it goes once that has returned.
    room.release()->deleteLater();
  }
}

void VoiceService::_set(VoiceState state) {
  _state = state;
  if (!_disposed) emit changed();
}
