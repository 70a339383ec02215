/*
 * Keeps the client's copy of the player's profile up to date from server JSON messages and turns
 * some of them into one-line notices. handle dispatches on the message's type to the _apply
 * helpers, which write straight into the members, and emits changed once for a consumed message.
 * Notices pass through _setEvent into one pending event plus a bounded waiting list. A screen
 * reads event() and then calls clearEvent, which arms the single-shot timer that promotes the next
 * waiting notice kEventGapMs later.
 */
#include "services/profile_state.h"

#include <QJsonArray>
#include <algorithm>
#include <utility>

#include "models/json_read.h"

namespace jr = json_read;

// Amounts of zero or less are left out, so (50, 0) gives only the first part and (0, 0) gives an
// empty string.
QString rewardParts(qint64 baraa, qint64 oud) {
  QStringList parts;
  if (baraa > 0) parts << QStringLiteral("+%1 بعرة").arg(baraa);
  if (oud > 0) parts << QStringLiteral("+%1 عود").arg(oud);
  return parts.join(QStringLiteral(" • "));
}

// The timer is single-shot and started only by clearEvent or _setEvent. On timeout it promotes the
// oldest waiting notice, unless one is still pending or nothing waits.
ProfileState::ProfileState(QObject* parent) : QObject(parent) {
  _nextEvent.setSingleShot(true);
  _nextEvent.setInterval(kEventGapMs);
  connect(&_nextEvent, &QTimer::timeout, this, [this] {
    if (_event || _waiting.isEmpty()) return;
    _event = _waiting.takeFirst();
    emit changed();
  });
}

void ProfileState::clearEvent() {
  _event.reset();
  // Does not emit changed itself. The next notice shows up only through the timer's own changed.
  if (!_waiting.isEmpty() && !_nextEvent.isActive()) _nextEvent.start();
}

// A helper returning false stops here without changed, but whatever it had already written stays.
// friend_result cannot fail, and unknown types are ignored without notifying.
bool ProfileState::handle(const QJsonObject& message) {
  const QString type = jr::text(message, "type");
  bool ok = true;
  if (type == QLatin1String("welcome")) {
    const QString id = jr::text(message, "publicId");
    if (!id.isEmpty()) _publicId = id;
    emit changed();
    // Answers false even though the id was taken and changed was emitted.
    return false;
  } else if (type == QLatin1String("profile")) {
    ok = _applyProfile(message);
  } else if (type == QLatin1String("profile_update")) {
    ok = _applyUpdate(message);
  } else if (type == QLatin1String("friends")) {
    ok = _applyFriends(message);
  } else if (type == QLatin1String("friend_result")) {
    _applyFriendResult(message);
  } else if (type == QLatin1String("missions")) {
    ok = _applyMissions(message);
  } else if (type == QLatin1String("mission_result")) {
    ok = _applyMissionResult(message);
  } else {
    return false;
  }
  if (!ok) return false;
  emit changed();
  return true;
}

// A missing or non-object wallet is not an error and leaves the balances as they were. The &&
// stops at the first failed read, so oud is not read when baraa fails.
bool ProfileState::_applyWallet(const QJsonObject& m) {
  const QJsonValue w = m.value("wallet");
  if (!w.isObject()) return true;
  const QJsonObject wallet = w.toObject();
  return jr::integerInto(wallet, "baraa", &_baraa) && jr::integerInto(wallet, "oud", &_oud);
}

// Shaped like _applyWallet: an absent stats object keeps the old stats, and one that does not
// parse fails the message while leaving the old stats in place.
bool ProfileState::_applyStats(const QJsonObject& m) {
  const QJsonValue s = m.value("stats");
  if (!s.isObject()) return true;
  const auto stats = PlayerStats::fromJson(s.toObject());
  if (!stats) return false;
  _stats = *stats;
  return true;
}

// Same rule for the rank: absent keeps the current rank, and unparseable fails without replacing
// it.
bool ProfileState::_applyRank(const QJsonObject& m) {
  const QJsonValue r = m.value("rank");
  if (!r.isObject()) return true;
  const auto rank = RankProgress::fromJson(r.toObject());
  if (!rank) return false;
  _rank = *rank;
  return true;
}

// Fields are applied in order, so a failure partway (for example a bad stats object) leaves
// publicId, name, rate and wallet already updated.
bool ProfileState::_applyProfile(const QJsonObject& m) {
  if (jr::has(m, "publicId")) _publicId = jr::text(m, "publicId");
  if (jr::has(m, "name")) _name = jr::text(m, "name");
  if (!jr::integerInto(m, "baraaPerOud", &_baraaPerOud)) return false;
  if (!_applyWallet(m) || !_applyStats(m) || !_applyRank(m)) return false;
  // The season end is optional: absent or of another type, the previous value simply stays.
  if (const auto ends = jr::asInteger(m.value("seasonEndsAt"))) _seasonEndsAt = *ends;
  if (m.value("seasonHistory").isArray()) _seasonHistory = jr::objects(m.value("seasonHistory").toArray());

  if (m.value("seasonReward").isObject()) {
    const QJsonObject reward = m.value("seasonReward").toObject();
    // With a default of 0, a missing amount counts as zero. Only an amount of another type gives
    // an empty optional and fails the message.
    const auto baraa = jr::integer(reward, "baraa", 0);
    const auto oud = jr::integer(reward, "oud", 0);
    if (!baraa || !oud) return false;
    // A reward without peakTier is shown under the bronze tier.
    const RankTier tier = RankTier::byCode(jr::text(reward, "peakTier", QStringLiteral("bronze")));
    _setEvent(QStringLiteral("season"), QStringLiteral("انتهى الموسم! جائزة ") + tier.displayName() +
                                            QStringLiteral(": ") + rewardParts(*baraa, *oud) +
                                            QStringLiteral(" 🏆"));
  }

  if (m.value("achievements").isArray()) _achievements = jr::texts(m.value("achievements").toArray());

  if (m.value("honors").isObject()) {
    const QJsonObject honors = m.value("honors").toObject();
    // The other honours can't fail: a missing wilayaName becomes empty and missing flags read as
    // false.
    const auto titles = jr::int32(honors, "tournamentTitles", 0);
    if (!titles) return false;
    _tournamentTitles = *titles;
    _wilayaName = jr::optionalText(honors, "wilayaName");
    _nationalChampion = jr::flag(honors, "nationalChampion");
    _stateChampion = jr::flag(honors, "stateChampion");
  }

  if (m.value("owned").isArray()) _owned = jr::texts(m.value("owned").toArray());

  // An empty list, or one with an item lacking its id, leaves the catalogue in use.
  const QJsonValue catalog = m.value("catalog");
  if (catalog.isArray() && !catalog.toArray().isEmpty()) {
    if (auto items = catalogFromJson(catalog.toArray())) _catalog = std::move(*items);
  }
  return true;
}

// Wallet and stats are refreshed for every reason. The rank only changes in the ranked-match
// branch below.
bool ProfileState::_applyUpdate(const QJsonObject& m) {
  if (!_applyWallet(m) || !_applyStats(m)) return false;
  const QString reason = jr::text(m, "reason");

  if (reason == QLatin1String("buy")) {
    // A buy answer returns before newAchievements is looked at, so achievements sent with a
    // purchase are not recorded.
    if (m.value("owned").isArray()) _owned = jr::texts(m.value("owned").toArray());
    const QString status = jr::text(m, "status");
    const QString item = jr::text(m, "item");
    QString text;
    if (status == QLatin1String("ok"))
      text = QStringLiteral("تمّ الشراء ✅");
    else if (status == QLatin1String("owned"))
      text = QStringLiteral("تملكه بالفعل");
    else if (status == QLatin1String("insufficient"))
      text = QStringLiteral("الرصيد لا يكفي");
    else
      text = QStringLiteral("تعذّر الشراء");
    _setEvent(QStringLiteral("buy"), text, status == QLatin1String("ok"),
              item.isEmpty() ? std::nullopt : std::optional<QString>(item));
    return true;
  }

  // New achievements outrank every other notice of the message; the rank waits for the next profile.
  const QJsonArray fresh = jr::array(m, "newAchievements");
  if (!fresh.isEmpty()) {
    const QList<QString> ids = jr::texts(fresh);
    // Only ids not yet known are added, but the notice always names the first id of the message,
    // even if it was already known.
    for (const QString& id : ids)
      if (!_achievements.contains(id)) _achievements.append(id);
    _setEvent(QStringLiteral("achievement"),
              QStringLiteral("إنجاز جديد: ") + achievementLabel(ids.first()) + QStringLiteral(" 🏅"));
    return true;
  }

  if (reason == QLatin1String("daily")) {
    const auto award = jr::integer(m, "baraaAwarded", 0);
    if (!award) return false;
    // Nothing to award (already claimed today) raises nothing and keeps what is pending: a season's
    // reward arrives just before the claim made at every connection.
    if (*award >= 1)
      _setEvent(QStringLiteral("daily"), QStringLiteral("مكافأة يومية: +%1 بعرة 🎁").arg(*award));
  } else if (reason == QLatin1String("convert")) {
    // Zero oud gained means the balance was too small. That case still raises a convert notice,
    // with the shortfall text instead of the amount.
    const auto gained = jr::integer(m, "oudGained", 0);
    if (!gained) return false;
    _setEvent(QStringLiteral("convert"),
              *gained >= 1 ? QStringLiteral("حوّلت إلى +%1 عود 🪵").arg(*gained)
                           : QStringLiteral("لا يكفي رصيد البعرة للتحويل"));
  } else if (reason == QLatin1String("match")) {
    const auto award = jr::integer(m, "baraaAwarded", 0);
    if (!award) return false;
    if (jr::flag(m, "ranked") && m.value("rank").isObject()) {
      const RankProgress old = _rank;
      if (!_applyRank(m)) return false;
      // A player with no games before this one is neither promoted nor demoted. For example,
      // old.games 0 followed by a placement into a higher tier shows the plain ranked summary.
      if (old.games >= 1 && _rank.order() > old.order())
        _setEvent(QStringLiteral("promote"),
                  QStringLiteral("ترقية إلى ") + _rank.label() + QStringLiteral("! 🎉"));
      else if (old.games >= 1 && _rank.order() < old.order())
        _setEvent(QStringLiteral("demote"), QStringLiteral("هبوط إلى ") + _rank.label());
      else
        _setEvent(QStringLiteral("ranked"),
                  _rank.label() + QStringLiteral(" • %1 RP • +%2 بعرة").arg(_rank.rp).arg(*award));
    } else {
      _setEvent(QStringLiteral("match"), QStringLiteral("كسبت +%1 بعرة من المباراة").arg(*award));
    }
  }
  return true;
}

// Each key absent or empty gives an empty list, clearing that list. A bad entry in a later list
// fails the message after the earlier lists were already replaced.
bool ProfileState::_applyFriends(const QJsonObject& m) {
  const std::pair<QList<Friend>*, const char*> lists[] = {
      {&_friends, "friends"}, {&_incoming, "incoming"}, {&_blocked, "blocked"}};
  for (const auto& [target, key] : lists) {
    QList<Friend> list;
    for (const QJsonObject& o : jr::objects(jr::array(m, key))) {
      const auto f = Friend::fromJson(o);
      if (!f) return false;
      list.append(*f);
    }
    *target = std::move(list);
  }
  return true;
}

// An empty id is never reported as blocked, even if a blocked entry has an empty id.
bool ProfileState::isBlocked(const QString& publicId) const {
  return !publicId.isEmpty() && std::any_of(_blocked.begin(), _blocked.end(),
                                            [&](const Friend& f) { return f.publicId == publicId; });
}

void ProfileState::_applyFriendResult(const QJsonObject& m) {
  QString text;
  if (jr::flag(m, "ok")) {
    const QString status = jr::text(m, "status");
    if (status == QLatin1String("pending"))
      text = QStringLiteral("أُرسل طلب الصداقة");
    else if (status == QLatin1String("accepted"))
      text = QStringLiteral("صرتما صديقين 🎉");
    else if (status == QLatin1String("already"))
      text = QStringLiteral("أنتما صديقان بالفعل");
    else if (status == QLatin1String("blocked"))
      text = QStringLiteral("تعذّر — محظور");
    else
      text = QStringLiteral("تمّ");
  } else {
    // Failures show the server's own message, falling back to a generic text when it sends none.
    text = jr::text(m, "message", QStringLiteral("تعذّر"));
  }
  _setEvent(QStringLiteral("friend"), text);
}

bool ProfileState::_applyMissions(const QJsonObject& m) {
  if (!m.value("missions").isArray()) return true;
  QList<Mission> missions;
  for (const QJsonObject& o : jr::objects(m.value("missions").toArray())) {
    const auto mission = Mission::fromJson(o);
    if (!mission) return false;
    missions.append(*mission);
  }
  _missions = std::move(missions);
  return true;
}

// The wallet is applied before the status is read. An unknown status therefore raises no notice,
// yet the message still counts as handled.
bool ProfileState::_applyMissionResult(const QJsonObject& m) {
  if (!_applyWallet(m)) return false;
  const QString status = jr::text(m, "status");
  if (status == QLatin1String("ok")) {
    const auto baraa = jr::integer(m, "baraa", 0);
    const auto oud = jr::integer(m, "oud", 0);
    const auto count = jr::integer(m, "count", 0);
    // count is read even for a single claim, so a non-integer count fails the message either way.
    if (!baraa || !oud || !count) return false;
    const QString parts = rewardParts(*baraa, *oud);
    const QString text = jr::flag(m, "all")
                             ? QStringLiteral("استلمت %1 مهمّة: ").arg(*count) + parts + QStringLiteral(" 🎁")
                             : QStringLiteral("مكافأة المهمّة: ") + parts + QStringLiteral(" 🎁");
    _setEvent(QStringLiteral("mission"), text);
  } else if (status == QLatin1String("none")) {
    _setEvent(QStringLiteral("mission"), QStringLiteral("لا مهام جاهزة للاستلام"));
  } else if (status == QLatin1String("not_ready")) {
    _setEvent(QStringLiteral("mission"), QStringLiteral("المهمّة لم تكتمل بعد"));
  }
  return true;
}

void ProfileState::_setEvent(const QString& kind, const QString& message, bool success,
                             std::optional<QString> item) {
  // Example: A is pending and B arrives. B becomes pending and A waits at the front. After the
  // screen clears B, the timer shows A 2500 ms later.
  ProfileEvent event{kind, message, success, std::move(item)};
  // Two messages in a row (a season's reward, then the daily reward) must both reach the player. The
  // newest is pending at once and one nobody has shown yet waits behind it: screens take only their own
  // kinds, so an older event of another kind must not hold back the answer the screen in front awaits.
  if (_event) {
    _waiting.prepend(std::move(*_event));
    _event = std::move(event);
  } else if (_waiting.isEmpty()) {
    _event = std::move(event);
    return;
  } else {
    _waiting.append(std::move(event));  // a notice was just shown: the next one keeps its distance
  }
  // removeLast drops the tail, which is the newest appended entry or the oldest one prepended.
  if (_waiting.size() > kMaxWaiting) _waiting.removeLast();
  // After a prepend a notice is pending, so the timer is left for clearEvent to start.
  if (!_event && !_nextEvent.isActive()) _nextEvent.start();
}

bool ProfileState::owns(const QString& id) const {
  // Any id ending in _default counts as owned without being in the server's list.
  return id.endsWith(QLatin1String("_default")) || _owned.contains(id);
}

QList<CosmeticItem> ProfileState::catalogOf(CosmeticType type) const {
  // An empty server catalogue, the state before any profile brings one, falls back to the built-in
  // list.
  const QList<CosmeticItem>& source = _catalog.isEmpty() ? builtInCatalog() : _catalog;
  QList<CosmeticItem> out;
  for (const CosmeticItem& item : source)
    if (item.type == type) out.append(item);
  return out;
}

QList<Mission> ProfileState::dailyMissions() const {
  QList<Mission> out;
  for (const Mission& m : _missions)
    if (m.isDaily()) out.append(m);
  return out;
}

QList<Mission> ProfileState::weeklyMissions() const {
  QList<Mission> out;
  for (const Mission& m : _missions)
    if (m.isWeekly()) out.append(m);
  return out;
}

QString ProfileState::achievementLabel(const QString& id) {
  static const QList<std::pair<QString, QString>> labels{
      {"first_win", "أول فوز"},     {"wins_10", "١٠ انتصارات"},   {"wins_50", "٥٠ انتصاراً"},
      {"wins_100", "١٠٠ انتصار"},   {"wins_1000", "١٠٠٠ انتصار"}, {"streak_5", "سلسلة ٥ انتصارات"},
      {"daily_7", "٧ أيام متتالية"}};
  for (const auto& [key, label] : labels)
    if (key == id) return label;
  // Unknown ids are shown as the raw id.
  return id;
}
