#pragma once
// Tournaments, their players and their matches in the database. Reads return plain rows; every write runs
// inside the caller's transaction (the service opens one per state change), so a result, its prizes and
// the tournament's new status are stored together or not at all.

#include <QList>
#include <QString>
#include <optional>

#include "tournaments/bracket.h"

class Database;

namespace tstore {

struct Tournament {
  qint64 id = 0;
  QString name, kind = QStringLiteral("weekly"), format = QStringLiteral("single_elim");
  QString status = QStringLiteral("upcoming");
  int capacity = 0;
  qint64 prizeBaraa = 0, prizeOud = 0, prize2Baraa = 0, prize2Oud = 0, prize3Baraa = 0, prize3Oud = 0;
  QString prizeItem;
  qint64 regOpensAt = 0, startsAt = 0, finishedAt = 0;
  QString champion, owner;  // public ids, empty for none
  QString visibility = QStringLiteral("public"), passwordHash, code, description;
  qint64 entryFee = 0;
  QString feeCurrency = QStringLiteral("baraa");
  QString tier = QStringLiteral("free"), wilaya;
  qint64 parentId = 0;
  QString scheduleKey;
  qint64 createdAt = 0;
};

struct Player {
  QString publicId;
  int entry = 0;
  qint64 fee = 0;
  QString feeCurrency;
  int joins = 1;
  int place = 0;
  bool active = true;
  qint64 joinedAt = 0;
};

struct MatchRow {
  qint64 id = 0;  // 0 until stored
  bracket::Match m;
  QString gameId;
  qint64 readyAt = 0;
  int attempts = 0;
};

std::optional<Tournament> load(Database& db, qint64 id);
std::optional<Tournament> byCode(Database& db, const QString& code);
// Tournaments in one of these statuses.
QList<Tournament> withStatus(Database& db, const QStringList& statuses);
// What "get_tournaments" may show a player, before the visibility filter: live ones and those that ended
// after `endedSince`.
QList<Tournament> listed(Database& db, qint64 endedSince);
QList<Tournament> children(Database& db, qint64 parentId);
// Inserts a new tournament; its id, or 0 on failure.
qint64 insert(Database& db, const Tournament& t);
bool setStatus(Database& db, qint64 id, const QString& status);
bool setFinished(Database& db, qint64 id, const QString& status, const QString& champion, qint64 at);
bool codeTaken(Database& db, const QString& code);

// Every player row, in registration order.
QList<Player> players(Database& db, qint64 tournamentId);
std::optional<Player> player(Database& db, qint64 tournamentId, const QString& publicId);
int activeCount(Database& db, qint64 tournamentId);
// Registers (again): a new row with joins 1, or the withdrawn row active again with joins + 1. The joins
// count of the registration, or 0 on failure.
int join(Database& db, qint64 tournamentId, const QString& publicId, qint64 fee, const QString& currency,
         qint64 now);
bool withdraw(Database& db, qint64 tournamentId, const QString& publicId);
bool setEntry(Database& db, qint64 tournamentId, const QString& publicId, int entry);
bool setPlace(Database& db, qint64 tournamentId, const QString& publicId, int place);
// Tournaments the player is registered in (active).
QList<qint64> registeredIn(Database& db, const QString& publicId);

// Matches in the order they were drawn and appended (the engine's order).
QList<MatchRow> matches(Database& db, qint64 tournamentId);
// Inserts or updates the match by (bracket, round, slot); sets row.id for a new one.
bool saveMatch(Database& db, qint64 tournamentId, MatchRow& row);
std::optional<MatchRow> matchById(Database& db, qint64 matchId, qint64* tournamentId);

// The player's display name; empty when unknown.
QString nameOf(Database& db, const QString& publicId);

}  // namespace tstore
