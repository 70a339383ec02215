/*
 * Holds the fixed store catalogue as two lists built once, on first use, and answers look-ups
 * against them. items() and gifts() return references to lists that live for the whole program, so
 * the pointers item() and gift() hand out stay valid and never need freeing. Look-ups scan in
 * listed order, and the first matching id wins. isFree() decides ownership without touching
 * storage, and json() turns the item list into the array the profile carries, in the same order.
 */
#include "economy/catalog.h"

#include <QJsonObject>

#include "economy/ledger.h"

namespace catalog {

namespace {

// Ids, types, currencies and rarities are ASCII literals read as Latin-1; the display name holds
// Arabic text, so it is read as UTF-8, since reading it as Latin-1 would garble it.
Item make(const char* id, const char* type, const char* name, qint64 price, const char* currency,
          const char* rarity) {
  // The brace order must follow Item's member order: id, type, name, price, currency, rarity.
  return {QString::fromLatin1(id),       QString::fromLatin1(type),  QString::fromUtf8(name), price,
          QString::fromLatin1(currency), QString::fromLatin1(rarity)};
}

}  // namespace

// Maps the flag to one of the ledger's two currency names, so a gift's price is checked and booked
// the same way as an item's.
QString Gift::currency() const {
  return oud ? ledger::kOud : ledger::kBaraa;
}

// The 55 entries are built on the first call; a function-local static is initialised once even if
// threads race to the first call. Each type has a price-0 entry: most are named "_default", but
// "frame_none" is free only through its price.
const QList<Item>& items() {
  static const QList<Item> all = {
      make("stick_default", "stickSkin", "عود كلاسيكي", 0, "oud", "common"),
      make("stick_atay", "stickSkin", "أخضر أتاي", 800, "baraa", "common"),
      make("stick_emerald", "stickSkin", "زمرّدي", 2500, "baraa", "rare"),
      make("stick_crimson", "stickSkin", "قرمزي", 2500, "baraa", "rare"),
      make("stick_azure", "stickSkin", "أزرق نواذيبو", 3000, "baraa", "rare"),
      make("stick_copper", "stickSkin", "نحاس آدرار", 4000, "baraa", "epic"),
      make("stick_acacia", "stickSkin", "أكاسيا ذهبي", 15, "oud", "legendary"),
      make("stick_royal", "stickSkin", "عود ملكي", 40, "oud", "legendary"),
      make("stick_agate", "stickSkin", "عقيق موريتاني", 70, "oud", "mythic"),
      make("stick_ebony", "stickSkin", "أبنوس بحلقة فضية", 3500, "baraa", "rare"),
      make("stick_sunset", "stickSkin", "غروب الرمال", 5500, "baraa", "epic"),
      make("stick_jade", "stickSkin", "يشم لامع", 6000, "baraa", "epic"),
      make("stick_moon", "stickSkin", "هلال القمر", 30, "oud", "legendary"),
      make("stick_fire", "stickSkin", "عود اللهب", 85, "oud", "mythic"),

      make("dung_default", "dungSkin", "حجر صحراوي", 0, "oud", "common"),
      make("dung_golden", "dungSkin", "بعر ذهبي", 800, "baraa", "common"),
      make("dung_emerald", "dungSkin", "زمرّدي", 2500, "baraa", "rare"),
      make("dung_crimson", "dungSkin", "قرمزي", 2500, "baraa", "rare"),
      make("dung_azure", "dungSkin", "أزرق نواذيبو", 3000, "baraa", "rare"),
      make("dung_pearl", "dungSkin", "لؤلؤي", 4000, "baraa", "epic"),
      make("dung_crystal", "dungSkin", "بلّوري", 15, "oud", "legendary"),
      make("dung_royal", "dungSkin", "بعر ملكي", 40, "oud", "legendary"),
      make("dung_ruby", "dungSkin", "ياقوتي", 70, "oud", "mythic"),
      make("dung_obsidian", "dungSkin", "سبج بحلقة", 3500, "baraa", "rare"),
      make("dung_sapphire", "dungSkin", "ياقوت أزرق", 5500, "baraa", "epic"),
      make("dung_amber", "dungSkin", "كهرمان لامع", 6000, "baraa", "epic"),
      make("dung_moon", "dungSkin", "قمر الصحراء", 30, "oud", "legendary"),
      make("dung_inferno", "dungSkin", "بعر الجحيم", 85, "oud", "mythic"),

      make("board_default", "boardTheme", "رملي", 0, "oud", "common"),
      make("board_chinguetti", "boardTheme", "رمال شنقيط", 1000, "baraa", "common"),
      make("board_oasis", "boardTheme", "واحة", 2500, "baraa", "rare"),
      make("board_sea", "boardTheme", "بحر نواذيبو", 3000, "baraa", "rare"),
      make("board_rose", "boardTheme", "وردي", 3000, "baraa", "rare"),
      make("board_dunes", "boardTheme", "كثبان ذهبية", 7000, "baraa", "epic"),
      make("board_night", "boardTheme", "ليل مرصّع", 15, "oud", "legendary"),
      make("board_hodh", "boardTheme", "غروب الحوض", 30, "oud", "legendary"),
      make("board_richat", "boardTheme", "عين الريشات", 80, "oud", "mythic"),
      make("board_marble", "boardTheme", "رخام أبيض", 6500, "baraa", "epic"),

      make("frame_none", "frame", "بلا إطار", 0, "oud", "common"),
      make("frame_rope", "frame", "حبل مجدول", 800, "baraa", "common"),
      make("frame_wood", "frame", "خشب عتيق", 1200, "baraa", "common"),
      make("frame_leather", "frame", "جلد بدوي", 2500, "baraa", "rare"),
      make("frame_beads", "frame", "خرز صحراوي", 3000, "baraa", "rare"),
      make("frame_silver", "frame", "فضّة محفورة", 5000, "baraa", "epic"),
      make("frame_tribal", "frame", "زخرفة قبلية", 15, "oud", "legendary"),
      make("frame_gold", "frame", "ذهب ملكي", 30, "oud", "legendary"),
      make("frame_camel", "frame", "قافلة ذهبية", 75, "oud", "mythic"),

      make("room_default", "room", "غرفة عادية", 0, "oud", "common"),
      make("room_sahara", "room", "مجلس الصحراء", 3000, "baraa", "rare"),
      make("room_chinguetti", "room", "مجلس شنقيط", 6000, "baraa", "rare"),
      make("room_oasis", "room", "مجلس الواحة", 10000, "baraa", "epic"),
      make("room_emirs", "room", "مجلس الأمراء", 20, "oud", "legendary"),
      make("room_royal", "room", "المجلس الملكي", 40, "oud", "legendary"),
      make("room_golden", "room", "القصر الذهبي", 80, "oud", "mythic"),
      make("room_diamond", "room", "القصر الماسي", 150, "oud", "mythic"),
  };
  return all;
}

// Built once, like items(). Positional values follow Gift's order: id, name, emoji, price, oud
// flag, tier. With the flag set the price is in oud, so "gift_crown" costs 5 oud while "gift_cup"
// costs 1800 baraa; the four small gifts cost nothing.
const QList<Gift>& gifts() {
  static const QList<Gift> all = {
      {"gift_rose", QString::fromUtf8("وردة"), QString::fromUtf8("🌹"), 0, false, "small"},
      {"gift_tea", QString::fromUtf8("كوب شاي"), QString::fromUtf8("🍵"), 0, false, "small"},
      {"gift_clap", QString::fromUtf8("تصفيق"), QString::fromUtf8("👏"), 0, false, "small"},
      {"gift_heart", QString::fromUtf8("قلب"), QString::fromUtf8("❤\uFE0F"), 0, false, "small"},
      {"gift_camel", QString::fromUtf8("جمل"), QString::fromUtf8("🐪"), 300, false, "medium"},
      {"gift_sword", QString::fromUtf8("سيف"), QString::fromUtf8("⚔\uFE0F"), 500, false, "medium"},
      {"gift_tent", QString::fromUtf8("خيمة فاخرة"), QString::fromUtf8("⛺"), 900, false, "medium"},
      {"gift_cup", QString::fromUtf8("كأس"), QString::fromUtf8("🏆"), 1800, false, "large"},
      {"gift_crown", QString::fromUtf8("تاج"), QString::fromUtf8("👑"), 5, true, "large"},
      {"gift_gem", QString::fromUtf8("جوهرة"), QString::fromUtf8("💎"), 10, true, "large"},
      {"gift_caravan", QString::fromUtf8("قافلة إبل"), QString::fromUtf8("🐫"), 20, true, "legendary"},
      {"gift_palace", QString::fromUtf8("قصر"), QString::fromUtf8("🏰"), 40, true, "legendary"},
      {"gift_legend", QString::fromUtf8("أسطورية"), QString::fromUtf8("🌟"), 100, true, "legendary"},
  };
  return all;
}

// Scans all entries in order; the pointer points into the static list. Null for an unknown or
// empty id.
const Item* item(const QString& id) {
  for (const Item& i : items())
    if (i.id == id) return &i;
  return nullptr;
}

// Same scan as item(), over the gift list.
const Gift* gift(const QString& id) {
  for (const Gift& g : gifts())
    if (g.id == id) return &g;
  return nullptr;
}

// The suffix test comes first and needs no catalogue entry, so any id ending in "_default" counts
// as free. Otherwise the item must exist with price 0: "frame_none" is free, "frame_rope" (800) is
// not, and an unknown id is not.
bool isFree(const QString& id) {
  if (id.endsWith(QLatin1String("_default"))) return true;
  const Item* i = item(id);
  return i && i->price == 0;
}

// Builds a fresh array on each call, one object per item in list order.
QJsonArray json() {
  QJsonArray out;
  for (const Item& i : items())
    out.append(QJsonObject{{"id", i.id},
                           {"type", i.type},
                           {"name", i.name},
                           {"price", i.price},
                           {"currency", i.currency},
                           {"rarity", i.rarity}});
  return out;
}

}  // namespace catalog
