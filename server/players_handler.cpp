#include "players_handler.h"

#include <QDate>
#include <QJsonArray>

#include "games_handler.h"
#include "json_fields.h"
#include "leaderboard_handler.h"
#include "server_hub.h"

namespace {

constexpr int kMaxName = 20;
constexpr int kMaxAvatar = 12000;  // a small JPEG in Base64; frames are capped at 16 KiB anyway

// An optional string member: the value when valid, empty when absent or unusable.
QString optionalToken(const QJsonObject& m, const char* key, int maxLen) {
  const auto v = jf::text(m, key, maxLen);
  return v && jf::isToken(*v, maxLen) ? *v : QString();
}

}  // namespace

PlayersHandler::PlayersHandler(ServerHub& hub) : _hub(hub) {
  hub.route("hello", [this](Client* c, const QJsonObject& m) { _hello(c, m); });
  hub.route("get_profile", [this](Client* c, const QJsonObject&) { _hub.send(c, profile(c->publicId)); });
  hub.route("claim_daily", [this](Client* c, const QJsonObject&) { _claimDaily(c); });
  hub.route("get_notifications", [this](Client* c, const QJsonObject&) { _notifications(c); });
  hub.route("read_notifications",
            [this](Client* c, const QJsonObject&) { _hub.social().markAllRead(c->publicId); });
}

void PlayersHandler::_hello(Client* c, const QJsonObject& m) {
  const auto guestId = jf::text(m, "guestId", 64);
  if (!guestId || guestId->isEmpty()) return;
  for (const QChar ch : *guestId)
    if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != '_' && ch != '-') return;

  PublicFields pub;
  // Names longer than the client allows are cut rather than refused, so an old client still gets in.
  const QString name =
      jf::cutText(jf::shownText(m.value("name").toString()).simplified(), kMaxName).trimmed();
  pub.name = name.isEmpty() ? QStringLiteral("ضيف") : name;
  const QString avatar = m.value("avatar").toString();
  if (avatar.size() <= kMaxAvatar) pub.avatar = avatar;
  pub.title = optionalToken(m, "title", 32);
  const QString gender = m.value("gender").toString();
  if (gender == "male" || gender == "female") pub.gender = gender;
  pub.wilaya = optionalToken(m, "wilaya", 16);
  pub.skin = optionalToken(m, "skin", 80);
  pub.frame = optionalToken(m, "frame", 40);

  const auto rec = _hub.players().hello(*guestId, pub, ServerHub::now());
  if (!rec) return;
  c->pub = rec->pub;
  const bool newConnection = _hub.bind(c, rec->publicId);
  if (newConnection) {
    const QStringList blocked = _hub.social().blockedBy(rec->publicId);
    c->blocking = QSet<QString>(blocked.begin(), blocked.end());
  }
  _hub.send(c, QJsonObject{{"type", "welcome"}, {"publicId", rec->publicId}});
  // The client says hello again whenever its name or looks change; only a new connection is a return.
  if (newConnection) _hub.games().resume(c);
}

QJsonObject PlayersHandler::profile(const QString& publicId) {
  auto p = _hub.players().load(publicId);
  if (!p) return {};
  PlayerStore& store = _hub.players();
  QJsonObject honors{{"tournamentTitles", 0}, {"nationalChampion", false}, {"stateChampion", false}};
  if (const QString wn = LeaderboardHandler::wilayaName(p->pub.wilaya); !wn.isEmpty())
    honors["wilayaName"] = wn;
  QJsonObject msg{{"type", "profile"},
                  {"publicId", p->publicId},
                  {"name", p->pub.name},
                  {"baraaPerOud", 200},
                  {"wallet", p->walletJson()},
                  {"stats", p->statsJson()},
                  {"rank", p->rank.toJson()},
                  {"globalRank", store.globalRank(*p)},
                  {"seasonEndsAt", store.seasonEndsAt()},
                  {"seasonHistory", store.seasonHistory(publicId)},
                  {"achievements", QJsonArray::fromStringList(store.achievements(publicId))},
                  {"honors", honors},
                  {"owned", QJsonArray::fromStringList(store.owned(publicId))},
                  {"catalog", QJsonArray()}};
  const QJsonObject reward = store.takeSeasonReward(publicId);
  if (!reward.isEmpty()) msg["seasonReward"] = reward;
  return msg;
}

void PlayersHandler::_claimDaily(Client* c) {
  const auto r = _hub.players().claimDaily(c->publicId, QDate::currentDate());
  const auto p = _hub.players().load(c->publicId);
  if (!r || !p) return;
  _hub.send(c, QJsonObject{{"type", "profile_update"},
                           {"reason", "daily"},
                           {"baraaAwarded", r->awarded},
                           {"wallet", p->walletJson()},
                           {"stats", p->statsJson()},
                           {"newAchievements", QJsonArray::fromStringList(r->newAchievements)}});
}

void PlayersHandler::_notifications(Client* c) {
  int unread = 0;
  const QJsonArray items = _hub.social().notifications(c->publicId, 50, &unread);
  _hub.send(c, QJsonObject{{"type", "notifications"}, {"notifications", items}, {"unread", unread}});
}

void PlayersHandler::notify(const QString& publicId, const QString& kind, const QString& title,
                            const QString& body) {
  auto n = _hub.social().notify(publicId, kind, title, body, ServerHub::now());
  if (!n) return;
  n->insert("type", "notification");
  _hub.sendTo(publicId, *n);
}
