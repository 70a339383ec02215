#pragma once
// Spending: "buy_item", "convert_currency", "gift" and "gift_oud". Each request that moves money is one
// transaction: the ledger rows, what was bought or given, and the answer remembered under the request's id,
// so a request repeated after a reconnect is applied once and answered the same way again.

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class ServerHub;
class LiveGames;
struct Client;

class EconomyHandler {
 public:
  static constexpr int kBaraaPerOud = 200;
  static constexpr qint64 kMaxOudGift = 2000;
  static constexpr int kOudGiftFeePercent = 10;

  EconomyHandler(ServerHub& hub, LiveGames& games);
  // round(amount * 10 %), at most amount - 1, so a gift always gives something.
  static qint64 oudGiftFee(qint64 amount);

 private:
  // What an applied request answers, and what others learn once it is committed.
  struct Done {
    QJsonObject answer;
    std::function<void()> after;
  };
  // Nothing when storage failed: the transaction is rolled back.
  using Apply = std::function<std::optional<Done>()>;

  // The request-id protocol around `apply`; `reason` names the request in a refusal of a bad id.
  void _request(Client* c, const QJsonObject& m, const QString& reason, const Apply& apply);
  // "profile_update" with the player's wallet and statistics as they are now (in the open transaction).
  QJsonObject _update(const QString& publicId, const QString& reason, const QString& status = {});
  // The ledger reference of a request: its id, or a fresh random one.
  static QString _ref(const QJsonObject& m);

  std::optional<Done> _buy(Client* c, const QJsonObject& m);
  std::optional<Done> _convert(Client* c, const QJsonObject& m);
  std::optional<Done> _gift(Client* c, const QJsonObject& m);
  std::optional<Done> _giftOud(Client* c, const QJsonObject& m);
  bool _recordGift(const QString& sender, const QString& receiver, const QString& gameId,
                   const QString& giftId, qint64 amount);

  ServerHub& _hub;
  LiveGames& _games;
};
