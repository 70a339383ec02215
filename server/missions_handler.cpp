/*
 * Serves a player's missions through three routed messages: the list, claiming one mission and
 * claiming all. A claim runs inside one transaction. A repeated requestId replays its stored
 * answer. Otherwise missions::claim books the reward, the answer is remembered under the
 * requestId, and the transaction commits. The claimant then gets the result followed by a fresh
 * list.
 */
#include "missions_handler.h"

#include "economy/ledger.h"
#include "economy/missions.h"
#include "server_hub.h"

MissionsHandler::MissionsHandler(ServerHub& hub) : _hub(hub) {
  hub.route("get_missions", [this](Client* c, const QJsonObject&) { push(c->publicId); });
  hub.route("claim_mission", [this](Client* c, const QJsonObject& m) { _claim(c, m, false); });
  hub.route("claim_all_missions", [this](Client* c, const QJsonObject& m) { _claim(c, m, true); });
}

QJsonObject MissionsHandler::_missions(const QString& publicId) {
  const auto list = missions::status(_hub.db(), publicId, ServerHub::now());
  if (!list) return {};
  return {{"type", "missions"}, {"missions", missions::toJson(*list)}};
}

void MissionsHandler::push(const QString& publicId) {
  // A player who cannot be reached costs no query.
  if (!_hub.reachable(publicId)) return;
  const QJsonObject m = _missions(publicId);
  if (!m.isEmpty()) _hub.sendTo(publicId, m);
}

void MissionsHandler::_claim(Client* c, const QJsonObject& m, bool all) {
  const QString& me = c->publicId;
  Database& db = _hub.db();
  // Rewards start at zero, so a refusal still reports nothing gained.
  QJsonObject answer{{"type", "mission_result"}, {"all", all}, {"baraa", 0}, {"oud", 0}, {"count", 0}};
  // Reads the wallet again for the refusal; if that load also fails, the client gets no reply.
  const auto refuse = [&](const QString& status) {
    const auto p = _hub.players().load(me);
    if (!p) return;
    answer["status"] = status;
    answer["wallet"] = p->walletJson();
    _hub.send(c, answer);
  };
  QString requestId;
  if (m.contains("requestId")) {
    requestId = m.value("requestId").toString();
    // A requestId that is present must be a string that ledger accepts; without one, this claim
    // has no replay protection.
    if (!m.value("requestId").isString() || !ledger::validRequestId(requestId)) return refuse("bad_request");
  }
  const QString missionId = all ? QString() : m.value("missionId").toString();
  const qint64 now = ServerHub::now();
  std::optional<QJsonObject> earlier;
  bool applied = false;
  {
    Transaction tx(db);
    // A request already applied (resent after a reconnect) gets its answer again and changes nothing.
    if (tx.ok() && !requestId.isEmpty()) earlier = ledger::answered(db, me, requestId);
    // The claim runs only when the transaction opened and no earlier answer exists.
    const auto r = tx.ok() && !earlier ? missions::claim(db, me, missionId, all, now) : std::nullopt;
    const auto p = r ? _hub.players().load(me) : std::nullopt;
    if (p) {
      answer["status"] = r->status;
      answer["baraa"] = r->baraa;
      answer["oud"] = r->oud;
      answer["count"] = r->count;
      answer["wallet"] = p->walletJson();
      // applied needs both the remembered answer (when there is a requestId) and the commit; if
      // either fails, nothing is committed.
      applied = (requestId.isEmpty() || ledger::remember(db, me, requestId, answer, now)) && tx.commit();
    }
  }
  // The wallet of a failed claim is read once its transaction is rolled back.
  if (earlier)
    _hub.send(c, *earlier);
  else if (applied)
    _hub.send(c, answer);
  else
    return refuse("failed");
  // The fresh list follows a replayed answer as well as a new claim.
  push(me);
}
