#pragma once
// The rooms voice chat uses unless told otherwise: our voice client on the system's default microphone
// and speakers.

#include "services/voice/voice_room.h"

VoiceRoomFactory defaultVoiceRooms();
