#pragma once
// The local identity in the preference store, and the store itself. Every operation opens the store,
// reads or writes, flushes and returns; nothing is cached here. A save returns false when the store could
// not be written, and then the store still holds what it held before.

#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "models/identity.h"

// Where the program's one key-value store lives. Tests and tools point the shared store at a file of
// their own before any service opens it, so they never touch the player's settings.
class PreferenceStore {
 public:
  // The player's store: the registry on Windows, ~/.config/Tazra/Tazra.conf on Linux.
  static PreferenceStore user();
  static PreferenceStore file(const QString& path, QSettings::Format format = QSettings::IniFormat);
  // The store the process-wide services use; `user()` unless redirected.
  static PreferenceStore shared();
  static void setShared(const PreferenceStore& store);

  std::unique_ptr<QSettings> open() const;
  // Invalid when the key is absent.
  QVariant value(const QString& key) const;

  // A value to write, or none to remove the key.
  using Change = std::pair<QString, std::optional<QVariant>>;
  // Applies every change and flushes them to the medium. When the flush fails the previous values are
  // put back, so neither later reads nor a later successful flush see the refused change.
  bool write(const std::vector<Change>& changes) const;

 private:
  QString _path;  // empty: the player's native store
  QSettings::Format _format = QSettings::NativeFormat;
};

namespace prefkeys {
inline const QString kGuestId = QStringLiteral("tazra_guest_id");
inline const QString kName = QStringLiteral("tazra_player_name");
inline const QString kAvatar = QStringLiteral("tazra_player_avatar");
inline const QString kTitle = QStringLiteral("tazra_player_title");
inline const QString kGender = QStringLiteral("tazra_player_gender");
inline const QString kWilaya = QStringLiteral("tazra_player_wilaya");
inline const QString kAuthToken = QStringLiteral("tazra_auth_token");
inline const QString kAuthUsername = QStringLiteral("tazra_auth_username");
inline const QString kStickSkin = QStringLiteral("tazra_player_stick");
inline const QString kDungSkin = QStringLiteral("tazra_player_dung");
inline const QString kLegacySkin = QStringLiteral("tazra_player_skin");  // read only: older versions
inline const QString kBoardTheme = QStringLiteral("tazra_player_board");
inline const QString kFrame = QStringLiteral("tazra_player_frame");
inline const QString kEntered = QStringLiteral("tazra_entered");
}  // namespace prefkeys

class IdentityService {
 public:
  explicit IdentityService(PreferenceStore store = PreferenceStore::shared());

  // Builds the record from the store, writing a new guest id, the default name and the migrated skin
  // keys when they are missing. Always returns a usable record: if those writes fail, the next load
  // simply makes them again.
  Identity load() const;

  // Trims, falls back to "ضيف" when empty and keeps at most 20 characters; returns the name stored, or
  // none when the store refused it.
  std::optional<QString> saveName(const QString& name) const;
  // A non-empty value is written; empty or none removes the key.
  [[nodiscard]] bool saveAvatar(const std::optional<QString>& avatar) const;
  [[nodiscard]] bool saveTitle(const std::optional<QString>& title) const;
  [[nodiscard]] bool saveWilaya(const std::optional<QString>& code) const;
  // "male" or "female" is written; anything else, or none, removes the key.
  [[nodiscard]] bool saveGender(const std::optional<QString>& gender) const;
  [[nodiscard]] bool saveAuth(const QString& token, const QString& username) const;
  [[nodiscard]] bool clearAuth() const;
  [[nodiscard]] bool saveBoardTheme(const QString& id) const;
  [[nodiscard]] bool saveStickSkin(const QString& id) const;
  [[nodiscard]] bool saveDungSkin(const QString& id) const;
  [[nodiscard]] bool saveFrame(const QString& id) const;
  [[nodiscard]] bool setEntered() const;

  // The name saveName would store.
  static QString cleanName(const QString& name);
  // "ضيف" and the last 4 characters of the guest id.
  static QString defaultName(const QString& guestId);

 private:
  // "g_" and 32 lower-case hex digits: 128 bits from the system's secure generator.
  static QString _generateGuestId();
  bool _saveOptional(const QString& key, const std::optional<QString>& value) const;

  PreferenceStore _store;
};
