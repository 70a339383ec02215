// Voice chat in the online game screen: the microphone tile (a tap joins or mutes, a long press leaves and
// stops the automatic joining), the opponent's tile while voice is on, the automatic join after the first
// frame, the server's answer with the room's address and token, the notices and who is speaking.
#include "game_controls.h"
#include "messenger.h"
#include "models/json_read.h"
#include "online_game_screen.h"
#include "player_bar.h"
#include "services/identity_service.h"
#include "services/online_service.h"
#include "services/voice/default_voice_rooms.h"
#include "services/voice_service.h"

namespace {
constexpr int kVoiceNoticeMs = 2000;

void storeVoiceAuto(bool on) {
  // A store that refuses the write only loses the preference, never the action.
  PreferenceStore::shared().write({{OnlineGameScreen::kVoiceAutoKey, QVariant(on)}});
}
}  // namespace

void OnlineGameScreen::_buildVoiceControls() {
  // Our voice client trusts what the game connection trusts.
  VoiceRoomFactory rooms =
      env().voiceRooms ? env().voiceRooms : defaultVoiceRooms(_online().extraCaCertificates());
  _voice = new VoiceService(std::move(rooms), this);
  connect(_voice, &VoiceService::changed, this, &OnlineGameScreen::_onVoiceChanged);
  _voiceTile = new ControlTile(QStringLiteral("mic_none"), QStringLiteral("صوت"));
  _voiceTile->setObjectName(QStringLiteral("voiceTile"));
  connect(_voiceTile, &ControlTile::clicked, this, &OnlineGameScreen::_tapVoice);
  connect(_voiceTile, &ControlTile::longPressed, this, &OnlineGameScreen::_longPressVoice);
  addControl(_voiceTile);
  _opponentVoiceTile = new ControlTile(QStringLiteral("hearing"), QStringLiteral("الخصم"));
  _opponentVoiceTile->setObjectName(QStringLiteral("opponentVoiceTile"));
  connect(_opponentVoiceTile, &ControlTile::clicked, _voice, &VoiceService::toggleRemoteMute);
  addControl(_opponentVoiceTile);
  _updateVoice();
}

void OnlineGameScreen::_updateVoice() {
  if (!_voice || !_voiceTile) return;
  const VoiceState state = _voice->state();
  const bool on = state == VoiceState::on;
  if (state == VoiceState::connecting) {
    _voiceTile->setIconName(QStringLiteral("more_horiz"));
    _voiceTile->setLabel(QStringLiteral("اتصال…"));
  } else if (on && !_voice->micMuted()) {
    _voiceTile->setIconName(QStringLiteral("mic"));
    _voiceTile->setLabel(QStringLiteral("مايك"));
  } else if (on) {
    _voiceTile->setIconName(QStringLiteral("mic_off"));
    _voiceTile->setLabel(QStringLiteral("مكتوم"));
  } else {
    _voiceTile->setIconName(QStringLiteral("mic_none"));
    _voiceTile->setLabel(QStringLiteral("صوت"));
  }
  _voiceTile->setActive(on && !_voice->micMuted());
  _voiceTile->setLongPressEnabled(on);

  const bool remoteMuted = _voice->remoteMuted();
  _opponentVoiceTile->setIconName(remoteMuted ? QStringLiteral("volume_off") : QStringLiteral("hearing"));
  _opponentVoiceTile->setLabel(remoteMuted ? QStringLiteral("الخصم 🔇") : QStringLiteral("الخصم"));
  _opponentVoiceTile->setActive(!remoteMuted);
  if (_opponentVoiceTile->isHidden() == on) {
    _opponentVoiceTile->setVisible(on);
    relayout();
  }

  // The service reports nobody speaking unless voice is on.
  bottomBar()->setSpeaking(_voice->localSpeaking());
  topBar()->setSpeaking(_voice->remoteSpeaking());
}

void OnlineGameScreen::_onVoiceChanged() {
  if (isClosed()) return;
  _updateVoice();
  if (_voice->state() == VoiceState::error)
    _voiceNotice(QStringLiteral("تعذّر الاتصال الصوتي — حاول مجدداً"));
  else if (_voice->state() == VoiceState::denied)
    _voiceNotice(QStringLiteral("اسمح بالمايكروفون من إعدادات الجهاز لتفعيل الصوت"));
}

void OnlineGameScreen::_voiceNotice(const QString& text) {
  if (_voiceQuiet || !_snack) return;
  _snack->showNotice(text, kVoiceNoticeMs, Qt::AlignHCenter);
}

void OnlineGameScreen::afterFirstFrame() {
  const QVariant automatic = PreferenceStore::shared().value(kVoiceAutoKey);
  // Absent, or unreadable, means yes.
  if (automatic.isValid() && !automatic.toBool()) return;
  if (_voice->state() != VoiceState::off) return;
  _voiceQuiet = true;
  _online().voiceJoin();
}

void OnlineGameScreen::_onVoiceToken(const QJsonObject& m) {
  const QString status = json_read::text(m, QStringLiteral("status"));
  if (status == u"ok") {
    // A token for a game that is over no longer opens its room.
    if (_onlineEnded) return;
    _voice->join(json_read::text(m, QStringLiteral("url")), json_read::text(m, QStringLiteral("token")));
  } else if (status == u"disabled") {
    _voiceNotice(QStringLiteral("الدردشة الصوتية غير متاحة حالياً"));
  } else {
    _voiceNotice(QStringLiteral("الصوت متاح داخل المباراة فقط"));
  }
}

void OnlineGameScreen::_tapVoice() {
  switch (_voice->state()) {
    case VoiceState::connecting:
      return;
    case VoiceState::on:
      _voice->toggleMic();
      return;
    case VoiceState::off:
    case VoiceState::denied:
    case VoiceState::error:
      _voiceQuiet = false;
      storeVoiceAuto(true);
      _online().voiceJoin();
      return;
  }
}

void OnlineGameScreen::_longPressVoice() {
  if (_voice->state() != VoiceState::on) return;
  _voice->leave();
  storeVoiceAuto(false);
}
