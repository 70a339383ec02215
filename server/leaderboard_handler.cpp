/*
 * Answers "get_leaderboard": checks the optional limit and scope, loads the asking player, and
 * replies with the ranked rows of that scope, the asker's own position and progress, and their
 * wilaya name when one is known.
 */
#include "leaderboard_handler.h"

#include <QJsonArray>

#include "json_fields.h"
#include "server_hub.h"
#include "wilayas.h"

LeaderboardHandler::LeaderboardHandler(ServerHub& hub) : _hub(hub) {
  hub.route("get_leaderboard", [this](Client* c, const QJsonObject& m) { _get(c, m); });
}

QString LeaderboardHandler::wilayaName(const QString& code) {
  return wilayas::name(code);
}

void LeaderboardHandler::_get(Client* c, const QJsonObject& m) {
  int limit = 50;
  if (m.contains("limit")) {
    // A limit present but not a whole number from 1 to 1000000 gets no reply; a valid one is
    // capped at 100, so 500 gives 100.
    const auto l = jf::integer(m.value("limit"), 1, 1000000);
    if (!l) return;
    limit = int(std::min<qint64>(*l, 100));
  }
  QString scope = "all";
  if (m.contains("scope")) {
    scope = m.value("scope").toString();
    // An unknown scope also gets no reply.
    if (scope != "all" && scope != "wilaya" && scope != "friends") return;
  }
  const auto me = _hub.players().load(c->publicId);
  if (!me) return;
  // The wilaya scope filters by the player's wilaya code and the friends scope by the player's own
  // id; "all" uses no filter.
  const QString filter = scope == "wilaya" ? me->pub.wilaya : scope == "friends" ? me->publicId : QString();
  QJsonArray entries;
  // A player without a wilaya gets an empty wilaya list and myRank 0, rather than a query with an
  // empty filter.
  if (scope != "wilaya" || !filter.isEmpty()) {
    int pos = 0;
    for (const LeaderRow& r : _hub.players().leaderboard(scope, filter, limit))
      entries.append(QJsonObject{{"rank", ++pos},
                                 {"publicId", r.publicId},
                                 {"name", r.name},
                                 {"tier", rank::tierCode(r.rank.tier)},
                                 {"division", rank::hasDivisions(r.rank.tier) ? r.rank.division : 0},
                                 {"rp", r.rank.rp},
                                 {"ladder", rank::order(r.rank.tier, r.rank.division)},
                                 {"games", r.rank.games},
                                 {"wins", r.rank.wins}});
  }
  QJsonObject msg{
      {"type", "leaderboard"},
      {"scope", scope},
      {"entries", entries},
      {"myRank", scope == "wilaya" && filter.isEmpty() ? 0 : _hub.players().positionIn(scope, filter, *me)},
      {"myProgress", me->rank.toJson()}};
  const QString wn = wilayaName(me->pub.wilaya);
  if (!wn.isEmpty()) msg["myWilayaName"] = wn;
  _hub.send(c, msg);
}
