#pragma once
// The program's version as the package information gives it: the version name and the build number set
// by the build. Read asynchronously, like the platform's package information; screens show "…" until then.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

struct AppVersion {
  QString versionName;  // "1.0.0"
  QString buildNumber;  // "6"

  // "1.0.0 (6)"
  QString display() const;
  // The version of this build.
  static AppVersion current();
};

// "…" while the version is not known yet, else its display form.
QString versionText(const std::optional<AppVersion>& version);

// Calls `done` with the version on a later turn of the event loop, unless `context` is gone by then.
void readAppVersion(QObject* context, std::function<void(const AppVersion&)> done);
