#pragma once
// Preferences of local play kept in the program's store.

#include "services/identity_service.h"

namespace play_preferences {
inline const QString kAnimateMovesKey = QStringLiteral("animate_moves");

// Moves slide and capture chains play jump by jump; off unless the player turned it on.
bool animateMoves(const PreferenceStore& store = PreferenceStore::shared());
// False when the store could not be written (the store then keeps what it held).
bool saveAnimateMoves(bool on, const PreferenceStore& store = PreferenceStore::shared());
}  // namespace play_preferences
