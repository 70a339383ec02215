/*
 * Tests VoiceService's state machine against scripted rooms instead of a network. Each test builds
 * the service over a ScriptedRooms factory, then drives join, leave, the toggles and dispose. With
 * `script.held` set, the test answers the connect and microphone steps itself through
 * finishConnect and finishMicrophone. Otherwise it waits with QTRY for the script's own answers.
 * Heard records the state at every `changed` signal, so tests check the exact order of
 * notifications as well as the end state. Rooms the service lets go are deleted later, so
 * flushDeletes must run before a test checks that a room is gone.
 */
#include <QtTest>

#include "scripted_voice_room.h"
#include "services/voice_service.h"

// Registered so the failures can be QTest data columns; an empty optional means that step
// succeeds.
Q_DECLARE_METATYPE(std::optional<VoiceFailure>)

namespace {

// The state at every notification of a service.
struct Heard {
  // The service is the connection's context, so the lambda is disconnected once the service is
  // destroyed.
  explicit Heard(VoiceService& service) {
    QObject::connect(&service, &VoiceService::changed, &service,
                     [this, &service] { states << service.state(); });
  }
  // One entry per `changed` emission, in order, holding service.state() as read at that moment.
  QList<VoiceState> states;
};

// Delivers the DeferredDelete events posted for every object, so anything passed to deleteLater is
// destroyed and QPointers to it read null.
void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class TstVoiceService : public QObject {
  Q_OBJECT

  // Joins with an answering script and waits until the service is on.
  static void joinOn(VoiceService& service) {
    // Only joinOutcomes checks the URL and token; most other tests pass empty ones.
    service.join(QStringLiteral("wss://voice.test/voice"), QStringLiteral("tok"));
    // QTRY polls the event loop, so this only returns on time with a script that answers without
    // being held.
    QTRY_COMPARE(service.state(), VoiceState::on);
  }

 private slots:
  // A row gives the connect failure (or none), the microphone failure (or none) and the final
  // state. Only a denied microphone ends in `denied`; every other failure ends in `error`.
  void joinOutcomes_data() {
    QTest::addColumn<std::optional<VoiceFailure>>("connect");
    QTest::addColumn<std::optional<VoiceFailure>>("microphone");
    QTest::addColumn<VoiceState>("ends");
    using F = std::optional<VoiceFailure>;
    QTest::newRow("joined") << F() << F() << VoiceState::on;
    QTest::newRow("unreachable") << F(VoiceFailure::network) << F() << VoiceState::error;
    QTest::newRow("token refused") << F(VoiceFailure::refused) << F() << VoiceState::error;
    QTest::newRow("microphone refused") << F() << F(VoiceFailure::denied) << VoiceState::denied;
    QTest::newRow("no microphone") << F() << F(VoiceFailure::device) << VoiceState::error;
  }
  void joinOutcomes() {
    QFETCH(std::optional<VoiceFailure>, connect);
    QFETCH(std::optional<VoiceFailure>, microphone);
    QFETCH(VoiceState, ends);
    ScriptedRooms rooms;
    rooms.script.held = true;
    VoiceService service(rooms.factory());
    Heard heard(service);

    service.join(QStringLiteral("wss://voice.test/voice"), QStringLiteral("tok"));
    // The state is `connecting` synchronously, before any answer arrives.
    QCOMPARE(service.state(), VoiceState::connecting);
    QCOMPARE(rooms.made.size(), 1);
    ScriptedRoom* room = rooms.last();
    room->finishConnect(connect);
    // Called on every row, even after a connect failure; the expected notifications show that it
    // then changes nothing.
    room->finishMicrophone(microphone);
    QCOMPARE(service.state(), ends);
    // Exactly two notifications: no separate one after a connect answer alone.
    QCOMPARE(heard.states, (QList<VoiceState>{VoiceState::connecting, ends}));
    QCOMPARE(room->url, QStringLiteral("wss://voice.test/voice"));
    QCOMPARE(room->token, QStringLiteral("tok"));
    const bool joined = ends == VoiceState::on;
    // The microphone is only asked for once the room is joined.
    QCOMPARE(room->micCalls, connect ? QList<bool>{} : QList<bool>{true});
    QCOMPARE(service.hasRoom(), joined);
    // A failed join disconnects its room once; a successful one leaves it connected.
    QCOMPARE(room->disconnectCalls, joined ? 0 : 1);
    QVERIFY(!service.micMuted());
    QVERIFY(!service.remoteMuted());
    flushDeletes();
    QCOMPARE(rooms.last() != nullptr, joined);  // a failed room is disposed of
  }

  void noRoomIsAnError() {
    // A factory that yields no room: join still notifies `connecting`, then `error` at once,
    // without waiting on the event loop.
    VoiceService service([] { return std::unique_ptr<VoiceRoom>(); });
    Heard heard(service);
    service.join({}, {});
    QCOMPARE(heard.states, (QList<VoiceState>{VoiceState::connecting, VoiceState::error}));
  }

  // Our own client, with nothing listening at the address: an error, and the room is let go.
  void defaultClientFailsCleanly() {
    VoiceService service;
    service.join(QStringLiteral("wss://127.0.0.1:1/voice"), QStringLiteral("tok"));
    // The refusal comes from the socket asynchronously, hence QTRY.
    QTRY_COMPARE(service.state(), VoiceState::error);
    QVERIFY(!service.hasRoom());
  }

  // Joins while connecting or on neither make a room nor notify; the kept token "a" shows the
  // first join's room stayed.
  void joinIgnoredWhileConnectingOrOn() {
    ScriptedRooms rooms;
    rooms.script.held = true;
    VoiceService service(rooms.factory());
    Heard heard(service);
    service.join({}, QStringLiteral("a"));
    service.join({}, QStringLiteral("b"));
    QCOMPARE(rooms.made.size(), 1);
    rooms.last()->finishConnect(std::nullopt);
    // Ignored too: between the connect answer and the microphone answer the service still counts
    // as busy.
    service.join({}, QStringLiteral("c"));
    rooms.last()->finishMicrophone(std::nullopt);
    QCOMPARE(service.state(), VoiceState::on);
    service.join({}, QStringLiteral("d"));
    QCOMPARE(rooms.made.size(), 1);
    QCOMPARE(rooms.last()->token, QStringLiteral("a"));
    QCOMPARE(heard.states, (QList<VoiceState>{VoiceState::connecting, VoiceState::on}));
  }

  // A failure may be retried: the next join opens a fresh room.
  void retryAfterError() {
    ScriptedRooms rooms;
    // Without `held`, every room fails its connect by itself.
    rooms.script.connect = VoiceFailure::network;
    VoiceService service(rooms.factory());
    service.join({}, {});
    QTRY_COMPARE(service.state(), VoiceState::error);
    // The next room now succeeds; a second entry in `made` shows the failed room was not reused.
    rooms.script.connect.reset();
    joinOn(service);
    QCOMPARE(rooms.made.size(), 2);
  }

  void disconnection() {
    ScriptedRooms rooms;
    VoiceService service(rooms.factory());
    joinOn(service);
    Heard heard(service);
    QPointer<ScriptedRoom> room = rooms.last();
    // The room disconnects from its own side, not through the service.
    room->drop();
    QCOMPARE(heard.states, QList<VoiceState>{VoiceState::off});
    // The room is not cleaned up by the drop itself, only by leaving (or the next join).
    QVERIFY(service.hasRoom());
    QCOMPARE(room->disconnectCalls, 0);
    service.leave();
    // Leaving after a drop still notifies `off`, because a room was still held.
    QCOMPARE(heard.states, (QList<VoiceState>{VoiceState::off, VoiceState::off}));
    QVERIFY(!service.hasRoom());
    QCOMPARE(room->disconnectCalls, 1);
  }

  void disconnectionWhileConnecting() {
    ScriptedRooms rooms;
    rooms.script.held = true;
    VoiceService service(rooms.factory());
    service.join({}, {});
    ScriptedRoom* room = rooms.last();
    // A drop while connecting ends in `off`, not `error`.
    room->drop();
    QCOMPARE(service.state(), VoiceState::off);
    // The dropped attempt's late answer changes nothing; a new join replaces the room.
    room->finishConnect(std::nullopt);
    QCOMPARE(service.state(), VoiceState::off);
    QVERIFY(room->micCalls.isEmpty());
    service.join({}, {});
    QCOMPARE(rooms.made.size(), 2);
    // The new join disconnects the dropped room once before replacing it.
    QCOMPARE(room->disconnectCalls, 1);
  }

  void staleAnswerOfAnAbandonedRoom() {
    ScriptedRooms rooms;
    rooms.script.held = true;
    VoiceService service(rooms.factory());
    service.join({}, {});
    ScriptedRoom* first = rooms.last();
    service.leave();
    service.join({}, {});
    ScriptedRoom* second = rooms.last();
    QVERIFY(first != second);
    first->finishConnect(std::nullopt);
    // The abandoned room's success is ignored, and it is never asked for the microphone; only the
    // current room's answers move the state.
    QCOMPARE(service.state(), VoiceState::connecting);
    QVERIFY(first->micCalls.isEmpty());
    second->finishConnect(VoiceFailure::refused);
    QCOMPARE(service.state(), VoiceState::error);
  }

  // With nothing held and the state already `off`, leave is silent. After an error it notifies
  // `off` once, though the failed room was already disposed.
  void leaveNotifiesOnlyWhenThereWasSomething() {
    ScriptedRooms rooms;
    rooms.script.connect = VoiceFailure::network;
    VoiceService service(rooms.factory());
    Heard heard(service);
    service.leave();
    QVERIFY(heard.states.isEmpty());
    service.join({}, {});
    QTRY_COMPARE(service.state(), VoiceState::error);
    heard.states.clear();
    service.leave();  // no room, but not off
    QCOMPARE(heard.states, QList<VoiceState>{VoiceState::off});
    service.leave();
    QCOMPARE(heard.states.size(), 1);
  }

  void togglesOnlyWhileOn() {
    ScriptedRooms rooms;
    rooms.script.held = true;
    VoiceService service(rooms.factory());
    Heard heard(service);
    // Toggles before a join and while connecting change neither flag and notify nothing.
    service.toggleMic();
    service.toggleRemoteMute();
    service.join({}, {});
    service.toggleMic();
    service.toggleRemoteMute();
    QVERIFY(!service.micMuted());
    QVERIFY(!service.remoteMuted());
    QCOMPARE(heard.states, QList<VoiceState>{VoiceState::connecting});
    ScriptedRoom* room = rooms.last();
    room->finishConnect(std::nullopt);
    room->finishMicrophone(std::nullopt);
    heard.states.clear();
    // Each toggle passes the microphone's new enabled flag to the room, appended to `micCalls`
    // after the join's `true`.
    service.toggleMic();
    QVERIFY(service.micMuted());
    QCOMPARE(room->micCalls, (QList<bool>{true, false}));
    QVERIFY(!room->isMicrophoneEnabled());
    service.toggleMic();
    QVERIFY(!service.micMuted());
    QCOMPARE(room->micCalls, (QList<bool>{true, false, true}));
    // One notification per toggle.
    QCOMPARE(heard.states.size(), 2);
  }

  // Remote mute covers participants present at the toggle and those that arrive while muted;
  // unmuting re-enables all of them, and later arrivals come in enabled.
  void remoteMuteReachesEveryTrackAndLateArrivals() {
    ScriptedRooms rooms;
    VoiceService service(rooms.factory());
    joinOn(service);
    ScriptedRoom* room = rooms.last();
    ScriptedParticipant* opponent = room->addRemote(2);
    service.toggleRemoteMute();
    QVERIFY(service.remoteMuted());
    QVERIFY(opponent->noneEnabled());
    // The opponent reconnects (a new participant) while muted: muted too.
    ScriptedParticipant* again = room->addRemote(1);
    QVERIFY(again->noneEnabled());
    service.toggleRemoteMute();
    QVERIFY(opponent->allEnabled());
    QVERIFY(again->allEnabled());
    ScriptedParticipant* third = room->addRemote(1);
    QVERIFY(third->allEnabled());
  }

  void rejoinStartsAudibleWithMicOn() {
    ScriptedRooms rooms;
    VoiceService service(rooms.factory());
    joinOn(service);
    rooms.last()->addRemote();
    service.toggleRemoteMute();
    service.toggleMic();
    // Leaving resets both mutes, so the next room opens with the microphone enabled and remote
    // tracks audible.
    service.leave();
    QVERIFY(!service.micMuted());
    QVERIFY(!service.remoteMuted());
    joinOn(service);
    ScriptedRoom* room = rooms.last();
    QVERIFY(!service.micMuted());
    QVERIFY(!service.remoteMuted());
    QVERIFY(room->isMicrophoneEnabled());
    QVERIFY(room->addRemote()->allEnabled());
  }

  // Speaking flags reported by the room are hidden until the service is on; set while connecting,
  // they show once it is.
  void speakingOnlyWhileOn() {
    ScriptedRooms rooms;
    rooms.script.held = true;
    VoiceService service(rooms.factory());
    Heard heard(service);
    service.join({}, {});
    ScriptedRoom* room = rooms.last();
    room->addRemote();
    room->setSpeaking(true, true);
    QVERIFY(!service.localSpeaking());
    QVERIFY(!service.remoteSpeaking());
    room->finishConnect(std::nullopt);
    room->finishMicrophone(std::nullopt);
    QVERIFY(service.localSpeaking());
    QVERIFY(service.remoteSpeaking());
    heard.states.clear();
    room->setSpeaking(false, true);  // every event is heard, so the indicators are redrawn
    QCOMPARE(heard.states.size(), 1);
    QVERIFY(!service.localSpeaking());
    QVERIFY(service.remoteSpeaking());
    room->drop();
    // A drop clears remote speaking as well.
    QVERIFY(!service.remoteSpeaking());
  }

  // Dispose disconnects the room at once and then falls silent: later answers, room events, leave
  // and join neither notify nor make a room.
  void disposeCleansUpAndFallsSilent() {
    ScriptedRooms rooms;
    rooms.script.held = true;
    QPointer<VoiceService> service = new VoiceService(rooms.factory());
    Heard heard(*service);
    service->join({}, {});
    QPointer<ScriptedRoom> room = rooms.last();
    heard.states.clear();
    service->dispose();
    QCOMPARE(room->disconnectCalls, 1);
    room->finishConnect(std::nullopt);
    emit room->event();
    service->leave();
    service->join({}, {});
    QVERIFY(heard.states.isEmpty());
    QCOMPARE(rooms.made.size(), 1);
    QVERIFY(service);  // deleted later, not under the caller
    flushDeletes();
    QVERIFY(!service);
    // The room is destroyed by the same flush of deferred deletes.
    QVERIFY(!room);
  }
};

QTEST_MAIN(TstVoiceService)
#include "tst_voice_service.moc"
