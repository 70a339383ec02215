/*
 * Registers the four spending requests with the hub and runs each through one request-id protocol.
 * A repeated id gets its stored answer back. A new request runs its apply step inside one database
 * transaction, stores the answer under the id, and commits. Each apply step checks its
 * preconditions, books money through the ledger and returns a Done holding the reply and an
 * optional after step. The reply goes out only after commit, and the after step, which tells the
 * opponent, spectators or receiver, runs last, so no one hears of a change that was rolled back.
 */
#include "economy/economy_handler.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <cmath>

#include "client.h"
#include "economy/catalog.h"
#include "economy/ledger.h"
#include "economy/live_games.h"
#include "economy/ownership.h"
#include "json_fields.h"
#include "server_hub.h"

namespace {

// Values of the "status" field in profile_update replies.
const QString kOk = QStringLiteral("ok");
const QString kInsufficient = QStringLiteral("insufficient");
const QString kUnknown = QStringLiteral("unknown");
const QString kNotInGame = QStringLiteral("not_in_game");
const QString kBadRequest = QStringLiteral("bad_request");

// Any name other than oud reads baraa; callers pass only the two ledger names.
qint64 balance(const PlayerRecord& p, const QString& currency) {
  return currency == ledger::kOud ? p.oud : p.baraa;
}

}  // namespace

// The apply lambdas capture the message by reference. That holds because _request runs apply
// synchronously, inside the same route call.
EconomyHandler::EconomyHandler(ServerHub& hub, LiveGames& games) : _hub(hub), _games(games) {
  hub.route("buy_item", [this](Client* c, const QJsonObject& m) {
    _request(c, m, "buy", [this, c, &m] { return _buy(c, m); });
  });
  hub.route("convert_currency", [this](Client* c, const QJsonObject& m) {
    _request(c, m, "convert", [this, c, &m] { return _convert(c, m); });
  });
  hub.route("gift", [this](Client* c, const QJsonObject& m) {
    _request(c, m, "gift", [this, c, &m] { return _gift(c, m); });
  });
  hub.route("gift_oud", [this](Client* c, const QJsonObject& m) {
    _request(c, m, "gift_oud", [this, c, &m] { return _giftOud(c, m); });
  });
}

// Worked numbers: for 25, 25 × 10 / 100 = 2.5, llround gives 3, the clamp to [0, 24] keeps 3, and
// 22 reaches the receiver. For 5, 0.5 rounds away from zero to 1. For 1, the fee rounds to 0 and
// the cap is 0. The outer max keeps the clamp range valid for zero or negative input.
qint64 EconomyHandler::oudGiftFee(qint64 amount) {
  const qint64 fee = std::llround(double(amount) * kOudGiftFeePercent / 100.0);
  return std::clamp<qint64>(fee, 0, std::max<qint64>(0, amount - 1));
}

// Without a requestId, a random 64-bit value in hex gives each request its own ref. The ledger's
// once-per-ref rule then never merges two separate requests.
QString EconomyHandler::_ref(const QJsonObject& m) {
  const QString id = m.value("requestId").toString();
  if (!id.isEmpty()) return id;
  return QString::number(QRandomGenerator::system()->generate64(), 16);
}

// Reads the player within the open transaction, so the wallet already shows what was just booked.
// If the load fails, the message goes out without wallet and stats; an empty status is left out.
QJsonObject EconomyHandler::_update(const QString& publicId, const QString& reason, const QString& status) {
  QJsonObject u{{"type", "profile_update"}, {"reason", reason}};
  if (!status.isEmpty()) u["status"] = status;
  if (const auto p = _hub.players().load(publicId)) {
    u["wallet"] = p->walletJson();
    u["stats"] = p->statsJson();
  }
  return u;
}

void EconomyHandler::_request(Client* c, const QJsonObject& m, const QString& reason, const Apply& apply) {
  Database& db = _hub.db();
  const QJsonValue idValue = m.value("requestId");
  QString requestId;
  // An absent requestId skips the protocol. A present one that is not a string, or fails
  // validation, is refused before any storage work.
  if (!idValue.isUndefined()) {
    requestId = idValue.toString();
    if (!idValue.isString() || !ledger::validRequestId(requestId))
      return _hub.send(c, _update(c->publicId, reason, kBadRequest));
    // A repeat gets its first answer unchanged, and nothing is applied again.
    if (const auto stored = ledger::answered(db, c->publicId, requestId)) return _hub.send(c, *stored);
  }
  std::optional<Done> done;
  {
    // If the transaction cannot start, the client gets no reply at all.
    Transaction tx(db);
    if (!tx.ok()) return;
    done = apply();
    if (!done || done->answer.isEmpty()) return;  // storage failed, or dropped by a limit: nothing happened
    // A failed remember clears done, so the block ends without commit() and the stored answer of
    // the other request is sent below.
    if (!requestId.isEmpty() && !ledger::remember(db, c->publicId, requestId, done->answer, ServerHub::now()))
      done.reset();
    else if (!tx.commit())
      return;
  }
  if (!done) {
    // The id was taken between the look-up and now: that request's answer stands.
    if (const auto stored = ledger::answered(db, c->publicId, requestId)) _hub.send(c, *stored);
    return;
  }
  // The after step runs only after the commit and the requester's reply.
  _hub.send(c, done->answer);
  if (done->after) done->after();
}

// Checks run in order: unknown item, already owned, balance. Each refusal is still a Done, so it
// is stored under the request id and a repeat gets the same refusal. The price is booked, then the
// ownership row is written; if either fails nothing is returned and the transaction is not
// committed. The owned list is read after the insert, so it includes the new item.
std::optional<EconomyHandler::Done> EconomyHandler::_buy(Client* c, const QJsonObject& m) {
  const QString id = m.value("itemId").toString();
  const catalog::Item* item = catalog::item(id);
  auto answer = [&](const QString& status) {
    QJsonObject u = _update(c->publicId, "buy", status);
    u["item"] = id;
    u["owned"] = QJsonArray::fromStringList(_hub.players().owned(c->publicId));
    return Done{u, {}};
  };
  if (!item) return answer(kUnknown);
  Database& db = _hub.db();
  if (ownership::owns(db, c->publicId, id)) return answer("owned");
  const auto p = _hub.players().load(c->publicId);
  if (!p) return std::nullopt;
  if (balance(*p, item->currency) < item->price) return answer(kInsufficient);
  if (ledger::book(db, c->publicId, item->currency, -item->price, "buy", _ref(m), ServerHub::now()) !=
          ledger::Booked::ok ||
      !db.exec("INSERT INTO owned_items (public_id, item_id) VALUES (?, ?)", {c->publicId, id}))
    return std::nullopt;
  return answer(kOk);
}

// Converts one oud per request at 200 baraa: with 450 baraa, one call leaves 250 and adds 1 oud.
// Below 200 nothing is booked, and the reply still comes with oudGained 0. Both rows share reason
// and ref but differ in currency, so the ledger's uniqueness lets both in.
std::optional<EconomyHandler::Done> EconomyHandler::_convert(Client* c, const QJsonObject& m) {
  const auto p = _hub.players().load(c->publicId);
  if (!p) return std::nullopt;
  int gained = 0;
  if (p->baraa >= kBaraaPerOud) {
    Database& db = _hub.db();
    const QString ref = _ref(m);
    const qint64 now = ServerHub::now();
    if (ledger::book(db, c->publicId, ledger::kBaraa, -kBaraaPerOud, "convert", ref, now) !=
            ledger::Booked::ok ||
        ledger::book(db, c->publicId, ledger::kOud, 1, "convert", ref, now) != ledger::Booked::ok)
      return std::nullopt;
    gained = 1;
  }
  QJsonObject u = _update(c->publicId, "convert");
  u["oudGained"] = gained;
  return Done{u, {}};
}

bool EconomyHandler::_recordGift(const QString& sender, const QString& receiver, const QString& gameId,
                                 const QString& giftId, qint64 amount) {
  return _hub.db().exec(
      "INSERT INTO gifts (sender, receiver, game_id, gift_id, amount, created_at) VALUES (?, ?, ?, ?, ?, ?)",
      {sender, receiver, gameId, giftId, amount, ServerHub::now()});
}

// Free gifts pass through the chat rate limit and cost nothing. Priced ones are checked against
// the balance and booked in the gift's currency. Every gift sent, free or paid, gets a gifts row,
// which the missions count. The gift_recv notice goes out in the after step, once committed.
std::optional<EconomyHandler::Done> EconomyHandler::_gift(Client* c, const QJsonObject& m) {
  const QString id = m.value("giftId").toString();
  const catalog::Gift* gift = catalog::gift(id);
  if (!gift) return Done{_update(c->publicId, "gift", kUnknown), {}};
  const auto opponent = _games.opponentOf(c->publicId);
  if (!opponent) return Done{_update(c->publicId, "gift", kNotInGame), {}};
  if (gift->price == 0) {
    // Free gifts are limited like chat; one over the limit is dropped without a word, as a chat line is.
    if (!c->chat.take(kChatPerSecond, kChatBurst, ServerHub::now())) return Done{};
  } else {
    const auto p = _hub.players().load(c->publicId);
    if (!p) return std::nullopt;
    if (balance(*p, gift->currency()) < gift->price)
      return Done{_update(c->publicId, "gift", kInsufficient), {}};
    if (ledger::book(_hub.db(), c->publicId, gift->currency(), -gift->price, "gift", _ref(m),
                     ServerHub::now()) != ledger::Booked::ok)
      return std::nullopt;
  }
  if (!_recordGift(c->publicId, opponent->publicId, opponent->gameId, id, gift->price)) return std::nullopt;
  const QJsonObject recv{{"type", "gift_recv"}, {"giftId", id}, {"from", c->pub.name}};
  return Done{_update(c->publicId, "gift", kOk),
              [this, sender = c->publicId, recv] { _games.toOpponentAndSpectators(sender, recv); }};
}

std::optional<EconomyHandler::Done> EconomyHandler::_giftOud(Client* c, const QJsonObject& m) {
  // Refusals in order: no account, an amount that is not an integer from 1 to 2^52, over 2000, not
  // in a game, too little oud.
  auto refuse = [&](const QString& status) { return Done{_update(c->publicId, "gift_oud", status), {}}; };
  Database& db = _hub.db();
  if (!db.scalar("SELECT 1 FROM accounts WHERE public_id = ?", {c->publicId}).isValid())
    return refuse("no_account");
  const auto amount = jf::integer(m.value("amount"), 1, qint64(1) << 52);
  if (!amount) return refuse(kBadRequest);
  if (*amount > kMaxOudGift) return refuse("too_much");
  const auto opponent = _games.opponentOf(c->publicId);
  if (!opponent) return refuse(kNotInGame);
  const auto p = _hub.players().load(c->publicId);
  if (!p) return std::nullopt;
  if (p->oud < *amount) return refuse(kInsufficient);
  // The sender pays the full amount and the receiver gets the amount minus the fee; the fee is
  // booked to no one. For 100: fee 10, sender −100, receiver +90.
  const qint64 fee = oudGiftFee(*amount), given = *amount - fee;
  const QString ref = _ref(m);
  const qint64 now = ServerHub::now();
  // The receiver's ref starts with the sender's id. Two senders using the same request id
  // therefore still book separate rows for the receiver.
  if (ledger::book(db, c->publicId, ledger::kOud, -*amount, "gift_oud", ref, now) != ledger::Booked::ok ||
      ledger::book(db, opponent->publicId, ledger::kOud, given, "gift_oud_recv", c->publicId + "/" + ref,
                   now) != ledger::Booked::ok ||
      !_recordGift(c->publicId, opponent->publicId, opponent->gameId, "oud", *amount))
    return std::nullopt;
  QJsonObject answer = _update(c->publicId, "gift_oud", kOk);
  answer["amount"] = *amount;
  answer["fee"] = fee;
  const QJsonObject recv{{"type", "gift_recv"}, {"giftId", "oud"}, {"amount", given}, {"from", c->pub.name}};
  // Besides the broadcast, the receiver gets its own profile_update, with a wallet read after the
  // commit.
  return Done{answer, [this, sender = c->publicId, receiver = opponent->publicId, recv, given] {
                _games.toOpponentAndSpectators(sender, recv);
                QJsonObject u = _update(receiver, "gift_recv");
                u["amount"] = given;
                u["from"] = recv.value("from");
                _hub.sendTo(receiver, u);
              }};
}
