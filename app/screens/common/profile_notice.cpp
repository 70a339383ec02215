/*
 * Decides whether a screen is in front and, if it is, turns the pending profile event of a
 * matching kind into a notice.
 */
#include "screens/common/profile_notice.h"

#include <QWidget>

#include "messenger.h"
#include "navigator.h"
#include "screens/common/coming_soon.h"
#include "services/profile_state.h"

bool isFrontScreen(const QWidget* screen) {
  if (const Navigator* nav = Navigator::of(screen)) return nav->current() == screen;
  // Outside a navigator, being visible is taken as being in front.
  return screen->isVisible();
}

std::optional<QString> showProfileEvent(QWidget* screen, ProfileState& profile, const QStringList& kinds,
                                        int durationMs) {
  const std::optional<ProfileEvent>& event = profile.event();
  if (!event || !kinds.contains(event->kind) || !isFrontScreen(screen)) return std::nullopt;
  const QString text = event->message;
  // Any notice already shown is hidden first, so this one replaces it.
  if (Messenger* notices = noticesFor(screen)) notices->hideNotice();
  showNotice(screen, text, durationMs);
  // The event is cleared only after it is shown, so a screen that declines it leaves it for
  // another.
  profile.clearEvent();
  return text;
}
