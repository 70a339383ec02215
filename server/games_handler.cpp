/*
 * Keeps this node's live games in two tables: sessions by game id, and each player's game id.
 * Client messages reach the sender's session through _gameOf, which gives a session only while it
 * is unfinished and the sender is one of its two players. startGame fills both tables, tells the
 * cluster, starts the session and announces it to friends. A session calls finished() when its
 * series ends; that drops the player entries, stores the record, books the result and leaves
 * removal from the game table to the event loop. Spectating keeps Client::watching and the
 * session's spectator set in step.
 */
#include "games_handler.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <algorithm>
#include <vector>

#include "cluster/remote_play.h"
#include "game_records.h"
#include "json_fields.h"
#include "missions_handler.h"
#include "players_handler.h"
#include "server_hub.h"
#include "voice/voice_access.h"

namespace {

// The only emoji a "reaction" may carry; any other value is dropped without a reply.
const QStringList& reactions() {
  static const QStringList r = {"👏", "🤝", "😅", "🔥", "🤔", "😄"};
  return r;
}

// Cap on the entries of one "matches_list".
constexpr size_t kListedGames = 50;

// Ids are "g" plus 12 symbols drawn from 36, so 13 characters; startGame redraws on the rare clash
// with a live id.
QString newGameId() {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  QString id = "g";
  for (int i = 0; i < 12; ++i) id += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
  return id;
}

}  // namespace

GamesHandler::GamesHandler(ServerHub& hub)
    : _hub(hub),
      _voice(std::make_unique<VoiceAccess>(hub.config())),
      _records(std::make_unique<GameRecordsStore>(hub.db())),
      _recordsHandler(std::make_unique<GameRecordsHandler>(hub, *_records)) {
  hub.route("move", [this](Client* c, const QJsonObject& m) {
    int p = 0;
    if (GameSession* g = _gameOf(c, &p)) g->move(p, m.value("move"));
  });
  // A client whose position no longer fits the opponent's move asks for the server's.
  hub.route("get_state", [this](Client* c, const QJsonObject&) {
    int p = 0;
    if (GameSession* g = _gameOf(c, &p)) g->sendState(p);
  });
  hub.route("resign", [this](Client* c, const QJsonObject&) {
    int p = 0;
    if (GameSession* g = _gameOf(c, &p)) g->resign(p);
  });
  hub.route("chat", [this](Client* c, const QJsonObject& m) { _chat(c, m); });
  hub.route("reaction", [this](Client* c, const QJsonObject& m) { _reaction(c, m); });
  // Only the two players of a live game get a ticket to its room.
  hub.route("voice_join", [this](Client* c, const QJsonObject&) {
    int p = 0;
    // Without a live game the id passed is empty, so the voice answer is given no game to admit
    // the client to.
    const GameSession* g = _gameOf(c, &p);
    _hub.send(c, _voice->answer(g ? g->id() : QString(), c->publicId));
  });
  // The newest live games only, with avatar thumbnails: the list is asked for often by many players.
  hub.route("list_matches", [this](Client* c, const QJsonObject&) {
    std::vector<GameSession*> live;
    live.reserve(_games.size());
    for (const auto& g : std::as_const(_games))
      if (!g->finished()) live.push_back(g.get());
    // With 120 live games, shown is 50 and partial_sort orders only the 50 highest serials, newest
    // first; the rest stay unsorted and unsent.
    const auto shown = std::min<size_t>(live.size(), kListedGames);
    std::partial_sort(live.begin(), live.begin() + shown, live.end(),
                      [](const GameSession* a, const GameSession* b) { return a->serial() > b->serial(); });
    QJsonArray list;
    for (size_t i = 0; i < shown; ++i) list.append(live[i]->summary());
    _hub.send(c, {{"type", "matches_list"}, {"matches", list}});
  });
  hub.route("spectate", [this](Client* c, const QJsonObject& m) { _spectate(c, m); });
  hub.route("stop_spectate", [this](Client* c, const QJsonObject&) { _stopSpectate(c); });
}

GamesHandler::~GamesHandler() = default;

// Across nodes a player counts as busy here too, so a node does not start a second game for
// someone already playing on another.
bool GamesHandler::isPlaying(const QString& publicId) const {
  return _byPlayer.contains(publicId) || (_hub.remote() && _hub.remote()->playingElsewhere(publicId));
}

const ServerConfig& GamesHandler::config() const {
  return _hub.config();
}
bool GamesHandler::isBlocking(const QString& recipient, const QString& sender) const {
  const Client* c = _hub.online(recipient);
  return c && c->blocking.contains(sender);
}
void GamesHandler::sendTo(const QString& publicId, const QJsonObject& msg) {
  _hub.sendTo(publicId, msg);
}
void GamesHandler::sendToClient(Client* c, const QJsonObject& msg) {
  _hub.send(c, msg);
}

QString GamesHandler::startGame(const QString& a, const QString& b, const GameSettings& settings) {
  if (_closed) return {};
  std::array<QString, 2> ids{a, b};
  // A fair coin decides who is player 1, so the caller's argument order gives no side an edge.
  if (QRandomGenerator::global()->bounded(2) == 1) std::swap(ids[0], ids[1]);
  std::array<PublicFields, 2> pub;
  // Public fields come from the live connection when online, else from the stored player; with
  // neither, the default PublicFields is kept.
  for (int i = 0; i < 2; ++i) {
    if (Client* c = _hub.online(ids[i]))
      pub[i] = c->pub;
    else if (auto rec = _hub.players().load(ids[i]))
      pub[i] = rec->pub;
  }
  QString id;
  do id = newGameId();
  while (_games.contains(id));
  auto game = std::make_shared<GameSession>(*this, id, ids, pub, settings);
  // Serials start at 1 and only grow, so a larger serial means a later start; the list sorts by
  // this.
  game->setSerial(++_started);
  _games.insert(id, game);
  // Both players map to the new id before start(), and the cluster is told, so message routing
  // already finds this game.
  _byPlayer.insert(ids[0], id);
  _byPlayer.insert(ids[1], id);
  if (RemotePlay* r = _hub.remote()) r->gameStarted(id, ids);
  game->start();
  _announce(ids[0], id);
  _announce(ids[1], id);
  return id;
}

// Tells the player's online friends that a game they can watch has started.
void GamesHandler::_announce(const QString& publicId, const QString& gameId) {
  // An offline player is announced with an empty name.
  Client* self = _hub.online(publicId);
  const QString name = self ? self->pub.name : QString();
  for (const QString& f : _hub.social().friendsOf(publicId)) {
    // Skips a friend who is in this same game, i.e. the opponent.
    if (_byPlayer.value(f) == gameId) continue;
    _hub.sendTo(f, {{"type", "friend_playing"}, {"name", name}, {"gameId", gameId}});
  }
}

GameSession* GamesHandler::_gameOf(Client* c, int* player) {
  const QString id = _byPlayer.value(c->publicId);
  const auto g = _games.value(id);
  // Finished sessions stay in _games until the deferred removal in finished(), so they must be
  // filtered here; *player is left untouched in that case.
  if (!g || g->finished()) return nullptr;
  *player = g->playerNumber(c->publicId);
  // A stale _byPlayer entry whose game no longer lists the client gives player 0 and thus no
  // session.
  return *player ? g.get() : nullptr;
}

void GamesHandler::_chat(Client* c, const QJsonObject& m) {
  int p = 0;
  GameSession* g = _gameOf(c, &p);
  const auto sent = jf::text(m, "text", 50);
  // At most 50 characters after trimming; shownText strips control and direction characters, and
  // the second trim removes spaces that stripping exposed. Anything that ends up empty is dropped.
  const QString text = sent ? jf::shownText(*sent).trimmed() : QString();
  if (!g || text.isEmpty()) return;
  // Checked only after the message proved valid, so a rejected message costs no token; chat and
  // reactions draw from the same bucket.
  if (!c->chat.take(kChatPerSecond, kChatBurst, ServerHub::now())) return;
  g->relay(p, {{"type", "chat"}, {"from", c->pub.name}, {"text", text}});
}

void GamesHandler::_reaction(Client* c, const QJsonObject& m) {
  int p = 0;
  GameSession* g = _gameOf(c, &p);
  const QString emoji = m.value("emoji").toString();
  if (!g || !reactions().contains(emoji)) return;
  if (!c->chat.take(kChatPerSecond, kChatBurst, ServerHub::now())) return;
  g->relay(p, {{"type", "reaction"}, {"emoji", emoji}, {"from", c->pub.name}});
}

void GamesHandler::_spectate(Client* c, const QJsonObject& m) {
  const auto id = jf::text(m, "gameId", 64);
  // Any earlier watch ends first, even when the new request fails.
  _stopSpectate(c);
  const auto g = id ? _games.value(*id) : nullptr;
  // A player of the game cannot watch it.
  if (!g || g->finished() || g->playerNumber(c->publicId) != 0) {
    _hub.send(c, {{"type", "spectate_ended"}, {"reason", "not_found"}});
    return;
  }
  c->watching = *id;
  g->addSpectator(c);
}

void GamesHandler::_stopSpectate(Client* c) {
  if (c->watching.isEmpty()) return;
  if (const auto g = _games.value(c->watching)) g->removeSpectator(c);
  c->watching.clear();
}

void GamesHandler::spectatorGone(Client* c) {
  _stopSpectate(c);
}

void GamesHandler::avatarChanged(const QString& publicId, const QString& avatar, const QString& thumb) {
  const auto g = _games.value(_byPlayer.value(publicId));
  if (g) g->setAvatar(publicId, avatar, thumb);
}

void GamesHandler::playerDisconnected(const QString& publicId) {
  const auto g = _games.value(_byPlayer.value(publicId));
  // A finished game here ignores the disconnect. Only when no game is held here does the cluster
  // hear of it, so the node hosting the player's game can start the grace.
  if (g && !g->finished())
    g->disconnected(g->playerNumber(publicId));
  else if (!g && _hub.remote())
    _hub.remote()->playerGone(publicId);  // the host of a game elsewhere starts the grace
}

void GamesHandler::resume(Client* c) {
  const auto g = _games.value(_byPlayer.value(c->publicId));
  // A proxied client is not forwarded to the cluster again.
  if (g && !g->finished())
    g->resumed(g->playerNumber(c->publicId));
  else if (!g && !c->isProxy && _hub.remote())
    _hub.remote()->resume(c);  // a game on another node, if any
}

void GamesHandler::finished(GameSession* game, const MatchResult& result) {
  const QString id = game->id();
  // Only entries still pointing at this game are removed, so a player already mapped to another
  // game keeps that mapping.
  for (const QString& p : game->players())
    if (_byPlayer.value(p) == id) _byPlayer.remove(p);
  _saveRecord(*game, result);
  // When booking fails, nobody gets a profile update, but the tournament hook, voice and cluster
  // are still told below.
  const auto outcomes = _hub.players().recordMatch(result, ServerHub::now());
  if (outcomes) {
    for (const MatchOutcome& o : *outcomes) {
      // The profile is loaded only for players the hub can reach; the others are skipped.
      const auto p = _hub.reachable(o.publicId) ? _hub.players().load(o.publicId) : std::nullopt;
      if (!p) continue;
      QJsonObject upd{{"type", "profile_update"},
                      {"reason", "match"},
                      {"wallet", p->walletJson()},
                      {"stats", p->statsJson()},
                      {"baraaAwarded", o.award},
                      {"ranked", o.ranked},
                      {"newAchievements", QJsonArray::fromStringList(o.newAchievements)}};
      if (o.ranked) upd["rank"] = o.rankAfter.toJson();
      _hub.sendTo(o.publicId, upd);
      _hub.sendTo(o.publicId, _hub.playersHandler().profile(o.publicId));
      _hub.missions().push(o.publicId);
    }
  } else {
    qWarning("result of game %s was not recorded", qPrintable(id));
  }
  // Runs after recordMatch, so the hook sees the result already booked.
  if (game->settings().tournamentMatch != 0 && _tournamentGame)
    _tournamentGame(game->settings().tournamentMatch, result);
  _voice->gameEnded(id);
  if (RemotePlay* r = _hub.remote()) r->gameEnded(id, game->players());
  // The session is still on the call stack; it is released once control returns to the event loop.
  QTimer::singleShot(0, &_hub, [this, id] {
    const auto g = _games.take(id);
    if (!g) return;
    for (Client* c : g->spectators())
      if (c->watching == id) c->watching.clear();
  });
}

void GamesHandler::_saveRecord(const GameSession& game, const MatchResult& result) {
  const GameRecord& rec = game.record();
  StoredGame g;
  g.gameId = game.id();
  g.mode = rec.mode;
  g.p1 = rec.player1Id;
  g.p2 = rec.player2Id;
  g.p1Name = rec.player1;
  g.p2Name = rec.player2;
  g.started = rec.started.toMSecsSinceEpoch();
  g.ended = ServerHub::now();
  // The round count is taken from the record, while scores and winner come from the booked result.
  g.rounds = int(rec.rounds.size());
  g.score1 = result.scoreP1;
  g.score2 = result.scoreP2;
  g.winner = result.winner;
  g.record = rec.toText();
  if (!_records->save(g)) qWarning("record of game %s was not stored", qPrintable(g.gameId));
}

void GamesHandler::endAll() {
  // Ending a game changes the player index, not the table of games; the shared pointers keep each alive.
  const auto games = _games.values();
  for (const auto& g : games) g->stop();
}

std::optional<LiveGames::Opponent> GamesHandler::opponentOf(const QString& publicId) const {
  const QString id = _byPlayer.value(publicId);
  const auto g = _games.value(id);
  const int p = g ? g->playerNumber(publicId) : 0;
  if (!p || g->finished()) return std::nullopt;
  // Index 2 - p is the other side: p = 1 gives players()[1], p = 2 gives players()[0].
  return Opponent{id, g->players()[2 - p]};
}

void GamesHandler::toOpponentAndSpectators(const QString& publicId, const QJsonObject& msg) {
  const auto g = _games.value(_byPlayer.value(publicId));
  const int p = g ? g->playerNumber(publicId) : 0;
  // Ignored unless the sender is a player of an unfinished game here.
  if (p && !g->finished()) g->relay(p, msg);
}
