/*
 * Handles the friend messages a client can send, with one route registered on the hub per message
 * type. Each route normalises and validates the target public id, consults or changes the social
 * store, answers the sender with a friend_result or a fresh friends list, and pushes updated lists
 * to whichever side is online. friendsMessage builds the friends, incoming and blocked lists from
 * stored player records. Challenges also go through the games and matchmaking handlers, and an
 * in-memory map of per-pair timestamps spaces them out.
 */
#include "friends_handler.h"

#include <QJsonArray>

#include "games_handler.h"
#include "json_fields.h"
#include "matchmaking_handler.h"
#include "players_handler.h"
#include "server_hub.h"

namespace {
// Cap on a player's unanswered outgoing requests, compared with pendingFrom before each new
// request is written.
constexpr int kMaxPendingRequests = 20;
}

FriendsHandler::FriendsHandler(ServerHub& hub) : _hub(hub) {
  hub.route("get_friends",
            [this](Client* c, const QJsonObject&) { _hub.send(c, friendsMessage(c->publicId)); });
  hub.route("friend_request", [this](Client* c, const QJsonObject& m) { _request(c, m); });
  hub.route("friend_accept", [this](Client* c, const QJsonObject& m) { _accept(c, m); });
  hub.route("friend_remove", [this](Client* c, const QJsonObject& m) { _remove(c, m); });
  hub.route("friend_challenge", [this](Client* c, const QJsonObject& m) { _challenge(c, m); });
  hub.route("friend_block", [this](Client* c, const QJsonObject& m) { _block(c, m); });
  hub.route("friend_unblock", [this](Client* c, const QJsonObject& m) { _unblock(c, m); });
}

QJsonObject FriendsHandler::friendsMessage(const QString& publicId) {
  // Passing presence as false for the blocked list makes every blocked entry report online as
  // false.
  auto records = [this](const QStringList& ids, bool presence = true) {
    QJsonArray out;
    for (const QString& id : ids) {
      const auto p = _hub.players().load(id);
      // Ids whose player record no longer loads are skipped instead of failing the whole list.
      if (!p) continue;
      QJsonObject f = p->pub.toJson(id);
      f.remove("skin");
      f.remove("gender");
      // A list carries thumbnails: a whole avatar per friend would make the message hundreds of kilobytes.
      f.remove("avatar");
      if (!p->pub.avatarThumb.isEmpty()) f["avatar"] = p->pub.avatarThumb;
      // Whether a blocked player is online is none of the blocker's business.
      f["online"] = presence && _hub.isOnline(id);
      out.append(f);
    }
    return out;
  };
  return {{"type", "friends"},
          {"friends", records(_hub.social().friendsOf(publicId))},
          {"incoming", records(_hub.social().incomingOf(publicId))},
          {"blocked", records(_hub.social().blockedBy(publicId), false)}};
}

void FriendsHandler::_result(Client* c, bool ok, const QString& statusOrMessage) {
  QJsonObject r{{"type", "friend_result"}, {"ok", ok}};
  // Success carries a short status word under "status"; failure carries a readable message under
  // "message".
  r[ok ? "status" : "message"] = statusOrMessage;
  _hub.send(c, r);
}

void FriendsHandler::_refresh(const QString& publicId) {
  // Offline players are sent nothing here; get_friends builds the same message on demand.
  if (_hub.isOnline(publicId)) _hub.sendTo(publicId, friendsMessage(publicId));
}

void FriendsHandler::_request(Client* c, const QJsonObject& m) {
  // Trimming and upper-casing means stray spaces and letter case in the typed id do not matter.
  const QString to = m.value("publicId").toString().trimmed().toUpper();
  if (!jf::isPublicId(to)) return _result(c, false, QStringLiteral("كود اللاعب غير صالح"));
  if (to == c->publicId) return _result(c, false, QStringLiteral("لا يمكنك إضافة نفسك"));
  if (!_hub.players().load(to)) return _result(c, false, QStringLiteral("لا يوجد لاعب بهذا الكود"));
  SocialStore& s = _hub.social();
  // The sender learns only that it did not go through; the blocker hears nothing.
  if (s.isBlocking(to, c->publicId)) return _result(c, true, "blocked");
  // This reads the sender's in-memory blocking set, which _block and _unblock keep in step with
  // the store; the sender must unblock before asking.
  if (c->blocking.contains(to)) return _result(c, false, QStringLiteral("ألغِ حظر هذا اللاعب أولاً"));
  // The link is seen from the sender's side: outgoing means the sender has already asked, incoming
  // means `to` has asked the sender.
  switch (s.link(c->publicId, to)) {
    case SocialStore::Link::friends:
      return _result(c, true, "already");
    case SocialStore::Link::outgoing:
      return _result(c, true, "pending");
    case SocialStore::Link::incoming:
      // Both asked: that is an acceptance.
      if (!s.accept(c->publicId, to)) return _result(c, false, QStringLiteral("تعذّر — حاول مجدداً"));
      _result(c, true, "accepted");
      _hub.playersHandler().notify(to, "friend_accepted", QStringLiteral("صديق جديد"),
                                   c->pub.name + QStringLiteral(" قبل طلب صداقتك"));
      _refresh(c->publicId);
      _refresh(to);
      return;
    case SocialStore::Link::none:
      break;
  }
  // Only brand-new requests reach this cap; repeating a pending request returns "pending" above
  // and never counts against it.
  if (s.pendingFrom(c->publicId) >= kMaxPendingRequests)
    return _result(c, false, QStringLiteral("لديك 20 طلب صداقة بلا رد — انتظر حتى يُرد عليها"));
  if (!s.addRequest(c->publicId, to, ServerHub::now()))
    return _result(c, false, QStringLiteral("تعذّر — حاول مجدداً"));
  _result(c, true, "pending");
  _hub.playersHandler().notify(to, "friend_request", QStringLiteral("طلب صداقة"),
                               c->pub.name + QStringLiteral(" يريد إضافتك صديقاً"));
  // Only the receiver is refreshed, because friendsMessage lists no outgoing requests and the
  // sender's list has not changed.
  _refresh(to);
}

void FriendsHandler::_accept(Client* c, const QJsonObject& m) {
  const QString from = m.value("publicId").toString().trimmed().toUpper();
  // A malformed id and a missing request get the same reply.
  if (!jf::isPublicId(from) || !_hub.social().accept(c->publicId, from))
    return _result(c, false, QStringLiteral("لا يوجد طلب صداقة من هذا اللاعب"));
  _result(c, true, "accepted");
  _hub.playersHandler().notify(from, "friend_accepted", QStringLiteral("صديق جديد"),
                               c->pub.name + QStringLiteral(" قبل طلب صداقتك"));
  _refresh(c->publicId);
  _refresh(from);
}

void FriendsHandler::_remove(Client* c, const QJsonObject& m) {
  const QString other = m.value("publicId").toString().trimmed().toUpper();
  if (!jf::isPublicId(other)) return _result(c, false, QStringLiteral("كود اللاعب غير صالح"));
  // remove gives no result here, so "removed" is sent even when there was no link.
  _hub.social().remove(c->publicId, other);
  _result(c, true, "removed");
  _refresh(c->publicId);
  _refresh(other);
}

void FriendsHandler::_challenge(Client* c, const QJsonObject& m) {
  const QString to = m.value("publicId").toString().trimmed().toUpper();
  // The block check comes before the friends check, so a blocked challenger gets the same ok
  // "blocked" reply as in _request.
  if (jf::isPublicId(to) && _hub.social().isBlocking(to, c->publicId)) return _result(c, true, "blocked");
  if (!jf::isPublicId(to) || _hub.social().link(c->publicId, to) != SocialStore::Link::friends)
    return _result(c, false, QStringLiteral("يمكنك تحدّي أصدقائك فقط"));
  // One challenge per friend per gap, whether it arrives live or as a missed-challenge notification.
  const qint64 now = ServerHub::now();
  // The key is directional: A challenging B and B challenging A are spaced separately.
  const QString key = c->publicId + ">" + to;
  const qint64 gap = _hub.config().challengeGapMs;
  // With a gap of zero or less, no challenge is ever held back.
  if (const auto it = _lastChallenge.constFind(key); it != _lastChallenge.cend() && now - *it < gap)
    return _result(c, false, QStringLiteral("تحدّيت هذا الصديق للتو — انتظر قليلاً قبل تحدٍّ جديد"));
  // Pruning runs only past 10000 entries and drops those whose gap has already passed, so the map
  // shrinks only when it is large.
  if (_lastChallenge.size() > 10000) _lastChallenge.removeIf([&](auto e) { return now - e.value() >= gap; });
  if (!_hub.isOnline(to)) {
    // A missed challenge also stamps the pair, so offline notifications are spaced by the same
    // gap, yet the sender gets a failure.
    _lastChallenge.insert(key, now);
    _hub.playersHandler().notify(to, "challenge_missed", QStringLiteral("تحدٍّ فائت"),
                                 c->pub.name + QStringLiteral(" تحدّاك وأنت غير متصل"));
    return _result(c, false, QStringLiteral("صديقك غير متصل الآن"));
  }
  // No timestamp is recorded when the friend is in a match, so the sender may try again at once.
  if (_hub.games().isPlaying(to)) return _result(c, false, QStringLiteral("صديقك في مباراة الآن"));
  const QString code = _hub.matchmaking().createInvite(c->publicId, to);
  _lastChallenge.insert(key, now);
  _hub.sendTo(to, {{"type", "challenge"}, {"fromName", c->pub.name}, {"code", code}});
  _result(c, true, "challenged");
}

void FriendsHandler::_block(Client* c, const QJsonObject& m) {
  const QString other = m.value("publicId").toString().trimmed().toUpper();
  if (!jf::isPublicId(other)) return _result(c, false, QStringLiteral("كود اللاعب غير صالح"));
  if (other == c->publicId) return _result(c, false, QStringLiteral("لا يمكنك حظر نفسك"));
  if (!_hub.players().load(other)) return _result(c, false, QStringLiteral("لا يوجد لاعب بهذا الكود"));
  if (!_hub.social().block(c->publicId, other, ServerHub::now()))
    return _result(c, false, QStringLiteral("تعذّر — حاول مجدداً"));
  // The client's own set is updated too, because _request and game relays read it instead of the
  // store.
  c->blocking.insert(other);
  _result(c, true, "blocked_done");
  _refresh(c->publicId);
  // Both sides are refreshed: the blocker's blocked section gains the player, and the other
  // player's list is rebuilt as well.
  _refresh(other);
}

void FriendsHandler::_unblock(Client* c, const QJsonObject& m) {
  const QString other = m.value("publicId").toString().trimmed().toUpper();
  if (!jf::isPublicId(other)) return _result(c, false, QStringLiteral("كود اللاعب غير صالح"));
  if (!_hub.social().unblock(c->publicId, other))
    return _result(c, false, QStringLiteral("تعذّر — حاول مجدداً"));
  c->blocking.remove(other);
  // Unblocking answers with the list itself rather than a friend_result, and the other player is
  // not refreshed.
  _hub.send(c, friendsMessage(c->publicId));
}
