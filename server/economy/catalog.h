#pragma once
// What the server sells: every cosmetic item with its price, currency and rarity, and every gift with its
// price, in the order the store and the game screen show them. Prices live here and nowhere else.

#include <QJsonArray>
#include <QList>
#include <QString>

namespace catalog {

struct Item {
  QString id;
  QString type;      // "stickSkin", "dungSkin", "boardTheme", "frame", "room"
  QString name;      // Arabic display name
  qint64 price = 0;  // 0: free, owned by everyone
  QString currency;  // "baraa" or "oud"
  QString rarity;    // "common", "rare", "epic", "legendary", "mythic"
};

struct Gift {
  QString id;
  QString name;
  QString emoji;
  qint64 price = 0;  // 0: free
  bool oud = false;  // the price is in oud, else in baraa
  QString tier;      // "small", "medium", "large", "legendary"
  QString currency() const;
};

const QList<Item>& items();
const QList<Gift>& gifts();
// Null when the id is not in the catalogue.
const Item* item(const QString& id);
const Gift* gift(const QString& id);
// Everyone owns these: free items, and every "_default" id.
bool isFree(const QString& id);
// The catalogue as "profile" carries it: one object per item with "id", "type", "name", "price", "currency"
// and "rarity".
QJsonArray json();

}  // namespace catalog
