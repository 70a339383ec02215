/*
 * Reads and writes the animate-moves flag; an unset or invalid stored value reads as off.
 */
#include "play_preferences.h"

namespace play_preferences {

bool animateMoves(const PreferenceStore& store) {
  const QVariant v = store.value(kAnimateMovesKey);
  return v.isValid() && v.toBool();
}

bool saveAnimateMoves(bool on, const PreferenceStore& store) {
  return store.write({{kAnimateMovesKey, on}});
}

}  // namespace play_preferences
