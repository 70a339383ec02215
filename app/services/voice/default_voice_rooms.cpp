/*
 * Returns a factory whose every call builds a new voice client room on fresh default-device
 * capture and playback, trusting `extraCas`.
 */
#include "services/voice/default_voice_rooms.h"

#include "services/voice/device_audio.h"
#include "services/voice/voice_client_room.h"

VoiceRoomFactory defaultVoiceRooms(const QList<QSslCertificate>& extraCas) {
  return [extraCas] {
    auto room = std::make_unique<VoiceClientRoom>(std::make_unique<DeviceCapture>(),
                                                  std::make_unique<DevicePlayback>());
    room->addCaCertificates(extraCas);
    return room;
  };
}
