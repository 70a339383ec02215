#pragma once
// What the client knows about its own player without asking the server. The session owns the one record
// and is its only writer; the connection builds hello from the same record.

#include <QString>
#include <optional>

struct Identity {
  QString guestId;                  // generated once on this device; never empty
  QString name;                     // never blank
  std::optional<QString> token;     // account token; none when signed out
  std::optional<QString> username;  // account user name; none when signed out
  std::optional<QString> avatar;    // encoded picture
  std::optional<QString> title;     // chosen title id
  std::optional<QString> gender;    // "male" or "female"
  std::optional<QString> wilaya;    // wilaya code, stored as given
  QString stickSkin;
  QString dungSkin;
  QString boardTheme = QStringLiteral("board_default");
  QString frame = QStringLiteral("frame_none");
  bool entered = false;  // passed the welcome screen as a guest

  bool isRegistered() const;
  bool canSkipWelcome() const;

  friend bool operator==(const Identity&, const Identity&) = default;
};
