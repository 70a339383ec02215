#pragma once
// The gifts a player can send to the opponent during an online game.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

enum class GiftTier { small, medium, large, legendary };

QString giftTierName(GiftTier t);

struct GiftItem {
  QString id;
  QString name;
  QString emoji;
  qint64 price = 0;
  bool oud = false;  // the price is in oud; otherwise in baraa
  GiftTier tier = GiftTier::small;

  bool isFree() const { return price == 0; }
  QJsonObject toJson() const;

  friend bool operator==(const GiftItem&, const GiftItem&) = default;
};

// The thirteen gifts, in the order the game screen offers them.
const QList<GiftItem>& giftCatalog();
std::optional<GiftItem> giftById(const QString& id);
