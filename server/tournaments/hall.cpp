#include "hall.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "server_hub.h"
#include "wilayas.h"

namespace {

constexpr qint64 kKeepMs = 60 * 1000;
constexpr int kListSize = 10;

// Finished tournaments with their champion's name and wilaya; callers add conditions and the order.
const char* const kFinished =
    "SELECT t.id, t.name, t.kind, t.wilaya, t.finished_at, t.champion, COALESCE(p.name, ''),"
    " COALESCE(p.wilaya, '') FROM tournaments t LEFT JOIN players p ON p.public_id = t.champion"
    " WHERE t.status = 'finished' AND t.champion <> ''";
const char* const kNewestFirst = " ORDER BY t.finished_at DESC, t.id DESC";

QJsonObject entry(const QSqlQuery& q) {
  const QString kind = q.value(2).toString();
  QJsonObject e{{"tournamentId", q.value(0).toLongLong()},
                {"name", q.value(1).toString()},
                {"kind", kind},
                {"finishedAt", q.value(4).toLongLong()}};
  // A player row is never deleted; without one the client shows its placeholder.
  if (const QString name = q.value(6).toString(); !name.isEmpty()) e["championName"] = name;
  // A qualifier is that wilaya's title; any other tournament shows where its champion comes from.
  const QString wilaya = wilayas::name(kind == "state" ? q.value(3).toString() : q.value(7).toString());
  if (!wilaya.isEmpty()) e["wilayaName"] = wilaya;
  return e;
}

}  // namespace

HallOfFame::HallOfFame(ServerHub& hub) : _hub(hub) {
  hub.route("get_hall", [this](Client* c, const QJsonObject&) { _hub.send(c, message()); });
}

QJsonObject HallOfFame::message() {
  _refresh();
  return _message;
}

QJsonObject HallOfFame::honors(const QString& publicId) {
  _refresh();
  return {{"tournamentTitles", _titles.value(publicId)},
          {"nationalChampion", !_national.isEmpty() && _national == publicId},
          {"stateChampion", _stateTitles.contains(publicId)}};
}

void HallOfFame::_refresh() {
  Database& db = _hub.db();
  const qint64 now = ServerHub::now();
  // Counting index entries is cheap; it notices a finished tournament even when nobody said so.
  const qint64 finished =
      db.scalar("SELECT COUNT(*) FROM tournaments WHERE status = 'finished'").toLongLong();
  if (_valid && finished == _finishedCount && now - _compiledAt >= 0 && now - _compiledAt < kKeepMs) return;

  QJsonObject msg{{"type", "hall"}};
  QString national;
  QSet<QString> stateTitles;
  QHash<QString, int> titles;
  QSqlQuery q;

  QJsonArray past;
  if (db.exec(QString(kFinished) + " AND t.kind = 'national'" + kNewestFirst + " LIMIT 11", {}, &q)) {
    while (q.next()) {
      if (national.isEmpty()) {
        national = q.value(5).toString();
        msg["nationalChampion"] = entry(q);
      } else {
        past.append(entry(q));
      }
    }
  }

  // The latest qualifier of each wilaya holds its title; shown in the wilayas' own order.
  QHash<QString, QJsonObject> byWilaya;
  if (db.exec(QString(kFinished) + " AND t.kind = 'state' AND t.wilaya <> ''" + kNewestFirst, {}, &q)) {
    while (q.next() && byWilaya.size() < wilayas::codes().size()) {
      const QString code = q.value(3).toString();
      if (byWilaya.contains(code) || !wilayas::isValid(code)) continue;
      byWilaya.insert(code, entry(q));
      stateTitles.insert(q.value(5).toString());
    }
  }
  QJsonArray states;
  for (const QString& code : wilayas::codes())
    if (byWilaya.contains(code)) states.append(byWilaya.value(code));

  // Private and friends-only tournaments count as titles but are not listed to everyone.
  QJsonArray recent;
  if (db.exec(QString(kFinished) + " AND t.visibility = 'public'" + kNewestFirst + " LIMIT 10", {}, &q)) {
    while (q.next()) recent.append(entry(q));
  }

  struct Top {
    QString id, name;
    int titles;
    qint64 last;
  };
  QList<Top> top;
  if (db.exec("SELECT t.champion, COUNT(*), MAX(t.finished_at), COALESCE(MAX(p.name), '') FROM tournaments t"
              " LEFT JOIN players p ON p.public_id = t.champion"
              " WHERE t.status = 'finished' AND t.champion <> '' GROUP BY t.champion",
              {}, &q)) {
    while (q.next()) {
      top.append({q.value(0).toString(), q.value(3).toString(), q.value(1).toInt(), q.value(2).toLongLong()});
      titles.insert(top.last().id, top.last().titles);
    }
  }
  // More titles first; between equals, whoever reached that count first.
  std::sort(top.begin(), top.end(), [](const Top& a, const Top& b) {
    if (a.titles != b.titles) return a.titles > b.titles;
    if (a.last != b.last) return a.last < b.last;
    return a.id < b.id;
  });
  QJsonArray topJson;
  for (const Top& t : top.mid(0, kListSize)) {
    QJsonObject o{{"playerId", 0}, {"titles", t.titles}};
    if (!t.name.isEmpty()) o["name"] = t.name;
    topJson.append(o);
  }

  msg["topChampions"] = topJson;
  msg["stateChampions"] = states;
  msg["pastNationals"] = past;
  msg["recent"] = recent;
  _message = msg;
  _national = national;
  _stateTitles = stateTitles;
  _titles = titles;
  _finishedCount = finished;
  _compiledAt = now;
  _valid = true;
}
