#pragma once
// A one-shot notice the profile mirror raises from a server message; the screen in front shows it once.

#include <QString>
#include <optional>

struct ProfileEvent {
  // "season", "buy", "achievement", "daily", "convert", "promote", "demote", "ranked", "match",
  // "friend" or "mission".
  QString kind;
  QString message;
  bool success = false;         // "buy" only: the purchase went through
  std::optional<QString> item;  // "buy" only: the cosmetic concerned

  friend bool operator==(const ProfileEvent&, const ProfileEvent&) = default;
};
