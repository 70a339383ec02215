/*
 * Keeps players in SQL tables. It creates a player at the first hello, applies wished looks on
 * later hellos, loads full records, books daily and match rewards through ledger, ranks players on
 * leaderboards, and closes seasons. Season number and end time live as text in server_state.
 * Multi-step writes run in a Transaction and return nullopt or false on any failed step, leaving
 * the transaction uncommitted.
 */
#include "player_store.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

#include "center/center_service.h"
#include "economy/ledger.h"
#include "economy/missions.h"
#include "economy/ownership.h"
#include "wilayas.h"

namespace {

// The column order must match the order in which readPlayer reads values by position; leaderboard
// selects the same list.
const char* kPlayerColumns =
    "public_id, guest_id, name, avatar, title, gender, wilaya, skin, frame, baraa, oud, wins, losses, draws,"
    " games, streak, best_streak, rank_tier, rank_division, rank_rp, rank_shield, rank_games, rank_wins,"
    " rank_streak, rank_peak, rank_season, daily_last, daily_streak, season_reward, avatar_thumb";

// Reads columns by position, so inserting a column anywhere but the end of kPlayerColumns shifts
// every later field.
PlayerRecord readPlayer(const QSqlQuery& q) {
  PlayerRecord p;
  int i = 0;
  p.publicId = q.value(i++).toString();
  p.guestId = q.value(i++).toString();
  p.pub.name = q.value(i++).toString();
  p.pub.avatar = q.value(i++).toString();
  p.pub.title = q.value(i++).toString();
  p.pub.gender = q.value(i++).toString();
  p.pub.wilaya = q.value(i++).toString();
  p.pub.skin = q.value(i++).toString();
  p.pub.frame = q.value(i++).toString();
  p.baraa = q.value(i++).toLongLong();
  p.oud = q.value(i++).toLongLong();
  p.wins = q.value(i++).toInt();
  p.losses = q.value(i++).toInt();
  p.draws = q.value(i++).toInt();
  p.games = q.value(i++).toInt();
  p.streak = q.value(i++).toInt();
  p.bestStreak = q.value(i++).toInt();
  p.rank.tier = q.value(i++).toInt();
  p.rank.division = q.value(i++).toInt();
  p.rank.rp = q.value(i++).toInt();
  p.rank.shield = q.value(i++).toInt();
  p.rank.games = q.value(i++).toInt();
  p.rank.wins = q.value(i++).toInt();
  p.rank.streak = q.value(i++).toInt();
  p.rank.peak = q.value(i++).toInt();
  p.rank.season = q.value(i++).toInt();
  p.dailyLast = q.value(i++).toString();
  p.dailyStreak = q.value(i++).toInt();
  p.seasonReward = q.value(i++).toString();
  p.pub.avatarThumb = q.value(i++).toString();
  return p;
}

// Anything other than "male" or "female" becomes empty, meaning no gender set.
QString validGender(const QString& g) {
  return g == QLatin1String("male") || g == QLatin1String("female") ? g : QString();
}

// Unknown wilaya codes become empty.
QString validWilaya(const QString& code) {
  return wilayas::isValid(code) ? code : QString();
}

// "TZ-" followed by six characters from 36; hello checks whether the id is already used.
QString newPublicId() {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString id = "TZ-";
  for (int i = 0; i < 6; ++i) id += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
  return id;
}

}  // namespace

QJsonObject PublicFields::toJson(const QString& publicId) const {
  QJsonObject o{{"name", name}, {"publicId", publicId}, {"skin", skin}};
  // The avatar is included only when a thumbnail is also stored.
  if (!avatar.isEmpty() && !avatarThumb.isEmpty()) o["avatar"] = avatar;
  if (!title.isEmpty()) o["title"] = title;
  if (!gender.isEmpty()) o["gender"] = gender;
  if (!frame.isEmpty()) o["frame"] = frame;
  return o;
}

QJsonObject PlayerRecord::statsJson() const {
  // Rounded to the nearest percent: 2 wins in 3 games gives 66.7, so 67; no games gives 0.
  const int winRate = games == 0 ? 0 : int(std::lround(wins * 100.0 / games));
  return QJsonObject{{"wins", wins},     {"losses", losses},         {"draws", draws},    {"games", games},
                     {"streak", streak}, {"bestStreak", bestStreak}, {"winRate", winRate}};
}

std::optional<PlayerRecord> PlayerStore::hello(const QString& guestId, const PublicFields& pub, qint64 nowMs,
                                               bool* resetGender, bool keepAvatar) {
  if (resetGender) *resetGender = false;
  const QVariant existing = _db.scalar("SELECT public_id FROM players WHERE guest_id = ?", {guestId});
  // A known guest goes through helloPlayer; only an unknown guest creates a row.
  if (existing.isValid()) return helloPlayer(existing.toString(), pub, nowMs, resetGender, keepAvatar);
  // With keepAvatar the new row starts with an empty avatar.
  const QString avatar = keepAvatar ? QString() : pub.avatar;
  const int season = this->season();
  const QString gender = validGender(pub.gender), wilaya = validWilaya(pub.wilaya);
  // A new player owns nothing yet: only free looks are kept.
  PublicFields shown = pub;
  ownership::sanitise(_db, QString(), shown);
  // Up to 8 ids are tried. A taken id or a failed insert draws another, and after 8 failures hello
  // returns nullopt.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const QString id = newPublicId();
    if (_db.scalar("SELECT 1 FROM players WHERE public_id = ?", {id}).isValid()) continue;
    if (_db.exec("INSERT INTO players (public_id, guest_id, name, avatar, title, gender, wilaya, skin, frame,"
                 " rank_season, created_at, last_seen) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {id, guestId, shown.name, avatar, shown.title, gender, wilaya, shown.skin, shown.frame,
                  season, nowMs, nowMs}))
      return load(id);
  }
  return std::nullopt;
}

std::optional<PlayerRecord> PlayerStore::helloPlayer(const QString& publicId, const PublicFields& wished,
                                                     qint64 nowMs, bool* resetGender, bool keepAvatar) {
  if (resetGender) *resetGender = false;
  // One transaction, so an operator's reset landing between the two statements is not half applied.
  Transaction tx(_db);
  if (!tx.ok()) return std::nullopt;
  // What is stored is what others may see: looks the player does not own are not kept.
  PublicFields pub = wished;
  ownership::sanitise(_db, publicId, pub);
  QSqlQuery taken;
  // Reading and clearing the reset flag in one UPDATE means only one hello sees the reset;
  // affected rows tell whether it was set.
  if (!_db.exec("UPDATE players SET reset_gender = 0 WHERE public_id = ? AND reset_gender <> 0", {publicId},
                &taken))
    return std::nullopt;
  const bool reset = taken.numRowsAffected() > 0;
  // The hello that learns of a reset still carries the old gender: it must not fill the reopened choice.
  const QString gender = reset ? QString() : validGender(pub.gender);
  // The arguments follow the placeholders in order: name, optional avatar, title, gender twice for
  // the CASE, one per wilaya code, the new wilaya, skin, frame, last_seen, optional avatar for the
  // thumbnail CASE, then publicId.
  QVariantList args{pub.name};
  if (!keepAvatar) args << pub.avatar;
  args << pub.title << gender << gender;
  QString wilayaKeep;
  for (const QString& code : wilayas::codes()) {
    wilayaKeep += wilayaKeep.isEmpty() ? "?" : ", ?";
    args << code;
  }
  args << validWilaya(pub.wilaya) << pub.skin << pub.frame << nowMs;
  if (!keepAvatar) args << pub.avatar;
  args << publicId;
  QSqlQuery upd;
  // A stored gender is only filled, never changed, by a hello. A stored wilaya that is a valid
  // code is kept. The thumbnail is kept only when the stored avatar equals the new one, because
  // the CASE sees the row's old values.
  if (!_db.exec(
          QString("UPDATE players SET name = ?,%1 title = ?,"
                  " gender = CASE WHEN gender = '' AND ? <> '' THEN ? ELSE gender END,"
                  " wilaya = CASE WHEN wilaya IN (%2) THEN wilaya ELSE ? END, skin = ?, frame = ?,"
                  " last_seen = ?%3 WHERE public_id = ?")
              .arg(keepAvatar ? "" : " avatar = ?,", wilayaKeep,
                   keepAvatar ? "" : ", avatar_thumb = CASE WHEN avatar = ? THEN avatar_thumb ELSE '' END"),
          args, &upd) ||
      upd.numRowsAffected() != 1 || !tx.commit())
    return std::nullopt;
  // Reported only after the commit succeeded.
  if (resetGender) *resetGender = reset;
  return load(publicId);
}

bool PlayerStore::guestExists(const QString& guestId) {
  return _db.scalar("SELECT 1 FROM players WHERE guest_id = ?", {guestId}).isValid();
}

QString PlayerStore::accountPlayer(const QString& tokenHash) {
  // Returns an empty string when no token, account or player matches.
  return _db
      .scalar(
          "SELECT p.public_id FROM account_tokens t JOIN accounts a ON a.phone = t.phone"
          " JOIN players p ON p.public_id = a.public_id WHERE t.token_hash = ?",
          {tokenHash})
      .toString();
}

bool PlayerStore::resetGender(const QString& publicId) {
  QSqlQuery q;
  // Clears the gender and raises the flag that the next helloPlayer takes.
  return _db.exec("UPDATE players SET gender = '', reset_gender = 1 WHERE public_id = ?", {publicId}, &q) &&
         q.numRowsAffected() == 1;
}

bool PlayerStore::setAvatar(const QString& publicId, const QString& avatar, const QString& thumb) {
  return _db.exec("UPDATE players SET avatar = ?, avatar_thumb = ? WHERE public_id = ?",
                  {avatar, thumb, publicId});
}

bool PlayerStore::forgetUncheckedThumbs() {
  // Clears only thumbnails that are the avatar itself.
  return _db.exec("UPDATE players SET avatar_thumb = '' WHERE avatar_thumb <> '' AND avatar_thumb = avatar");
}

std::optional<PlayerRecord> PlayerStore::load(const QString& publicId) {
  QSqlQuery q;
  // nullopt on a query error or when no such player exists.
  if (!_db.exec(QString("SELECT %1 FROM players WHERE public_id = ?").arg(kPlayerColumns), {publicId}, &q) ||
      !q.next())
    return std::nullopt;
  return readPlayer(q);
}

QStringList PlayerStore::achievements(const QString& publicId) {
  QStringList out;
  QSqlQuery q;
  if (_db.exec("SELECT achievement FROM achievements WHERE public_id = ? ORDER BY earned_at, achievement",
               {publicId}, &q))
    while (q.next()) out << q.value(0).toString();
  return out;
}

QStringList PlayerStore::owned(const QString& publicId) {
  QStringList out;
  QSqlQuery q;
  if (_db.exec("SELECT item_id FROM owned_items WHERE public_id = ? ORDER BY item_id", {publicId}, &q))
    while (q.next()) out << q.value(0).toString();
  return out;
}

QJsonArray PlayerStore::seasonHistory(const QString& publicId) {
  QJsonArray out;
  QSqlQuery q;
  if (_db.exec("SELECT season, peak_tier, reward_baraa, reward_oud FROM season_history WHERE public_id = ?"
               " ORDER BY season DESC",
               {publicId}, &q))
    while (q.next())
      out.append(QJsonObject{{"season", q.value(0).toInt()},
                             {"peakTier", q.value(1).toString()},
                             {"rewardBaraa", q.value(2).toLongLong()},
                             {"rewardOud", q.value(3).toLongLong()}});
  return out;
}

QJsonObject PlayerStore::takeSeasonReward(const QString& publicId) {
  // Read and then cleared, so a pending reward is returned by one call and an empty object after
  // that.
  const QString text =
      _db.scalar("SELECT season_reward FROM players WHERE public_id = ?", {publicId}).toString();
  if (text.isEmpty()) return {};
  _db.exec("UPDATE players SET season_reward = '' WHERE public_id = ?", {publicId});
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

bool PlayerStore::_grant(const QString& publicId, const QString& achievement, qint64 nowMs) {
  QSqlQuery q;
  if (!_db.exec("INSERT INTO achievements (public_id, achievement, earned_at) VALUES (?, ?, ?)"
                " ON CONFLICT (public_id, achievement) DO NOTHING",
                {publicId, achievement, nowMs}, &q))
    return false;
  // True only for a new row; an achievement already held returns false, so callers report each
  // achievement once.
  return q.numRowsAffected() == 1;
}

std::optional<DailyResult> PlayerStore::claimDaily(const QString& publicId, const QDate& today, qint64 now) {
  Transaction tx(_db);
  auto p = load(publicId);
  if (!tx.ok() || !p) return std::nullopt;
  DailyResult r;
  const QString day = today.toString(Qt::ISODate);
  // A second claim on the same day changes nothing and returns the default result.
  if (p->dailyLast == day) {
    tx.commit();
    return r;
  }
  const bool continues = p->dailyLast == today.addDays(-1).toString(Qt::ISODate);
  // The streak continues only when the last claim was yesterday. Example: dailyStreak 6 with a
  // claim yesterday gives 7 and grants daily_7, once.
  const int streak = continues ? p->dailyStreak + 1 : 1;
  r.awarded = rank::dailyAward(streak);
  if (!_db.exec("UPDATE players SET daily_last = ?, daily_streak = ? WHERE public_id = ?",
                {day, streak, publicId}) ||
      ledger::book(_db, publicId, ledger::kBaraa, r.awarded, "daily", day, now) != ledger::Booked::ok)
    return std::nullopt;
  if (streak >= 7 && _grant(publicId, "daily_7", now)) r.newAchievements << "daily_7";
  if (!tx.commit()) return std::nullopt;
  return r;
}

std::optional<std::array<MatchOutcome, 2>> PlayerStore::recordMatch(const MatchResult& r, qint64 nowMs) {
  Transaction tx(_db);
  if (!tx.ok()) return std::nullopt;
  // A series a side never played in (an instant resignation, a leave before the first move) is no game:
  // two friends could otherwise trade wins, awards and rank by the second.
  const bool played = r.moves[0] > 0 && r.moves[1] > 0;
  bool moveRank = r.ranked && played;
  if (moveRank) {
    const missions::Period today = missions::day(nowMs);
    // Counts only ranked games between this pair today that moved rank, in either seat order.
    const QVariant before = _db.scalar(
        "SELECT COUNT(*) FROM match_results WHERE ranked = 1 AND counted = 1 AND finished_at >= ? AND"
        " finished_at < ? AND ((p1 = ? AND p2 = ?) OR (p1 = ? AND p2 = ?))",
        {today.startMs, today.endMs, r.players[0], r.players[1], r.players[1], r.players[0]});
    if (!before.isValid()) return std::nullopt;
    moveRank = before.toInt() < _rankedRepeats;
  }
  // counted is 0 for an unplayed series, 2 for a ranked game over the daily repeat limit and 1
  // otherwise. Example: with _rankedRepeats at 3 and 3 counted games today, the fourth is stored
  // with 2 and does not raise the count.
  const int counted = !played ? 0 : r.ranked && !moveRank ? 2 : 1;
  QSqlQuery ins;
  // The insert doubles as the guard: a game_id already stored makes it affect no rows, and the
  // whole record is refused.
  if (!_db.exec(
          "INSERT INTO match_results (game_id, p1, p2, ranked, rounds, score_p1, score_p2, winner, reason,"
          " finished_at, moves_p1, moves_p2, counted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
          " ON CONFLICT (game_id) DO NOTHING",
          {r.gameId, r.players[0], r.players[1], r.ranked ? 1 : 0, r.rounds, r.scoreP1, r.scoreP2, r.winner,
           r.reason, nowMs, r.moves[0], r.moves[1], counted},
          &ins) ||
      ins.numRowsAffected() != 1)
    return std::nullopt;  // already recorded: pay nothing twice
  std::array<MatchOutcome, 2> out;
  for (int i = 0; i < 2; ++i) {
    auto p = load(r.players[i]);
    if (!p) return std::nullopt;
    MatchOutcome& o = out[i];
    o.publicId = p->publicId;
    // A winner of 0 is a draw; a winner equal to i + 1 means player i won.
    o.outcome = r.winner == 0 ? 0 : r.winner == i + 1 ? 1 : -1;
    o.ranked = r.ranked;
    o.rankAfter = p->rank;
    // An unplayed series reports the current rank and no award, and changes nothing.
    if (!played) continue;
    // Only a ranked game left for good (the grace period ran out) is a leave; a resignation is a loss.
    const int scored = moveRank && r.reason == "disconnect" && o.outcome < 0 ? rank::kLeft : o.outcome;
    // A live event (a double-baraa weekend, say) multiplies the award.
    o.award = rank::matchAward(scored, moveRank) * center::multiplierAt(nowMs);
    p->games += 1;
    if (o.outcome > 0) {
      p->wins += 1;
      p->streak += 1;
      p->bestStreak = std::max(p->bestStreak, p->streak);
    } else {
      (o.outcome == 0 ? p->draws : p->losses) += 1;
      p->streak = 0;
    }
    if (moveRank) o.rankAfter = rank::applyResult(p->rank, scored);
    const rank::Standing& s = o.rankAfter;
    if (!_db.exec("UPDATE players SET wins = ?, losses = ?, draws = ?, games = ?, streak = ?,"
                  " best_streak = ?, rank_tier = ?, rank_division = ?, rank_rp = ?, rank_shield = ?,"
                  " rank_games = ?, rank_wins = ?, rank_streak = ?, rank_peak = ? WHERE public_id = ?",
                  {p->wins, p->losses, p->draws, p->games, p->streak, p->bestStreak, s.tier,
                   rank::hasDivisions(s.tier) ? s.division : 0, s.rp, s.shield, s.games, s.wins, s.streak,
                   s.peak, p->publicId}) ||
        ledger::book(_db, p->publicId, ledger::kBaraa, o.award, "match", r.gameId, nowMs) !=
            ledger::Booked::ok)
      return std::nullopt;
    // Only achievements newly granted by _grant are reported.
    for (const QString& a : rank::achievementsFor(p->wins, p->streak))
      if (_grant(p->publicId, a, nowMs)) o.newAchievements << a;
  }
  if (!tx.commit()) return std::nullopt;
  return out;
}

QString PlayerStore::_scopeWhere(const QString& scope, QVariantList& args, const QString& filter) {
  // Only players past placement appear in any scope.
  QString where = QString("rank_games >= %1").arg(rank::kPlacementGames);
  if (scope == "wilaya") {
    where += " AND wilaya = ? AND wilaya <> ''";
    args << filter;
  } else if (scope == "friends") {
    where +=
        " AND (public_id = ? OR public_id IN (SELECT addressee FROM friendships WHERE requester = ? AND"
        " status = 'accepted') OR public_id IN (SELECT requester FROM friendships WHERE addressee = ? AND"
        " status = 'accepted'))";
    args << filter << filter << filter;
  }
  return where;
}

QList<LeaderRow> PlayerStore::leaderboard(const QString& scope, const QString& filter, int limit) {
  QVariantList args;
  const QString where = _scopeWhere(scope, args, filter);
  args << limit;
  QList<LeaderRow> out;
  QSqlQuery q;
  // A lower division number ranks higher, and public_id breaks the last ties, so the order is
  // total.
  if (!_db.exec(QString("SELECT %1 FROM players WHERE %2 ORDER BY rank_tier DESC, rank_division ASC,"
                        " rank_rp DESC, rank_wins DESC, public_id ASC LIMIT ?")
                    .arg(kPlayerColumns, where),
                args, &q))
    return out;
  while (q.next()) {
    const PlayerRecord p = readPlayer(q);
    out.append({p.publicId, p.pub.name, p.rank});
  }
  return out;
}

int PlayerStore::positionIn(const QString& scope, const QString& filter, const PlayerRecord& p) {
  // Returns 0 for a player still in placement, for a player outside the wilaya asked for, and when
  // the count fails.
  if (p.rank.inPlacement()) return 0;
  QVariantList args;
  const QString where = _scopeWhere(scope, args, filter);
  if (scope == "wilaya" && p.pub.wilaya != filter) return 0;
  const int t = p.rank.tier, d = rank::hasDivisions(t) ? p.rank.division : 0, rp = p.rank.rp, w = p.rank.wins;
  // Values follow the filter's own arguments and fill the five ahead-conditions in order, matching
  // leaderboard's ordering; the division is brought to 0 for tiers without divisions, as stored.
  args << t << t << d << t << d << rp << t << d << rp << w << t << d << rp << w << p.publicId;
  const QVariant ahead = _db.scalar(
      QString(
          "SELECT COUNT(*) FROM players WHERE %1 AND (rank_tier > ? OR (rank_tier = ? AND rank_division < ?)"
          " OR (rank_tier = ? AND rank_division = ? AND rank_rp > ?)"
          " OR (rank_tier = ? AND rank_division = ? AND rank_rp = ? AND rank_wins > ?)"
          " OR (rank_tier = ? AND rank_division = ? AND rank_rp = ? AND rank_wins = ? AND public_id < ?))")
          .arg(where),
      args);
  // Players strictly ahead plus one: 4 ahead gives position 5.
  return ahead.isValid() ? ahead.toInt() + 1 : 0;
}

int PlayerStore::globalRank(const PlayerRecord& p) {
  return positionIn("all", QString(), p);
}

QString PlayerStore::_state(const QString& key) {
  return _db.scalar("SELECT value FROM server_state WHERE key = ?", {key}).toString();
}

bool PlayerStore::_setState(const QString& key, const QString& value) {
  return _db.exec(
      "INSERT INTO server_state (key, value) VALUES (?, ?)"
      " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
      {key, value});
}

int PlayerStore::season() {
  const int s = _state("season").toInt();
  // A missing or non-positive value reads as season 1.
  return s > 0 ? s : 1;
}

qint64 PlayerStore::seasonEndsAt() {
  // 0 when unset, which closeSeasonIfDue treats as no season to close.
  return _state("season_ends_at").toLongLong();
}

void PlayerStore::ensureSeason(qint64 nowMs, int seasonDays) {
  // Only missing values are written, so calling this at every start keeps a running season.
  if (_state("season").isEmpty()) _setState("season", "1");
  if (_state("season_ends_at").isEmpty())
    _setState("season_ends_at", QString::number(nowMs + qint64(seasonDays) * 86400000));
}

bool PlayerStore::closeSeasonIfDue(qint64 nowMs, int seasonDays) {
  const qint64 ends = seasonEndsAt();
  if (ends == 0 || nowMs < ends) return false;
  Transaction tx(_db);
  if (!tx.ok()) return false;
  const int closing = season();
  QSqlQuery q;
  if (!_db.exec("SELECT public_id, rank_peak FROM players WHERE rank_games >= ?", {rank::kPlacementGames},
                &q))
    return false;
  QList<QPair<QString, int>> placed;
  while (q.next()) placed.append({q.value(0).toString(), q.value(1).toInt()});
  for (const auto& [id, peak] : placed) {
    // rank_peak divided by 10 gives the peak tier, clamped to valid tiers.
    const int peakTier = std::clamp(peak / 10, 0, rank::kTierCount - 1);
    const rank::SeasonReward rw = rank::seasonReward(peakTier);
    const QString pending = QString::fromUtf8(
        QJsonDocument(
            QJsonObject{{"baraa", rw.baraa}, {"oud", rw.oud}, {"peakTier", rank::tierCode(peakTier)}})
            .toJson(QJsonDocument::Compact));
    // The history row is written once per player and season. The pending reward is stored for
    // takeSeasonReward, and both currencies are booked. Any failure stops the close with nothing
    // committed.
    if (!_db.exec("INSERT INTO season_history (public_id, season, peak_tier, reward_baraa, reward_oud)"
                  " VALUES (?, ?, ?, ?, ?) ON CONFLICT (public_id, season) DO NOTHING",
                  {id, closing, rank::tierCode(peakTier), rw.baraa, rw.oud}) ||
        !_db.exec("UPDATE players SET season_reward = ? WHERE public_id = ?", {pending, id}) ||
        ledger::book(_db, id, ledger::kBaraa, rw.baraa, "season", QString::number(closing), nowMs) !=
            ledger::Booked::ok ||
        ledger::book(_db, id, ledger::kOud, rw.oud, "season", QString::number(closing), nowMs) !=
            ledger::Booked::ok)
      return false;
  }
  // Everyone starts the new season in placement.
  if (!_db.exec(
          "UPDATE players SET rank_tier = 0, rank_division = 3, rank_rp = 0, rank_shield = 0, rank_games = 0,"
          " rank_wins = 0, rank_streak = 0, rank_peak = 0, rank_season = ?",
          {closing + 1}) ||
      !_setState("season", QString::number(closing + 1)) ||
      !_setState("season_ends_at", QString::number(std::max(ends, nowMs) + qint64(seasonDays) * 86400000)))
    return false;
  return tx.commit();
}
