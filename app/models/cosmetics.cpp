/*
 * Holds the built-in cosmetic catalogue as a compile-time table. It converts between the enums and
 * their wire names by position in parallel arrays. builtInCatalog turns kRows into items once, on
 * first call, and cosmeticById searches only that list. CosmeticItem::fromJson and catalogFromJson
 * read a server catalogue leniently, with fallbacks for type, rarity, currency and price. toJson
 * writes back the same member names and strings that fromJson reads.
 */
#include "models/cosmetics.h"

#include <array>

#include "models/json_read.h"

namespace {

using T = CosmeticType;
using C = CosmeticCurrency;
using R = CosmeticRarity;

// One catalogue entry as constant data; id and name are UTF-8 byte strings converted to QString in
// builtInCatalog.
struct Row {
  const char* id;
  T type;
  const char* name;
  qint64 price;
  C currency;
  R rarity;
};

// Row order is the store order: 14 stick skins, 14 dung skins, 10 board themes, 9 frames and 8
// rooms, 55 in all. Each type's first row costs 0. A price's unit follows its currency:
// stick_acacia costs 15 oud, stick_atay 800 baraa.
constexpr Row kRows[] = {
    {"stick_default", T::stickSkin, "عود كلاسيكي", 0, C::oud, R::common},
    {"stick_atay", T::stickSkin, "أخضر أتاي", 800, C::baraa, R::common},
    {"stick_emerald", T::stickSkin, "زمرّدي", 2500, C::baraa, R::rare},
    {"stick_crimson", T::stickSkin, "قرمزي", 2500, C::baraa, R::rare},
    {"stick_azure", T::stickSkin, "أزرق نواذيبو", 3000, C::baraa, R::rare},
    {"stick_copper", T::stickSkin, "نحاس آدرار", 4000, C::baraa, R::epic},
    {"stick_acacia", T::stickSkin, "أكاسيا ذهبي", 15, C::oud, R::legendary},
    {"stick_royal", T::stickSkin, "عود ملكي", 40, C::oud, R::legendary},
    {"stick_agate", T::stickSkin, "عقيق موريتاني", 70, C::oud, R::mythic},
    {"stick_ebony", T::stickSkin, "أبنوس بحلقة فضية", 3500, C::baraa, R::rare},
    {"stick_sunset", T::stickSkin, "غروب الرمال", 5500, C::baraa, R::epic},
    {"stick_jade", T::stickSkin, "يشم لامع", 6000, C::baraa, R::epic},
    {"stick_moon", T::stickSkin, "هلال القمر", 30, C::oud, R::legendary},
    {"stick_fire", T::stickSkin, "عود اللهب", 85, C::oud, R::mythic},
    {"dung_default", T::dungSkin, "حجر صحراوي", 0, C::oud, R::common},
    {"dung_golden", T::dungSkin, "بعر ذهبي", 800, C::baraa, R::common},
    {"dung_emerald", T::dungSkin, "زمرّدي", 2500, C::baraa, R::rare},
    {"dung_crimson", T::dungSkin, "قرمزي", 2500, C::baraa, R::rare},
    {"dung_azure", T::dungSkin, "أزرق نواذيبو", 3000, C::baraa, R::rare},
    {"dung_pearl", T::dungSkin, "لؤلؤي", 4000, C::baraa, R::epic},
    {"dung_crystal", T::dungSkin, "بلّوري", 15, C::oud, R::legendary},
    {"dung_royal", T::dungSkin, "بعر ملكي", 40, C::oud, R::legendary},
    {"dung_ruby", T::dungSkin, "ياقوتي", 70, C::oud, R::mythic},
    {"dung_obsidian", T::dungSkin, "سبج بحلقة", 3500, C::baraa, R::rare},
    {"dung_sapphire", T::dungSkin, "ياقوت أزرق", 5500, C::baraa, R::epic},
    {"dung_amber", T::dungSkin, "كهرمان لامع", 6000, C::baraa, R::epic},
    {"dung_moon", T::dungSkin, "قمر الصحراء", 30, C::oud, R::legendary},
    {"dung_inferno", T::dungSkin, "بعر الجحيم", 85, C::oud, R::mythic},
    {"board_default", T::boardTheme, "رملي", 0, C::oud, R::common},
    {"board_chinguetti", T::boardTheme, "رمال شنقيط", 1000, C::baraa, R::common},
    {"board_oasis", T::boardTheme, "واحة", 2500, C::baraa, R::rare},
    {"board_sea", T::boardTheme, "بحر نواذيبو", 3000, C::baraa, R::rare},
    {"board_rose", T::boardTheme, "وردي", 3000, C::baraa, R::rare},
    {"board_dunes", T::boardTheme, "كثبان ذهبية", 7000, C::baraa, R::epic},
    {"board_night", T::boardTheme, "ليل مرصّع", 15, C::oud, R::legendary},
    {"board_hodh", T::boardTheme, "غروب الحوض", 30, C::oud, R::legendary},
    {"board_richat", T::boardTheme, "عين الريشات", 80, C::oud, R::mythic},
    {"board_marble", T::boardTheme, "رخام أبيض", 6500, C::baraa, R::epic},
    {"frame_none", T::frame, "بلا إطار", 0, C::oud, R::common},
    {"frame_rope", T::frame, "حبل مجدول", 800, C::baraa, R::common},
    {"frame_wood", T::frame, "خشب عتيق", 1200, C::baraa, R::common},
    {"frame_leather", T::frame, "جلد بدوي", 2500, C::baraa, R::rare},
    {"frame_beads", T::frame, "خرز صحراوي", 3000, C::baraa, R::rare},
    {"frame_silver", T::frame, "فضّة محفورة", 5000, C::baraa, R::epic},
    {"frame_tribal", T::frame, "زخرفة قبلية", 15, C::oud, R::legendary},
    {"frame_gold", T::frame, "ذهب ملكي", 30, C::oud, R::legendary},
    {"frame_camel", T::frame, "قافلة ذهبية", 75, C::oud, R::mythic},
    {"room_default", T::room, "غرفة عادية", 0, C::oud, R::common},
    {"room_sahara", T::room, "مجلس الصحراء", 3000, C::baraa, R::rare},
    {"room_chinguetti", T::room, "مجلس شنقيط", 6000, C::baraa, R::rare},
    {"room_oasis", T::room, "مجلس الواحة", 10000, C::baraa, R::epic},
    {"room_emirs", T::room, "مجلس الأمراء", 20, C::oud, R::legendary},
    {"room_royal", T::room, "المجلس الملكي", 40, C::oud, R::legendary},
    {"room_golden", T::room, "القصر الذهبي", 80, C::oud, R::mythic},
    {"room_diamond", T::room, "القصر الماسي", 150, C::oud, R::mythic},
};

// These arrays are indexed by the enums' underlying values, so their order must match the
// declarations in cosmetics.h exactly; a new enumerator needs an entry at the same position in
// each.
constexpr std::array<const char*, 5> kTypeNames{"stickSkin", "dungSkin", "boardTheme", "frame", "room"};
constexpr std::array<const char*, 5> kRarityNames{"common", "rare", "epic", "legendary", "mythic"};
// The labels are UTF-8 and read with fromUtf8, unlike the Latin-1 type and rarity names.
constexpr std::array<const char*, 5> kRarityLabels{"عادي", "نادر", "ملحمي", "أسطوري", "نادر جداً"};
// One colour per rarity, in the same order as kRarityNames.
constexpr std::array<QRgb, 5> kRarityColors{0xFFCDBE9E, 0xFF5B9BD5, 0xFFB57BE0, 0xFFF5D58A, 0xFFE86A8A};

}  // namespace

QString cosmeticTypeName(CosmeticType t) {
  return QString::fromLatin1(kTypeNames[static_cast<int>(t)]);
}

// Linear, case-sensitive match on the wire name: "frame" gives index 3, CosmeticType::frame;
// "Frame" gives none.
std::optional<CosmeticType> cosmeticTypeFromName(const QString& name) {
  for (size_t i = 0; i < kTypeNames.size(); ++i)
    if (name == QLatin1String(kTypeNames[i])) return static_cast<CosmeticType>(i);
  return std::nullopt;
}

QString cosmeticRarityName(CosmeticRarity r) {
  return QString::fromLatin1(kRarityNames[static_cast<int>(r)]);
}

std::optional<CosmeticRarity> cosmeticRarityFromName(const QString& name) {
  for (size_t i = 0; i < kRarityNames.size(); ++i)
    if (name == QLatin1String(kRarityNames[i])) return static_cast<CosmeticRarity>(i);
  return std::nullopt;
}

QString rarityLabel(CosmeticRarity r) {
  return QString::fromUtf8(kRarityLabels[static_cast<int>(r)]);
}
QRgb rarityColor(CosmeticRarity r) {
  return kRarityColors[static_cast<int>(r)];
}

std::optional<CosmeticItem> CosmeticItem::fromJson(const QJsonObject& json) {
  // Only a missing id rejects the item; every other member has a fallback below.
  if (!json_read::has(json, "id")) return std::nullopt;
  CosmeticItem item;
  item.id = json_read::text(json, "id");
  item.type = cosmeticTypeFromName(json_read::text(json, "type")).value_or(CosmeticType::frame);
  item.name = json_read::text(json, "name");
  // Prices are read with truncatedNumber, falling back to 0 when it gives none.
  item.price = json_read::truncatedNumber(json, "price").value_or(0);
  // Only the exact text "baraa" selects baraa; anything else, including an absent member, means
  // oud.
  item.currency = json_read::text(json, "currency") == QLatin1String("baraa") ? CosmeticCurrency::baraa
                                                                              : CosmeticCurrency::oud;
  item.rarity = cosmeticRarityFromName(json_read::text(json, "rarity")).value_or(CosmeticRarity::common);
  item.collection = json_read::optionalText(json, "collection", false);
  // availableUntil stays none when truncatedNumber gives none.
  item.availableUntil = json_read::truncatedNumber(json, "availableUntil");
  return item;
}

// The currency strings match the ones fromJson tests, so an item survives a round trip.
QJsonObject CosmeticItem::toJson() const {
  QJsonObject o{{"id", id},
                {"type", cosmeticTypeName(type)},
                {"name", name},
                {"price", price},
                {"currency", currency == CosmeticCurrency::baraa ? "baraa" : "oud"},
                {"rarity", cosmeticRarityName(rarity)}};
  // Optional members are written only when set, so a reread leaves them none.
  if (collection) o.insert("collection", *collection);
  if (availableUntil) o.insert("availableUntil", *availableUntil);
  return o;
}

const QList<CosmeticItem>& builtInCatalog() {
  // The list is built by the lambda the first time builtInCatalog is called and then kept for the
  // rest of the process.
  static const QList<CosmeticItem> items = [] {
    QList<CosmeticItem> out;
    for (const Row& r : kRows)
      out.append(CosmeticItem{QString::fromUtf8(r.id), r.type, QString::fromUtf8(r.name), r.price, r.currency,
                              r.rarity, std::nullopt, std::nullopt});
    return out;
  }();
  return items;
}

// Returns a copy of the first item with an equal id; server catalogues are not searched.
std::optional<CosmeticItem> cosmeticById(const QString& id) {
  for (const CosmeticItem& item : builtInCatalog())
    if (item.id == id) return item;
  return std::nullopt;
}

std::optional<QList<CosmeticItem>> catalogFromJson(const QJsonArray& items) {
  QList<CosmeticItem> out;
  for (const QJsonValue& v : items) {
    // Non-object elements are skipped silently, but an object that fromJson rejects discards the
    // whole list. An empty array gives an empty list, not none.
    if (!v.isObject()) continue;
    auto item = CosmeticItem::fromJson(v.toObject());
    if (!item) return std::nullopt;
    out.append(std::move(*item));
  }
  return out;
}
