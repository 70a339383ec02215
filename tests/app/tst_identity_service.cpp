/*
 * Tests IdentityService against a PreferenceStore: loading or creating a guest identity, carrying
 * a legacy skin over into the stick and dung keys, saving each field, and how refused writes are
 * handled. init gives each test a new store file. seed writes raw values through QSettings without
 * going through the service, and stored reads them back, so each check compares what the service
 * returns with what actually reached the store. A QSettings format whose writer fails while
 * gFailWrites is set lets write failures be tested under any user. readOnlyFileKeepsStore covers
 * the same ground with file permissions when not running as root.
 */
#include <QDataStream>
#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include <unistd.h>

#include "services/identity_service.h"

using OptText = std::optional<QString>;
// Lets std::optional<QString> be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(OptText)

namespace {

// A store format whose writes can be made to fail, whoever runs the test (root ignores file permissions).
bool gFailWrites = false;
// Reads the whole map through QDataStream; a zero-length file counts as success, so a new store
// reads as empty rather than as an error.
bool readMap(QIODevice& device, QSettings::SettingsMap& map) {
  QDataStream in(&device);
  in >> map;
  return in.status() == QDataStream::Ok || device.size() == 0;
}
// Refuses without writing anything while gFailWrites is set; QSettings then reports the write as
// failed.
bool writeMap(QIODevice& device, const QSettings::SettingsMap& map) {
  if (gFailWrites) return false;
  QDataStream out(&device);
  out << map;
  return out.status() == QDataStream::Ok;
}
QSettings::Format failableFormat() {
  // The function-local static registers the format once; later calls return the same format for
  // the "tst" extension.
  static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("tst"), readMap, writeMap);
  return format;
}

using Save = std::function<bool(const IdentityService&)>;

}  // namespace

class TstIdentityService : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> _dir;
  // Replaced in init, and in the tests that need another format, before each test uses it.
  PreferenceStore _store;
  int _fileNo = 0;

  // Seeds the store directly, bypassing the service under test.
  void seed(const QMap<QString, QVariant>& values) {
    // Writes through the raw QSettings and syncs at once, checking the status so a failed seed
    // stops the test right away.
    auto settings = _store.open();
    for (auto it = values.begin(); it != values.end(); ++it) settings->setValue(it.key(), it.value());
    settings->sync();
    QCOMPARE(settings->status(), QSettings::NoError);
  }
  // An invalid QVariant here means the key is absent from the store.
  QVariant stored(const QString& key) { return _store.value(key); }

 private slots:
  void init() {
    // Reset first so a test that failed while writes were refused cannot pass that state on to the
    // next test.
    gFailWrites = false;
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    // A new file name each time: Qt caches stores by path within the process.
    _store = PreferenceStore::file(_dir->filePath(QStringLiteral("prefs%1.ini").arg(++_fileNo)));
  }

  void freshStoreGetsGuestIdentity() {
    const Identity id = IdentityService(_store).load();

    // 128 random bits: nothing in the id can be guessed from when it was made.
    QVERIFY2(QRegularExpression(QStringLiteral("^g_[0-9a-f]{32}$")).match(id.guestId).hasMatch(),
             qPrintable(id.guestId));

    // The generated name is the fixed prefix followed by the last four characters of the guest id.
    QCOMPARE(id.name, QStringLiteral("ضيف") + id.guestId.right(4));
    QCOMPARE(stored(prefkeys::kGuestId).toString(), id.guestId);
    QCOMPARE(stored(prefkeys::kName).toString(), id.name);
    QCOMPARE(id.stickSkin, QStringLiteral("stick_default"));
    QCOMPARE(id.dungSkin, QStringLiteral("dung_default"));
    QCOMPARE(stored(prefkeys::kStickSkin).toString(), QStringLiteral("stick_default"));
    QCOMPARE(stored(prefkeys::kDungSkin).toString(), QStringLiteral("dung_default"));
    QCOMPARE(id.boardTheme, QStringLiteral("board_default"));
    QCOMPARE(id.frame, QStringLiteral("frame_none"));
    QVERIFY(!stored(prefkeys::kBoardTheme).isValid());  // defaults that are not written back
    QVERIFY(!stored(prefkeys::kFrame).isValid());
    QVERIFY(!stored(prefkeys::kLegacySkin).isValid());
    // A fresh store is neither entered nor registered, so the welcome screen cannot be skipped.
    QVERIFY(!id.entered && !id.isRegistered() && !id.canSkipWelcome());
    QVERIFY(!id.token && !id.username && !id.avatar && !id.title && !id.gender && !id.wilaya);

    // The guest id and name stay once made.
    const Identity again = IdentityService(_store).load();
    // A second load of the same store returns the same identity, so the generated id and name were
    // written out and are not made anew.
    QCOMPARE(again, id);
  }

  void guestIdsDiffer() {
    const QString first = IdentityService(_store).load().guestId;
    // init switches to a new store file, so the second load must create a different id.
    init();
    QVERIFY(IdentityService(_store).load().guestId != first);
  }

  void skinMigration_data() {
    QTest::addColumn<OptText>("stick");
    QTest::addColumn<OptText>("dung");
    QTest::addColumn<OptText>("legacy");
    QTest::addColumn<QString>("wantStick");
    QTest::addColumn<QString>("wantDung");
    const OptText none;
    // A legacy id "piece_X" becomes stick_X and dung_X where those skins exist. When a skin exists
    // in only one table, the other side falls back to its default, as the jade and golden rows
    // show.
    QTest::newRow("legacy skin in both tables") << none << none << OptText("piece_azure") << "stick_azure"
                                                << "dung_azure";
    QTest::newRow("legacy skin only a stick") << none << none << OptText("piece_jade") << "stick_jade"
                                              << "dung_default";
    QTest::newRow("legacy skin only a dung") << none << none << OptText("piece_golden") << "stick_default"
                                             << "dung_golden";
    // Without the "piece_" prefix the legacy id is not mapped, and both sides take their defaults.
    QTest::newRow("legacy id without prefix") << none << none << OptText("azure") << "stick_default"
                                              << "dung_default";
    // A value already in the store is kept; the legacy skin fills in only the missing side.
    QTest::newRow("stick kept, dung from legacy")
        << OptText("stick_fire") << none << OptText("piece_ruby") << "stick_fire"
        << "dung_ruby";
    QTest::newRow("dung kept, stick from legacy")
        << none << OptText("dung_moon") << OptText("piece_ebony") << "stick_ebony"
        << "dung_moon";
    QTest::newRow("both present, legacy ignored")
        << OptText("stick_atay") << OptText("dung_pearl") << OptText("piece_azure") << "stick_atay"
        << "dung_pearl";
    QTest::newRow("present stick kept even if unknown")
        << OptText("stick_nope") << none << none << "stick_nope"
        << "dung_default";
  }
  void skinMigration() {
    QFETCH(OptText, stick);
    QFETCH(OptText, dung);
    QFETCH(OptText, legacy);
    QFETCH(QString, wantStick);
    QFETCH(QString, wantDung);
    QMap<QString, QVariant> values;
    if (stick) values[prefkeys::kStickSkin] = *stick;
    if (dung) values[prefkeys::kDungSkin] = *dung;
    if (legacy) values[prefkeys::kLegacySkin] = *legacy;
    seed(values);

    const Identity id = IdentityService(_store).load();
    QCOMPARE(id.stickSkin, wantStick);
    QCOMPARE(id.dungSkin, wantDung);
    QCOMPARE(stored(prefkeys::kStickSkin).toString(), wantStick);
    QCOMPARE(stored(prefkeys::kDungSkin).toString(), wantDung);
    // The legacy key is left in the store as it was; migration only writes the two new keys.
    QCOMPARE(stored(prefkeys::kLegacySkin).isValid(), legacy.has_value());
    if (legacy) QCOMPARE(stored(prefkeys::kLegacySkin).toString(), *legacy);
  }

  void loadReadsStoredValues() {
    seed({{prefkeys::kGuestId, "g_abc_def"},
          {prefkeys::kName, "  علي "},
          {prefkeys::kAvatar, "data:avatar"},
          {prefkeys::kTitle, "title_champion"},
          {prefkeys::kGender, "female"},
          {prefkeys::kWilaya, "xyz"},
          {prefkeys::kAuthToken, "tok"},
          {prefkeys::kAuthUsername, "ali"},
          {prefkeys::kBoardTheme, "board_night"},
          {prefkeys::kFrame, "frame_gold"},
          {prefkeys::kEntered, true}});
    const Identity id = IdentityService(_store).load();
    QCOMPARE(id.guestId, QStringLiteral("g_abc_def"));
    QCOMPARE(id.name, QStringLiteral("  علي "));  // a non-blank name is used as stored
    QCOMPARE(id.avatar, OptText("data:avatar"));
    QCOMPARE(id.title, OptText("title_champion"));
    QCOMPARE(id.gender, OptText("female"));
    QCOMPARE(id.wilaya, OptText("xyz"));  // not validated on load
    QCOMPARE(id.token, OptText("tok"));
    QCOMPARE(id.username, OptText("ali"));
    QCOMPARE(id.boardTheme, QStringLiteral("board_night"));
    QCOMPARE(id.frame, QStringLiteral("frame_gold"));
    // A token and a username together make the identity registered.
    QVERIFY(id.entered && id.isRegistered() && id.canSkipWelcome());
  }

  void loadTreatsEmptyAsNone() {
    seed({{prefkeys::kGuestId, "g_1_2"},
          {prefkeys::kName, "   "},
          {prefkeys::kAvatar, ""},
          {prefkeys::kTitle, ""},
          {prefkeys::kGender, "other"},
          {prefkeys::kWilaya, ""},
          {prefkeys::kAuthToken, ""},
          {prefkeys::kAuthUsername, ""}});
    const Identity id = IdentityService(_store).load();
    // A blank stored name is replaced and written back, e.g. guest id "g_1_2" gives the prefix
    // followed by its last four characters, "_1_2".
    QCOMPARE(id.name, QStringLiteral("ضيف_1_2"));
    QCOMPARE(stored(prefkeys::kName).toString(), id.name);
    // Empty strings load as none, and so does a gender other than male or female.
    QVERIFY(!id.avatar && !id.title && !id.gender && !id.wilaya && !id.token && !id.username);
    QVERIFY(!id.isRegistered());
    // A short guest id gives the whole id after the prefix.
    init();
    seed({{prefkeys::kGuestId, "g7"}});
    QCOMPARE(IdentityService(_store).load().name, QStringLiteral("ضيفg7"));
  }

  void saveName_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("want");
    // A blank or empty name is saved as the bare prefix, with no part of the guest id added,
    // unlike the name load makes up.
    QTest::newRow("blank") << "   "
                           << "ضيف";
    QTest::newRow("empty") << ""
                           << "ضيف";
    QTest::newRow("trimmed") << "\t سالم  \n"
                             << "سالم";
    QTest::newRow("20 kept") << QString(20, QLatin1Char('a')) << QString(20, QLatin1Char('a'));
    // The limit is 20 UTF-16 code units, applied after trimming.
    QTest::newRow("25 cut to 20") << QStringLiteral("abcdefghijklmnopqrstuvwxy") << "abcdefghijklmnopqrst";
    QTest::newRow("cut after trimming")
        << "  " + QString(22, QChar(0x0639)) + "  " << QString(20, QChar(0x0639));
    // The emoji takes two code units at positions 20 and 21; cutting at 20 would split the
    // surrogate pair, so the whole emoji is dropped, leaving the 19 letters.
    QTest::newRow("emoji on the cut is not split")
        << QString(19, QLatin1Char('a')) + QStringLiteral("😀b") << QString(19, QLatin1Char('a'));
  }
  void saveName() {
    QFETCH(QString, given);
    QFETCH(QString, want);
    QCOMPARE(IdentityService(_store).saveName(given), OptText(want));
    QCOMPARE(stored(prefkeys::kName).toString(), want);
    // Confirms the saved result contains no lone surrogate.
    QVERIFY(want.isValidUtf16());
  }

  void optionalText_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<OptText>("value");
    QTest::addColumn<OptText>("want");
    // Each of the three keys gets three rows: written, emptied and cleared.
    const struct {
      const char* name;
      QString key;
    } keys[] = {{"avatar", prefkeys::kAvatar}, {"title", prefkeys::kTitle}, {"wilaya", prefkeys::kWilaya}};
    for (const auto& k : keys) {
      QTest::addRow("%s written", k.name) << k.key << OptText("v1") << OptText("v1");
      // An empty string removes the key, the same as passing none.
      QTest::addRow("%s empty removes", k.name) << k.key << OptText("") << OptText();
      QTest::addRow("%s none removes", k.name) << k.key << OptText() << OptText();
    }
  }
  void optionalText() {
    QFETCH(QString, key);
    QFETCH(OptText, value);
    QFETCH(OptText, want);
    // Seeding a value first makes the removals visible in the store.
    seed({{key, "before"}});
    const IdentityService service(_store);
    bool ok = false;
    if (key == prefkeys::kAvatar) ok = service.saveAvatar(value);
    if (key == prefkeys::kTitle) ok = service.saveTitle(value);
    if (key == prefkeys::kWilaya) ok = service.saveWilaya(value);
    QVERIFY(ok);
    QCOMPARE(stored(key).isValid(), want.has_value());
    if (want) QCOMPARE(stored(key).toString(), *want);
  }

  void saveGender_data() {
    QTest::addColumn<OptText>("value");
    QTest::addColumn<OptText>("want");
    QTest::newRow("male") << OptText("male") << OptText("male");
    QTest::newRow("female") << OptText("female") << OptText("female");
    QTest::newRow("other removes") << OptText("other") << OptText();
    // Matching is case-sensitive: only exact "male" and "female" are kept, and anything else
    // removes the key.
    QTest::newRow("capitalised removes") << OptText("Male") << OptText();
    QTest::newRow("empty removes") << OptText("") << OptText();
    QTest::newRow("none removes") << OptText() << OptText();
  }
  void saveGender() {
    QFETCH(OptText, value);
    QFETCH(OptText, want);
    seed({{prefkeys::kGender, "female"}});
    QVERIFY(IdentityService(_store).saveGender(value));
    QCOMPARE(stored(prefkeys::kGender).isValid(), want.has_value());
    if (want) QCOMPARE(stored(prefkeys::kGender).toString(), *want);
    // load agrees with what the save left in the store.
    QCOMPARE(IdentityService(_store).load().gender, want);
  }

  void authRoundTrip() {
    const IdentityService service(_store);
    QVERIFY(service.saveAuth(QStringLiteral("t0k3n"), QStringLiteral("salem")));
    Identity id = service.load();
    QCOMPARE(id.token, OptText("t0k3n"));
    QCOMPARE(id.username, OptText("salem"));
    QVERIFY(id.isRegistered() && id.canSkipWelcome());
    // Clearing removes both keys, and the identity then loses registration and the right to skip
    // the welcome screen.
    QVERIFY(service.clearAuth());
    QVERIFY(!stored(prefkeys::kAuthToken).isValid());
    QVERIFY(!stored(prefkeys::kAuthUsername).isValid());
    id = service.load();
    QVERIFY(!id.token && !id.username && !id.canSkipWelcome());
  }

  void cosmeticsAndEntered() {
    const IdentityService service(_store);
    QVERIFY(service.saveBoardTheme(QStringLiteral("board_oasis")));
    QVERIFY(service.saveStickSkin(QStringLiteral("stick_fire")));
    QVERIFY(service.saveDungSkin(QStringLiteral("dung_moon")));
    QVERIFY(service.saveFrame(QStringLiteral("frame_gold")));
    QVERIFY(service.setEntered());
    QCOMPARE(stored(prefkeys::kEntered).toBool(), true);
    const Identity id = service.load();
    QCOMPARE(id.boardTheme, QStringLiteral("board_oasis"));
    QCOMPARE(id.stickSkin, QStringLiteral("stick_fire"));
    QCOMPARE(id.dungSkin, QStringLiteral("dung_moon"));
    QCOMPARE(id.frame, QStringLiteral("frame_gold"));
    // The entered flag alone allows skipping the welcome screen without being registered.
    QVERIFY(id.entered && id.canSkipWelcome() && !id.isRegistered());
  }

  void failingWriteKeepsStore_data() {
    QTest::addColumn<Save>("save");
    // Pairs each row name with a call that reports whether its save succeeded.
    auto row = [](const char* name, Save save) { QTest::newRow(name) << save; };
    row("saveName", [](const IdentityService& s) { return s.saveName(QStringLiteral("جديد")).has_value(); });
    row("saveAvatar", [](const IdentityService& s) { return s.saveAvatar(QStringLiteral("new")); });
    row("saveAvatar removing", [](const IdentityService& s) { return s.saveAvatar(std::nullopt); });
    row("saveTitle", [](const IdentityService& s) { return s.saveTitle(QStringLiteral("new")); });
    row("saveGender removing", [](const IdentityService& s) { return s.saveGender(std::nullopt); });
    row("saveWilaya", [](const IdentityService& s) { return s.saveWilaya(QStringLiteral("adr")); });
    row("saveAuth", [](const IdentityService& s) { return s.saveAuth("new", "new"); });
    row("clearAuth", [](const IdentityService& s) { return s.clearAuth(); });
    row("saveBoardTheme", [](const IdentityService& s) { return s.saveBoardTheme("board_new"); });
    row("saveStickSkin", [](const IdentityService& s) { return s.saveStickSkin("stick_fire"); });
    row("saveDungSkin", [](const IdentityService& s) { return s.saveDungSkin("dung_moon"); });
    row("saveFrame", [](const IdentityService& s) { return s.saveFrame("frame_new"); });
    row("setEntered", [](const IdentityService& s) { return s.setEntered(); });
  }
  void failingWriteKeepsStore() {
    QFETCH(Save, save);
    // The failable format, so writes can be refused regardless of the user running the test.
    _store =
        PreferenceStore::file(_dir->filePath(QStringLiteral("prefs%1.tst").arg(++_fileNo)), failableFormat());
    seed({{prefkeys::kGuestId, "g_keep_1"},
          {prefkeys::kName, "قديم"},
          {prefkeys::kAvatar, "old"},
          {prefkeys::kTitle, "old"},
          {prefkeys::kGender, "male"},
          {prefkeys::kAuthToken, "old"},
          {prefkeys::kAuthUsername, "old"},
          {prefkeys::kStickSkin, "stick_jade"},
          {prefkeys::kDungSkin, "dung_pearl"}});
    const Identity before = IdentityService(_store).load();

    // From here every write is refused; the save must report failure, and a fresh load must still
    // see the seeded identity.
    gFailWrites = true;
    QVERIFY(!save(IdentityService(_store)));
    QCOMPARE(IdentityService(_store).load(), before);  // the refused value is not read back

    // Nor is it written out later by an unrelated successful write.
    gFailWrites = false;
    // Saving the current frame succeeds and changes nothing, so any difference in the load after
    // it could only come from a refused value being written out late.
    QVERIFY(IdentityService(_store).saveFrame(before.frame));
    QCOMPARE(IdentityService(_store).load(), before);
  }

  void readOnlyFileKeepsStore() {
    // Root ignores file permissions, so the read-only setup below would not block writes.
    if (geteuid() == 0) QSKIP("file permissions do not stop root; the failing store format covers this");
    const QString path = _dir->filePath(QStringLiteral("readonly%1.ini").arg(++_fileNo));
    _store = PreferenceStore::file(path);
    seed({{prefkeys::kGuestId, "g_ro_1"}, {prefkeys::kName, "قديم"}});
    // The file is read-only and the directory has no write permission, so QSettings can neither
    // rewrite nor replace the file.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    QVERIFY(QFile::setPermissions(_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const IdentityService service(_store);
    QCOMPARE(service.saveName(QStringLiteral("جديد")), OptText());
    QVERIFY(!service.setEntered());
    const Identity id = service.load();
    QCOMPARE(id.name, QStringLiteral("قديم"));
    QVERIFY(!id.entered);
    // Write permission is restored so QTemporaryDir can remove the directory afterwards.
    QVERIFY(QFile::setPermissions(_dir->path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  }

  void unwritableStoreStillLoads() {
    _store =
        PreferenceStore::file(_dir->filePath(QStringLiteral("prefs%1.tst").arg(++_fileNo)), failableFormat());
    // Writes fail from the start, so the guest id and name load makes cannot be stored.
    gFailWrites = true;
    const Identity id = IdentityService(_store).load();
    QVERIFY(id.guestId.startsWith(QStringLiteral("g_")));
    QVERIFY(!id.name.trimmed().isEmpty());
    // The generated identity is still returned, but nothing reached the store.
    QVERIFY(!stored(prefkeys::kGuestId).isValid());
  }
};

// Tests IdentityService against a PreferenceStore: loading or creating a guest identity, carrying
// a legacy skin over into the stick and dung keys, saving each field, and how refused writes are
// handled. init gives each test a new store file. seed writes raw values through QSettings without
// going through the service, and stored reads them back, so each check compares what the service
// returns with what actually reached the store. A QSettings format whose writer fails while
// gFailWrites is set lets write failures be tested under any user. readOnlyFileKeepsStore covers
// the same ground with file permissions when not running as root.
QTEST_GUILESS_MAIN(TstIdentityService)
#include "tst_identity_service.moc"
