#pragma once
// The catalogue of cosmetic items: what can be owned and equipped, with names, prices and rarities.
// How each id looks is cosmetics_visuals.h; the skin wire string (skinToWire) lives there too.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRgb>
#include <QString>
#include <optional>

enum class CosmeticType { stickSkin, dungSkin, boardTheme, frame, room };
enum class CosmeticCurrency { baraa, oud };
enum class CosmeticRarity { common, rare, epic, legendary, mythic };

QString cosmeticTypeName(CosmeticType t);
// Unknown names give none; the catalogue reader picks its own fallback.
std::optional<CosmeticType> cosmeticTypeFromName(const QString& name);
QString cosmeticRarityName(CosmeticRarity r);
std::optional<CosmeticRarity> cosmeticRarityFromName(const QString& name);
QString rarityLabel(CosmeticRarity r);
QRgb rarityColor(CosmeticRarity r);

struct CosmeticItem {
  QString id;
  CosmeticType type = CosmeticType::frame;
  QString name;
  qint64 price = 0;
  CosmeticCurrency currency = CosmeticCurrency::oud;
  CosmeticRarity rarity = CosmeticRarity::common;
  std::optional<QString> collection;
  std::optional<qint64> availableUntil;

  // None only when "id" is missing: the caller then rejects the whole catalogue.
  static std::optional<CosmeticItem> fromJson(const QJsonObject& json);
  QJsonObject toJson() const;

  friend bool operator==(const CosmeticItem&, const CosmeticItem&) = default;
};

// The 55 items shipped with the client, in store order.
const QList<CosmeticItem>& builtInCatalog();
// Searches the built-in catalogue only, never a server one.
std::optional<CosmeticItem> cosmeticById(const QString& id);
// A server catalogue: non-object elements are skipped; one object without an id rejects the list.
std::optional<QList<CosmeticItem>> catalogFromJson(const QJsonArray& items);
