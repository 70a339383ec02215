#pragma once
// The records of the tournament messages: a tournament, its matches and the qualifiers of a national
// championship. Players appear by their entry number in the tournament, never by their public id.

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include "tournaments/tournament_store.h"

class Database;

namespace tjson {

// What one viewer may see and the names the record shows, read once per message.
struct Context {
  QHash<int, QString> names;    // entry -> display name
  QHash<QString, int> entries;  // public id -> entry (0 before the draw)
  QString championName, ownerName;
  bool showCode = false;  // to the owner and registered players only
  qint64 pool = 0;        // pooled fees a player-made tournament without a fixed prize pays its champion
};

// The champion's prize of a player-made tournament with a fee and no fixed prize: the fees of everyone who
// takes part; 0 for every other tournament.
qint64 pooledPrize(const tstore::Tournament& t, int participants);
bool pooled(const tstore::Tournament& t);

QJsonObject record(const tstore::Tournament& t, const Context& ctx);
QJsonObject match(const tstore::MatchRow& r, const Context& ctx);
QJsonArray children(Database& db, qint64 parentId);

}  // namespace tjson
