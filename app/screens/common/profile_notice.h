#pragma once
// The one-shot profile events a screen takes: each screen shows only its own kinds, and only while it is
// the screen in front, so an event it does not take stays for the screen that does.

#include <QStringList>
#include <optional>

class ProfileState;
class QWidget;

// Whether `screen` is the one in front of its navigator (or, outside a shell, shown).
bool isFrontScreen(const QWidget* screen);
// Shows the pending event as a notice of `durationMs` when its kind is one of `kinds` and `screen` is in
// front, replacing any notice shown, and clears it. The text shown, or nothing.
std::optional<QString> showProfileEvent(QWidget* screen, ProfileState& profile, const QStringList& kinds,
                                        int durationMs);
