// Voice chat in the online game screen. With scripted rooms (no server): every look of the microphone and
// opponent tiles, the notices when the player asked and their silence after an automatic join, the long
// press that leaves and stops the automatic joining, leaving at the end of the game, the speaking marks
// and the room let go with the screen. Against the real server, which has no voice service here: a fresh
// install joins by itself after the first frame and says nothing about the refusal, a tap asks again and
// does report it, and a screen opened after "voice_auto" was switched off does not ask at all.
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include "messenger.h"
#include "online_test_support.h"
#include "screens/game/game_controls.h"
#include "screens/game/online_game_screen.h"
#include "screens/game/player_bar.h"
#include "scripted_voice_room.h"
#include "services/app_session.h"
#include "services/sound_service.h"
#include "services/voice_service.h"

using namespace online_test;

namespace {

QJsonObject json(const QString& text) {
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

const QString kOk =
    QString::fromLatin1(R"({"type":"voice_token","status":"ok","url":"wss://v.test/voice","token":"T1"})");

// What a control tile shows.
struct Look {
  QString icon;
  QString label;
  bool active = false;
  bool operator==(const Look&) const = default;
};
Look lookOf(const ControlTile* t) {
  return {t->iconName(), t->label(), t->isActive()};
}
char* toString(const Look& l) {
  return QTest::toString(QStringLiteral("%1 %2 %3").arg(l.icon, l.label).arg(l.active));
}

// The voice_token answers a session got.
QList<QJsonObject> voiceTokens(const QSignalSpy& spy) {
  QList<QJsonObject> out;
  for (const QList<QVariant>& args : spy)
    if (args.first().toJsonObject().value("type") == "voice_token") out << args.first().toJsonObject();
  return out;
}

}  // namespace

Q_DECLARE_METATYPE(Look)

class TstOnlineVoice : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  std::unique_ptr<SoundService> _sound;
  std::unique_ptr<AppSession> _offline;
  ScriptedRooms _rooms;
  std::unique_ptr<OnlineGameScreen> _screen;
  int _stores = 0;

  static GameConfig config() {
    GameConfig c(GameMode::online);
    c.yourPlayer = 1;
    c.youStart = true;
    c.opponentName = QStringLiteral("بدر");
    c.opponentPublicId = QStringLiteral("TZ-OPP001");
    c.gameId = QStringLiteral("g1");
    return c;
  }

  // A screen on a session that never connects (what it sends is dropped), after its first frame.
  OnlineGameScreen* open() {
    _screen.reset();
    GameScreenEnv env;
    env.sound = _sound.get();
    env.voiceRooms = _rooms.factory();
    _screen = std::make_unique<OnlineGameScreen>(config(), _offline.get(), env);
    _screen->resize(420, 820);
    _screen->show();
    if (!QTest::qWaitForWindowExposed(_screen.get())) return nullptr;
    QCoreApplication::processEvents();
    return _screen.get();
  }

  // Points the shared store at a new file: a fresh install, or one where "voice_auto" is `automatic`.
  void freshStore(std::optional<bool> automatic = std::nullopt) {
    const PreferenceStore store =
        PreferenceStore::file(_dir.filePath(QString("shared%1.ini").arg(++_stores)));
    if (automatic) store.write({{OnlineGameScreen::kVoiceAutoKey, QVariant(*automatic)}});
    PreferenceStore::setShared(store);
  }

  static QVariant storedAuto() { return PreferenceStore::shared().value(OnlineGameScreen::kVoiceAutoKey); }

  // Voice on in the screen, through the server's answer and a room that joins.
  ScriptedRoom* voiceOn(OnlineGameScreen* s) {
    s->handleMessage(json(kOk));
    ScriptedRoom* room = _rooms.last();
    if (!room) return nullptr;
    room->finishConnect(std::nullopt);
    room->finishMicrophone(std::nullopt);
    return s->voice()->state() == VoiceState::on ? room : nullptr;
  }

 private slots:
  void initTestCase() {
    freshStore();
    _sound = std::make_unique<SoundService>(PreferenceStore::file(_dir.filePath("sound.ini")),
                                            QStringLiteral(":/no-sounds"));
    _offline = std::make_unique<AppSession>(IdentityService(PreferenceStore::file(_dir.filePath("me.ini"))));
    _offline->online().setServerHost(QStringLiteral("127.0.0.1:1"));
  }

  void init() {
    freshStore();
    _rooms.script = {};
    _rooms.script.held = true;
    _rooms.made.clear();
  }
  void cleanup() { _screen.reset(); }

  void everyLookOfTheControls() {
    freshStore(false);
    auto* s = open();
    const Look idle{"mic_none", "صوت", false};
    QCOMPARE(lookOf(s->voiceTile()), idle);
    QVERIFY(!s->opponentVoiceTile()->isVisibleTo(s));

    s->handleMessage(json(kOk));
    ScriptedRoom* room = _rooms.last();
    QVERIFY(room);
    QCOMPARE(room->url, QStringLiteral("wss://v.test/voice"));
    QCOMPARE(room->token, QStringLiteral("T1"));
    QCOMPARE(lookOf(s->voiceTile()), (Look{"more_horiz", "اتصال…", false}));
    QVERIFY(!s->opponentVoiceTile()->isVisibleTo(s));
    // Taps and a second answer while connecting open no other room.
    s->voiceTile()->click();
    s->handleMessage(json(kOk));
    QCOMPARE(_rooms.made.size(), 1);

    room->finishConnect(std::nullopt);
    room->finishMicrophone(std::nullopt);
    QCOMPARE(lookOf(s->voiceTile()), (Look{"mic", "مايك", true}));
    QVERIFY(s->opponentVoiceTile()->isVisibleTo(s));
    QCOMPARE(lookOf(s->opponentVoiceTile()), (Look{"hearing", "الخصم", true}));
    // The opponent's tile takes its place in the row, after the microphone.
    QVERIFY(s->opponentVoiceTile()->geometry().right() < s->voiceTile()->geometry().left());

    s->voiceTile()->click();
    QVERIFY(s->voice()->micMuted());
    QCOMPARE(lookOf(s->voiceTile()), (Look{"mic_off", "مكتوم", false}));
    s->voiceTile()->click();
    QCOMPARE(lookOf(s->voiceTile()), (Look{"mic", "مايك", true}));

    ScriptedParticipant* opponent = room->addRemote();
    s->opponentVoiceTile()->click();
    QCOMPARE(lookOf(s->opponentVoiceTile()), (Look{"volume_off", "الخصم 🔇", false}));
    QVERIFY(opponent->noneEnabled());
    s->opponentVoiceTile()->click();
    QCOMPARE(lookOf(s->opponentVoiceTile()), (Look{"hearing", "الخصم", true}));

    room->drop();
    QCOMPARE(lookOf(s->voiceTile()), idle);
    QVERIFY(!s->opponentVoiceTile()->isVisibleTo(s));
  }

  void failedStatesLookIdle_data() {
    QTest::addColumn<VoiceFailure>("failure");
    QTest::newRow("error") << VoiceFailure::network;
    QTest::newRow("denied") << VoiceFailure::denied;
  }
  void failedStatesLookIdle() {
    QFETCH(VoiceFailure, failure);
    auto* s = open();
    s->handleMessage(json(kOk));
    _rooms.last()->finishConnect(std::nullopt);
    _rooms.last()->finishMicrophone(failure);
    QVERIFY(s->voice()->state() != VoiceState::on);
    QCOMPARE(lookOf(s->voiceTile()), (Look{"mic_none", "صوت", false}));
    QVERIFY(!s->opponentVoiceTile()->isVisibleTo(s));
  }

  void tokenWithoutAddress() {
    auto* s = open();
    s->handleMessage(json(R"({"type":"voice_token","status":"ok"})"));
    QVERIFY(_rooms.last());
    QCOMPARE(_rooms.last()->url, QString());
    QCOMPARE(_rooms.last()->token, QString());
    QCOMPARE(s->voice()->state(), VoiceState::connecting);
  }

  void notices_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<std::optional<VoiceFailure>>("failure");
    QTest::addColumn<QString>("notice");
    using F = std::optional<VoiceFailure>;
    QTest::newRow("disabled") << R"({"type":"voice_token","status":"disabled"})" << F()
                              << "الدردشة الصوتية غير متاحة حالياً";
    QTest::newRow("outside a game") << R"({"type":"voice_token","status":"not_in_game"})" << F()
                                    << "الصوت متاح داخل المباراة فقط";
    QTest::newRow("unknown status") << R"({"type":"voice_token"})" << F() << "الصوت متاح داخل المباراة فقط";
    QTest::newRow("cannot join") << kOk << F(VoiceFailure::refused) << "تعذّر الاتصال الصوتي — حاول مجدداً";
    QTest::newRow("microphone refused")
        << kOk << F(VoiceFailure::denied) << "اسمح بالمايكروفون من إعدادات الجهاز لتفعيل الصوت";
  }
  // After a tap the player hears why voice did not come; after an automatic join, nothing.
  void notices() {
    QFETCH(QString, answer);
    QFETCH(std::optional<VoiceFailure>, failure);
    QFETCH(QString, notice);
    for (const bool automatic : {false, true}) {
      freshStore(automatic);
      auto* s = open();
      QCOMPARE(s->voiceQuiet(), automatic);
      if (!automatic) s->voiceTile()->click();
      s->snack()->showNotice(QStringLiteral("قبل"), 5000, Qt::AlignRight);
      const VoiceState before = s->voice()->state();
      s->handleMessage(json(answer));
      if (failure)
        _rooms.last()->finishConnect(failure);
      else
        QCOMPARE(s->voice()->state(), before);  // a refusal by the server changes nothing else
      QCOMPARE(s->snack()->currentText(), automatic ? QStringLiteral("قبل") : notice);
      if (!automatic) QCOMPARE(s->snack()->currentAlignment(), Qt::AlignHCenter);
    }
  }

  void longPressLeavesAndStopsAutomaticJoining() {
    auto* s = open();
    QVERIFY(s->voiceQuiet());  // joined by itself: absent means yes
    ScriptedRoom* room = voiceOn(s);
    QVERIFY(room);
    QTest::mousePress(s->voiceTile(), Qt::LeftButton);
    QTRY_COMPARE(s->voice()->state(), VoiceState::off);
    QTest::mouseRelease(s->voiceTile(), Qt::LeftButton);
    QCOMPARE(room->disconnectCalls, 1);
    QCOMPARE(storedAuto(), QVariant(false));
    // The release after the long press was no tap: nothing asked, nothing stored.
    QVERIFY(s->voiceQuiet());
    QCOMPARE(lookOf(s->voiceTile()), (Look{"mic_none", "صوت", false}));

    s = open();
    QVERIFY(!s->voiceQuiet());
    s->voiceTile()->click();
    QCOMPARE(storedAuto(), QVariant(true));
    s = open();
    QVERIFY(s->voiceQuiet());
  }

  // A long press means nothing unless voice is on.
  void longPressWhileOffIsATap() {
    freshStore(false);
    auto* s = open();
    QTest::mousePress(s->voiceTile(), Qt::LeftButton);
    QTest::qWait(ControlTile::kLongPressMs + 200);
    QTest::mouseRelease(s->voiceTile(), Qt::LeftButton);
    QCOMPARE(storedAuto(), QVariant(true));
  }

  void leavesAtTheEnd_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("result") << R"({"type":"game_over","winner":2,"reason":"win"})";
    QTest::newRow("opponent left") << R"({"type":"opponent_left"})";
  }
  void leavesAtTheEnd() {
    QFETCH(QString, ending);
    auto* s = open();
    ScriptedRoom* room = voiceOn(s);
    QVERIFY(room);
    s->voiceTile()->click();
    s->handleMessage(json(ending));
    QVERIFY(s->onlineEnded());
    QCOMPARE(s->voice()->state(), VoiceState::off);
    QVERIFY(!s->voice()->hasRoom());
    QCOMPARE(room->disconnectCalls, 1);
    QCOMPARE(lookOf(s->voiceTile()), (Look{"mic_none", "صوت", false}));
    // A token that comes after the end opens nothing.
    s->handleMessage(json(kOk));
    QCOMPARE(_rooms.made.size(), 1);
  }

  void speakingMarksFollowTheRoom() {
    auto* s = open();
    ScriptedRoom* room = voiceOn(s);
    QVERIFY(room);
    room->addRemote();
    room->setSpeaking(true, false);
    QVERIFY(s->bottomBar()->isSpeaking());
    QVERIFY(!s->topBar()->isSpeaking());
    room->setSpeaking(false, true);
    QVERIFY(!s->bottomBar()->isSpeaking());
    QVERIFY(s->topBar()->isSpeaking());
    room->setSpeaking(true, true);
    room->drop();
    QVERIFY(!s->bottomBar()->isSpeaking());
    QVERIFY(!s->topBar()->isSpeaking());
  }

  void closingLetsTheRoomGo() {
    auto* s = open();
    QPointer<ScriptedRoom> room = voiceOn(s);
    QVERIFY(room);
    QPointer<VoiceService> voice = s->voice();
    _screen.reset();
    QCOMPARE(room->disconnectCalls, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!voice);
    QVERIFY(!room);
  }

  // The real server, without a voice service, answers "disabled".
  void againstTheServer() {
    TlsFixture tls;
    QVERIFY2(tls.make(), "openssl could not make the test certificate");
    RealServer server(tls);
    QVERIFY2(server.start(), qPrintable(server.error()));
    auto session = [&] {
      auto s = std::make_unique<AppSession>(
          IdentityService(PreferenceStore::file(_dir.filePath(QString("p%1.ini").arg(++_stores)))));
      s->online().setServerHost(server.host());
      s->online().addCaCertificates({tls.cert});
      bool done = false;
      s->start([&] { done = true; });
      return QTest::qWaitFor([&] { return done && s->online().isConnected(); }, 10000) ? std::move(s)
                                                                                       : nullptr;
    };
    auto one = session(), two = session();
    QVERIFY(one && two);
    std::optional<QJsonObject> foundOne, foundTwo;
    for (auto [s, found] : {std::pair{one.get(), &foundOne}, std::pair{two.get(), &foundTwo}})
      connect(&s->online(), &OnlineService::messages, s, [found](const QJsonObject& m) {
        if (m.value("type") == "match_found" && !*found) *found = m;
      });
    QSignalSpy heardOne(&one->online(), &OnlineService::messages);
    QSignalSpy heardTwo(&two->online(), &OnlineService::messages);
    one->online().queueRandom();
    QTest::qWait(100);
    two->online().queueRandom();
    QTRY_VERIFY_WITH_TIMEOUT(foundOne && foundTwo, 10000);
    auto screenOf = [&](AppSession* s, const QJsonObject& found) {
      GameScreenEnv env;
      env.sound = _sound.get();
      auto screen =
          std::make_unique<OnlineGameScreen>(*GameConfig::fromMatchFound(found, &s->online()), s, env);
      screen->resize(420, 820);
      screen->show();
      return screen;
    };

    // A fresh install: voice is asked for by itself, and its refusal is not reported.
    auto first = screenOf(one.get(), *foundOne);
    QSignalSpy noticesOne(first->snack(), &Messenger::noticeShown);
    QTRY_COMPARE_WITH_TIMEOUT(voiceTokens(heardOne).size(), 1, 10000);
    QCOMPARE(voiceTokens(heardOne).first().value("status").toString(), QStringLiteral("disabled"));
    QVERIFY(first->voiceQuiet());
    QVERIFY(noticesOne.isEmpty());
    QCOMPARE(first->voice()->state(), VoiceState::off);

    // A tap asks again, and this time the answer is told.
    first->voiceTile()->click();
    QTRY_COMPARE_WITH_TIMEOUT(voiceTokens(heardOne).size(), 2, 10000);
    QCOMPARE(noticesOne.size(), 1);
    QCOMPARE(first->snack()->currentText(), QStringLiteral("الدردشة الصوتية غير متاحة حالياً"));

    // With automatic joining switched off the other screen asks nothing: the server answers in order, so
    // the answer to a later request comes after any voice_token.
    PreferenceStore::shared().write({{OnlineGameScreen::kVoiceAutoKey, QVariant(false)}});
    auto second = screenOf(two.get(), *foundTwo);
    QVERIFY(QTest::qWaitForWindowExposed(second.get()));
    QCoreApplication::processEvents();
    const qsizetype before = heardTwo.size();
    two->online().getFriends();
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(heardTwo.begin() + before, heardTwo.end(),
                                         [](const QList<QVariant>& a) {
                                           return a.first().toJsonObject().value("type") == "friends";
                                         }),
                             10000);
    QVERIFY(voiceTokens(heardTwo).isEmpty());
    QVERIFY(!second->voiceQuiet());
  }
};

QTEST_MAIN(TstOnlineVoice)
#include "tst_online_voice.moc"
