#pragma once
// "الإعدادات", the fifth main section: the sound effects switch (kept under "sound_muted"), the moving
// pieces switch (kept under "animate_moves"), the row that opens the about screen, and the program's version.

#include <QWidget>
#include <optional>

#include "screens/settings/app_version.h"

class GoldSwitch;
class QLabel;
class SoundService;

class SettingsScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSection = 4;

  // `sound` defaults to the process's sound service.
  explicit SettingsScreen(SoundService* sound = nullptr, QWidget* parent = nullptr);

  GoldSwitch* soundSwitch() const { return _switch; }
  GoldSwitch* animateSwitch() const { return _animate; }
  QString versionShown() const;
  // Opens the about screen on top (the about row's tap).
  void openAbout();

  // Switch on = sound on: the flag changes at once, then the choice is stored (true means muted).
  void _toggleSound(bool on);
  void _toggleAnimate(bool on);

 private:
  void _sync();

  SoundService* _sound;
  GoldSwitch* _switch = nullptr;
  GoldSwitch* _animate = nullptr;
  QLabel* _volumeIcon = nullptr;
  QLabel* _version = nullptr;
  std::optional<AppVersion> _appVersion;
};
