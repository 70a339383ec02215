// The screens as a player sees them: the real application view shown in a real window on an X server
// (xcb under Xvfb), and its pixels read back from the screen rather than from an offscreen render.

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <map>

#include "app.h"
#include "elements/desktop_rail.h"
#include "elements/gold_button.h"
#include "elements/gold_text.h"
#include "elements/golden_frame.h"
#include "elements/main_sections.h"
#include "home_test_support.h"
#include "models/game_config.h"
#include "navigator.h"
#include "replay_test_support.h"
#include "screens/about/about_screen.h"
#include "screens/auth/auth_screen.h"
#include "screens/auth/welcome_screen.h"
#include "screens/centre/banner_carousel.h"
#include "screens/centre/center_cards.h"
#include "screens/centre/center_screen.h"
#include "screens/friends/friends_screen.h"
#include "screens/game/ai_level_screen.h"
#include "screens/game/game_controls.h"
#include "screens/game/game_screen.h"
#include "screens/game/online_fx/flight_layer.h"
#include "screens/game/online_fx/gift_bar.h"
#include "screens/game/online_fx/gift_burst.h"
#include "screens/game/online_fx/oud_gift_dialog.h"
#include "screens/game/online_game_screen.h"
#include "screens/hall/hall_of_fame_screen.h"
#include "screens/history/history_screen.h"
#include "screens/history/replay_screen.h"
#include "screens/home/home_menu.h"
#include "screens/home/home_screen.h"
#include "screens/home/play_tile.h"
#include "screens/leaderboard/leaderboard_screen.h"
#include "screens/lobby/lobby_menu_button.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/missions/missions_screen.h"
#include "screens/notifications/notification_bell.h"
#include "screens/profile/profile_screen.h"
#include "screens/ranked/ranked_screen.h"
#include "screens/rules/rule_board.h"
#include "screens/rules/rules_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/spectate/spectate_screen.h"
#include "screens/store/store_card.h"
#include "screens/store/store_screen.h"
#include "screens/tournaments/bracket_view.h"
#include "screens/tournaments/create_tournament_screen.h"
#include "screens/tournaments/tournament_detail_screen.h"
#include "screens/tournaments/tournament_info_card.h"
#include "screens/tournaments/tournaments_list_screen.h"
#include "screens/tournaments/tournaments_screen.h"
#include "scripted_voice_room.h"
#include "services/local_records.h"
#include "services/sound_service.h"
#include "services/voice_service.h"
#include "theme.h"

namespace {

// Each value picks one picture of the program: makeScreen builds the widget for it, and show()
// then brings it to the wanted state. Several values share one widget class and differ only in the
// data fed to it, a scroll, a click or a tab chosen after the window is shown. The data functions
// below list these values as their rows, and screensAreWholeAtEverySize_data lists every one of
// them.
enum class Screen {
  welcome,
  home,
  settings,
  about,
  aiLevel,
  game,
  gameVsComputer,   // the strength on the computer's bar, take back and hint among the controls
  gameMustCapture,  // a tap on a piece that may not move while another must capture
  gameLeave,        // the question before leaving a running game
  lobby,
  lobbyMenu,
  lobbyWaiting,
  onlineGame,
  onlineGiftBar,
  onlineGiftBurst,
  onlineOudGift,
  onlineVoiceOn,
  onlineVoiceMuted,     // the microphone and the opponent both muted
  onlineVoiceSpeaking,  // both players speaking
  spectateList,
  spectateWatching,
  ranked,
  leaderboard,
  friends,
  signIn,
  signInRegister,
  profile,
  store,
  profileEnd,  // the profile scrolled to its last card
  missions,
  competitions,
  tournamentSingle,   // a running 32-player single-elimination bracket
  tournamentDouble,   // the same in double elimination
  tournamentPrivate,  // a private player-made one with a fee, seen by its owner
  tournamentsList,
  createTournament,
  hall,
  centre,
  rules,
  rulesEnd,      // the rules scrolled to their last card
  homeMenu,      // the home screen with its menu open
  history,       // the online tab with a page of games and more to come
  historyLocal,  // the device's games
  replay         // a series stopped inside a capture chain
};

// Text pixels: the labels and gold lettering are light on the dark desert, cards and rail.
bool isInk(QRgb c) {
  // qGray weighs red, green and blue as 11, 16 and 5 over 32, so a gold of (200, 170, 60) gives
  // (2200 + 2720 + 300) / 32 = 163 and counts as ink, while anything darker than 140 counts as
  // background. This only works where the box behind the text is dark.
  return qGray(c) > 140;
}

// The columns of `lane` that hold ink, as [first, last] in window coordinates; {-1, -1} without ink.
std::pair<int, int> inkColumns(const QImage& shot, const QRect& lane) {
  // Both stay at -1 until a column with ink is found, which is how a lane without ink is reported.
  int first = -1, last = -1;
  // Clipping the lane to the image keeps every pixel() call inside the shot; a lane wholly outside
  // the window leaves an empty rectangle, so the loops never run and the result is {-1, -1}.
  const QRect r = lane.intersected(shot.rect());
  // Columns run from left to right, so `first` is set once, at the leftmost column with ink, and
  // `last` keeps moving to each later column with ink, ending at the rightmost one.
  for (int x = r.left(); x <= r.right(); ++x) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      if (!isInk(shot.pixel(x, y))) continue;
      if (first < 0) first = x;
      last = x;
      // One ink pixel settles a column, so the scan leaves the column at once instead of reading
      // the rest of it.
      break;
    }
  }
  return {first, last};
}

// The share of the page's pixels taken by its most frequent colour: a flat fill dominates, while the
// desert's gradient changes colour from row to row.
double largestFlatShare(const QImage& shot, const QRect& page) {
  // Colours are counted exactly, with no tolerance: two neighbouring shades of the gradient are
  // two separate keys.
  std::map<QRgb, int> counts;
  const QRect r = page.intersected(shot.rect());
  // Only every second row and every second column is read, a quarter of the pixels, so the share
  // is of the sampled pixels; a flat fill covers the samples in the same proportion as the page.
  for (int y = r.top(); y <= r.bottom(); y += 2)
    for (int x = r.left(); x <= r.right(); x += 2) ++counts[shot.pixel(x, y) & 0xFFFFFF];
  // `all` is the number of samples; if the page lies outside the shot no sample is taken and it
  // stays 0.
  int most = 0, all = 0;
  for (const auto& [colour, n] : counts) {
    most = std::max(most, n);
    all += n;
  }
  // With 1000 samples of which 80 share the commonest colour the result is 0.08; an empty sample
  // gives 0 instead of a division by zero.
  return all ? double(most) / all : 0;
}

// A tournament's detail as the server sends it: a 32-player bracket with its first round played, or a
// private player-made tournament open for registration.
QJsonObject tournamentSample(Screen screen) {
  // The base of the running bracket; the private case below replaces it whole, and the bracket
  // cases add their status and format to it.
  QJsonObject t{{"id", 7}, {"name", "كأس الصحراء"}, {"capacity", 32}, {"tier", "gold"}};
  // The private tournament returns at once with no matches, so its screen shows registration, not
  // a bracket.
  if (screen == Screen::tournamentPrivate) {
    t = QJsonObject{{"id", 7},
                    {"name", "دوري الحي"},
                    {"kind", "player"},
                    {"status", "registering"},
                    {"capacity", 16},
                    {"entryFee", 50},
                    {"feeCurrency", "oud"},
                    {"visibility", "private"},
                    {"hasPassword", true},
                    {"ownerId", 1},
                    {"ownerName", "سيدي محمد"},
                    {"code", "K7Q2MZ"},
                    {"description", "بطولة ودّية بين أبناء الحي — الفائز يأخذ الرسوم كلها"},
                    {"startsAt", QDateTime::currentMSecsSinceEpoch() + 3600000}};
    // Five registered out of a capacity of 16, and isOwner set, so the screen is seen as its owner
    // sees it.
    return {{"type", "tournament"}, {"tournament", t}, {"registered", 5}, {"isOwner", true}};
  }
  // Only tournamentDouble gets the losers' bracket and the final below; tournamentSingle gets the
  // winners' bracket alone.
  const bool twoBrackets = screen == Screen::tournamentDouble;
  t.insert("status", "running");
  t.insert("format", twoBrackets ? "double_elim" : "single_elim");
  const QStringList names{"سيدي محمد",
                          "مريم",
                          "Fatimetou",
                          "الشيخ ولد عبد الله ولد محمد الأمين",
                          "سالم",
                          "عائشة",
                          "WWWWWWWWWWWWWWWWWWWW",
                          "خديجة"};
  QJsonArray matches;
  // Round r has 32 >> r slots: 16, 8, 4, 2 and 1 for rounds 1 to 5, 31 matches in all, the whole
  // single-elimination tree of 32 players.
  for (int r = 1; r <= 5; ++r)
    for (int s = 1; s <= 32 >> r; ++s) {
      QJsonObject m{{"bracket", "w"}, {"round", r}, {"slot", s}, {"status", "pending"}};
      if (r == 1) {
        // Names repeat every eight slots through s modulo the list size, so long, short, Latin and
        // Arabic names all land in the first round; the second player uses an offset of 3 so the
        // two names of a match differ.
        m.insert("p1Id", s), m.insert("p1Name", names.at(s % names.size()));
        // Player ids pair s with 33 - s: slot 1 is 1 against 32 and slot 16 is 16 against 17, so
        // each id from 1 to 32 appears exactly once in round 1.
        m.insert("p2Id", 33 - s), m.insert("p2Name", names.at((s + 3) % names.size()));
        // Slots 1 to 8 are played with the first player winning and slots 9 to 16 are ready; every
        // later round stays pending with no players, as the loop leaves it.
        m.insert("status", s <= 8 ? "done" : "ready");
        if (s <= 8) m.insert("winnerId", s);
      }
      matches.append(m);
    }
  if (twoBrackets) {
    // The losers' bracket has eight rounds whose sizes halve every second round: 32 >> (2 + (r -
    // 1) / 2) gives 8, 8, 4, 4, 2, 2, 1 and 1 slots, 30 matches, none with players or a status.
    for (int r = 1; r <= 8; ++r)
      for (int s = 1; s <= 32 >> (2 + (r - 1) / 2); ++s)
        matches.append(QJsonObject{{"bracket", "l"}, {"round", r}, {"slot", s}});
    // A single match in bracket "g" closes the double-elimination layout.
    matches.append(QJsonObject{{"bracket", "g"}, {"round", 1}, {"slot", 1}});
  }
  // Registered equals the capacity of 32 and isRegistered is set, so the bracket is full and the
  // viewer is one of its players.
  return {{"type", "tournament"},
          {"tournament", t},
          {"registered", 32},
          {"isRegistered", true},
          {"matches", matches}};
}

}  // namespace

// One window per data row: show() builds a fresh session, sound service and application view, the
// test reads the X server's pixels or the widgets' geometry, and cleanup() drops the session and
// sound before the next row. All files live in one temporary directory kept for the whole run.
class TstRealWindow : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  // Counts the preference files written so far; each guestStore call takes the next number, and
  // the history case reuses the current number to name its records directory.
  int _stores = 0;
  // Replaced by each show() call and reset by cleanup(); the screens get a raw pointer to it, so
  // it must outlive the window a test holds.
  std::unique_ptr<AppSession> _session;
  std::unique_ptr<SoundService> _sound;
  // Filled only for the games against the computer, where emplace replaces any previous records
  // object; the game keeps a pointer to the value inside.
  std::optional<LocalRecords> _records;
  // Its factory is handed to each online game, and last() returns the room the latest voice
  // connection opened, which show() then scripts.
  ScriptedRooms _voiceRooms;

  // When false, guestStore writes no gender, which is how the gender question is made to appear;
  // cleanup() sets it back to true for the next row.
  bool _withGender = true;

  // Builds a new preference file for a guest who has entered and has a name, plus a gender unless
  // _withGender is false, and writes it before returning so the session reads these values at
  // start.
  PreferenceStore guestStore() {
    const PreferenceStore store =
        PreferenceStore::file(_dir.filePath(QStringLiteral("prefs%1.ini").arg(++_stores)));
    std::vector<PreferenceStore::Change> changes{
        {QStringLiteral("tazra_entered"), QVariant(true)},
        {QStringLiteral("tazra_player_name"), QVariant(QStringLiteral("سالم"))}};
    if (_withGender)
      changes.push_back({QStringLiteral("tazra_player_gender"), QVariant(QStringLiteral("male"))});
    store.write(changes);
    return store;
  }

  // Called by the application view through the factory lambda in show(), after the session has
  // started; it returns a newly allocated widget and, for several values, also loads the session's
  // profile first so the screen finds its data when it is built.
  QWidget* makeScreen(Screen screen) {
    switch (screen) {
      case Screen::welcome:
        // The welcome screen gets a callback that does nothing, so nothing happens if it reports
        // that it is done.
        return new WelcomeScreen([] {}, _session.get());
      case Screen::home:
      case Screen::homeMenu:
        return new HomeScreen(_session.get());
      case Screen::rules:
      case Screen::rulesEnd:
        return new RulesScreen;
      case Screen::settings:
        return new SettingsScreen(_sound.get());
      case Screen::about:
        return new AboutScreen;
      case Screen::game:
        // A two-player game on one device, with no computer, records or voice involved.
        return new GameScreen(GameConfig::twoPlayers());
      case Screen::gameVsComputer:
      case Screen::gameMustCapture:
      case Screen::gameLeave: {
        GameScreenEnv env;
        // The records directory path is the same on every call; emplace destroys the previous
        // records object before building the new one.
        _records.emplace(_dir.filePath(QStringLiteral("records")));
        env.records = &*_records;
        // With no answer ever coming, the board stays on whatever position the steps below leave
        // and the computer's turn never ends.
        env.computer = [](const AiRequest&, QObject*, ComputerTurn::AiAnswer) {};  // never answers
        auto* game = new GameScreen(GameConfig::vsComputer(AiLevel::hard), env);
        if (screen == Screen::gameMustCapture) {
          // (6,4) must take (5,4); (8,0) may not move.
          GameState s;
          for (const auto& [r, c, code] : {std::tuple{6, 4, 1}, {8, 0, 1}, {8, 8, 1}, {5, 4, 2}, {0, 0, 2}})
            s.cells[squareOf(r, c)] = uint8_t(code);
          game->setPosition(s);
          // The tap goes to the piece that may not move, so the screen shows how it refuses that
          // piece while a capture is open elsewhere.
          game->tapNode(8, 0);
        } else if (screen == Screen::gameLeave) {
          // A tap on (5,4) then on (4,4) tries a move from the starting position before the leave
          // question is asked, so the question covers a game already under way.
          game->tapNode(5, 4);
          game->tapNode(4, 4);
          game->requestLeave();
        }
        return game;
      }
      case Screen::lobby:
      case Screen::lobbyMenu:
      case Screen::lobbyWaiting:
        return new LobbyScreen(_session.get());
      case Screen::onlineGame:
      case Screen::onlineGiftBar:
      case Screen::onlineGiftBurst:
      case Screen::onlineOudGift:
      case Screen::onlineVoiceOn:
      case Screen::onlineVoiceMuted:
      case Screen::onlineVoiceSpeaking: {
        GameConfig config(GameMode::online);
        // The viewer plays as player 2 in a three-round online game with 20 seconds a move,
        // against an opponent with a title and a public id.
        config.yourPlayer = 2;
        config.opponentName = QStringLiteral("بدر الصحراء");
        config.opponentPublicId = QStringLiteral("TZ-B4DR01");
        config.opponentTitle = QStringLiteral("wins_50");
        config.rounds = 3;
        config.secondsPerMove = 20;
        GameScreenEnv env;
        // Voice connections go to the scripted rooms, which the voice cases in show() drive by
        // hand.
        env.voiceRooms = _voiceRooms.factory();
        return new OnlineGameScreen(config, _session.get(), env);
      }
      case Screen::spectateList:
      case Screen::spectateWatching:
        return new SpectateScreen(_session.get());
      case Screen::ranked:
        // A summit player with large numbers and past seasons: the widest texts the screen shows.
        _session->profile().handle(QJsonObject{
            {"type", "profile"},
            {"publicId", "P1"},
            {"seasonEndsAt", qint64(4102444800000)},
            {"rank", QJsonObject{{"tier", "grand_master"},
                                 {"division", 0},
                                 {"rp", 12345},
                                 {"rpToNext", 600},
                                 {"games", 9876},
                                 {"wins", 5432},
                                 {"streak", 123},
                                 {"shield", 3},
                                 {"season", 12}}},
            {"seasonHistory",
             QJsonArray{
                 QJsonObject{
                     {"season", 11}, {"peakTier", "grand_master"}, {"rewardBaraa", 2500}, {"rewardOud", 8}},
                 QJsonObject{{"season", 10}, {"peakTier", "diamond"}, {"rewardBaraa", 1000}}}}});
        return new RankedScreen(_session.get());
      case Screen::leaderboard:
        // The id given here is the one the leaderboard entry at rank 4 carries in show(), so that
        // row is treated as the viewer's own.
        return new LeaderboardScreen(nullptr, QStringLiteral("TZ-SALEM"));
      case Screen::tournamentsList: {
        // Long names, every badge at once and the widest facts.
        auto* list = new TournamentsListScreen(_session.get());
        // The list is fed before the window shows it: the first tournament carries every prize
        // field, a tier and a kind, and the second is finished with a champion and a large fee in
        // oud.
        list->handleMessage(
            QJsonObject{{"type", "tournaments"},
                        {"tournaments",
                         QJsonArray{QJsonObject{{"id", 1},
                                                {"name", "تصفيات ولاية نواكشوط الغربية الكبرى للموسم الجديد"},
                                                {"kind", "state"},
                                                {"status", "registering"},
                                                {"tier", "legendary"},
                                                {"capacity", 32},
                                                {"prizeBaraa", 123456},
                                                {"prizeOud", 9999},
                                                {"prizeItem", "frame_camel"},
                                                {"startsAt", qint64(4102444800000)}},
                                    QJsonObject{{"id", 2},
                                                {"name", "كأس الواحة"},
                                                {"status", "finished"},
                                                {"championName", "سيدي محمد ولد عبد الله"},
                                                {"capacity", 8},
                                                {"entryFee", 100000},
                                                {"feeCurrency", "oud"}}}}});
        return list;
      }
      case Screen::createTournament:
        return new CreateTournamentScreen(_session.get());
      case Screen::friends: {
        // Every section filled: a request, two players met lately, friends online and not, a blocked one.
        const RecentOpponents recent(PreferenceStore::file(_dir.filePath(QStringLiteral("recent.ini"))));
        recent.record(QStringLiteral("TZ-R3C3NT"), QStringLiteral("عبد الرحمن ولد الشيخ سيديا"), 2);
        recent.record(QStringLiteral("TZ-0PP0NE"), QStringLiteral("فاطمة"), 1);
        _session->profile().handle(QJsonObject{
            {"type", "friends"},
            {"friends",
             QJsonArray{QJsonObject{{"publicId", "TZ-AAAAAA"}, {"name", "بدر الصحراء"}, {"online", true}},
                        QJsonObject{{"publicId", "TZ-BBBBBB"}, {"name", "Salem"}}}},
            {"incoming", QJsonArray{QJsonObject{{"publicId", "TZ-CCCCCC"}, {"name", "محمد الأمين"}}}},
            {"blocked", QJsonArray{QJsonObject{{"publicId", "TZ-DDDDDD"}, {"name", "مزعج"}}}}});
        // The friends screen gets both the session, whose profile was just filled with friends, a
        // request and a blocked player, and the recent opponents.
        return new FriendsScreen(_session.get(), recent);
      }
      case Screen::store:
        // Some owned, one worn, one price within reach and the rest beyond it.
        _session->profile().handle(QJsonObject{{"type", "profile"},
                                               {"publicId", "TZ-SALEM"},
                                               {"wallet", QJsonObject{{"baraa", 2499}, {"oud", 20}}},
                                               {"owned", QJsonArray{"stick_atay", "stick_fire"}}});
        _session->setStickSkin(QStringLiteral("stick_fire"));
        return new StoreScreen(_session.get());
      case Screen::signIn:
        return new AuthScreen(AuthMode::login, _session.get());
      case Screen::signInRegister: {
        auto* auth = new AuthScreen(AuthMode::register_, _session.get());
        // The register form is filled as far as the phone step, with a number, a wilaya and an
        // error line shown under it.
        auth->phoneField()->setText(QStringLiteral("22 33 44 55"));
        auth->selectWilaya(QStringLiteral("nkc"));
        auth->showSample(AuthScreen::Step::phone, QStringLiteral("لم يكتمل التحقق — أعد المحاولة"));
        return auth;
      }
      case Screen::profile:
      case Screen::profileEnd:
        // Every card filled, with long figures and a long wilaya name.
        _session->profile().handle(QJsonObject{
            {"type", "profile"},
            {"publicId", "TZ-SALEM1"},
            {"wallet", QJsonObject{{"baraa", 1234567}, {"oud", 98765}}},
            {"stats", QJsonObject{{"games", 12345}, {"wins", 8000}, {"losses", 4000}, {"winRate", 65}}},
            {"rank", QJsonObject{{"tier", "gold"},
                                 {"division", 2},
                                 {"rp", 64},
                                 {"games", 240},
                                 {"wins", 150},
                                 {"streak", 12},
                                 {"peakLadder", 1460}}},
            {"seasonHistory",
             QJsonArray{QJsonObject{
                 {"season", 3}, {"peakTier", "platinum"}, {"rewardBaraa", 700}, {"rewardOud", 2}}}},
            {"achievements", QJsonArray{"first_win", "wins_10", "wins_50", "streak_5", "daily_7"}},
            {"honors", QJsonObject{{"tournamentTitles", 12},
                                   {"wilayaName", "نواكشوط الغربية الكبرى"},
                                   {"nationalChampion", true},
                                   {"stateChampion", true}}}});
        return new ProfileScreen(_session.get());
      case Screen::missions:
      case Screen::competitions: {
        // The widest numbers and a ready mission of each kind, with a summit player on the hub's card.
        const auto mission = [](const char* id, const char* period, const QString& title, int target,
                                int progress, const char* state, int baraa, int oud, bool claimed) {
          return QJsonObject{{"id", id},         {"period", period},
                             {"title", title},   {"desc", "وصف المهمّة كما يكتبه الخادم، في سطر أو سطرين"},
                             {"target", target}, {"progress", progress},
                             {"state", state},   {"baraa", baraa},
                             {"oud", oud},       {"claimed", claimed}};
        };
        // The rank is loaded first so the hub's card has a summit player, then the missions
        // message fills both screens that share this case.
        _session->profile().handle(QJsonObject{{"type", "profile"},
                                               {"publicId", "P1"},
                                               {"seasonEndsAt", qint64(4102444800000)},
                                               {"rank", QJsonObject{{"tier", "grand_master"},
                                                                    {"division", 0},
                                                                    {"rp", 12345},
                                                                    {"games", 9876},
                                                                    {"wins", 5432},
                                                                    {"streak", 123}}}});
        _session->profile().handle(QJsonObject{
            {"type", "missions"},
            {"missions",
             QJsonArray{
                 mission("d1", "daily", "اربح 5 مباريات مصنّفة متتالية", 5, 5, "ready", 123456, 9999, false),
                 mission("d2", "daily", "العب 30 مباراة", 30, 7, "active", 500, 0, false),
                 mission("d3", "daily", "أرسل هدية", 1, 1, "ready", 0, 5, true),
                 mission("w1", "weekly", "اربح 10 مباريات", 10, 10, "ready", 600, 5, false)}}});
        // missions and competitions differ only in the widget returned; both see the same four
        // missions.
        if (screen == Screen::missions) return new MissionsScreen(false, _session.get());
        return new TournamentsScreen(_session.get());
      }
      case Screen::hall: {
        // Every section, with a name and a tournament too long for their rows.
        const auto entry = [](const QString& name, const char* kind, const QString& champion,
                              const QString& wilaya) {
          return QJsonObject{
              {"name", name}, {"kind", kind}, {"championName", champion}, {"wilayaName", wilaya}};
        };
        // The hall screen gets no parent here and is fed its message before the view shows it.
        auto* hall = new HallOfFameScreen(nullptr);
        hall->handleMessage(QJsonObject{
            {"type", "hall"},
            {"nationalChampion", entry("بطولة موريتانيا", "national", "سيدي محمد", "نواكشوط الغربية")},
            {"topChampions",
             QJsonArray{QJsonObject{{"name", "الشيخ ولد عبد الله ولد محمد الأمين ولد سيدي"}, {"titles", 12}},
                        QJsonObject{{"name", "مريم"}, {"titles", 9}},
                        QJsonObject{{"name", "Fatimetou"}, {"titles", 3}},
                        QJsonObject{{"name", "سالم"}, {"titles", 1}}}},
            {"stateChampions", QJsonArray{entry("تصفيات ولاية أدرار", "state", "أحمد", "أدرار")}},
            {"pastNationals", QJsonArray{entry("بطولة موريتانيا", "national", "خديجة", "")}},
            {"recent",
             QJsonArray{entry("كأس أصدقاء الحي — نسخة الشتاء الطويلة جداً جداً", "player", "عائشة", ""),
                        entry("بطولة الأسبوع", "weekly", "سالم", "")}}});
        return hall;
      }
      case Screen::centre: {
        // Three banners, a live event with a multiplier and an upcoming one, news with a pin.
        auto* centre = new CenterScreen(nullptr);
        // Event times are relative to now: the first began 60'000 ms (one minute) ago and ends
        // 200'000'000 ms (about 55 hours) later, so it is live; the second begins 4'000'000 ms
        // (about 67 minutes) ahead, so it is upcoming.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        centre->handleMessage(QJsonObject{
            {"type", "center"},
            {"banners",
             QJsonArray{QJsonObject{{"title", "بطولة موريتانيا — سجّل الآن قبل أن تمتلئ المقاعد"}},
                        QJsonObject{{"title", "بعرة مضاعفة"}}, QJsonObject{{"title", "إطار الجمل"}}}},
            {"events", QJsonArray{QJsonObject{{"title", "بعرة مضاعفة طوال عطلة نهاية الأسبوع كلها"},
                                              {"body", "كل فوز في المباريات يمنحك ضعف البعرة."},
                                              {"kind", "double_baraa"},
                                              {"multiplier", 10},
                                              {"startsAt", now - 60'000},
                                              {"endsAt", now + 200'000'000}},
                                  QJsonObject{{"title", "ليالي رمضان"},
                                              {"kind", "ramadan"},
                                              {"startsAt", now + 4'000'000},
                                              {"endsAt", now + 900'000'000}}}},
            {"news",
             QJsonArray{QJsonObject{{"title", "انطلاق موسم البطولات"},
                                    {"body", "بطولة أسبوعية كل جمعة، وبطولة موريتانيا كل أربعة أسابيع."},
                                    {"kind", "maintenance"},
                                    {"pinned", true}},
                        QJsonObject{{"title", "تحديث 1.4"}, {"kind", "update"}}}}});
        return centre;
      }
      case Screen::tournamentSingle:
      case Screen::tournamentDouble:
      case Screen::tournamentPrivate:
        // Id 7 is the id tournamentSample gives, and the detail data itself arrives in show() once
        // the window is up.
        return new TournamentDetailScreen(7, nullptr);
      case Screen::history:
      case Screen::historyLocal: {
        // guestStore has already raised the counter for this row, so each history row reads and
        // writes its own records directory.
        _session->setLocalRecordsDir(_dir.filePath(QStringLiteral("records%1").arg(_stores)));
        // recordWithChain may return nothing, in which case no local game is saved and the local
        // tab is empty.
        if (auto record =
                replay_test::recordWithChain(1, 2, QStringLiteral("سالم"), QStringLiteral("الكمبيوتر"))) {
          record->mode = QStringLiteral("computer");
          _session->localRecords().save(*record);
          // The same record is saved a second time under a new id as a local game with no level
          // and a long second name, so the local tab lists two games of different kinds.
          record->id = QStringLiteral("sample-2");
          record->mode = QStringLiteral("local");
          record->level.clear();
          record->player2 = QStringLiteral("الشيخ ولد عبد الله ولد محمد الأمين ولد سيدي");
          _session->localRecords().save(*record);
        }
        auto* history =
            new HistoryScreen(&_session->online(), &_session->localRecords(), QStringLiteral("TZ-SALEM"));
        // Only historyLocal switches tabs; history stays on the tab the screen opens with, which
        // show() then fills with an online page.
        if (screen == Screen::historyLocal) history->selectTab(HistoryScreen::Tab::local);
        return history;
      }
      case Screen::replay: {
        auto record =
            replay_test::recordWithChain(2, 2, QStringLiteral("سالم"), QStringLiteral("مريم بنت أحمد"));
        // Without a record the replay screen is built from an empty GameRecord.
        auto* replay = new ReplayScreen(record.value_or(GameRecord{}));
        // The loop stops at the first step whose complete flag is false and moves the replay
        // there; if every step is complete, goTo is never called and the replay stays where it
        // began.
        for (int i = 0; i < int(replay->steps().size()); ++i)
          if (!replay->steps()[size_t(i)].complete) {
            replay->goTo(i);
            break;
          }
        return replay;
      }
      // aiLevel breaks out of the switch and gets the strength chooser built after it.
      case Screen::aiLevel:
        break;
    }
    return new AiLevelScreen;
  }

  // The program's application view around `screen`, in a shown top-level window of `size`.
  std::unique_ptr<TazraApp> show(Screen screen, QSize size) {
    // Every call starts from a new preference file, a new session and a new sound service, so one
    // row never sees another's profile or settings.
    const PreferenceStore store = guestStore();
    _session = offlineSession(store);
    // The sound service is given a directory named for having no sounds.
    _sound = std::make_unique<SoundService>(store, _dir.filePath(QStringLiteral("no-sounds")));
    bool started = false;
    _session->start([&] { started = true; });
    // Starting is asynchronous; if it does not report within 10 seconds the function returns null
    // and the caller's QVERIFY(app) fails.
    if (!QTest::qWaitFor([&] { return started; }, 10000)) return nullptr;
    // The factory captures this and the screen value and is called by the application view, which
    // is how makeScreen runs only after the session has started.
    auto app = std::make_unique<TazraApp>([this, screen] { return makeScreen(screen); });
    app->resize(size);
    app->show();
    // The wait for exposure means the X server has mapped the window before anything is read from
    // it.
    if (!QTest::qWaitForWindowExposed(app.get())) return nullptr;
    // Let entrance animations and deferred layouts settle before reading the screen.
    QTest::qWait(700);
    // The lobby has no server here: it shows its failure, and its other views as pictures show them.
    if (auto* lobby = app->findChild<LobbyScreen*>(); lobby && screen != Screen::lobby) {
      // The sample view is set only after the failure has shown, so it is the last view the lobby
      // is given.
      if (!QTest::qWaitFor([&] { return lobby->view() == LobbyScreen::View::failed; }, 10000)) return nullptr;
      // A ranked player with large balances: the fullest profile bar.
      _session->profile().handle(QJsonObject{
          {"type", "profile"},
          {"publicId", "P1"},
          {"wallet", QJsonObject{{"baraa", 1234567}, {"oud", 98765}}},
          {"rank", QJsonObject{{"tier", "grand_master"}, {"division", 0}, {"rp", 12345}, {"games", 40}}}});
      // lobbyMenu shows the menu; any other lobby value reaching here shows the waiting room with
      // a code and a password.
      lobby->showSample(
          screen == Screen::lobbyMenu ? LobbyScreen::View::menu : LobbyScreen::View::waitingRoom,
          QStringLiteral("K7Q2XM"), QStringLiteral("tamr2024"));
      QTest::qWait(100);
    }
    if (screen == Screen::rulesEnd)
      if (auto* rules = app->findChild<RulesScreen*>()) {
        // Moving the vertical scroll bar to its maximum shows the last rule card.
        QScrollBar* bar = rules->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTest::qWait(100);
      }
    if (screen == Screen::homeMenu) {
      // Each visible menu button is clicked; buttons hidden at this size are skipped.
      for (auto* button : app->findChildren<HomeMenuButton*>())
        if (button->isVisibleTo(app.get())) button->click();
      QTest::qWait(200);
    }
    if (screen == Screen::profileEnd)
      if (auto* area = app->findChild<ProfileScreen*>()->findChild<QScrollArea*>()) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTest::qWait(100);
      }
    // The gifts of an online game: the bar open, our own gift bursting, or the question of a gift of oud.
    if (auto* game = app->findChild<OnlineGameScreen*>()) {
      // The gifts tile is clicked for the bar and for the oud gift, so the oud question appears
      // with the bar open behind it.
      if (screen == Screen::onlineGiftBar || screen == Screen::onlineOudGift) game->giftsTile()->click();
      // The dialog's parent is the game screen, which holds it; the test keeps no pointer to it.
      if (screen == Screen::onlineOudGift) new OudGiftDialog(1234, game);
      if (screen == Screen::onlineGiftBurst) {
        // Held still where the burst is fullest.
        game->giftBurst()->setClock([] { return qint64(0); });
        game->flightLayer()->setClock([] { return qint64(0); });
        game->handleMessage({{"type", "gift_recv"}, {"giftId", "gift_palace"}, {"from", "بدر الصحراء"}});
        // The flight layer is then moved to 1200 ms and the burst to 700 ms, each with one tick,
        // and both clocks stay fixed, so later frames repeat the same picture.
        game->flightLayer()->setClock([] { return qint64(1200); });
        game->flightLayer()->tick();
        game->giftBurst()->setClock([] { return qint64(700); });
        game->giftBurst()->tick();
      }
      if (screen == Screen::onlineVoiceOn || screen == Screen::onlineVoiceMuted ||
          screen == Screen::onlineVoiceSpeaking) {
        // A voice token with status ok is what starts the voice connection; the wait that follows
        // uses qWaitFor's default timeout and gives up with null if the voice never turns on.
        game->handleMessage(
            {{"type", "voice_token"}, {"status", "ok"}, {"url", "wss://v/voice"}, {"token", "t"}});
        if (!QTest::qWaitFor([&] { return game->voice()->state() == VoiceState::on; })) return nullptr;
        ScriptedRoom* room = _voiceRooms.last();
        // A remote participant is added so the opponent's side of the voice controls has someone
        // to show.
        room->addRemote();
        if (screen == Screen::onlineVoiceSpeaking) room->setSpeaking(true, true);
        if (screen == Screen::onlineVoiceMuted) {
          // The mic and the opponent are both toggled once from their starting state.
          game->voice()->toggleMic();
          game->voice()->toggleRemoteMute();
        }
      }
      QTest::qWait(300);
    }
    // The spectate screen has no server here either: its list and a watched game are given to it.
    if (auto* spectate = app->findChild<SpectateScreen*>()) {
      // The same game object feeds the list's first row and, for spectateWatching, the game being
      // watched, so the watched names match the list.
      const QJsonObject long1{{"gameId", "G1"},
                              {"p1Name", "نجمة الصحراء الذهبية الكبرى"},
                              {"p2Name", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
                              {"round", 2},
                              {"rounds", 3},
                              {"spectators", 120}};
      spectate->handleMessage(
          {{"type", "matches_list"},
           {"matches",
            QJsonArray{long1, QJsonObject{{"gameId", "G2"}, {"p1Name", "سالم"}, {"p2Name", "مريم"}}}}});
      if (screen == Screen::spectateWatching) {
        QJsonObject started = long1;
        started.insert("type", "spectate_started");
        // The watched game starts from the initial board, with a title for the first player, a
        // room and one chat line from another viewer.
        started.insert("board", GameState::initial().toBoardJson());
        started.insert("p1Title", "wins_50");
        started.insert("room", "room_oasis");
        spectate->handleMessage(started);
        spectate->handleMessage({{"type", "chat"}, {"gameId", "G1"}, {"from", "سالم"}, {"text", "بالتوفيق"}});
      }
      QTest::qWait(400);
    }
    // No server here either: the leaderboard gets an answer as the server gives it.
    if (auto* board = app->findChild<LeaderboardScreen*>()) {
      QJsonArray entries;
      const QStringList names{"سيدي محمد", "مريم", "Fatimetou", "سالم", "عائشة", "Ahmed_77"};
      const QStringList tiers{"legend", "master", "diamond", "gold", "gold", "silver"};
      // Six entries: rank i + 1, rp falling from 2000 by 300 (2000 to 500), games from 100 by 10
      // and wins from 60 by 8. Division is 0 for the first two and 1 + i % 3 after them, so
      // entries 3 to 6 get divisions 3, 1, 2 and 3.
      for (int i = 0; i < names.size(); ++i)
        entries.append(QJsonObject{{"rank", i + 1},
                                   {"publicId", i == 3 ? "TZ-SALEM" : QString("TZ-%1").arg(i)},
                                   {"name", names[i]},
                                   {"tier", tiers[i]},
                                   {"division", i < 2 ? 0 : 1 + i % 3},
                                   {"rp", 2000 - 300 * i},
                                   {"games", 100 - 10 * i},
                                   {"wins", 60 - 8 * i}});
      board->handleMessage(QJsonObject{
          {"type", "leaderboard"},
          {"entries", entries},
          {"myRank", 4},
          {"myProgress",
           QJsonObject{{"tier", "gold"}, {"division", 2}, {"rp", 64}, {"games", 42}, {"wins", 25}}}});
      QTest::qWait(100);
    }
    // No server here either: the history gets a page as the server gives it.
    if (auto* history = app->findChild<HistoryScreen*>()) {
      // Three online games of different modes, each started i days before now: the scores are 2:0,
      // 1:1 and 0:2 with winner 1, 0 and 2 in that order.
      QList<GameSummary> games;
      const QStringList names{"مريم بنت أحمد", "الشيخ ولد عبد الله ولد محمد الأمين ولد سيدي", "Fatimetou"};
      const QStringList modes{"ranked", "friendly", "tournament"};
      for (int i = 0; i < names.size(); ++i) {
        GameSummary g;
        g.id = QStringLiteral("G%1").arg(i);
        g.mode = modes[i];
        g.player1 = QStringLiteral("سالم");
        g.player1Id = QStringLiteral("TZ-SALEM");
        g.player2 = names[i];
        g.started = QDateTime::currentMSecsSinceEpoch() - i * 86400000LL;
        g.score1 = 2 - i;
        g.score2 = i;
        g.winner = i == 1 ? 0 : i == 0 ? 1 : 2;
        games.append(g);
      }
      // The signal is raised on the session's online object directly, as if the server had
      // answered; the "next" cursor tells the screen that more pages exist.
      emit _session->online().gamesListed(games, QStringLiteral("next"));
      QTest::qWait(100);
    }
    // No server here either: the tournament comes as the server sends it.
    if (auto* detail = app->findChild<TournamentDetailScreen*>()) {
      // The sample chosen depends on the screen value, so one detail screen shows a single
      // bracket, a double bracket or a private tournament.
      detail->handleMessage(tournamentSample(screen));
      QTest::qWait(300);
    }
    return app;
  }

  // What the X server shows of the window, one pixel per logical pixel. With TAZRA_SHOTS_DIR set, each
  // shot is also kept there for a person to look at.
  static QImage shotOf(QWidget* window) {
    // Pending events run first, so paints queued by the steps before land on screen before it is
    // read.
    QCoreApplication::processEvents();
    // The grab goes to the X server by window id, so it returns what the screen shows rather than
    // a render of the widget.
    QImage shot = window->screen()->grabWindow(window->winId()).toImage();
    // On a screen with a pixel ratio other than 1 the grab is scaled to the window's logical size,
    // so one image pixel matches one widget coordinate as the checks expect.
    if (shot.devicePixelRatio() != 1.0) shot = shot.scaled(window->size());
    // RGB32 gives every shot the same format, so pixel() returns the same kind of value whatever
    // the grab produced.
    shot = shot.convertToFormat(QImage::Format_RGB32);
    const QString dir = qEnvironmentVariable("TAZRA_SHOTS_DIR");
    if (!dir.isEmpty()) {
      QString name = QString::fromLatin1(QTest::currentTestFunction());
      if (const char* row = QTest::currentDataTag()) name += QLatin1Char('_') + QString::fromUtf8(row);
      // Every run of characters other than Latin letters, digits and underscores becomes one
      // underscore, so the row "hub row, phone" of textsHugTheRightEdge is saved as
      // textsHugTheRightEdge_hub_row_phone.png.
      name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_"));
      shot.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    return shot;
  }

  // Maps only the top-left corner of a rectangle local to `w` into window coordinates and keeps
  // its size, with both rounded to whole pixels; this holds because nothing between the widget and
  // the window scales it.
  static QRect inWindow(const QWidget* w, const QRectF& local) {
    return QRect(w->mapTo(w->window(), local.topLeft().toPoint()), local.size().toSize());
  }

  // The box the text may be drawn in, in window coordinates; empty when no such text is on screen.
  static QRect laneOf(QWidget* root, const QString& text) {
    // Kinds are searched in a fixed order, rail, strength tiles, lobby rows, gold text and then
    // plain labels, and the first visible match wins, so a text found on the rail is never looked
    // for further down.
    for (auto* rail : root->findChildren<DesktopRail*>()) {
      if (!rail->isVisible()) continue;
      const auto& sections = mainSections();
      for (int i = 0; i < sections.size(); ++i) {
        if (sections.at(i).label != text) continue;
        // The icon holds the item's right end; the label runs left of it.
        return inWindow(rail, rail->itemRect(i).adjusted(0, 0, -48, 0));
      }
    }
    for (auto* tile : root->findChildren<AiLevelTile*>()) {
      if (!tile->isVisible()) continue;
      // Between the chevron at the left and the strength's badge at the right; title above, subtitle
      // below.
      const QRectF inner = QRectF(tile->rect()).adjusted(50, 8, -76, -12);
      if (tile->title() == text) return inWindow(tile, inner.adjusted(0, 0, 0, -inner.height() * 0.45));
      if (tile->subtitle() == text) return inWindow(tile, inner.adjusted(0, inner.height() * 0.55, 0, 0));
    }
    for (auto* row : root->findChildren<LobbyMenuButton*>()) {
      if (!row->isVisible()) continue;
      // Between the chevron at the left and the icon's disc at the right; title above, subtitle below.
      const QRectF inner = QRectF(row->rect()).adjusted(46, 10, -80, -12);
      // A lobby row's title lane is the top half of its inner box and its subtitle lane starts 55%
      // of the way down.
      if (row->title() == text) return inWindow(row, inner.adjusted(0, 0, 0, -inner.height() * 0.5));
      if (row->subtitle() == text) return inWindow(row, inner.adjusted(0, inner.height() * 0.55, 0, 0));
    }
    for (auto* gold : root->findChildren<GoldText*>())
      if (gold->isVisible() && gold->text() == text) return inWindow(gold, QRectF(gold->rect()));
    // Plain labels: the tournament cards' lines and the creation form's field labels.
    for (auto* label : root->findChildren<QLabel*>())
      if (label->isVisible() && label->text() == text) return inWindow(label, QRectF(label->rect()));
    return {};
  }

 private slots:
  void initTestCase() {
    // Only the xcb platform is accepted, so every grab in this test comes from an X server.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(_dir.isValid());
    // The shared preference store points into the temporary directory, so nothing is read from or
    // written to the user's own settings.
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("shared.ini"))));
    // Port 1 on the local host is where the online client is sent, so screens that need the server
    // either fail or wait and get their data from the test.
    AppSession::instance().online().setServerHost(QStringLiteral("127.0.0.1:1"));
  }
  void cleanup() {
    // Runs after every row: the gender flag returns to true and the sound service and session are
    // destroyed, so the next show() starts from nothing.
    _withGender = true;
    _sound.reset();
    _session.reset();
  }

  void textsHugTheRightEdge_data() {
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("text");
    // Rows use a wide desktop window of 1280 by 720 or a phone window of 480 by 860.
    const QSize wide(1280, 720);
    QTest::newRow("rail: the current section") << Screen::settings << wide << QStringLiteral("الإعدادات");
    QTest::newRow("rail: another section") << Screen::settings << wide << QStringLiteral("الرئيسية");
    QTest::newRow("rail on home") << Screen::home << wide << QStringLiteral("المتجر");
    QTest::newRow("settings header: general") << Screen::settings << wide << QStringLiteral("عام");
    QTest::newRow("settings header: app") << Screen::settings << wide << QStringLiteral("التطبيق");
    QTest::newRow("settings header, phone") << Screen::settings << QSize(480, 860) << QStringLiteral("عام");
    QTest::newRow("about card title") << Screen::about << wide << QStringLiteral("عن اللعبة");
    QTest::newRow("strength title") << Screen::aiLevel << wide << QStringLiteral("عادي");
    QTest::newRow("strength subtitle") << Screen::aiLevel << wide << QStringLiteral("خصم عنيد يفكّر بعمق");
    QTest::newRow("lobby menu title") << Screen::lobbyMenu << wide << QStringLiteral("لعب مصنّف");
    QTest::newRow("hub row") << Screen::competitions << wide << QStringLiteral("قاعة المشاهير");
    QTest::newRow("hub row, phone") << Screen::competitions << QSize(480, 860)
                                    << QStringLiteral("المهام اليومية • 1 جاهزة");
    QTest::newRow("hall section heading") << Screen::hall << wide << QStringLiteral("👑 أكثر اللاعبين تتويجاً");
    QTest::newRow("centre heading, phone")
        << Screen::centre << QSize(480, 860) << QStringLiteral("الفعاليات");
    QTest::newRow("lobby menu subtitle")
        << Screen::lobbyMenu << QSize(480, 860) << QStringLiteral("أعلى اللاعبين تصنيفاً ورتبتك");
    QTest::newRow("tournament card name") << Screen::tournamentsList << wide << QStringLiteral("كأس الواحة");
    QTest::newRow("tournament card schedule, phone")
        << Screen::tournamentsList << QSize(480, 860)
        << QStringLiteral("انتهت — البطل: سيدي محمد ولد عبد الله");
    QTest::newRow("creation form label") << Screen::createTournament << wide << QStringLiteral("اسم البطولة");
    QTest::newRow("rule card title") << Screen::rules << wide << QStringLiteral("الرقعة وخطوطها");
    QTest::newRow("rule card title, phone")
        << Screen::rules << QSize(480, 860) << QStringLiteral("الرقعة وخطوطها");
  }
  // Right to left, a label starts at the right: its ink ends at the right of its box, not the left.
  void textsHugTheRightEdge() {
    QFETCH(Screen, screen);
    QFETCH(QSize, size);
    QFETCH(QString, text);
    // A null view means the session never started or the window never appeared.
    auto app = show(screen, size);
    QVERIFY(app);
    const QRect lane = laneOf(app.get(), text);
    // An empty lane means laneOf found no visible widget with exactly this text.
    QVERIFY2(!lane.isEmpty(), qPrintable(text));
    const QImage shot = shotOf(app.get());
    const auto [first, last] = inkColumns(shot, lane);
    QVERIFY2(first >= 0, "no text drawn in its box");
    const QString where =
        QStringLiteral("box %1..%2, ink %3..%4").arg(lane.left()).arg(lane.right()).arg(first).arg(last);
    // The gap between the lane's right edge and the last ink column may be at most 14 pixels or
    // 15% of the lane, whichever is larger: a lane 300 wide allows 45, one 80 wide allows 14 since
    // 12 is smaller.
    QVERIFY2(lane.right() - last <= std::max(14, lane.width() * 15 / 100), qPrintable(where));
    // The middle of the ink must also lie right of the lane's centre, so centred or left-aligned
    // text fails even when the text is wide enough to reach the right edge.
    QVERIFY2((first + last) / 2 > lane.center().x(), qPrintable(where));
  }

  void desertShowsThrough_data() {
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<QSize>("size");
    QTest::newRow("welcome") << Screen::welcome << QSize(1280, 720);
    QTest::newRow("home, desktop") << Screen::home << QSize(1280, 720);
    QTest::newRow("home, phone") << Screen::home << QSize(480, 860);
    QTest::newRow("settings") << Screen::settings << QSize(1280, 720);
    QTest::newRow("about") << Screen::about << QSize(1280, 720);
    QTest::newRow("strength chooser") << Screen::aiLevel << QSize(1280, 720);
    QTest::newRow("lobby") << Screen::lobby << QSize(1280, 720);
    QTest::newRow("lobby menu, phone") << Screen::lobbyMenu << QSize(480, 860);
    QTest::newRow("leaderboard") << Screen::leaderboard << QSize(1280, 720);
    QTest::newRow("leaderboard, phone") << Screen::leaderboard << QSize(480, 860);
    QTest::newRow("friends") << Screen::friends << QSize(1280, 720);
    QTest::newRow("friends, phone") << Screen::friends << QSize(480, 860);
    QTest::newRow("sign-in") << Screen::signIn << QSize(1280, 720);
    QTest::newRow("profile, phone") << Screen::profile << QSize(480, 860);
    QTest::newRow("store") << Screen::store << QSize(1280, 720);
    QTest::newRow("store, phone") << Screen::store << QSize(480, 860);
    QTest::newRow("profile end, phone") << Screen::profileEnd << QSize(480, 860);
    QTest::newRow("missions") << Screen::missions << QSize(1280, 720);
    QTest::newRow("missions, phone") << Screen::missions << QSize(480, 860);
    QTest::newRow("competitions") << Screen::competitions << QSize(1280, 720);
    QTest::newRow("competitions, phone") << Screen::competitions << QSize(480, 860);
    QTest::newRow("tournament bracket") << Screen::tournamentSingle << QSize(1280, 720);
    QTest::newRow("tournament bracket, phone") << Screen::tournamentDouble << QSize(480, 860);
    QTest::newRow("tournaments") << Screen::tournamentsList << QSize(1280, 720);
    QTest::newRow("tournaments, phone") << Screen::tournamentsList << QSize(480, 860);
    QTest::newRow("create tournament") << Screen::createTournament << QSize(1280, 720);
    QTest::newRow("create tournament, phone") << Screen::createTournament << QSize(480, 860);
    QTest::newRow("hall") << Screen::hall << QSize(1280, 720);
    QTest::newRow("hall, phone") << Screen::hall << QSize(480, 860);
    QTest::newRow("centre") << Screen::centre << QSize(1280, 720);
    QTest::newRow("centre, phone") << Screen::centre << QSize(480, 860);
    QTest::newRow("rules") << Screen::rules << QSize(1280, 720);
    QTest::newRow("rules, phone") << Screen::rules << QSize(480, 860);
    QTest::newRow("rules end, phone") << Screen::rulesEnd << QSize(480, 860);
    QTest::newRow("history") << Screen::history << QSize(1280, 720);
    QTest::newRow("history, phone") << Screen::historyLocal << QSize(480, 860);
  }
  // The pages scroll over the desert: nothing between them and the background paints a flat colour.
  void desertShowsThrough() {
    QFETCH(Screen, screen);
    QFETCH(QSize, size);
    auto app = show(screen, size);
    QVERIFY(app);
    const QImage shot = shotOf(app.get());
    // The sample covers only the content host's area, so the rail and anything outside the page
    // are not counted.
    const double flat = largestFlatShare(shot, inWindow(app->contentHost(), app->contentHost()->rect()));
    // A flat fill covering 10% of the sampled page fails; a gradient that changes from row to row
    // keeps every colour's share far below that.
    QVERIFY2(flat < 0.1, qPrintable(QStringLiteral("one colour covers %1% of the page").arg(flat * 100)));
  }

  // A new player's gender question is part of the game window: no second window, and the card is drawn
  // in the middle of the home screen.
  void genderQuestionIsInsideTheWindow() {
    // With no gender written, the home screen asks the question once it opens.
    _withGender = false;
    auto app = show(Screen::home, QSize(1280, 720));
    QVERIFY(app);
    auto* home = app->findChild<HomeScreen*>();
    QVERIFY(home);
    // The dialog may open after the window is shown, so the check is retried until it passes or
    // times out.
    QTRY_VERIFY(home->genderDialogOpen());
    QTest::qWait(200);
    int shown = 0;
    // Every visible top-level window counts, so a dialog opened as a window of its own would make
    // the count 2.
    for (QWindow* w : QGuiApplication::topLevelWindows()) shown += w->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);
    GenderDialog* dialog = home->genderDialog();
    const QImage shot = shotOf(app.get());
    const QRect card = inWindow(dialog, QRectF(dialog->cardRect()));
    QVERIFY(app->rect().contains(card));
    // The answers' gold at the card's foot, the dimmed page just outside the card's rounded corner.
    const QRect answer = inWindow(dialog->maleButton(), QRectF(dialog->maleButton()->rect()));
    // Sixteen pixels in from the answer's left edge, at its vertical centre, the pixel must be
    // bright enough (gray above 120) to be the gold of the button.
    QVERIFY(qGray(shot.pixel(answer.left() + 16, answer.center().y())) > 120);
    // One pixel in from the card's top-left corner lies outside its rounded corner, where only the
    // dimmed page shows, so it must be dark (gray below 60).
    QVERIFY(qGray(shot.pixel(card.topLeft() + QPoint(1, 1))) < 60);
    // Answering must close the dialog, which is checked with a retry since closing may take more
    // than one event.
    dialog->choose(QStringLiteral("male"));
    QTRY_VERIFY(!home->genderDialogOpen());
  }

  void screensAreWholeAtEverySize_data() {
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<QSize>("size");
    // Every Screen value appears once here, with the name that starts its row.
    const QList<std::pair<const char*, Screen>> screens{
        {"welcome", Screen::welcome},
        {"home", Screen::home},
        {"settings", Screen::settings},
        {"about", Screen::about},
        {"strength", Screen::aiLevel},
        {"game", Screen::game},
        {"game against the computer", Screen::gameVsComputer},
        {"game, capture is compulsory", Screen::gameMustCapture},
        {"game, leave asked", Screen::gameLeave},
        {"lobby", Screen::lobby},
        {"lobby menu", Screen::lobbyMenu},
        {"lobby waiting room", Screen::lobbyWaiting},
        {"online game", Screen::onlineGame},
        {"online game, gifts bar", Screen::onlineGiftBar},
        {"online game, gift burst", Screen::onlineGiftBurst},
        {"online game, oud gift", Screen::onlineOudGift},
        {"online game, voice on", Screen::onlineVoiceOn},
        {"online game, voice muted", Screen::onlineVoiceMuted},
        {"online game, speaking", Screen::onlineVoiceSpeaking},
        {"spectate list", Screen::spectateList},
        {"spectate watching", Screen::spectateWatching},
        {"ranked", Screen::ranked},
        {"leaderboard", Screen::leaderboard},
        {"friends", Screen::friends},
        {"sign-in", Screen::signIn},
        {"sign-in new account", Screen::signInRegister},
        {"profile", Screen::profile},
        {"store", Screen::store},
        {"profile end", Screen::profileEnd},
        {"missions", Screen::missions},
        {"competitions", Screen::competitions},
        {"tournament single", Screen::tournamentSingle},
        {"tournament double", Screen::tournamentDouble},
        {"tournament private", Screen::tournamentPrivate},
        {"tournaments", Screen::tournamentsList},
        {"create tournament", Screen::createTournament},
        {"hall", Screen::hall},
        {"centre", Screen::centre},
        {"rules", Screen::rules},
        {"rules end", Screen::rulesEnd},
        {"home menu", Screen::homeMenu},
        {"history", Screen::history},
        {"history local", Screen::historyLocal},
        {"replay", Screen::replay}};
    // Four desktop sizes and two phone sizes; 44 screens by 6 sizes make 264 rows.
    const QList<QSize> sizes{{900, 600}, {1000, 800}, {1280, 720}, {1920, 1080}, {480, 860}, {360, 640}};
    for (const auto& [name, screen] : screens)
      for (const QSize& size : sizes)
        QTest::addRow("%s %dx%d", name, size.width(), size.height()) << screen << size;
  }
  // Nothing is cut at the sides, pushed out of the window or shortened with an ellipsis; a page that is
  // too short for its content scrolls.
  void screensAreWholeAtEverySize() {
    QFETCH(Screen, screen);
    QFETCH(QSize, size);
    auto app = show(screen, size);
    QVERIFY(app);
    // The shot is taken for the events it runs and for the file it may save; the checks below read
    // only widget geometry.
    shotOf(app.get());
    const QRect window = app->rect();
    QList<QWidget*> parts;
    for (auto* w : app->findChildren<PlayTile*>()) parts << w;
    for (auto* w : app->findChildren<GoldButton*>()) parts << w;
    for (auto* w : app->findChildren<GoldenFrame*>()) parts << w;
    for (auto* w : app->findChildren<NotificationBell*>()) parts << w;
    for (auto* w : app->findChildren<AiLevelTile*>()) parts << w;
    for (auto* w : app->findChildren<LobbyMenuButton*>()) parts << w;
    for (auto* w : app->findChildren<DesktopRail*>()) parts << w;
    for (auto* w : app->findChildren<ControlTile*>()) parts << w;
    for (auto* w : app->findChildren<StoreCard*>()) parts << w;
    for (auto* w : app->findChildren<GiftBar*>()) parts << w;
    for (auto* w : app->findChildren<BannerCarousel*>()) parts << w;
    for (auto* w : app->findChildren<CenterPanel*>()) parts << w;
    for (auto* w : app->findChildren<BracketView*>()) parts << w;
    for (auto* w : app->findChildren<CodeChip*>()) parts << w;
    for (auto* w : app->findChildren<RuleBoard*>()) parts << w;
    // For the home menu only its panel is checked, and for the oud gift dialog only its first
    // child widget, not the whole widgets.
    for (auto* w : app->findChildren<HomeMenu*>()) parts << w->panel();
    for (auto* w : app->findChildren<OudGiftDialog*>()) parts << w->findChild<QWidget*>();
    for (QWidget* w : parts) {
      // Parts hidden in the window, such as the rail at phone sizes or a closed panel, are
      // skipped.
      if (!w->isVisibleTo(app.get())) continue;
      const QRect r = inWindow(w, QRectF(w->rect()));
      // Only the horizontal extent is checked: the part's left edge must not be left of the window
      // and its right edge not right of it.
      QVERIFY2(r.left() >= window.left() && r.right() <= window.right(),
               qPrintable(QStringLiteral("%1 at x %2..%3 in a window %4 wide")
                              .arg(QString::fromLatin1(w->metaObject()->className()))
                              .arg(r.left())
                              .arg(r.right())
                              .arg(window.width())));
    }
    for (auto* gold : app->findChildren<GoldText*>()) {
      if (!gold->isVisibleTo(app.get())) continue;
      // A gold text may be up to 4 pixels narrower than it asks for: a size hint of 120 passes at
      // width 117 and fails at 115.
      QVERIFY2(gold->width() >= gold->sizeHint().width() - 4,
               qPrintable(QStringLiteral("\"%1\" cut to %2 of %3 pixels")
                              .arg(gold->text())
                              .arg(gold->width())
                              .arg(gold->sizeHint().width())));
    }
  }
};

// QTEST_MAIN builds the application object and runs every private slot above, with initTestCase
// first and cleanup after each test function row.
QTEST_MAIN(TstRealWindow)
#include "tst_real_window.moc"
