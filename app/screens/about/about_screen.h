#pragma once
// "حول اللعبة": the emblem, the name and tagline, and three cards (the game, its developers, the version).

#include <QWidget>
#include <optional>

#include "screens/settings/app_version.h"

class QLabel;

class AboutScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxContentWidth = 440;

  explicit AboutScreen(QWidget* parent = nullptr);

  QString versionShown() const;

 private:
  QLabel* _version = nullptr;
  std::optional<AppVersion> _appVersion;
};
