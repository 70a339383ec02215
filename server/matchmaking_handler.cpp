/*
 * Matches players in three ways: random queues, private rooms opened with a code and a password,
 * and invitations addressed to one friend. The friendly queue pairs the first two comers, and the
 * ranked queue pairs players by how close their rank steps are. The constructor registers routes
 * on the hub for incoming messages. When the hub has a RemotePlay, queue and invite work goes to
 * it instead of the local lists. Room passwords are hashed on a thread pool and the answer is
 * posted back to the event loop, where the room and the connection are looked up again by code,
 * serial and id. One timer retries ranked pairing and another drops idle rooms and expired
 * invitations.
 */
#include "matchmaking_handler.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QThread>

#include "cluster/remote_play.h"
#include "economy/ownership.h"
#include "games_handler.h"
#include "json_fields.h"
#include "server_hub.h"

namespace {

// It has 36 characters, and _newCode draws from it with bounded(36), so the length and that bound
// must change together.
const char kCodeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Guessing room passwords is limited per connection and per room, both over guessWindowMs; a hash under
// way counts as a guess already made.
constexpr int kGuessesPerConnection = 5;
// Counted across every connection guessing the same room, so spreading guesses over many
// connections does not raise one room's budget.
constexpr int kGuessesPerRoom = 10;
// At most two hashes in flight per connection, for creating and joining rooms alike.
constexpr int kHashesPerConnection = 2;
// Bounds the hashing queue, so a crowd of requests waits seconds at worst, never minutes.
constexpr int kMaxHashing = 16;

QString tooManyGuesses() {
  return QStringLiteral("محاولات كثيرة — انتظر قليلاً ثم حاول مجدداً");
}
QString serverBusy() {
  return QStringLiteral("السيرفر مشغول الآن — حاول مجدداً بعد لحظات");
}
QString noSuchRoom() {
  return QStringLiteral("لا توجد غرفة بهذا الكود");
}

// Forgets times older than the window and returns how many are left.
int recent(QList<qint64>& times, qint64 now, int windowMs) {
  // This changes the list, so stale entries are dropped as a side effect of each check; a time
  // exactly windowMs old counts as gone.
  times.removeIf([&](qint64 t) { return now - t >= windowMs; });
  return int(times.size());
}

// Every byte is compared even after a mismatch, so the time taken does not depend on where the
// first differing byte lies; only a length difference returns early.
bool equalConstantTime(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (int i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

MatchmakingHandler::MatchmakingHandler(ServerHub& hub) : _hub(hub) {
  hub.route("queue_random", [this](Client* c, const QJsonObject& m) { _queue(c, m); });
  // The message body is ignored, and the sender is dropped from every queue, local and remote.
  hub.route("cancel_queue", [this](Client* c, const QJsonObject&) { _unqueue(c->publicId); });
  hub.route("create_room", [this](Client* c, const QJsonObject& m) { _createRoom(c, m); });
  hub.route("join_room", [this](Client* c, const QJsonObject& m) { _joinRoom(c, m); });
  hub.route("join_invite", [this](Client* c, const QJsonObject& m) { _joinInvite(c, m); });
  // The ranked window widens with waiting time, so pairing is retried every second.
  _pairTimer.setInterval(std::min(1000, hub.config().rankedWidenMs));
  QObject::connect(&_pairTimer, &QTimer::timeout, [this] { _pairRanked(); });
  _pairTimer.start();
  // Rooms are checked at a quarter of the idle limit, kept between 250 ms and one minute. For
  // example, a roomIdleMs of 600000 gives 150000, which is clamped to 60000, and 600 gives 150,
  // which is raised to 250.
  _expiryTimer.setInterval(int(std::min<qint64>(60000, std::max<qint64>(250, hub.config().roomIdleMs / 4))));
  QObject::connect(&_expiryTimer, &QTimer::timeout, [this] { _expire(); });
  _expiryTimer.start();
  // One core stays for the event loop.
  _hashPool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

MatchmakingHandler::~MatchmakingHandler() {
  _hashPool.clear();  // hashes not started yet are dropped; running ones are awaited by the pool
}

void MatchmakingHandler::_hashThen(const QString& password, const QByteArray& salt,
                                   std::function<void(const QByteArray&)> done) {
  // Raised here and lowered only in the posted lambda, both on the event-loop thread, so _hashing
  // needs no lock and counts queued as well as running hashes.
  ++_hashing;
  QObject* loop = &_loop;
  _hashPool.start([this, loop, password, salt, done = std::move(done)] {
    const QByteArray hash = hashPassword(password, salt);
    // The answer is queued to _loop, so `done` runs on the thread that owns _loop and never on the
    // worker.
    QMetaObject::invokeMethod(
        loop,
        [this, hash, done] {
          --_hashing;
          done(hash);
        },
        Qt::QueuedConnection);
  });
}

Client* MatchmakingHandler::_hashed(quint64 serial, const QString& publicId) {
  Client* c = _hub.connection(serial);
  if (!c) return nullptr;
  // Lowered whenever the connection still exists, even if it is closing or now speaks for someone
  // else, so each increment made before _hashThen is matched.
  --c->pendingHashes;
  return c->publicId == publicId && !c->closing ? c : nullptr;
}

QByteArray MatchmakingHandler::hashPassword(const QString& password, const QByteArray& salt) {
  // Uses 20000 iterations and a 32-byte key. _joinRoom compares the result with the stored hash,
  // so changing either number makes every existing room's password fail.
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 20000, 32);
}

void MatchmakingHandler::_error(Client* c, const QString& text) {
  _hub.send(c, {{"type", "error"}, {"message", text}});
}

void MatchmakingHandler::_unqueue(const QString& publicId) {
  auto drop = [&](QList<Waiting>& q) {
    // Both lists and the remote search are cleared, because which queue a player is waiting in is
    // not recorded.
    q.removeIf([&](const Waiting& w) { return w.publicId == publicId; });
  };
  drop(_friendly);
  drop(_ranked);
  if (RemotePlay* r = _hub.remote()) r->unqueue(publicId);
}

void MatchmakingHandler::playerLeft(const QString& publicId) {
  _unqueue(publicId);
}

void MatchmakingHandler::_queue(Client* c, const QJsonObject& m) {
  if (_hub.games().isPlaying(c->publicId)) return _error(c, QStringLiteral("أنت في مباراة الآن"));
  // An earlier entry is dropped first, so a player who asks again, for example switching from
  // friendly to ranked, is never in two queues.
  _unqueue(c->publicId);
  // Only a JSON boolean true selects ranked; a string or a number counts as friendly.
  const bool ranked = m.value("ranked").toBool(false) && m.value("ranked").isBool();
  if (ranked) {
    const auto p = _hub.players().load(c->publicId);
    // A player that cannot be loaded is not queued and gets no reply.
    if (!p) return;
    if (RemotePlay* r = _hub.remote()) {
      // Across nodes the search is shared; the pairing timer pairs it.
      r->queueRanked(c, rank::step(p->rank.tier, p->rank.division));
      // Pairing right away lets a match start now instead of at the next timer tick.
      r->pairRanked(_hub.config().rankedWidenMs);
      return;
    }
    _ranked.append({c->publicId, ServerHub::now(), rank::step(p->rank.tier, p->rank.division)});
    _pairRanked();
    return;
  }
  if (RemotePlay* r = _hub.remote()) return r->queueFriendly(c);
  // Friendly pairing is first come, first served: the longest waiter is taken, whatever the ranks.
  if (!_friendly.isEmpty()) {
    const Waiting other = _friendly.takeFirst();
    _hub.games().startGame(other.publicId, c->publicId, GameSettings{});
    return;
  }
  _friendly.append({c->publicId, ServerHub::now(), 0});
}

// Pairs the closest ranks first; two players match when their gap in rank steps is within a window that
// grows by one step for every 5 seconds (rankedWidenMs) the longer waiter has waited.
void MatchmakingHandler::_pairRanked() {
  if (RemotePlay* r = _hub.remote()) return r->pairRanked(_hub.config().rankedWidenMs);
  const qint64 now = ServerHub::now();
  while (_ranked.size() >= 2) {
    // Each pass checks every pair for the smallest gap that fits its window, so each match made
    // costs O(n²).
    int bi = -1, bj = -1, bestGap = INT_MAX;
    for (int i = 0; i < _ranked.size(); ++i)
      for (int j = i + 1; j < _ranked.size(); ++j) {
        const int gap = std::abs(_ranked[i].step - _ranked[j].step);
        const qint64 waited = now - std::min(_ranked[i].since, _ranked[j].since);
        // Example with rankedWidenMs 5000: steps 4 and 9 (a gap of 5) whose longer waiter has
        // waited 11000 ms get a window of 3 + 2 = 5 and pair. At 9000 ms the window is 4 and they
        // keep waiting. A gap of 3 or less pairs at once.
        if (gap <= 3 + int(waited / _hub.config().rankedWidenMs) && gap < bestGap) {
          bestGap = gap;
          bi = i;
          bj = j;
        }
      }
    // No pair fits yet; the timer tries again as the windows widen.
    if (bi < 0) return;
    // bj is greater than bi, so taking bj first leaves index bi pointing at the same player.
    const Waiting b = _ranked.takeAt(bj), a = _ranked.takeAt(bi);
    GameSettings s;
    s.ranked = true;
    _hub.games().startGame(a.publicId, b.publicId, s);
  }
}

QString MatchmakingHandler::_newCode() const {
  QString code;
  do {
    code.clear();
    // Six characters from 36 give 36^6 codes; the loop draws again while a room or an invitation
    // already holds the code.
    for (int i = 0; i < 6; ++i) code += QLatin1Char(kCodeAlphabet[QRandomGenerator::system()->bounded(36)]);
  } while (_rooms.contains(code) || _invites.contains(code));
  return code;
}

void MatchmakingHandler::_createRoom(Client* c, const QJsonObject& m) {
  const auto password = jf::text(m, "password", 64);
  if (!password || password->isEmpty()) return _error(c, QStringLiteral("اكتب كلمة سر للغرفة أولاً"));
  const QJsonObject cfg = m.value("config").toObject();
  const auto rounds = jf::integer(cfg.value("rounds"), 1, 7);
  const auto seconds = jf::integer(cfg.value("secondsPerMove"), 0, 60);
  const QJsonValue roomId = cfg.value("roomId");
  const bool roomOk = roomId.isUndefined() || (roomId.isString() && jf::isToken(roomId.toString(), 40));
  // Only odd round counts and seconds per move that are multiples of 15 pass. A roomId that is
  // present but not a token refuses the whole request.
  if (!rounds || !seconds || (*rounds % 2) == 0 || (*seconds % 15) != 0 || !roomOk)
    return _error(c, QStringLiteral("إعدادات الغرفة غير صالحة"));
  // Checked before any work is queued, so a refused request costs no hash.
  if (c->pendingHashes >= kHashesPerConnection) return _error(c, tooManyGuesses());
  if (_hashing >= kMaxHashing) return _error(c, serverBusy());
  Room room;
  room.owner = c->publicId;
  // Each room gets a fresh 16-byte random salt. The salt also tells the join callback whether a
  // code still names the room that was guessed.
  room.salt = QByteArray(16, '\0');
  QRandomGenerator::system()->generate(room.salt.begin(), room.salt.end());
  room.settings.rounds = int(*rounds);
  room.settings.privateRoom = true;
  room.settings.secondsPerMove = int(*seconds);
  // Others see only a style the owner has; any other is the plain room.
  room.settings.room = ownership::visibleRoom(_hub.db(), c->publicId, roomId.toString());
  ++c->pendingHashes;
  // The room travels by value and is entered only after hashing, so no code is held while the hash
  // runs; `mutable` lets the copy take its hash.
  _hashThen(*password, room.salt, [this, room, serial = c->serial](const QByteArray& hash) mutable {
    Client* c = _hashed(serial, room.owner);
    if (!c) return;  // the owner left while the password was hashed: no room
    room.hash = hash;
    room.lastActive = ServerHub::now();
    // One open room per player: a new one replaces the last.
    if (const QString old = _roomOf.take(c->publicId); !old.isEmpty()) _rooms.remove(old);
    // The code is chosen only after the old room is removed, so it may equal the old room's code;
    // the new salt keeps stale guesses from matching the new room.
    const QString code = _newCode();
    _rooms.insert(code, room);
    _roomOf.insert(c->publicId, code);
    _hub.send(c, {{"type", "room_created"}, {"code", code}});
  });
}

void MatchmakingHandler::_joinRoom(Client* c, const QJsonObject& m) {
  const auto codeIn = jf::text(m, "code", 16);
  const auto password = jf::text(m, "password", 64);
  if (!codeIn || !password) return _error(c, QStringLiteral("لا توجد غرفة بهذا الكود"));
  // Codes are uppercased, so a code typed in lower case still finds the room.
  const QString code = codeIn->toUpper();
  auto it = _rooms.find(code);
  if (it == _rooms.end()) return _error(c, noSuchRoom());
  Room& room = *it;
  if (room.owner == c->publicId) return _error(c, QStringLiteral("لا يمكنك الانضمام إلى غرفتك"));
  if (room.full) return _error(c, QStringLiteral("الغرفة ممتلئة"));
  const qint64 now = ServerHub::now();
  const int window = _hub.config().guessWindowMs;
  // A hash in flight counts as a guess. A connection with 3 recent wrong passwords and 2 pending
  // hashes reaches 5 and is refused, and so is a room with 10 wrong or pending guesses in the
  // window.
  if (recent(c->wrongPasswords, now, window) + c->pendingHashes >= kGuessesPerConnection ||
      c->pendingHashes >= kHashesPerConnection ||
      recent(room.wrong, now, window) + room.pending >= kGuessesPerRoom)
    return _error(c, tooManyGuesses());
  if (_hashing >= kMaxHashing) return _error(c, serverBusy());
  // Both counters rise before the hash, so guesses made in parallel see each other at once.
  ++c->pendingHashes;
  ++room.pending;
  _hashThen(*password, room.salt,
            [this, who = c->publicId, serial = c->serial, code, salt = room.salt](const QByteArray& hash) {
              Client* c = _hashed(serial, who);
              auto it = _rooms.find(code);
              // The room closed, or its code now names a newer room, while the password was hashed.
              if (it == _rooms.end() || it->salt != salt) {
                if (c) _error(c, noSuchRoom());
                return;
              }
              // Only the same room's counter is lowered; a removed or replaced room has no counter
              // left to balance.
              --it->pending;
              if (!equalConstantTime(hash, it->hash)) {
                const qint64 now = ServerHub::now();
                // Recorded on the room even if the guesser has gone, so closing the connection
                // does not undo a wrong guess.
                it->wrong.append(now);
                if (c) {
                  c->wrongPasswords.append(now);
                  _error(c, QStringLiteral("كلمة السر غير صحيحة"));
                }
                return;
              }
              if (c) _enterRoom(c, code);
            });
}

// The password was right; the room and both players are checked again, as time has passed.
void MatchmakingHandler::_enterRoom(Client* c, const QString& code) {
  auto it = _rooms.find(code);
  if (it == _rooms.end()) return _error(c, noSuchRoom());
  Room& room = *it;
  if (room.full) return _error(c, QStringLiteral("الغرفة ممتلئة"));
  if (_hub.games().isPlaying(c->publicId)) return _error(c, QStringLiteral("أنت في مباراة الآن"));
  if (!_hub.online(room.owner) || _hub.games().isPlaying(room.owner))
    return _error(c, QStringLiteral("صاحب الغرفة غير متاح الآن"));
  // The room stays in _rooms while full, so no one else can join. _expire keeps it alive while the
  // owner plays and removes it once it is idle.
  room.full = true;
  room.lastActive = ServerHub::now();
  // Both players leave every queue so neither is matched again while this game starts.
  _unqueue(c->publicId);
  _unqueue(room.owner);
  _hub.games().startGame(room.owner, c->publicId, room.settings);
}

QString MatchmakingHandler::createInvite(const QString& from, const QString& to) {
  const QString code = _newCode();
  // Invitations take codes from the same space as rooms, through _newCode. The expiry is an
  // absolute hub time.
  _invites.insert(code, {from, to, ServerHub::now() + _hub.config().inviteTtlMs});
  if (RemotePlay* r = _hub.remote()) r->inviteCreated(code, from, to, _hub.config().inviteTtlMs);
  return code;
}

void MatchmakingHandler::_joinInvite(Client* c, const QJsonObject& m) {
  const auto code = jf::text(m, "code", 16);
  const auto it = code ? _invites.constFind(code->toUpper()) : _invites.constEnd();
  RemotePlay* remote = _hub.remote();
  // The remote gets the code only when it is unknown here and its lower-case form passes the token
  // check; its callback only reports refusals.
  if (remote && code && it == _invites.constEnd() && jf::isToken(code->toLower(), 16)) {
    // Made on another node: Redis hands it to one taker.
    remote->joinInvite(c, code->toUpper(), [this](Client* c, int why) {
      // A why of 0, 1 or anything else picks the invalid-invite, already-playing or
      // friend-unavailable text.
      _error(c, why == 0   ? QStringLiteral("الدعوة غير صالحة أو انتهت صلاحيتها")
                : why == 1 ? QStringLiteral("أنت في مباراة الآن")
                           : QStringLiteral("صديقك غير متاح الآن"));
    });
    return;
  }
  // Expiry is checked here as well, because _expire runs only on its timer and the invitation may
  // have lapsed since the last run.
  if (it == _invites.constEnd() || it->to != c->publicId || it->expires < ServerHub::now())
    return _error(c, QStringLiteral("الدعوة غير صالحة أو انتهت صلاحيتها"));
  // Copied so its fields stay usable after the entry is removed below.
  const Invite inv = *it;
  if (_hub.games().isPlaying(c->publicId)) return _error(c, QStringLiteral("أنت في مباراة الآن"));
  if (!_hub.online(inv.from) || _hub.games().isPlaying(inv.from))
    return _error(c, QStringLiteral("صديقك غير متاح الآن"));
  const QString taken = it.key();
  // Removed before the game starts, so an invitation is used at most once; a refused join leaves
  // it in place for a retry.
  _invites.remove(taken);
  if (remote) remote->inviteTaken(taken);
  _unqueue(inv.from);
  _unqueue(inv.to);
  _hub.games().startGame(inv.from, inv.to, GameSettings{});
}

void MatchmakingHandler::_expire() {
  const qint64 now = ServerHub::now();
  for (auto it = _rooms.begin(); it != _rooms.end();) {
    // A room whose owner is still playing in it counts as active.
    if (it->full && _hub.games().isPlaying(it->owner)) it->lastActive = now;
    // A room is dropped once roomIdleMs has passed since it was created, last entered, or last
    // seen with its owner playing in it.
    if (now - it->lastActive >= _hub.config().roomIdleMs) {
      // The owner's entry is cleared only if it still points at this code, so a mapping to a newer
      // room is left alone.
      if (_roomOf.value(it->owner) == it.key()) _roomOf.remove(it->owner);
      it = _rooms.erase(it);
    } else {
      ++it;
    }
  }
  // An invitation expiring exactly now survives until the next run, matching the strict check in
  // _joinInvite.
  _invites.removeIf([now](const QHash<QString, Invite>::iterator it) { return it->expires < now; });
}
