// The lifecycle of TournamentService: every tick reads the live tournaments from the database and moves
// them on. Each step is one transaction, so a server killed at any moment restarts from a whole state.

#include <QJsonArray>
#include <algorithm>

#include "client.h"
#include "economy/ledger.h"
#include "games_handler.h"
#include "matchmaking_handler.h"
#include "players_handler.h"
#include "rank_rules.h"
#include "server_hub.h"
#include "tournaments/tournament_service.h"

namespace {

const QString kRunning = QStringLiteral("running");
const QString kReady = QStringLiteral("ready");
const QString kPlaying = QStringLiteral("playing");

// The smallest field a tournament may start with: 2 for the state and national kinds, 4 for every
// other kind. For example, a state qualifier with 2 active players starts, while a player-made
// tournament with 3 is cancelled by _start.
int minimumField(const tstore::Tournament& t) {
  return t.kind == QLatin1String("state") || t.kind == QLatin1String("national") ? 2 : 4;
}

}  // namespace

// Each live tournament is handled on its own snapshot, and _tickOne reads children from the
// database afresh. So a qualifier that finishes in this pass is seen by its national parent in the
// same pass only if the parent comes later in the list.
void TournamentService::tick() {
  for (const tstore::Tournament& t :
       tstore::withStatus(_hub.db(), {"upcoming", "registering", "qualifying", "running"}))
    _tickOne(t);
}

// Both sides of a ready match must pass this before _runMatches starts their game; otherwise the
// forfeit clock keeps running.
bool TournamentService::_available(const QString& publicId) const {
  return _hub.online(publicId) && !_hub.games().isPlaying(publicId);
}

// Only drawn players have an entry above 0, so before the draw this map is empty.
QHash<int, QString> TournamentService::_entries(qint64 tournamentId) {
  QHash<int, QString> out;
  for (const tstore::Player& p : tstore::players(_hub.db(), tournamentId))
    if (p.entry > 0) out.insert(p.entry, p.publicId);
  return out;
}

// Moves a tournament on by at most one status step per call; every branch returns after acting, so
// the following step waits for a later tick. `t` is the snapshot read by tick, not a fresh load.
void TournamentService::_tickOne(tstore::Tournament t) {
  Database& db = _hub.db();
  const qint64 now = ServerHub::now();
  const bool national = t.kind == QLatin1String("national");
  // A failed setStatus leaves the tournament upcoming, and no watcher is told; the next tick tries
  // again.
  if (t.status == QLatin1String("upcoming")) {
    if (now < t.regOpensAt) return;
    // A national championship takes no registrations: its field comes from the qualifiers.
    if (!tstore::setStatus(db, t.id, national ? "qualifying" : "registering")) return;
    return _changed(t.id);
  }
  // A national with no qualifiers passes the first check at once and waits only for startsAt.
  if (t.status == QLatin1String("qualifying")) {
    const auto children = tstore::children(db, t.id);
    for (const tstore::Tournament& c : children)
      if (c.status != QLatin1String("finished") && c.status != QLatin1String("cancelled")) return;
    // The final keeps its announced time even when the qualifiers end early.
    if (now < t.startsAt) return;
    return _start(t);
  }
  // Registration closes at startsAt whatever the count; _start cancels when too few joined.
  if (t.status == QLatin1String("registering")) {
    if (now >= t.startsAt) _start(t);
    return;
  }
  if (t.status == kRunning) _runMatches(t);
}

// The draw: entries, bracket rows and the running status are written in one transaction. Any
// failed write returns before commit, so the tournament keeps its earlier status and the next tick
// tries again. Notices go out only after the commit.
void TournamentService::_start(const tstore::Tournament& t) {
  Database& db = _hub.db();
  QList<tstore::Player> field;
  for (const tstore::Player& p : tstore::players(db, t.id))
    if (p.active) field.append(p);
  if (field.size() < minimumField(t)) return _cancel(t);
  // Seeds: the better rank standing first, then the earlier registration.
  QHash<QString, QPair<int, int>> standing;
  // The key is (rank order, RP), compared by QPair's operator>: the order decides first, and RP
  // breaks ties. A player whose record cannot be loaded gets (0, 0).
  for (const tstore::Player& p : field) {
    const auto rec = _hub.players().load(p.publicId);
    standing.insert(p.publicId, rec ? qMakePair(rank::order(rec->rank.tier, rec->rank.division), rec->rank.rp)
                                    : qMakePair(0, 0));
  }
  // stable_sort keeps the order players() returned among equal standings.
  std::stable_sort(field.begin(), field.end(), [&](const tstore::Player& a, const tstore::Player& b) {
    return standing.value(a.publicId) > standing.value(b.publicId);
  });
  const QList<bracket::Match> drawn = bracket::draw(bracket::formatFrom(t.format), int(field.size()));
  QList<tstore::MatchRow> rows;
  const qint64 now = ServerHub::now();
  {
    Transaction tx(db);
    if (!tx.ok()) return;
    // Entries start at 1, since 0 stands for an undrawn player.
    for (int i = 0; i < field.size(); ++i)
      if (!tstore::setEntry(db, t.id, field[i].publicId, i + 1)) return;
    for (const bracket::Match& m : drawn) {
      tstore::MatchRow r;
      r.m = m;
      // Only matches ready at the draw get readyAt; it starts the forfeit clock checked in
      // _runMatches.
      if (m.status == kReady) r.readyAt = now;
      if (!tstore::saveMatch(db, t.id, r)) return;
      rows.append(r);
    }
    if (!tstore::setStatus(db, t.id, kRunning) || !tx.commit()) return;
  }
  for (const tstore::Player& p : field)
    _notify(p.publicId, "tournament_start", QStringLiteral("بدأت البطولة"), t.name, t.id);
  // These are indexes into `rows`, which holds the matches in the order bracket::draw returned
  // them.
  QList<int> ready;
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i].m.status == kReady) ready.append(i);
  _announceReady(t, rows, ready);
  _changed(t.id);
  // The parent's detail lists its qualifiers, so its watchers are refreshed too.
  if (t.parentId) _changed(t.parentId);
}

// Refunds and the cancelled status share one transaction; one failed refund leaves everything as
// it was for the next tick. The reference t<id>#<joins> is the one _completeJoin used when booking
// that fee.
void TournamentService::_cancel(const tstore::Tournament& t) {
  Database& db = _hub.db();
  QStringList refunded, told;
  {
    Transaction tx(db);
    if (!tx.ok()) return;
    for (const tstore::Player& p : tstore::players(db, t.id)) {
      if (!p.active) continue;
      told.append(p.publicId);
      // Free entries are told but not refunded, and their profile is not resent.
      if (p.fee <= 0) continue;
      if (ledger::book(db, p.publicId, p.feeCurrency, p.fee, "tournament_refund",
                       QString("t%1#%2").arg(t.id).arg(p.joins), ServerHub::now()) != ledger::Booked::ok)
        return;
      refunded.append(p.publicId);
    }
    if (!tstore::setFinished(db, t.id, "cancelled", {}, ServerHub::now()) || !tx.commit()) return;
  }
  for (const QString& id : told) _notify(id, "tournament_end", QStringLiteral("أُلغيت البطولة"), t.name, t.id);
  for (const QString& id : refunded) _profile(id);
  _changed(t.id);
  if (t.parentId) _changed(t.parentId);
}

// Each side of a listed match gets the other's name. Matches still missing a side are skipped.
void TournamentService::_announceReady(const tstore::Tournament& t, const QList<tstore::MatchRow>& rows,
                                       const QList<int>& which) {
  const QHash<int, QString> entries = _entries(t.id);
  for (int i : which) {
    const bracket::Match& m = rows[i].m;
    if (m.status != kReady || !m.p1 || !m.p2) continue;
    for (const auto& [me, other] : {qMakePair(m.p1, m.p2), qMakePair(m.p2, m.p1)}) {
      const QString name = tstore::nameOf(_hub.db(), entries.value(other));
      _notify(entries.value(me), "tournament_start", QStringLiteral("مباراتك جاهزة"),
              QStringLiteral("خصمك: ") + name, t.id);
    }
  }
}

// Saves here are made one match at a time, without a transaction, and a failed save ends the pass.
// Watchers are refreshed once, at the end.
void TournamentService::_runMatches(const tstore::Tournament& t) {
  Database& db = _hub.db();
  QList<tstore::MatchRow> rows = tstore::matches(db, t.id);
  const QHash<int, QString> entries = _entries(t.id);
  const qint64 now = ServerHub::now();
  bool changed = false;
  // rows.size() is read on every turn, so matches that _decide appends to `rows` are visited in
  // this same pass.
  for (int i = 0; i < rows.size(); ++i) {
    tstore::MatchRow& r = rows[i];
    // A restart also puts the forfeit clock back to now, so an absent player is not forfeited at
    // once.
    if (r.m.status == kPlaying && !_hub.games().hasGame(r.gameId)) {
      // Its game is gone (the server restarted): the match is played again, with a fresh wait.
      r.m.status = kReady;
      r.gameId.clear();
      r.readyAt = now;
      if (!tstore::saveMatch(db, t.id, r)) return;
      changed = true;
    }
    if (r.m.status != kReady) continue;
    const QString a = entries.value(r.m.p1), b = entries.value(r.m.p2);
    const bool hasA = _available(a), hasB = _available(b);
    if (hasA && hasB) {
      // Both players are taken out of matchmaking before their tournament game is started.
      _hub.matchmaking().playerLeft(a);
      _hub.matchmaking().playerLeft(b);
      GameSettings s;
      s.rounds = 1;
      s.secondsPerMove = _hub.config().tournamentSecondsPerMove;
      s.ranked = false;
      // The game carries the match row id; gameFinished finds the match by it and also checks the
      // game id saved below.
      s.tournamentMatch = r.id;
      const QString gameId = _hub.games().startGame(a, b, s);
      if (gameId.isEmpty()) continue;  // the server is stopping: the match waits for the next start
      r.m.status = kPlaying;
      r.gameId = gameId;
      if (!tstore::saveMatch(db, t.id, r)) return;
      changed = true;
    } else if (now - r.readyAt >= _hub.config().tournamentForfeitMs) {
      // The absent side loses; with both absent the better seed goes through.
      const int winner = hasB && !hasA ? r.m.p2 : r.m.p1;
      if (!_decide(t, rows, i, winner)) return;
      changed = true;  // `rows` now holds the advanced bracket, appended matches included
    }
  }
  if (changed) _changed(t.id);
}

// A result counts only while the tournament is running and the match is still playing this very
// game id. A stale or repeated result changes nothing.
void TournamentService::gameFinished(qint64 matchId, const MatchResult& result) {
  Database& db = _hub.db();
  qint64 tid = 0;
  const auto found = tstore::matchById(db, matchId, &tid);
  const auto t = found ? tstore::load(db, tid) : std::nullopt;
  if (!t || t->status != kRunning) return;
  QList<tstore::MatchRow> rows = tstore::matches(db, tid);
  int index = -1;
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i].id == matchId) index = i;
  if (index < 0 || rows[index].m.status != kPlaying || rows[index].gameId != result.gameId) return;
  tstore::MatchRow& r = rows[index];
  const QHash<int, QString> entries = _entries(tid);
  // With kMaxDrawnReplays at 3, the attempts go 0→1 and then 1→2; the third draw gives 2+1 ≥ 3, so
  // p1 goes through. This replay path keeps `attempts`, while _decide resets it when a match first
  // becomes ready.
  if (result.winner == 0) {
    // A draw is played again; after the last replay the better seed goes through.
    if (r.attempts + 1 >= kMaxDrawnReplays) {
      _decide(*t, rows, index, r.m.p1);
    } else {
      r.attempts += 1;
      r.m.status = kReady;
      r.gameId.clear();
      // Each replay waits afresh before a forfeit.
      r.readyAt = ServerHub::now();
      if (!tstore::saveMatch(db, tid, r)) return;
    }
    return _changed(tid);
  }
  // result.winner is 1-based into result.players. entries.key gives 0 for an unknown id, which
  // fails the check below.
  const QString winnerId = result.players[result.winner - 1];
  const int winner = entries.key(winnerId);
  if (winner != r.m.p1 && winner != r.m.p2) return;
  _decide(*t, rows, index, winner);
  _changed(tid);
}

// bracket::decide works on a copy of the matches and returns the indexes it changed, which may lie
// past the end of `rows` for matches it appended. All changed rows are saved in one transaction,
// and `rows` is replaced only after commit. It returns false when the result is refused or storage
// fails.
bool TournamentService::_decide(const tstore::Tournament& t, QList<tstore::MatchRow>& rows, int index,
                                int winner) {
  Database& db = _hub.db();
  QList<bracket::Match> ms;
  for (const tstore::MatchRow& r : rows) ms.append(r.m);
  // This snapshot tells which matches were already ready, so their clock is not reset and they are
  // not announced twice.
  const QList<bracket::Match> before = ms;
  const QList<int> changed = bracket::decide(ms, index, winner);
  if (changed.isEmpty()) {
    qWarning("tournament %lld: result %d of match %d refused", t.id, winner, index);
    return false;
  }
  const qint64 now = ServerHub::now();
  QList<tstore::MatchRow> next = rows;
  QList<int> ready;
  {
    Transaction tx(db);
    if (!tx.ok()) return false;
    for (int i : changed) {
      // Grows `next` with default rows for matches that decide appended.
      if (i >= next.size()) next.resize(i + 1);
      tstore::MatchRow& r = next[i];
      const bool wasReady = i < before.size() && before[i].status == kReady;
      r.m = ms[i];
      // Only a playing match keeps a game id.
      if (r.m.status != kPlaying) r.gameId.clear();
      if (r.m.status == kReady && !wasReady) {
        r.readyAt = now;
        r.attempts = 0;
        ready.append(i);
      }
      if (!tstore::saveMatch(db, t.id, r)) return false;
    }
    if (!tx.commit()) return false;
  }
  rows = next;
  _announceReady(t, rows, ready);
  // The podium is paid as soon as the bracket is complete, inside this same call.
  if (bracket::finished(ms)) _finish(t, rows);
  return true;
}

// The places, prizes, item, qualifier seat and finished status share one transaction, and any
// failed step returns before commit. This tournament's own watchers are refreshed by the callers
// of _decide; only the parent is refreshed here.
void TournamentService::_finish(const tstore::Tournament& t, const QList<tstore::MatchRow>& rows) {
  Database& db = _hub.db();
  QList<bracket::Match> ms;
  for (const tstore::MatchRow& r : rows) ms.append(r.m);
  const bracket::Podium podium = bracket::podium(ms);
  const QHash<int, QString> entries = _entries(t.id);
  // An entry of 0 on the podium maps to an empty id, and that place is skipped below.
  const QString champion = entries.value(podium.first);
  // Counts drawn players, so the pool comes from the field that was drawn.
  const int participants = int(entries.size());
  struct Prize {
    QString publicId;
    qint64 baraa = 0, oud = 0;
  };
  QList<Prize> prizes = {{champion, t.prizeBaraa, t.prizeOud},
                         {entries.value(podium.second), t.prize2Baraa, t.prize2Oud},
                         {entries.value(podium.third), t.prize3Baraa, t.prize3Oud}};
  if (tjson::pooled(t)) {
    // The pool replaces only the champion's amount in the fee currency. For example, with an oud
    // fee and a pool of 400, the champion gets 400 oud plus prizeBaraa.
    const qint64 pool = tjson::pooledPrize(t, participants);
    (t.feeCurrency == ledger::kOud ? prizes[0].oud : prizes[0].baraa) = pool;
  }
  const qint64 now = ServerHub::now();
  {
    Transaction tx(db);
    if (!tx.ok()) return;
    for (int place = 1; place <= 3; ++place) {
      const Prize& p = prizes[place - 1];
      if (p.publicId.isEmpty()) continue;
      // Each place gets its own reference t<id>#<place>, used for both currencies.
      const QString ref = QString("t%1#%2").arg(t.id).arg(place);
      if (!tstore::setPlace(db, t.id, p.publicId, place) ||
          ledger::book(db, p.publicId, ledger::kBaraa, p.baraa, "tournament_prize", ref, now) !=
              ledger::Booked::ok ||
          ledger::book(db, p.publicId, ledger::kOud, p.oud, "tournament_prize", ref, now) !=
              ledger::Booked::ok)
        return;
    }
    // ON CONFLICT DO NOTHING lets a champion who already owns the item still finish the
    // tournament.
    if (!t.prizeItem.isEmpty() && !champion.isEmpty() &&
        !db.exec("INSERT INTO owned_items (public_id, item_id) VALUES (?, ?) ON CONFLICT DO NOTHING",
                 {champion, t.prizeItem}))
      return;
    // A qualifier's champion takes a place in the national championship it feeds.
    if (t.parentId && !champion.isEmpty() &&
        tstore::join(db, t.parentId, champion, 0, ledger::kBaraa, now) <= 0)
      return;
    // Until this commit, none of the places, prizes or the seat is stored.
    if (!tstore::setFinished(db, t.id, "finished", champion, now) || !tx.commit()) return;
  }
  const QString championName = tstore::nameOf(db, champion);
  // Every drawn player is told, the champion included, who also gets the two messages below.
  for (const QString& id : entries)
    _notify(id, "tournament_end", QStringLiteral("انتهت البطولة"), QStringLiteral("البطل: ") + championName,
            t.id);
  if (!champion.isEmpty()) {
    _notify(champion, "tournament_won", QStringLiteral("🏆 بطل البطولة!"), t.name, t.id);
    // The amounts sent are those just booked, the pool included.
    _hub.sendTo(champion, {{"type", "tournament_won"},
                           {"name", t.name},
                           {"prizeBaraa", prizes[0].baraa},
                           {"prizeOud", prizes[0].oud}});
  }
  // The profile is resent only where a balance or an item changed.
  for (const Prize& p : prizes)
    if (!p.publicId.isEmpty() &&
        (p.baraa > 0 || p.oud > 0 || (p.publicId == champion && !t.prizeItem.isEmpty())))
      _profile(p.publicId);
  if (t.parentId) _changed(t.parentId);
}
