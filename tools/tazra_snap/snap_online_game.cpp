// `online_game`: the game screen in an online game at a chosen moment: mid-game in a three-round series
// with the clock running, the clock in its last seconds, the opponent's connection away, the end of the
// series, the first seconds in a styled room, a gift arriving, the gifts bar open, the question of a gift
// of oud, or the burst of a gift the local player sent; voice chat in any of its looks.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>

#include "move_generator.h"
#include "screens/game/game_controls.h"
#include "screens/game/online_fx/chat_sheet.h"
#include "screens/game/online_fx/flight_layer.h"
#include "screens/game/online_fx/gift_bar.h"
#include "screens/game/online_fx/gift_burst.h"
#include "screens/game/online_fx/oud_gift_dialog.h"
#include "screens/game/online_game_screen.h"
#include "services/app_session.h"
#include "services/notifications_state.h"
#include "services/sound_service.h"
#include "services/voice_service.h"
#include "snap_registry.h"

namespace {

GameState playedPosition(int plies) {
  GameState s = GameState::initial();
  for (int i = 0; i < plies; ++i) {
    const auto moves = MoveGenerator::allLegalMoves(s, s.currentPlayer);
    if (moves.empty()) break;
    MoveGenerator::applyMove(s, moves[(i * 5 + 1) % moves.size()]);
    s.currentPlayer = 3 - s.currentPlayer;
  }
  return s;
}

// A session of its own that never connects: the picture shows no banner of a lost connection.
AppSession& pictureSession() {
  static AppSession* session = new AppSession(
      IdentityService(PreferenceStore::file(QDir::temp().filePath(QStringLiteral("tazra_snap_online.ini")))));
  session->online().setServerHost(QStringLiteral("127.0.0.1:1"));
  return *session;
}

// A voice room that joins at once (or never, to show the connecting look) with an opponent in it; who
// speaks is set by the picture.
class StillTrack : public VoiceTrackSubscription {
 public:
  bool isEnabled() const override { return _enabled; }
  void setEnabled(bool enabled) override { _enabled = enabled; }

 private:
  bool _enabled = true;
};

class StillParticipant : public VoiceParticipant {
 public:
  bool isSpeaking() const override { return speaking; }
  QList<VoiceTrackSubscription*> audioTracks() const override { return {const_cast<StillTrack*>(&_track)}; }
  bool speaking = false;

 private:
  StillTrack _track;
};

class StillRoom : public VoiceRoom {
 public:
  StillRoom(bool answers, bool speaking) : _answers(answers), _speaking(speaking) {
    _opponent.speaking = speaking;
  }
  void connectTo(const QString&, const QString&, Done done) override {
    if (_answers) done(std::nullopt);
  }
  void setMicrophoneEnabled(bool enabled, Done done) override {
    _mic = enabled;
    done(std::nullopt);
  }
  bool isMicrophoneEnabled() const override { return _mic; }
  bool localSpeaking() const override { return _speaking; }
  QList<VoiceParticipant*> remoteParticipants() const override {
    return {const_cast<StillParticipant*>(&_opponent)};
  }
  void disconnectFromRoom() override {}

 private:
  bool _answers;
  bool _speaking;
  bool _mic = false;
  StillParticipant _opponent;
};

SoundService& silentSound() {
  static SoundService service(
      PreferenceStore::file(QDir::temp().filePath(QStringLiteral("tazra_snap_prefs.ini"))),
      QStringLiteral(":/no-sounds"));
  return service;
}

QImage renderOnlineGame(const SnapRequest& req, QString* error) {
  const QString state = req.value(QStringLiteral("state"), QStringLiteral("mid"));
  const QStringList states{QStringLiteral("mid"),  QStringLiteral("red"),   QStringLiteral("away"),
                           QStringLiteral("over"), QStringLiteral("room"),  QStringLiteral("gift"),
                           QStringLiteral("chat"), QStringLiteral("gifts"), QStringLiteral("oud"),
                           QStringLiteral("sent")};
  if (!states.contains(state)) {
    *error = QStringLiteral("--state wants mid, red, away, over, room, gift, chat, gifts, oud or sent");
    return {};
  }
  const QString voice = req.value(QStringLiteral("voice"), QStringLiteral("off"));
  const QStringList voices{QStringLiteral("off"), QStringLiteral("connecting"), QStringLiteral("on"),
                           QStringLiteral("muted"), QStringLiteral("speaking")};
  if (!voices.contains(voice)) {
    *error = QStringLiteral("--voice wants off, connecting, on, muted or speaking");
    return {};
  }
  bool ok = true;
  const int player = req.intValue(QStringLiteral("player"), 1, 1, 2, &ok);
  if (!ok) {
    *error = QStringLiteral("--player wants 1 or 2");
    return {};
  }
  // The recent opponents this records go to a file of the picture's own.
  PreferenceStore::setShared(
      PreferenceStore::file(QDir::temp().filePath(QStringLiteral("tazra_snap_shared.ini"))));
  static NotificationsState inbox;
  GameScreenEnv env;
  env.sound = &silentSound();
  env.notifications = &inbox;
  Identity me;
  me.name = QStringLiteral("سالم");
  me.gender = QStringLiteral("male");
  me.title = QStringLiteral("first_win");
  me.frame = QStringLiteral("frame_gold");
  env.identity = [me] { return std::optional<Identity>(me); };
  env.voiceRooms = [voice] {
    return std::make_unique<StillRoom>(voice != u"connecting", voice == u"speaking");
  };

  GameConfig config(GameMode::online);
  config.yourPlayer = player;
  config.youStart = player == 1;
  config.opponentName = QStringLiteral("بدر الصحراء");
  config.opponentPublicId = QStringLiteral("TZ-B4DR01");
  config.opponentGender = QStringLiteral("female");
  config.opponentTitle = QStringLiteral("wins_50");
  config.opponentFrame = QStringLiteral("frame_tribal");
  config.opponentSkin = QStringLiteral("stick_ebony+dung_golden");
  config.gameId = QStringLiteral("g-snap");
  config.rounds = 3;
  config.secondsPerMove = 20;
  if (state == u"room" || req.has(QStringLiteral("room")))
    config.room = req.value(QStringLiteral("room"), QStringLiteral("room_oasis"));

  auto* screen = new OnlineGameScreen(config, &pictureSession(), env);
  const GameState position = playedPosition(state == u"room" ? 0 : 12);
  const auto deliver = [screen](const QJsonObject& m) { screen->handleMessage(m); };
  deliver({{"type", "round_start"}, {"round", 2}, {"youStart", player == 1}, {"scoreP1", 1}, {"scoreP2", 0}});
  QJsonObject stateMsg{{"type", "state"}, {"board", position.toBoardJson()}, {"currentPlayer", player}};
  stateMsg["secondsLeft"] = state == u"red" ? 4 : 14;
  deliver(stateMsg);
  deliver({{"type", "chat"}, {"from", config.opponentName}, {"text", QStringLiteral("بالتوفيق!")}});
  if (state == u"away") deliver({{"type", "opponent_away"}, {"seconds", 42}});
  if (state == u"over")
    deliver({{"type", "game_over"}, {"winner", player}, {"reason", "win"}, {"scoreP1", 2}, {"scoreP2", 1}});
  if (state == u"red") deliver({{"type", "move_timeout"}, {"player", 3 - player}});
  if (voice != u"off") {
    deliver({{"type", "voice_token"}, {"status", "ok"}, {"url", "wss://snap/voice"}, {"token", "t"}});
    // Muted: both the microphone and the opponent, to show both crossed looks.
    if (voice == u"muted") {
      screen->voice()->toggleMic();
      screen->voice()->toggleRemoteMute();
    }
  }

  screen->setAttribute(Qt::WA_DontShowOnScreen);
  screen->resize(req.size);
  screen->show();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (state == u"gift") {
    // Time held still: a reaction half way along its arc, and a gift that has landed, bursting.
    static qint64 now = 0;
    screen->flightLayer()->setClock([] { return now; });
    screen->giftBurst()->setClock([] { return now; });
    deliver({{"type", "gift_recv"}, {"giftId", "gift_rose"}, {"from", config.opponentName}});
    now = 1150;
    screen->flightLayer()->tick();
    deliver({{"type", "reaction"}, {"emoji", QStringLiteral("🔥")}});
    now += 550;
    screen->flightLayer()->tick();
    screen->giftBurst()->tick();
  }
  if (state == u"gifts" || state == u"oud") {
    screen->giftsTile()->click();
    if (state == u"oud") new OudGiftDialog(42, screen);
    QCoreApplication::processEvents();
  }
  if (state == u"sent") {
    // Our own gift picked from the bar, landed and bursting, the time held still.
    static qint64 now = 0;
    screen->flightLayer()->setClock([] { return now; });
    screen->giftBurst()->setClock([] { return now; });
    pictureSession().profile().handle(
        QJsonObject{{"type", "profile_update"}, {"wallet", QJsonObject{{"baraa", 5000}, {"oud", 50}}}});
    screen->giftsTile()->click();
    for (QAbstractButton* chip : screen->giftBar()->chips())
      if (GiftBar::chipId(chip) == u"gift_crown") chip->click();
    now = 1150;
    screen->flightLayer()->tick();
    now += 700;
    screen->flightLayer()->tick();
    screen->giftBurst()->tick();
  }
  if (state == u"chat") {
    deliver({{"type", "chat"}, {"from", config.opponentName}, {"text", QStringLiteral("حركة جميلة 👏")}});
    screen->chatTile()->click();
    screen->chatSheet()->finishRise();
    QCoreApplication::processEvents();
  }
  return snapWidget(screen, req);
}

const bool onlineGameRegistered = registerSnap(
    {QStringLiteral("online_game"),
     QStringLiteral(
         "  --state mid|red|away|over|room|gift|chat|gifts|oud|sent  the moment shown (default mid)\n"
         "  --player 1|2                        the local player's side (default 1)\n"
         "  --room ID                           a room style\n"
         "  --voice off|connecting|on|muted|speaking  voice chat's look (default off)\n"),
     renderOnlineGame});

}  // namespace
