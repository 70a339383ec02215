/*
 * Stores finished online series in game_records and serves them back to clients. save inserts one
 * row per game id, list pages a player's series newest first using the row serial as its cursor,
 * and load fetches one row together with its record text. The handler routes get_games and
 * get_game_record, checks their limit, before and id fields, and replies with a "games" or
 * "game_record" message.
 */
#include "game_records.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QVariant>

#include "client.h"
#include "database.h"
#include "json_fields.h"
#include "server_hub.h"

namespace {

// The column order fixes rowOf's indices 0 to 12; load appends record as index 13.
const char* kColumns =
    "id, game_id, mode, p1, p2, p1_name, p2_name, started, ended, rounds, score1, score2, winner";

StoredGame rowOf(const QSqlQuery& q) {
  StoredGame g;
  g.serial = q.value(0).toLongLong();
  g.gameId = q.value(1).toString();
  g.mode = q.value(2).toString();
  g.p1 = q.value(3).toString();
  g.p2 = q.value(4).toString();
  g.p1Name = q.value(5).toString();
  g.p2Name = q.value(6).toString();
  g.started = q.value(7).toLongLong();
  g.ended = q.value(8).toLongLong();
  g.rounds = q.value(9).toInt();
  g.score1 = q.value(10).toInt();
  g.score2 = q.value(11).toInt();
  g.winner = q.value(12).toInt();
  return g;
}

// The serial of the last row of the page before; none for anything else, so a forged cursor reads nothing
// rather than everything.
std::optional<qint64> readCursor(const QString& cursor) {
  bool ok = false;
  const qint64 serial = cursor.toLongLong(&ok);
  // Non-numeric text, zero and negative serials all yield no cursor.
  if (!ok || serial <= 0) return std::nullopt;
  return serial;
}

}  // namespace

QJsonObject StoredGame::toJson() const {
  return {{"id", gameId},     {"mode", mode},     {"player1", p1Name},  {"player2", p2Name},
          {"player1Id", p1},  {"player2Id", p2},  {"started", started}, {"rounds", rounds},
          {"score1", score1}, {"score2", score2}, {"winner", winner}};
}

QString GameRecordsStore::cursorOf(const StoredGame& g) {
  return QString::number(g.serial);
}

bool GameRecordsStore::save(const StoredGame& g) {
  // ON CONFLICT DO NOTHING makes a repeated save succeed without touching the existing row.
  return _db.exec(
      "INSERT INTO game_records (game_id, mode, p1, p2, p1_name, p2_name, started, ended, rounds, score1, "
      "score2,"
      " winner, record) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (game_id) DO NOTHING",
      {g.gameId, g.mode, g.p1, g.p2, g.p1Name, g.p2Name, g.started, g.ended, g.rounds, g.score1, g.score2,
       g.winner, g.record});
}

QList<StoredGame> GameRecordsStore::list(const QString& publicId, const QString& before, int limit,
                                         QString* next) {
  if (next) next->clear();
  // For example, 0 becomes 1 and 500 becomes kMaxPage (50).
  limit = std::clamp(limit, 1, kMaxPage);
  QString sql =
      QStringLiteral("SELECT %1 FROM game_records WHERE (p1 = ? OR p2 = ?)").arg(QLatin1String(kColumns));
  QVariantList args{publicId, publicId};
  if (!before.isEmpty()) {
    const auto cursor = readCursor(before);
    // An unreadable cursor returns an empty page with an empty next, which reads as the end.
    if (!cursor) return {};
    sql += QStringLiteral(" AND id < ?");
    args << *cursor;
  }
  // One row more than asked tells whether another page follows.
  sql += QStringLiteral(" ORDER BY id DESC LIMIT ?");
  args << limit + 1;
  QSqlQuery q;
  // A storage failure also gives an empty list, which looks the same as a player with no games.
  if (!_db.exec(sql, args, &q)) return {};
  QList<StoredGame> out;
  while (q.next()) out.append(rowOf(q));
  if (out.size() > limit) {
    // Worked case: with limit 20 the query asks for 21 rows; if 21 come back, 20 are kept and next
    // becomes the 20th row's serial, so the following page asks for id below it.
    out.resize(limit);
    if (next) *next = cursorOf(out.back());
  }
  return out;
}

std::optional<StoredGame> GameRecordsStore::load(const QString& gameId) {
  QSqlQuery q;
  if (!_db.exec(QStringLiteral("SELECT %1, record FROM game_records WHERE game_id = ?")
                    .arg(QLatin1String(kColumns)),
                {gameId}, &q) ||
      !q.next())
    return std::nullopt;
  StoredGame g = rowOf(q);
  g.record = q.value(13).toString();
  return g;
}

GameRecordsHandler::GameRecordsHandler(ServerHub& hub, GameRecordsStore& store) : _hub(hub), _store(store) {
  hub.route("get_games", [this](Client* c, const QJsonObject& m) { _list(c, m); });
  hub.route("get_game_record", [this](Client* c, const QJsonObject& m) { _record(c, m); });
}

void GameRecordsHandler::_list(Client* c, const QJsonObject& m) {
  // Clients without a public id get no reply at all.
  if (c->publicId.isEmpty()) return;
  int limit = 20;
  if (m.contains("limit")) {
    // A limit that is not an integer in 1..1000000 drops the request silently; larger legal values
    // are cut to kMaxPage.
    const auto l = jf::integer(m.value("limit"), 1, 1000000);
    if (!l) return;
    limit = int(std::min<qint64>(*l, GameRecordsStore::kMaxPage));
  }
  QString before;
  if (m.contains("before")) {
    // A malformed before, or one longer than 200 characters, also gets no reply.
    const auto b = jf::text(m, "before", 200);
    if (!b) return;
    before = *b;
  }
  QString next;
  QJsonArray games;
  for (const StoredGame& g : _store.list(c->publicId, before, limit, &next)) games.append(g.toJson());
  _hub.send(c, QJsonObject{{"type", "games"}, {"games", games}, {"next", next}});
}

void GameRecordsHandler::_record(Client* c, const QJsonObject& m) {
  const auto id = jf::text(m, "id", 100);
  if (!id) return;
  // An empty id is answered not_found without a query.
  const auto g = id->isEmpty() ? std::nullopt : _store.load(*id);
  // The reply echoes the requested id so the client can match it to its request.
  QJsonObject reply{{"type", "game_record"}, {"id", *id}, {"status", g ? "ok" : "not_found"}};
  if (g) reply["record"] = g->record;
  _hub.send(c, reply);
}
