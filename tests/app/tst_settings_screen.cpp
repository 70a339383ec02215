// Settings and about: the sound switch kept under "sound_muted" across sessions, the version from the
// build, and the about screen opened from its row.

#include <QTemporaryDir>
#include <QtTest>

#include "app.h"
#include "elements/golden_frame.h"
#include "navigator.h"
#include "screens/about/about_screen.h"
#include "screens/settings/app_version.h"
#include "screens/settings/gold_switch.h"
#include "screens/settings/settings_screen.h"
#include "services/identity_service.h"
#include "services/play_preferences.h"
#include "services/sound_service.h"
#include "theme.h"

class TstSettingsScreen : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  int _stores = 0;

  PreferenceStore freshStore() {
    return PreferenceStore::file(_dir.filePath(QStringLiteral("prefs%1.ini").arg(++_stores)));
  }
  // A sound service as a new process makes it: reading the stored choice; no sound files needed.
  std::unique_ptr<SoundService> soundOver(const PreferenceStore& store) {
    return std::make_unique<SoundService>(store, _dir.filePath(QStringLiteral("no-sounds")));
  }

 private slots:
  void initTestCase() {
    QVERIFY(_dir.isValid());
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("shared.ini"))));
    // Painted as in the program: its fonts, theme and right-to-left direction for the whole process.
    TazraApp::applyToApplication();
  }

  void soundSwitchIsKeptAcrossSessions_data() {
    QTest::addColumn<bool>("turnOn");
    QTest::newRow("off: muted and stored true") << false;
    QTest::newRow("on again: stored false") << true;
  }
  void soundSwitchIsKeptAcrossSessions() {
    QFETCH(bool, turnOn);
    const PreferenceStore store = freshStore();
    if (turnOn) QVERIFY(store.write({{SoundService::kMutedKey, QVariant(true)}}));
    {
      auto sound = soundOver(store);
      SettingsScreen screen(sound.get());
      screen.resize(480, 800);
      screen.show();
      QCOMPARE(screen.soundSwitch()->isChecked(), turnOn ? false : true);
      QTest::mouseClick(screen.soundSwitch(), Qt::LeftButton);
      QCOMPARE(screen.soundSwitch()->isChecked(), turnOn);
      QCOMPARE(sound->muted(), !turnOn);  // at once, before anything else
      QCOMPARE(store.value(SoundService::kMutedKey).toBool(), !turnOn);
    }
    // The next start reads it back.
    auto sound = soundOver(store);
    QCOMPARE(sound->muted(), !turnOn);
    SettingsScreen screen(sound.get());
    QCOMPARE(screen.soundSwitch()->isChecked(), turnOn);
  }

  // "تحريك القطع" is off until the player turns it on, and the choice is kept for the next start.
  void animateSwitchIsKept() {
    auto sound = soundOver(freshStore());
    {
      SettingsScreen screen(sound.get());
      screen.resize(480, 800);
      screen.show();
      QVERIFY(!screen.animateSwitch()->isChecked());
      QVERIFY(!play_preferences::animateMoves());
      QTest::mouseClick(screen.animateSwitch(), Qt::LeftButton);
      QVERIFY(screen.animateSwitch()->isChecked());
      QVERIFY(play_preferences::animateMoves());
    }
    SettingsScreen again(sound.get());
    QVERIFY(again.animateSwitch()->isChecked());
    QTest::mouseClick(again.animateSwitch(), Qt::LeftButton);
    QVERIFY(!play_preferences::animateMoves());
  }

  void switchFollowsTheGameScreensSessionMute() {
    const PreferenceStore store = freshStore();
    auto sound = soundOver(store);
    SettingsScreen screen(sound.get());
    QVERIFY(screen.soundSwitch()->isChecked());
    sound->setMuted(true);  // the game screen's button: this run only
    QVERIFY(!screen.soundSwitch()->isChecked());
    QVERIFY(!store.value(SoundService::kMutedKey).isValid());
  }

  void versionFromTheBuild() {
    QCOMPARE((AppVersion{QStringLiteral("1.0.0"), QStringLiteral("6")}.display()),
             QStringLiteral("1.0.0 (6)"));
    QCOMPARE(versionText(std::nullopt), QStringLiteral("…"));
    const AppVersion built = AppVersion::current();
    QVERIFY(!built.versionName.isEmpty() && built.versionName != QLatin1String("0.0.0"));

    auto sound = soundOver(freshStore());
    SettingsScreen settings(sound.get());
    AboutScreen about;
    // Read asynchronously, like the platform's package information.
    QCOMPARE(settings.versionShown(), QStringLiteral("…"));
    QCOMPARE(about.versionShown(), QStringLiteral("…"));
    QTRY_COMPARE(settings.versionShown(), built.display());
    QTRY_COMPARE(about.versionShown(), built.display());
  }

  void aboutRowOpensAboutOnTop() {
    auto sound = soundOver(freshStore());
    SettingsScreen* settings = nullptr;
    TazraApp app([&] {
      settings = new SettingsScreen(sound.get());
      return settings;
    });
    app.resize(480, 860);
    app.show();
    QCoreApplication::processEvents();
    auto* row = settings->findChild<GoldenFrame*>(QStringLiteral("aboutRow"));
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QTRY_VERIFY(qobject_cast<AboutScreen*>(app.navigator()->current()));
    QCOMPARE(app.navigator()->depth(), 2);
  }
};

QTEST_MAIN(TstSettingsScreen)
#include "tst_settings_screen.moc"
