#pragma once
// What voice chat asks of a real-time voice client: a room joined with the service's address and a
// token, the local microphone switched on (which publishes it) and off, the remote participants with
// their audio track subscriptions that can be enabled and disabled, who is speaking, and events.
// VoiceClientRoom is ours, over our voice service; tests may put a scripted room in its place.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Why an asynchronous step of the room failed.
enum class VoiceFailure {
  network,  // the service could not be reached, or the connection dropped while joining
  refused,  // the service refused the token (wrong, expired, game over) or the room is full
  denied,   // the system refused the microphone
  device,   // no microphone, or it could not be opened
};

class VoiceTrackSubscription {
 public:
  virtual ~VoiceTrackSubscription() = default;
  virtual bool isEnabled() const = 0;
  // A disabled subscription is not played; it may still be received.
  virtual void setEnabled(bool enabled) = 0;
};

class VoiceParticipant {
 public:
  virtual ~VoiceParticipant() = default;
  virtual bool isSpeaking() const = 0;
  virtual QList<VoiceTrackSubscription*> audioTracks() const = 0;
};

class VoiceRoom : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void(std::optional<VoiceFailure>)>;
  using QObject::QObject;
  ~VoiceRoom() override = default;

  // `done` runs once, on the UI loop, when the room is joined (no failure) or could not be.
  virtual void connectTo(const QString& url, const QString& token, Done done) = 0;
  // Switching on starts capture and publishes it; `done` runs once when that succeeded or failed.
  virtual void setMicrophoneEnabled(bool enabled, Done done) = 0;
  virtual bool isMicrophoneEnabled() const = 0;
  virtual bool localSpeaking() const = 0;
  // Owned by the room; valid until the next event.
  virtual QList<VoiceParticipant*> remoteParticipants() const = 0;
  // Leaves the room; reports "disconnected" once if it was connected.
  virtual void disconnectFromRoom() = 0;

 signals:
  void disconnected();
  // Every other event: a participant came or went, someone started or stopped speaking, a track changed.
  void event();
};

using VoiceRoomFactory = std::function<std::unique_ptr<VoiceRoom>()>;
