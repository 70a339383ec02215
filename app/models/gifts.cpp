/*
 * Holds the fixed gift list, built once on first call. giftById looks gifts up by id, and toJson
 * writes a gift as JSON.
 */
#include "models/gifts.h"

#include <array>

QString giftTierName(GiftTier t) {
  // Indexed by the enum's value, so the order must match GiftTier's declaration.
  static constexpr std::array<const char*, 4> kNames{"small", "medium", "large", "legendary"};
  return QString::fromLatin1(kNames[static_cast<int>(t)]);
}

QJsonObject GiftItem::toJson() const {
  // oud is written as a JSON bool and tier as its name from giftTierName.
  return QJsonObject{{"id", id},       {"name", name}, {"emoji", emoji},
                     {"price", price}, {"oud", oud},   {"tier", giftTierName(tier)}};
}

const QList<GiftItem>& giftCatalog() {
  // The four gifts priced 0 are free (isFree) and all small tier. Rows with oud true are priced in
  // oud, the rest in baraa.
  static const QList<GiftItem> gifts{
      {"gift_rose", "وردة", "🌹", 0, false, GiftTier::small},
      {"gift_tea", "كوب شاي", "🍵", 0, false, GiftTier::small},
      {"gift_clap", "تصفيق", "👏", 0, false, GiftTier::small},
      {"gift_heart", "قلب", "\u2764\uFE0F", 0, false, GiftTier::small},
      {"gift_camel", "جمل", "🐪", 300, false, GiftTier::medium},
      {"gift_sword", "سيف", "\u2694\uFE0F", 500, false, GiftTier::medium},
      {"gift_tent", "خيمة فاخرة", "⛺", 900, false, GiftTier::medium},
      {"gift_cup", "كأس", "🏆", 1800, false, GiftTier::large},
      {"gift_crown", "تاج", "👑", 5, true, GiftTier::large},
      {"gift_gem", "جوهرة", "💎", 10, true, GiftTier::large},
      {"gift_caravan", "قافلة إبل", "🐫", 20, true, GiftTier::legendary},
      {"gift_palace", "قصر", "🏰", 40, true, GiftTier::legendary},
      {"gift_legend", "أسطورية", "🌟", 100, true, GiftTier::legendary},
  };
  return gifts;
}

// A linear search that returns a copy of the first gift with an equal id, or none.
std::optional<GiftItem> giftById(const QString& id) {
  for (const GiftItem& g : giftCatalog())
    if (g.id == id) return g;
  return std::nullopt;
}
