#pragma once
// The rooms voice chat uses unless told otherwise: our voice client on the system's default microphone
// and speakers, trusting the build's extra CA and `extraCas` beside the system's certificates.

#include <QList>
#include <QSslCertificate>

#include "services/voice/voice_room.h"

VoiceRoomFactory defaultVoiceRooms(const QList<QSslCertificate>& extraCas = {});
