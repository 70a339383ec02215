/*
 * Builds the version from two build-time macros, which default to "0.0.0" and "0" when the build
 * sets neither, and hands it to callers on a later event-loop turn.
 */
#include "app_version.h"

#include <QPointer>
#include <QTimer>

#ifndef TAZRA_VERSION_NAME
#define TAZRA_VERSION_NAME "0.0.0"
#endif
#ifndef TAZRA_BUILD_NUMBER_TEXT
#define TAZRA_BUILD_NUMBER_TEXT "0"
#endif

QString AppVersion::display() const {
  return versionName + QStringLiteral(" (") + buildNumber + QLatin1Char(')');
}

AppVersion AppVersion::current() {
  return {QStringLiteral(TAZRA_VERSION_NAME), QStringLiteral(TAZRA_BUILD_NUMBER_TEXT)};
}

QString versionText(const std::optional<AppVersion>& version) {
  return version ? version->display() : QStringLiteral("…");
}

void readAppVersion(QObject* context, std::function<void(const AppVersion&)> done) {
  QPointer<QObject> guard(context);
  QTimer::singleShot(0, context, [guard, done = std::move(done)] {
    // The guard becomes null once context is destroyed, and done is then dropped without running.
    if (guard) done(AppVersion::current());
  });
}
