#pragma once
// A voice room driven by the test: it answers joining and the microphone as scripted (at once, on the
// event loop, or only when told), and lets the test add remote participants, make people speak and drop
// the connection. The rooms a factory made stay reachable (QPointer) after the service lets them go.

#include <QList>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

#include "services/voice/voice_room.h"

class ScriptedTrack : public VoiceTrackSubscription {
 public:
  bool isEnabled() const override { return enabled; }
  void setEnabled(bool on) override { enabled = on; }
  bool enabled = true;
};

class ScriptedParticipant : public VoiceParticipant {
 public:
  explicit ScriptedParticipant(int tracks = 1) {
    for (int i = 0; i < tracks; ++i) this->tracks.push_back(std::make_unique<ScriptedTrack>());
  }
  bool isSpeaking() const override { return speaking; }
  QList<VoiceTrackSubscription*> audioTracks() const override {
    QList<VoiceTrackSubscription*> out;
    for (const auto& t : tracks) out.append(t.get());
    return out;
  }
  bool allEnabled() const {
    for (const auto& t : tracks)
      if (!t->enabled) return false;
    return true;
  }
  bool noneEnabled() const {
    for (const auto& t : tracks)
      if (t->enabled) return false;
    return true;
  }
  bool speaking = false;
  std::vector<std::unique_ptr<ScriptedTrack>> tracks;
};

// How a step answers: `answer` is the failure to report (none: success); `held` keeps the answer until
// the test calls finish…().
struct VoiceScript {
  std::optional<VoiceFailure> connect;
  std::optional<VoiceFailure> microphone;
  bool held = false;
};

class ScriptedRoom : public VoiceRoom {
 public:
  explicit ScriptedRoom(VoiceScript script) : _script(script) {}

  void connectTo(const QString& url, const QString& token, Done done) override {
    this->url = url;
    this->token = token;
    _connectDone = std::move(done);
    if (!_script.held) QTimer::singleShot(0, this, [this] { finishConnect(_script.connect); });
  }
  void setMicrophoneEnabled(bool enabled, Done done) override {
    micCalls.append(enabled);
    if (!enabled) {
      micOn = false;
      QTimer::singleShot(0, this, [done] { done(std::nullopt); });
      return;
    }
    _micDone = std::move(done);
    if (!_script.held) QTimer::singleShot(0, this, [this] { finishMicrophone(_script.microphone); });
  }
  bool isMicrophoneEnabled() const override { return micOn; }
  bool localSpeaking() const override { return speaking; }
  QList<VoiceParticipant*> remoteParticipants() const override {
    QList<VoiceParticipant*> out;
    for (const auto& p : remotes) out.append(p.get());
    return out;
  }
  void disconnectFromRoom() override {
    ++disconnectCalls;
    if (connected) {
      connected = false;
      emit disconnected();
    }
  }

  // The answers of a held script, or a second answer to check it is ignored.
  void finishConnect(std::optional<VoiceFailure> failure) {
    if (!_connectDone) return;
    connected = !failure;
    auto done = std::move(_connectDone);
    _connectDone = nullptr;
    done(failure);
  }
  void finishMicrophone(std::optional<VoiceFailure> failure) {
    if (!_micDone) return;
    micOn = !failure;
    auto done = std::move(_micDone);
    _micDone = nullptr;
    done(failure);
  }
  // Keeps the callbacks so that a test can answer after the service gave the room up.
  bool waitingForConnect() const { return bool(_connectDone); }
  bool waitingForMicrophone() const { return bool(_micDone); }

  ScriptedParticipant* addRemote(int tracks = 1) {
    remotes.push_back(std::make_unique<ScriptedParticipant>(tracks));
    emit event();
    return remotes.back().get();
  }
  void setSpeaking(bool local, bool remote) {
    speaking = local;
    for (auto& p : remotes) p->speaking = remote;
    emit event();
  }
  void drop() {
    connected = false;
    emit disconnected();
  }

  QString url;
  QString token;
  QList<bool> micCalls;
  int disconnectCalls = 0;
  bool connected = false;
  bool micOn = false;
  bool speaking = false;
  std::vector<std::unique_ptr<ScriptedParticipant>> remotes;

 private:
  VoiceScript _script;
  Done _connectDone;
  Done _micDone;
};

// Makes scripted rooms with the current script and remembers them.
struct ScriptedRooms {
  VoiceScript script;
  QList<QPointer<ScriptedRoom>> made;

  VoiceRoomFactory factory() {
    return [this] {
      auto room = std::make_unique<ScriptedRoom>(script);
      made.append(room.get());
      return std::unique_ptr<VoiceRoom>(std::move(room));
    };
  }
  ScriptedRoom* last() const { return made.isEmpty() ? nullptr : made.last().data(); }
};
