/*
 * Serves the six tournament requests routed through the hub and drives the lifecycle from a timer
 * that calls tick. Requests load tournaments through tstore, check access, and answer with a
 * tournament_result status or a full detail. A connection that asks for a detail is recorded in
 * _watching and gets the detail again on each _changed. Passwords for private tournaments are
 * hashed on _hashPool, and the answer comes back on the event loop through _loop; counters per
 * connection and overall limit guesses and hashes in flight. Fees and refunds are booked in the
 * ledger within the same transaction as the registration change.
 */
#include "tournaments/tournament_service.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>

#include "client.h"
#include "economy/ledger.h"
#include "json_fields.h"
#include "matchmaking_handler.h"
#include "players_handler.h"
#include "server_hub.h"

namespace {

// In the same unit as ServerHub::now(), which _create offsets by minutes and days.
constexpr qint64 kMinute = 60 * 1000;
constexpr qint64 kDay = 24 * 60 * kMinute;
// The most records one list reply carries.
constexpr int kListed = 50;
// Both text limits count Unicode code points (toUcs4), not UTF-16 units.
constexpr int kMaxName = 40;
constexpr int kMaxDescription = 200;
constexpr qint64 kMaxFee = 100000;
// Per connection: wrong guesses within guessWindowMs plus hashes in flight.
constexpr int kGuessesPerConnection = 5;
// Hashes one connection may have in flight at once.
constexpr int kHashesPerConnection = 2;
// Hashes in flight across all connections.
constexpr int kMaxHashing = 16;

// Unknown statuses get index 6 and sort after cancelled.
int statusOrder(const QString& s) {
  static const QStringList order = {"running",  "registering", "qualifying",
                                    "upcoming", "finished",    "cancelled"};
  const int i = int(order.indexOf(s));
  return i < 0 ? int(order.size()) : i;
}

// sizeof counts the trailing NUL, so bounded(sizeof - 1) picks among the 32 symbols only. Six
// picks give 32^6 = 1,073,741,824 codes; uniqueness is checked by _insertCreated.
QString newCode() {
  static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  QString code;
  for (int i = 0; i < 6; ++i)
    code += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet)) - 1)]);
  return code;
}

// "salt:hash", both hex.
QString storedHash(const QByteArray& salt, const QByteArray& hash) {
  // _join reads the salt back from the part before ':' to hash a guess the same way.
  return QString::fromLatin1(salt.toHex() + ':' + hash.toHex());
}

}  // namespace

// Each request type is bound to its handler. Hashing gets one thread fewer than the ideal count,
// but at least 1, and the tick interval is at least 10.
TournamentService::TournamentService(ServerHub& hub) : _hub(hub) {
  hub.route("get_tournaments", [this](Client* c, const QJsonObject&) { _list(c); });
  hub.route("get_tournament", [this](Client* c, const QJsonObject& m) { _get(c, m); });
  hub.route("join_tournament", [this](Client* c, const QJsonObject& m) { _join(c, m); });
  hub.route("leave_tournament", [this](Client* c, const QJsonObject& m) { _leave(c, m); });
  hub.route("find_tournament", [this](Client* c, const QJsonObject& m) { _find(c, m); });
  hub.route("create_tournament", [this](Client* c, const QJsonObject& m) { _create(c, m); });
  _hashPool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
  _timer.setInterval(std::max(10, hub.config().tournamentTickMs));
  QObject::connect(&_timer, &QTimer::timeout, [this] { tick(); });
  _timer.start();
}

// clear() drops queued hashes that have not started; the pool's own destructor waits for the
// running ones.
TournamentService::~TournamentService() {
  _timer.stop();
  _hashPool.clear();
}

// The id is left out when it is 0 or less, as for requests without a valid id.
void TournamentService::_result(Client* c, qint64 id, const QString& status) {
  QJsonObject r{{"type", "tournament_result"}, {"status", status}};
  if (id > 0) r["id"] = id;
  _hub.send(c, r);
}

// A connection with no accounts row is a guest, and guests cannot join or create.
bool TournamentService::_hasAccount(const QString& publicId) {
  return _hub.db().scalar("SELECT 1 FROM accounts WHERE public_id = ?", {publicId}).isValid();
}

// A non-public tournament is shown through its id only to its owner and to players registered now
// or drawn. A player who withdrew before the draw loses sight of it.
bool TournamentService::_visibleTo(const tstore::Tournament& t, const QString& publicId) {
  if (t.visibility == QLatin1String("public") || t.owner == publicId) return true;
  const auto p = tstore::player(_hub.db(), t.id, publicId);
  return p && (p->active || p->entry > 0);
}

// Names are gathered only for drawn entries, while the pool is computed from the active count.
tjson::Context TournamentService::_context(const tstore::Tournament& t, const QString& viewer) {
  Database& db = _hub.db();
  tjson::Context ctx;
  int participants = 0;
  bool registered = false;
  for (const tstore::Player& p : tstore::players(db, t.id)) {
    if (p.entry > 0) {
      ctx.entries.insert(p.publicId, p.entry);
      ctx.names.insert(p.entry, tstore::nameOf(db, p.publicId));
    }
    if (p.active) ++participants;
    if (p.publicId == viewer && p.active) registered = true;
  }
  ctx.championName = tstore::nameOf(db, t.champion);
  ctx.ownerName = tstore::nameOf(db, t.owner);
  // An empty viewer never matches an owner, even one that is empty.
  ctx.showCode = registered || (!viewer.isEmpty() && viewer == t.owner);
  ctx.pool = tjson::pooledPrize(t, participants);
  return ctx;
}

// "registered" is the active count; children are listed only for a national.
QJsonObject TournamentService::_detail(const tstore::Tournament& t, const QString& viewer) {
  Database& db = _hub.db();
  const tjson::Context ctx = _context(t, viewer);
  QJsonArray matches;
  for (const tstore::MatchRow& r : tstore::matches(db, t.id)) matches.append(tjson::match(r, ctx));
  const auto me = tstore::player(db, t.id, viewer);
  QJsonObject d{{"type", "tournament"},
                {"tournament", tjson::record(t, ctx)},
                {"registered", tstore::activeCount(db, t.id)},
                {"isRegistered", me && me->active},
                {"isOwner", !t.owner.isEmpty() && t.owner == viewer},
                {"matches", matches},
                {"children", t.kind == QLatin1String("national") ? tjson::children(db, t.id) : QJsonArray()}};
  return d;
}

// Keyed by serial, so a connection watches one tournament at a time, and a new watch replaces the
// old.
void TournamentService::_watch(Client* c, const tstore::Tournament& t) {
  _watching.insert(c->serial, t.id);
  _hub.send(c, _detail(t, c->publicId));
}

// Connections that have closed are pruned here even when the tournament cannot be loaded; in that
// case nobody is sent a detail.
void TournamentService::_changed(qint64 id) {
  const auto t = tstore::load(_hub.db(), id);
  for (auto it = _watching.begin(); it != _watching.end();) {
    Client* c = _hub.connection(it.key());
    if (!c) {
      it = _watching.erase(it);
      continue;
    }
    if (t && it.value() == id && c->ready()) _hub.send(c, _detail(*t, c->publicId));
    ++it;
  }
}

// Offline players are skipped; they see their balances on their next profile load.
void TournamentService::_profile(const QString& publicId) {
  if (Client* c = _hub.online(publicId)) _hub.send(c, _hub.playersHandler().profile(publicId));
}

void TournamentService::_notify(const QString& publicId, const QString& kind, const QString& title,
                                const QString& body, qint64 tournamentId) {
  _hub.playersHandler().notify(publicId, kind, title, body, QString("tournament:%1").arg(tournamentId));
}

// Tournaments listed since three days ago are shown when public, owned, or one the player is
// registered in. Each record builds its own context, so every shown tournament costs a players()
// read.
void TournamentService::_list(Client* c) {
  Database& db = _hub.db();
  const QList<qint64> mine = tstore::registeredIn(db, c->publicId);
  QList<tstore::Tournament> shown;
  for (const tstore::Tournament& t : tstore::listed(db, ServerHub::now() - 3 * kDay))
    if (t.visibility == QLatin1String("public") || t.owner == c->publicId || mine.contains(t.id))
      shown.append(t);
  // Newest start first within each status; the query already gave that order.
  std::stable_sort(shown.begin(), shown.end(), [](const tstore::Tournament& a, const tstore::Tournament& b) {
    return statusOrder(a.status) < statusOrder(b.status);
  });
  QJsonArray list;
  // Capped at kListed after sorting, so running tournaments take the first places.
  for (int i = 0; i < shown.size() && i < kListed; ++i)
    list.append(tjson::record(shown[i], _context(shown[i], c->publicId)));
  _hub.send(c, {{"type", "tournaments"}, {"tournaments", list}});
}

void TournamentService::_get(Client* c, const QJsonObject& m) {
  // Ids outside 1..2^52 give no id, and the reply is not_found with id 0.
  const auto id = jf::integer(m.value("id"), 1, qint64(1) << 52);
  const auto t = id ? tstore::load(_hub.db(), *id) : std::nullopt;
  // Private tournaments are found by their code; the id alone shows them only to their players.
  if (!t || !_visibleTo(*t, c->publicId)) return _result(c, id.value_or(0), "not_found");
  _watch(c, *t);
}

// No _visibleTo check: knowing the code is enough to see a private tournament. Codes are matched
// in upper case.
void TournamentService::_find(Client* c, const QJsonObject& m) {
  const auto code = jf::text(m, "code", 16);
  const auto t = code ? tstore::byCode(_hub.db(), code->toUpper()) : std::nullopt;
  if (!t) return _result(c, 0, "no_code");
  _watch(c, *t);
}

// The order of the checks decides which refusal is sent; a registered player in a closed
// tournament gets "already". It runs before the password and again inside the join transaction,
// since things may change while a hash runs.
QString TournamentService::_joinRefusal(Client* c, const tstore::Tournament& t) {
  Database& db = _hub.db();
  if (!_hasAccount(c->publicId)) return "guest";
  const auto me = tstore::player(db, t.id, c->publicId);
  if (me && me->active) return "already";
  if (t.status != QLatin1String("registering") || t.kind == QLatin1String("national")) return "closed";
  // Counts active players only, so places freed by leaving can be taken again.
  if (tstore::activeCount(db, t.id) >= t.capacity) return "full";
  if (t.visibility == QLatin1String("friends") && t.owner != c->publicId &&
      !_hub.social().friendsOf(t.owner).contains(c->publicId))
    return "not_friend";
  if (t.kind == QLatin1String("state")) {
    const auto p = _hub.players().load(c->publicId);
    if (!p || p->pub.wilaya.isEmpty()) return "no_wilaya";
    if (p->pub.wilaya != t.wilaya) return "wrong_wilaya";
  }
  // This is only an early answer; the ledger booking in _completeJoin refuses on its own too.
  if (t.entryFee > 0) {
    const auto p = _hub.players().load(c->publicId);
    if (!p || (t.feeCurrency == ledger::kOud ? p->oud : p->baraa) < t.entryFee) return "poor";
  }
  return {};
}

// A private tournament with an empty passwordHash joins like a public one.
void TournamentService::_join(Client* c, const QJsonObject& m) {
  const auto id = jf::integer(m.value("id"), 1, qint64(1) << 52);
  const auto t = id ? tstore::load(_hub.db(), *id) : std::nullopt;
  if (!t) return _result(c, id.value_or(0), "not_found");
  if (const QString refusal = _joinRefusal(c, *t); !refusal.isEmpty()) return _result(c, t->id, refusal);
  // Public, friends and passwordless private tournaments skip hashing.
  if (t->visibility != QLatin1String("private") || t->passwordHash.isEmpty()) return _completeJoin(c, t->id);
  const QString password = jf::text(m, "password", 64).value_or(QString());
  const qint64 now = ServerHub::now();
  // For example, with 3 recent wrong guesses and 1 hash in flight, 4 < 5 lets a guess through; one
  // more would be refused unhashed as wrong_password.
  c->wrongPasswords.removeIf([&](qint64 at) { return now - at >= _hub.config().guessWindowMs; });
  if (password.isEmpty() || c->wrongPasswords.size() + c->pendingHashes >= kGuessesPerConnection ||
      c->pendingHashes >= kHashesPerConnection || _hashing >= kMaxHashing)
    return _result(c, t->id, "wrong_password");
  const QByteArray salt = QByteArray::fromHex(t->passwordHash.section(':', 0, 0).toLatin1());
  // The tournament is reloaded after hashing and the whole stored text compared. Only a mismatch
  // counts as a wrong guess.
  _hashThen(c, password, salt, [this, tid = t->id](Client* c, const QByteArray& hash) {
    const auto t = tstore::load(_hub.db(), tid);
    if (!t) return _result(c, tid, "not_found");
    if (storedHash(QByteArray::fromHex(t->passwordHash.section(':', 0, 0).toLatin1()), hash) !=
        t->passwordHash) {
      c->wrongPasswords.append(ServerHub::now());
      return _result(c, tid, "wrong_password");
    }
    _completeJoin(c, tid);
  });
}

// join returns this player's join count n, which makes the fee reference t<id>#<n> differ on each
// rejoin. Storage failures return without a reply. "poor" returns before commit, so the join row
// is not kept.
void TournamentService::_completeJoin(Client* c, qint64 id) {
  Database& db = _hub.db();
  QString status = "ok";
  std::optional<tstore::Tournament> t;
  {
    Transaction tx(db);
    if (!tx.ok()) return;
    t = tstore::load(db, id);
    if (!t) return _result(c, id, "not_found");
    if (const QString refusal = _joinRefusal(c, *t); !refusal.isEmpty()) return _result(c, id, refusal);
    // Any result of 0 or less ends the request without a reply.
    const int joins = tstore::join(db, id, c->publicId, t->entryFee, t->feeCurrency, ServerHub::now());
    if (joins <= 0) return;
    const auto booked = ledger::book(db, c->publicId, t->feeCurrency, -t->entryFee, "tournament_fee",
                                     QString("t%1#%2").arg(id).arg(joins), ServerHub::now());
    if (booked == ledger::Booked::insufficient) return _result(c, id, "poor");
    if (booked != ledger::Booked::ok || !tx.commit()) return;
  }
  _result(c, id, status);
  _notify(c->publicId, "tournament_open", QStringLiteral("سجّلت في بطولة"), t->name, id);
  if (t->entryFee > 0) _profile(c->publicId);
  _changed(id);
}

// The refund uses the fee, currency and join count stored at joining, not the tournament's current
// fee.
void TournamentService::_leave(Client* c, const QJsonObject& m) {
  Database& db = _hub.db();
  const auto id = jf::integer(m.value("id"), 1, qint64(1) << 52);
  const auto t = id ? tstore::load(db, *id) : std::nullopt;
  const auto me = t ? tstore::player(db, t->id, c->publicId) : std::nullopt;
  if (!t || !me || !me->active) return _result(c, id.value_or(0), "not_found");
  // After the draw nobody can leave, so fees stay for the prize.
  if (t->status != QLatin1String("registering")) return _result(c, t->id, "closed");
  {
    Transaction tx(db);
    if (!tx.ok() || !tstore::withdraw(db, t->id, c->publicId) ||
        ledger::book(db, c->publicId, me->feeCurrency, me->fee, "tournament_refund",
                     QString("t%1#%2").arg(t->id).arg(me->joins), ServerHub::now()) != ledger::Booked::ok ||
        !tx.commit())
      return;
  }
  _result(c, t->id, "left");
  if (me->fee > 0) _profile(c->publicId);
  _changed(t->id);
}

// Absent fields take defaults: single_elim, public, baraa and a fee of 0. A present fee outside
// 0..kMaxFee, or one that is not a whole number, is a bad_request. startsAt must lie between 5
// minutes and 7 days from now.
void TournamentService::_create(Client* c, const QJsonObject& m) {
  if (!_hasAccount(c->publicId)) return _result(c, 0, "guest");
  const QJsonValue nameValue = m.value("name");
  const QString name = nameValue.toString().trimmed();
  // A name that is not a string, or one that is blank after trimming, is refused.
  if (!nameValue.isString() || name.isEmpty() || name.toUcs4().size() > kMaxName)
    return _result(c, 0, "bad_name");
  const qint64 now = ServerHub::now();
  const auto capacity = jf::integer(m.value("capacity"), 4, 32);
  const auto fee =
      m.contains("entryFee") ? jf::integer(m.value("entryFee"), 0, kMaxFee) : std::optional<qint64>(0);
  // Note that size() counts UTF-16 units for the 64-unit password limit, unlike the name and
  // description.
  const auto startsAt = jf::integer(m.value("startsAt"), now + 5 * kMinute, now + 7 * kDay);
  const QString description = m.value("description").toString().trimmed();
  const QString format = m.value("format").toString("single_elim");
  const QString visibility = m.value("visibility").toString("public");
  const QString currency = m.value("feeCurrency").toString(ledger::kBaraa);
  const QString password = m.value("password").toString().trimmed();
  const bool capacityOk =
      capacity && (*capacity == 4 || *capacity == 8 || *capacity == 16 || *capacity == 32);
  if (!capacityOk || !fee || !startsAt || description.toUcs4().size() > kMaxDescription ||
      (format != QLatin1String("single_elim") && format != QLatin1String("double_elim")) ||
      (visibility != QLatin1String("public") && visibility != QLatin1String("private") &&
       visibility != QLatin1String("friends")) ||
      (currency != ledger::kBaraa && currency != ledger::kOud) ||
      (visibility == QLatin1String("private") && (password.isEmpty() || password.size() > 64)))
    return _result(c, 0, "bad_request");
  // An early balance check; _insertCreated books the fee and refuses on its own if funds are
  // short.
  const auto p = _hub.players().load(c->publicId);
  if (!p || (currency == ledger::kOud ? p->oud : p->baraa) < *fee) return _result(c, 0, "poor");

  // A player-made tournament opens for registration at once, so the upcoming step is skipped.
  tstore::Tournament t;
  t.name = name;
  t.kind = "player";
  t.format = format;
  t.status = "registering";
  t.capacity = int(*capacity);
  t.regOpensAt = now;
  t.startsAt = *startsAt;
  t.owner = c->publicId;
  t.visibility = visibility;
  t.description = description;
  t.entryFee = *fee;
  t.feeCurrency = currency;
  t.createdAt = now;
  if (visibility != QLatin1String("private")) return _insertCreated(c, t);
  // Over the hashing limits, a private creation is refused as bad_request.
  if (c->pendingHashes >= kHashesPerConnection || _hashing >= kMaxHashing)
    return _result(c, 0, "bad_request");
  // 16 random bytes, filled as four 32-bit words.
  QByteArray salt(16, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
  // The callback owns a copy of `t`; mutable lets it set passwordHash on that copy.
  _hashThen(c, password, salt, [this, t, salt](Client* c, const QByteArray& hash) mutable {
    t.passwordHash = storedHash(salt, hash);
    _insertCreated(c, t);
  });
}

// The code, the row, the owner's join and the fee are one transaction. A failure leaves nothing
// behind and sends no reply, except "poor".
void TournamentService::_insertCreated(Client* c, tstore::Tournament t) {
  Database& db = _hub.db();
  {
    Transaction tx(db);
    if (!tx.ok()) return;
    // The code is redrawn until unused, checked inside the transaction.
    do t.code = newCode();
    while (tstore::codeTaken(db, t.code));
    t.id = tstore::insert(db, t);
    // The owner must be the first join (count 1), matching the reference t<id>#1 below.
    if (t.id == 0 || tstore::join(db, t.id, c->publicId, t.entryFee, t.feeCurrency, ServerHub::now()) != 1)
      return;
    const auto booked = ledger::book(db, c->publicId, t.feeCurrency, -t.entryFee, "tournament_fee",
                                     QString("t%1#1").arg(t.id), ServerHub::now());
    if (booked == ledger::Booked::insufficient) return _result(c, 0, "poor");
    if (booked != ledger::Booked::ok || !tx.commit()) return;
  }
  _result(c, t.id, "created");
  _notify(c->publicId, "tournament_open", QStringLiteral("سجّلت في بطولة"), t.name, t.id);
  if (t.entryFee > 0) _profile(c->publicId);
}

// The counters rise here and fall on the event loop. _hashing falls even when the connection is
// gone, while pendingHashes falls only on a connection still open.
void TournamentService::_hashThen(Client* c, const QString& password, const QByteArray& salt,
                                  std::function<void(Client*, const QByteArray&)> done) {
  ++_hashing;
  ++c->pendingHashes;
  QObject* loop = &_loop;
  _hashPool.start(
      [this, loop, password, salt, serial = c->serial, who = c->publicId, done = std::move(done)] {
        const QByteArray hash = MatchmakingHandler::hashPassword(password, salt);
        QMetaObject::invokeMethod(
            loop,
            [this, hash, serial, who, done] {
              --_hashing;
              // Looked up by serial, so a connection closed during the hash gets no callback.
              Client* c = _hub.connection(serial);
              if (!c) return;
              --c->pendingHashes;
              // A reused connection now holding another player, or one that is closing, does not
              // get `done`.
              if (c->publicId == who && !c->closing) done(c, hash);
            },
            Qt::QueuedConnection);
      });
}
