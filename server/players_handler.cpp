#include "players_handler.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>

#include "avatar_thumb.h"
#include "economy/catalog.h"
#include "economy/economy_handler.h"
#include "games_handler.h"
#include "json_fields.h"
#include "leaderboard_handler.h"
#include "player_store.h"
#include "server_hub.h"

namespace {

constexpr int kMaxName = 20;
constexpr int kMaxChecksQueued = 64;  // beyond this a new avatar waits for the player's next hello
constexpr int kMaxToken = 256;        // account tokens are 64 hex characters; longer ones are not looked up
constexpr qint64 kGuestWindowMs = 3600 * 1000;
const QString kTooManyGuestsText =
    QStringLiteral("أُنشئ عدد كبير من اللاعبين الجدد من شبكتك — حاول مجدداً بعد ساعة");

QString sha256Hex(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// An optional string member: the value when valid, empty when absent or unusable.
QString optionalToken(const QJsonObject& m, const char* key, int maxLen) {
  const auto v = jf::text(m, key, maxLen);
  return v && jf::isToken(*v, maxLen) ? *v : QString();
}

}  // namespace

PlayersHandler::PlayersHandler(ServerHub& hub) : _hub(hub) {
  // One core stays for the event loop.
  _thumbPool.setMaxThreadCount(1);
  hub.route("hello", [this](Client* c, const QJsonObject& m) { _hello(c, m); });
  hub.route("get_profile", [this](Client* c, const QJsonObject&) { _hub.send(c, profile(c->publicId)); });
  hub.route("claim_daily", [this](Client* c, const QJsonObject&) { _claimDaily(c); });
  hub.route("get_notifications", [this](Client* c, const QJsonObject&) { _notifications(c); });
  hub.route("read_notifications",
            [this](Client* c, const QJsonObject&) { _hub.social().markAllRead(c->publicId); });
}

PlayersHandler::~PlayersHandler() {
  _thumbPool.clear();  // thumbnails not started are dropped; a running one is awaited by the pool
}

void PlayersHandler::_checkAvatar(const QString& publicId, const QString& avatar) {
  const auto it = _checks.find(publicId);
  if (it != _checks.end()) {
    it->wanted = avatar;  // applied when the running check ends
    return;
  }
  if (_checks.size() >= kMaxChecksQueued) return;
  _startCheck(publicId, avatar);
}

void PlayersHandler::_startCheck(const QString& publicId, const QString& avatar) {
  _checks.insert(publicId, AvatarCheck{avatar, avatar});
  _thumbPool.start([this, publicId, avatar] {
    const QString thumb = avatar_thumb::make(avatar);
    QMetaObject::invokeMethod(
        &_loop, [this, publicId, avatar, thumb] { _checked(publicId, avatar, thumb); }, Qt::QueuedConnection);
  });
}

void PlayersHandler::_checked(const QString& publicId, const QString& avatar, const QString& thumb) {
  const AvatarCheck check = _checks.take(publicId);
  if (check.wanted.isNull()) return;
  if (check.wanted != avatar) return _startCheck(publicId, check.wanted);
  // A refused avatar leaves the player with none, as the player's own screen shows it.
  const QString stored = thumb.isEmpty() ? QString() : avatar;
  if (!_hub.players().setAvatar(publicId, stored, thumb)) return;
  if (Client* c = _hub.online(publicId)) {
    c->pub.avatar = stored;
    c->pub.avatarThumb = thumb;
  }
  _hub.games().avatarChanged(publicId, stored, thumb);
  _tellAvatarResult(publicId, !thumb.isEmpty());
}

void PlayersHandler::_cancelCheck(const QString& publicId) {
  const auto it = _checks.find(publicId);
  if (it != _checks.end()) it->wanted = QString();
}

void PlayersHandler::_tellAvatarResult(const QString& publicId, bool ok) {
  _hub.sendTo(publicId, QJsonObject{{"type", "avatar_result"}, {"status", ok ? "ok" : "refused"}});
}

void PlayersHandler::_hello(Client* c, const QJsonObject& m) {
  const auto guestId = jf::text(m, "guestId", 64);
  if (!guestId || guestId->isEmpty()) return;
  for (const QChar ch : *guestId)
    if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != '_' && ch != '-') return;
  // Players linked to an account were moved to "acct_..." guest ids: only the account's token enters them.
  if (guestId->startsWith(QLatin1String("acct_"))) return;

  PublicFields pub;
  // Names longer than the client allows are cut rather than refused, so an old client still gets in.
  const QString name =
      jf::cutText(jf::shownText(m.value("name").toString()).simplified(), kMaxName).trimmed();
  pub.name = name.isEmpty() ? QStringLiteral("ضيف") : name;
  // A new avatar is stored and shown once checked; until then the stored one stays. An avatar too long
  // to be a picture of the client's is refused at once, and the player is left with none.
  const QString avatar = m.value("avatar").toString();
  const bool tooLong = avatar.size() > avatar_thumb::kMaxAvatarChars;
  const bool keepAvatar = !avatar.isEmpty() && !tooLong;
  pub.title = optionalToken(m, "title", 32);
  const QString gender = m.value("gender").toString();
  if (gender == "male" || gender == "female") pub.gender = gender;
  pub.wilaya = optionalToken(m, "wilaya", 16);
  pub.skin = optionalToken(m, "skin", 80);
  pub.frame = optionalToken(m, "frame", 40);

  PlayerStore& store = _hub.players();
  const qint64 now = ServerHub::now();
  QString accountId;
  bool authInvalid = false;
  const QString token = m.value("token").toString();
  if (!token.isEmpty()) {
    if (token.size() <= kMaxToken) accountId = store.accountPlayer(sha256Hex(token));
    authInvalid = accountId.isEmpty();
  }
  bool resetGender = false;
  std::optional<PlayerRecord> rec;
  if (!accountId.isEmpty()) {
    rec = store.helloPlayer(accountId, pub, now, &resetGender, keepAvatar);
  } else {
    const bool known = store.guestExists(*guestId);
    if (!known && !_mayCreateGuest(c->address, now)) {
      _hub.send(c, QJsonObject{{"type", "error"}, {"message", kTooManyGuestsText}});
      _hub.closeWith(c, ServerHub::kCloseTooManyGuests,
                     QStringLiteral("too many new players from this address"));
      return;
    }
    rec = store.hello(*guestId, pub, now, &resetGender, keepAvatar);
    if (rec && !known) _newGuests[c->address].append(now);
  }
  if (!rec) return;
  c->pub = rec->pub;
  const bool newConnection = _hub.bind(c, rec->publicId);
  if (newConnection) {
    const QStringList blocked = _hub.social().blockedBy(rec->publicId);
    c->blocking = QSet<QString>(blocked.begin(), blocked.end());
  }
  QJsonObject welcome{{"type", "welcome"}, {"publicId", rec->publicId}};
  if (authInvalid) welcome["authInvalid"] = true;
  if (resetGender) welcome["resetGender"] = true;
  _hub.send(c, welcome);
  if (!keepAvatar || (avatar == rec->pub.avatar && !rec->pub.avatarThumb.isEmpty()))
    _cancelCheck(rec->publicId);
  else
    _checkAvatar(rec->publicId, avatar);
  if (tooLong) _tellAvatarResult(rec->publicId, false);
  // The client says hello again whenever its name or looks change; only a new connection is a return.
  if (newConnection) _hub.games().resume(c);
}

bool PlayersHandler::_mayCreateGuest(const QString& address, qint64 now) {
  // Forget what left the window, everywhere now and then so the table does not grow without end.
  auto prune = [now](QList<qint64>& times) {
    times.removeIf([now](qint64 t) { return now - t >= kGuestWindowMs; });
    return times.isEmpty();
  };
  if (_newGuests.size() > 4096) _newGuests.removeIf([&](auto it) { return prune(it.value()); });
  const auto it = _newGuests.find(address);
  if (it == _newGuests.end()) return _hub.config().guestsPerHour > 0;
  prune(*it);
  return it->size() < _hub.config().guestsPerHour;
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
                  {"baraaPerOud", EconomyHandler::kBaraaPerOud},
                  {"wallet", p->walletJson()},
                  {"stats", p->statsJson()},
                  {"rank", p->rank.toJson()},
                  {"globalRank", store.globalRank(*p)},
                  {"seasonEndsAt", store.seasonEndsAt()},
                  {"seasonHistory", store.seasonHistory(publicId)},
                  {"achievements", QJsonArray::fromStringList(store.achievements(publicId))},
                  {"honors", honors},
                  {"owned", QJsonArray::fromStringList(store.owned(publicId))},
                  {"catalog", catalog::json()}};
  const QJsonObject reward = store.takeSeasonReward(publicId);
  if (!reward.isEmpty()) msg["seasonReward"] = reward;
  return msg;
}

void PlayersHandler::_claimDaily(Client* c) {
  const qint64 now = ServerHub::now();
  const auto r = _hub.players().claimDaily(c->publicId, QDateTime::fromMSecsSinceEpoch(now).date(), now);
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
                            const QString& body, const QString& action) {
  auto n = _hub.social().notify(publicId, kind, title, body, ServerHub::now(), action);
  if (!n) return;
  n->insert("type", "notification");
  _hub.sendTo(publicId, *n);
}
