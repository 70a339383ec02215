/*
 * Decides what a player may show others by checking catalogue items against what the player owns
 * and titles against the player's achievements. Each visible* function turns one field into either
 * the checked value or its empty or default form. owns looks in owned_items only for items that
 * are in the catalogue and are not free. sanitise applies the skin, frame and title checks to a
 * PublicFields in place and leaves its other fields as they are.
 */
#include "economy/ownership.h"

#include <QStringList>

#include "database.h"
#include "economy/catalog.h"

namespace ownership {

namespace {

// The id when it names an owned item of the type, else `fallback`.
QString ownedOfType(Database& db, const QString& publicId, const QString& id, const char* type,
                    const QString& fallback) {
  const catalog::Item* item = catalog::item(id);
  // The type check keeps an owned item out of the wrong slot, for example a frame id sent as the
  // stick half, which then falls back instead of being shown.
  if (!item || item->type != QLatin1String(type)) return fallback;
  return owns(db, publicId, id) ? id : fallback;
}

}  // namespace

bool owns(Database& db, const QString& publicId, const QString& itemId) {
  // Unknown ids fail here, before the free check and without any database lookup.
  if (!catalog::item(itemId)) return false;
  if (catalog::isFree(itemId)) return true;
  if (publicId.isEmpty()) return false;
  return db.scalar("SELECT 1 FROM owned_items WHERE public_id = ? AND item_id = ?", {publicId, itemId})
      .isValid();
}

QString visibleSkin(Database& db, const QString& publicId, const QString& wire) {
  const QStringList parts = wire.split('+');
  // A wire without '+', such as "stick_x", gives the whole default pair; with more than one '+',
  // only the first two parts are used.
  if (parts.size() < 2) return kDefaultSkin;
  return ownedOfType(db, publicId, parts[0], "stickSkin", "stick_default") + "+" +
         ownedOfType(db, publicId, parts[1], "dungSkin", "dung_default");
}

QString visibleFrame(Database& db, const QString& publicId, const QString& frame) {
  const QString f = ownedOfType(db, publicId, frame, "frame", QString());
  // An owned "frame_none" collapses to empty, so there is only one form for no frame.
  return f == QLatin1String("frame_none") ? QString() : f;
}

QString visibleTitle(Database& db, const QString& publicId, const QString& title) {
  if (title.isEmpty() || publicId.isEmpty()) return QString();
  return db.scalar("SELECT 1 FROM achievements WHERE public_id = ? AND achievement = ?", {publicId, title})
                 .isValid()
             ? title
             : QString();
}

QString visibleRoom(Database& db, const QString& publicId, const QString& room) {
  const QString r = ownedOfType(db, publicId, room, "room", QString());
  return r == QLatin1String("room_default") ? QString() : r;
}

void sanitise(Database& db, const QString& publicId, PublicFields& pub) {
  pub.skin = visibleSkin(db, publicId, pub.skin);
  pub.frame = visibleFrame(db, publicId, pub.frame);
  pub.title = visibleTitle(db, publicId, pub.title);
}

}  // namespace ownership
