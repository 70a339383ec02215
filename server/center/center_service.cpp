/*
 * Keeps the centre's live state for the running server. A timer calls poll every centerPollMs, and
 * the constructor calls it once. Each poll reloads every item into the JSON answered to
 * "get_center" and into a process-wide list of reward events, which multiplierAt reads under a
 * mutex. It then sends up to ten unsent broadcasts, oldest first, each marked sent and copied to
 * every player in one transaction before being pushed to players online here. A failed item read
 * leaves the previous snapshot and multipliers in place.
 */
#include "center_service.h"

#include <QHostAddress>
#include <QMutex>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "center_images.h"
#include "client.h"
#include "database.h"
#include "server_hub.h"

namespace center {

namespace {

// The events that raise rewards, as the last poll read them. Process-wide like the hub's clock: a process
// runs one hub at a time.
struct Boost {
  qint64 startsAt = 0;
  qint64 endsAt = 0;
  int multiplier = 1;
};
QMutex boostsLock;
QList<Boost> boosts;

// Builds the new list outside the lock and only swaps it in under it, so multiplierAt waits just
// for the move; events with multiplier 1 or less cannot raise the result and are dropped.
void setBoosts(const QList<Item>& all) {
  QList<Boost> next;
  for (const Item& it : all)
    if (it.section == kEvent && it.multiplier > 1) next << Boost{it.startsAt, it.endsAt, it.multiplier};
  QMutexLocker lock(&boostsLock);
  boosts = std::move(next);
}

// Online players' notification ids are read this many players at a time.
constexpr int kPushChunk = 500;
// Broadcasts sent per poll; more wait for the next one.
constexpr int kBroadcastsPerPoll = 10;

}  // namespace

// Keeps the largest multiplier live at nowMs (start inclusive, end exclusive): with x2 over
// [100,200) and x3 over [150,300), 120 gives 2, 200 gives 3 and 300 gives 1.
int multiplierAt(qint64 nowMs) {
  QMutexLocker lock(&boostsLock);
  int best = 1;
  for (const Boost& b : std::as_const(boosts))
    if (b.startsAt <= nowMs && nowMs < b.endsAt) best = std::max(best, b.multiplier);
  return best;
}

CenterService::CenterService(ServerHub& hub) : _hub(hub) {
  hub.route("get_center", [this](Client* c, const QJsonObject&) { _hub.send(c, _snapshot); });
  if (hub.config().publicUrl.isEmpty() &&
      (hub.config().host == QHostAddress::AnyIPv4 || hub.config().host == QHostAddress::AnyIPv6))
    qWarning("centre pictures are addressed as %s; set --public-url to the address players use",
             qPrintable(_imageBase()));
  _timer.setInterval(hub.config().centerPollMs);
  connect(&_timer, &QTimer::timeout, this, &CenterService::poll);
  _timer.start();
  // Polling now fills the snapshot and boosts before the first timer tick.
  poll();
}

CenterService::~CenterService() {
  // Clears the shared boosts so multiplierAt answers 1 once no service refreshes them.
  setBoosts({});
}

void CenterService::poll() {
  _refresh();
  const auto pending = broadcasts(_hub.db(), true, kBroadcastsPerPoll);
  if (!pending) return;
  // broadcasts() returns newest first; walking backwards sends oldest first, so ids 12, 11, 10 go
  // out as 10, 11, 12.
  for (auto it = pending->crbegin(); it != pending->crend(); ++it) _deliver(*it);
}

void CenterService::_refresh() {
  const auto all = items(_hub.db());
  if (!all) return;  // the last snapshot stays
  setBoosts(*all);
  _snapshot = center::snapshot(*all, ServerHub::now(), _imageBase());
}

QString CenterService::_imageBase() const {
  const ServerConfig& cfg = _hub.config();
  QString base = cfg.publicUrl;
  if (base.isEmpty()) {
    const QString host = cfg.host.protocol() == QAbstractSocket::IPv6Protocol
                             ? '[' + cfg.host.toString() + ']'
                             : cfg.host.toString();
    base = QString("https://%1:%2").arg(host).arg(_hub.port());
  }
  return base + QString::fromLatin1(center_images::kPathPrefix).chopped(1);
}

// One statement writes every player's copy; only the online players' ids are read back, to push them.
void CenterService::_deliver(const Broadcast& b) {
  Database& db = _hub.db();
  const qint64 now = ServerHub::now();
  const QString kind = b.kind.isEmpty() ? QStringLiteral("announcement") : b.kind;
  qint64 before = 0;
  {
    Transaction tx(db);
    QSqlQuery mark;
    // The sent_at = 0 condition lets only one delivery claim a broadcast; if it was already
    // marked, no row changes and nothing is sent again.
    if (!tx.ok() ||
        !db.exec("UPDATE broadcasts SET sent_at = ? WHERE id = ? AND sent_at = 0", {now, b.id}, &mark) ||
        mark.numRowsAffected() != 1)
      return;
    // Every notification inserted below gets an id above this maximum, which is how the online
    // players' new rows are found after the commit.
    const QVariant last = db.scalar("SELECT COALESCE(MAX(id), 0) FROM notifications");
    if (!last.isValid()) return;
    before = last.toLongLong();
    if (!db.exec("INSERT INTO notifications (public_id, kind, title, body, action, created_at, is_read)"
                 " SELECT public_id, ?, ?, ?, ?, ?, 0 FROM players",
                 {kind, b.title, b.body, b.action, now}) ||
        !tx.commit()) {
      qWarning("broadcast %lld was not stored", b.id);
      return;
    }
  }
  QJsonObject push{{"type", "notification"}, {"kind", kind},     {"title", b.title},
                   {"body", b.body},         {"createdAt", now}, {"read", false}};
  if (!b.action.isEmpty()) push["action"] = b.action;
  const QStringList online = _hub.onlineIds();
  // Ids are bound 500 at a time, so 1200 online players take three queries of 500, 500 and 200.
  for (qsizetype from = 0; from < online.size(); from += kPushChunk) {
    const QStringList chunk = online.mid(from, kPushChunk);
    QVariantList args{before};
    for (const QString& id : chunk) args << id;
    QStringList marks(chunk.size(), QStringLiteral("?"));
    QSqlQuery q;
    if (!db.exec("SELECT public_id, id FROM notifications WHERE id > ? AND public_id IN (" +
                     marks.join(", ") + ")",
                 args, &q))
      continue;
    while (q.next()) {
      push["id"] = q.value(1).toLongLong();
      _hub.sendTo(q.value(0).toString(), push);
    }
  }
  qInfo("broadcast %lld sent", b.id);
}

}  // namespace center
