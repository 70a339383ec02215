#pragma once
// Players, wallets, statistics, ranks, daily rewards, match results and seasons in the database.
// Every change of a wallet, a rank or a result runs in one transaction.

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <array>
#include <optional>

#include "database.h"
#include "rank_rules.h"

// What other players may see of a player.
struct PublicFields {
  QString name;
  QString avatar;
  QString title;
  QString gender;
  QString wilaya;
  QString skin;
  QString frame;
  QString avatarThumb;  // made from the avatar on a worker; empty until then, or when it is no picture
  // The "opponent" object of "match_found" and the friend records.
  QJsonObject toJson(const QString& publicId) const;
};

struct PlayerRecord {
  QString publicId;
  QString guestId;
  PublicFields pub;
  qint64 baraa = 0;
  qint64 oud = 0;
  int wins = 0;
  int losses = 0;
  int draws = 0;
  int games = 0;
  int streak = 0;
  int bestStreak = 0;
  rank::Standing rank;
  QString dailyLast;
  int dailyStreak = 0;
  QString seasonReward;  // pending reward of a closed season, as JSON text, until reported once

  QJsonObject statsJson() const;
  QJsonObject walletJson() const { return {{"baraa", baraa}, {"oud", oud}}; }
};

// One finished series as the referee reports it.
struct MatchResult {
  QString gameId;
  std::array<QString, 2> players;  // public ids of player 1 and player 2
  bool ranked = false;
  int rounds = 1;
  int scoreP1 = 0;
  int scoreP2 = 0;
  int winner = 0;  // 0 draw
  QString reason;
  std::array<int, 2> moves{0, 0};  // moves each side made in the whole series
};

struct MatchOutcome {
  QString publicId;
  int outcome = 0;  // 1 win, 0 draw, -1 loss
  qint64 award = 0;
  QStringList newAchievements;
  bool ranked = false;
  rank::Standing rankAfter;
  bool counted = true;  // false when a side made no move: no award, statistics, rank or missions
};

struct DailyResult {
  qint64 awarded = 0;
  QStringList newAchievements;
};

struct LeaderRow {
  QString publicId;
  QString name;
  rank::Standing rank;
};

class PlayerStore {
 public:
  explicit PlayerStore(Database& db) : _db(db) {}

  // Creates or updates the player of a guest id; nothing on a storage failure. Gender and wilaya are set
  // once: a stored value stays, and only "male"/"female" and known wilaya codes are taken. *resetGender
  // (when given) tells whether an operator had reopened the gender choice; that hello's gender is then
  // ignored and the flag cleared, so the player's next choice is the one kept.
  std::optional<PlayerRecord> hello(const QString& guestId, const PublicFields& pub, qint64 nowMs,
                                    bool* resetGender = nullptr);
  // The same for a player known by its public id (an account's); nothing when there is no such player.
  std::optional<PlayerRecord> helloPlayer(const QString& publicId, const PublicFields& pub, qint64 nowMs,
                                          bool* resetGender = nullptr);
  bool guestExists(const QString& guestId);
  // The public id of the account player whose token has this SHA-256 (lower-case hex); empty when the token
  // is unknown or revoked.
  QString accountPlayer(const QString& tokenHash);
  // Operator command: clears the gender and asks the client to offer the choice again. False when there is
  // no such player or storage failed.
  bool resetGender(const QString& publicId);
  std::optional<PlayerRecord> load(const QString& publicId);
  // Stores the thumbnail made from `avatar`, unless the player's avatar has changed since.
  bool setAvatarThumb(const QString& publicId, const QString& avatar, const QString& thumb);
  QStringList achievements(const QString& publicId);
  QStringList owned(const QString& publicId);
  QJsonArray seasonHistory(const QString& publicId);
  // Position among placed players; 0 while unplaced.
  int globalRank(const PlayerRecord& p);
  // The pending season reward (cleared by this call), or an empty object.
  QJsonObject takeSeasonReward(const QString& publicId);

  // Once per calendar day (the server's local `today`); a second claim the same day awards 0. Nothing on a
  // storage failure.
  std::optional<DailyResult> claimDaily(const QString& publicId, const QDate& today, qint64 nowMs);
  // Records the result and pays both players, exactly once per game id. Nothing when the game was
  // already recorded or storage failed (then nothing at all changed). A series in which a side made no move
  // is recorded with counted = 0 and changes nothing else; a ranked series of two players who already had
  // rank::kRankedRepeatsPerDay that server day (nowMs) is recorded with counted = 2: it pays the friendly
  // award and counts in the statistics but moves no rank.
  std::optional<std::array<MatchOutcome, 2>> recordMatch(const MatchResult& r, qint64 nowMs);

  // scope: "all", "wilaya" (filter = wilaya code) or "friends" (filter = the asking player's id).
  QList<LeaderRow> leaderboard(const QString& scope, const QString& filter, int limit);
  int positionIn(const QString& scope, const QString& filter, const PlayerRecord& p);

  // Seasons: number and end time live in server_state.
  int season();
  qint64 seasonEndsAt();
  void ensureSeason(qint64 nowMs, int seasonDays);
  // Closes the season when due: rewards placed players by peak tier, resets the ladder. True if closed.
  bool closeSeasonIfDue(qint64 nowMs, int seasonDays);

 private:
  bool _grant(const QString& publicId, const QString& achievement, qint64 nowMs);
  QString _state(const QString& key);
  bool _setState(const QString& key, const QString& value);
  QString _scopeWhere(const QString& scope, QVariantList& args, const QString& filter);

  Database& _db;
};
