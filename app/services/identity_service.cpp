/*
 * Stores the player's identity as keys of a QSettings store reached through PreferenceStore.
 * PreferenceStore knows only the store's location and opens a fresh QSettings for each read or
 * write. write() applies a batch, flushes it and rolls the batch back when the flush fails; each
 * save in IdentityService is one such batch. load() reads all keys through one handle, then writes
 * back in a single batch whatever defaults it had to make.
 */
#include "identity_service.h"

#include <QRandomGenerator>

#include "cosmetics_visuals.h"

namespace {

const QString kGuestPrefix = QStringLiteral("ضيف");
constexpr int kMaxNameLength = 20;

// One copy for the process; shared() hands out copies, so an IdentityService built before
// setShared() keeps the store it was given.
PreferenceStore& sharedStore() {
  static PreferenceStore store = PreferenceStore::user();
  return store;
}

// The stored text of a key; none when absent or empty.
std::optional<QString> nonEmpty(const QVariant& value) {
  if (!value.isValid()) return std::nullopt;
  QString text = value.toString();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

bool isGender(const std::optional<QString>& gender) {
  return gender && (*gender == QLatin1String("male") || *gender == QLatin1String("female"));
}

}  // namespace

PreferenceStore PreferenceStore::user() {
  return PreferenceStore();
}

PreferenceStore PreferenceStore::file(const QString& path, QSettings::Format format) {
  PreferenceStore store;
  store._path = path;
  store._format = format;
  return store;
}

PreferenceStore PreferenceStore::shared() {
  return sharedStore();
}

void PreferenceStore::setShared(const PreferenceStore& store) {
  sharedStore() = store;
}

std::unique_ptr<QSettings> PreferenceStore::open() const {
  // The native store under organization and application "Tazra" when no file path was set; each
  // call makes a new handle.
  if (_path.isEmpty())
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tazra"),
                                       QStringLiteral("Tazra"));
  return std::make_unique<QSettings>(_path, _format);
}

QVariant PreferenceStore::value(const QString& key) const {
  auto settings = open();
  if (!settings->contains(key)) return {};
  return settings->value(key);
}

bool PreferenceStore::write(const std::vector<Change>& changes) const {
  auto settings = open();
  std::vector<Change> previous;
  previous.reserve(changes.size());
  for (const auto& [key, value] : changes) {
    // Each previous value is taken before its change is applied, so a key repeated in the batch
    // records the batch's own earlier value.
    previous.emplace_back(key, settings->contains(key) ? std::optional(settings->value(key)) : std::nullopt);
    if (value)
      settings->setValue(key, *value);
    else
      settings->remove(key);
  }
  settings->sync();
  if (settings->status() == QSettings::NoError) return true;
  // Qt keeps unflushed values in a per-process cache shared by every QSettings on the same store; left
  // there, the refused value would be read back and written out by the next successful flush.
  for (auto it = previous.rbegin(); it != previous.rend(); ++it) {
    // Restoring in reverse undoes repeats too. Writing k=1 then k=2 on an absent k records none
    // and 1, so the replay sets 1 and then removes k.
    if (it->second)
      settings->setValue(it->first, *it->second);
    else
      settings->remove(it->first);
  }
  // False is returned whatever this second flush reports.
  settings->sync();
  return false;
}

IdentityService::IdentityService(PreferenceStore store) : _store(std::move(store)) {}

QString IdentityService::_generateGuestId() {
  // The guest id alone enters a guest's player, so it must not be guessable: 128 bits from the system's
  // secure generator rather than the time and an ordinary random number.
  quint32 words[4];
  // Four words are 16 bytes, which toHex() turns into 32 hex digits, so the id is 34 characters
  // long.
  QRandomGenerator::system()->fillRange(words);
  QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
  return QStringLiteral("g_") + QString::fromLatin1(bytes.toHex());
}

QString IdentityService::cleanName(const QString& name) {
  QString cleaned = name.trimmed();
  if (cleaned.isEmpty()) return kGuestPrefix;
  // Length counts UTF-16 units. Take 19 letters then an emoji: that is 21 units, index 19 holds
  // the emoji's high surrogate, and the cut at 19 drops the whole emoji.
  if (cleaned.size() > kMaxNameLength) {
    // Never keep half of a surrogate pair: an emoji on the cut would become an invalid character.
    const int cut = cleaned.at(kMaxNameLength - 1).isHighSurrogate() ? kMaxNameLength - 1 : kMaxNameLength;
    cleaned.truncate(cut);
  }
  return cleaned;
}

QString IdentityService::defaultName(const QString& guestId) {
  // For a generated id these are its last four hex digits; a shorter id is taken whole.
  return kGuestPrefix + guestId.right(4);
}

Identity IdentityService::load() const {
  auto settings = _store.open();
  auto read = [&](const QString& key) -> QVariant {
    return settings->contains(key) ? settings->value(key) : QVariant();
  };
  std::vector<PreferenceStore::Change> defaults;
  Identity identity;

  identity.guestId = read(prefkeys::kGuestId).toString();
  if (identity.guestId.isEmpty()) {
    identity.guestId = _generateGuestId();
    defaults.emplace_back(prefkeys::kGuestId, identity.guestId);
  }

  identity.name = read(prefkeys::kName).toString();
  // A name of only spaces counts as missing, and the default is written in its place.
  if (identity.name.trimmed().isEmpty()) {
    identity.name = defaultName(identity.guestId);
    defaults.emplace_back(prefkeys::kName, identity.name);
  }

  identity.avatar = nonEmpty(read(prefkeys::kAvatar));
  identity.title = nonEmpty(read(prefkeys::kTitle));
  identity.wilaya = nonEmpty(read(prefkeys::kWilaya));
  identity.token = nonEmpty(read(prefkeys::kAuthToken));
  identity.username = nonEmpty(read(prefkeys::kAuthUsername));
  const std::optional<QString> gender = nonEmpty(read(prefkeys::kGender));
  // Any other stored gender text is ignored but left in the store.
  if (isGender(gender)) identity.gender = gender;

  const QVariant stick = read(prefkeys::kStickSkin);
  const QVariant dung = read(prefkeys::kDungSkin);
  identity.stickSkin = stick.toString();
  identity.dungSkin = dung.toString();
  // If either skin key is missing, both are written. The missing one comes from the legacy split,
  // which uses "piece_default" when the legacy key is absent too; the present one is written with
  // its own value.
  if (!stick.isValid() || !dung.isValid()) {
    const QVariant legacy = read(prefkeys::kLegacySkin);
    const PieceSkinIds split =
        legacyPieceSplit(legacy.isValid() ? legacy.toString() : QStringLiteral("piece_default"));
    if (!stick.isValid()) identity.stickSkin = split.stickId;
    if (!dung.isValid()) identity.dungSkin = split.dungId;
    defaults.emplace_back(prefkeys::kStickSkin, identity.stickSkin);
    defaults.emplace_back(prefkeys::kDungSkin, identity.dungSkin);
  }

  const QVariant board = read(prefkeys::kBoardTheme);
  // Absent board or frame keys leave Identity's own defaults in place.
  if (board.isValid()) identity.boardTheme = board.toString();
  const QVariant frame = read(prefkeys::kFrame);
  if (frame.isValid()) identity.frame = frame.toString();
  // An absent key reads as false.
  identity.entered = read(prefkeys::kEntered).toBool();

  // The read handle is released before write() opens its own on the same store.
  settings.reset();
  // A store that cannot be written still yields a playable identity; the defaults are made again next time.
  if (!defaults.empty()) (void)_store.write(defaults);
  return identity;
}

std::optional<QString> IdentityService::saveName(const QString& name) const {
  const QString cleaned = cleanName(name);
  if (!_store.write({{prefkeys::kName, cleaned}})) return std::nullopt;
  return cleaned;
}

bool IdentityService::_saveOptional(const QString& key, const std::optional<QString>& value) const {
  // An empty string removes the key, the same as none.
  if (value && !value->isEmpty()) return _store.write({{key, *value}});
  return _store.write({{key, std::nullopt}});
}

bool IdentityService::saveAvatar(const std::optional<QString>& avatar) const {
  return _saveOptional(prefkeys::kAvatar, avatar);
}

bool IdentityService::saveTitle(const std::optional<QString>& title) const {
  return _saveOptional(prefkeys::kTitle, title);
}

bool IdentityService::saveWilaya(const std::optional<QString>& code) const {
  return _saveOptional(prefkeys::kWilaya, code);
}

bool IdentityService::saveGender(const std::optional<QString>& gender) const {
  // Anything other than male or female removes the key rather than being stored.
  return _saveOptional(prefkeys::kGender, isGender(gender) ? gender : std::nullopt);
}

bool IdentityService::saveAuth(const QString& token, const QString& username) const {
  // One batch, so a failed flush leaves both the old token and the old username in place.
  return _store.write({{prefkeys::kAuthToken, token}, {prefkeys::kAuthUsername, username}});
}

bool IdentityService::clearAuth() const {
  return _store.write({{prefkeys::kAuthToken, std::nullopt}, {prefkeys::kAuthUsername, std::nullopt}});
}

bool IdentityService::saveBoardTheme(const QString& id) const {
  return _store.write({{prefkeys::kBoardTheme, id}});
}

bool IdentityService::saveStickSkin(const QString& id) const {
  return _store.write({{prefkeys::kStickSkin, id}});
}

bool IdentityService::saveDungSkin(const QString& id) const {
  return _store.write({{prefkeys::kDungSkin, id}});
}

bool IdentityService::saveFrame(const QString& id) const {
  return _store.write({{prefkeys::kFrame, id}});
}

bool IdentityService::setEntered() const {
  return _store.write({{prefkeys::kEntered, true}});
}
