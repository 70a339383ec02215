#pragma once
// What a player may show others: only items the player owns (bought, or free for everyone) and titles the
// player has earned. Anything else gives way to the default before it is stored or sent.

#include <QString>

#include "player_store.h"

class Database;

namespace ownership {

inline const QString kDefaultSkin = QStringLiteral("stick_default+dung_default");

// Whether the player owns the catalogue item: free items for everyone, bought ones from owned_items.
// Ids not in the catalogue are owned by nobody. An empty publicId is a player who owns nothing yet.
bool owns(Database& db, const QString& publicId, const QString& itemId);

// The skin wire form "stick_x+dung_y" with each half kept only when it is a skin of its kind the player
// owns; always in that form, so a missing or foreign skin reads as the defaults.
QString visibleSkin(Database& db, const QString& publicId, const QString& wire);
// A frame the player owns, or empty for none ("frame_none" is none too).
QString visibleFrame(Database& db, const QString& publicId, const QString& frame);
// An achievement the player has, or empty for no title.
QString visibleTitle(Database& db, const QString& publicId, const QString& title);
// A room style the player owns, or empty for the plain room ("room_default" is the plain room too).
QString visibleRoom(Database& db, const QString& publicId, const QString& room);
// All of the above on a player's public fields.
void sanitise(Database& db, const QString& publicId, PublicFields& pub);

}  // namespace ownership
