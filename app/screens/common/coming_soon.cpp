/*
 * Sends short notices to the notice area of the nearest enclosing app shell, or to the process's
 * root one, and builds the coming-soon notice shown for two seconds.
 */
#include "coming_soon.h"

#include "app.h"
#include "messenger.h"

namespace {
constexpr int kComingSoonMs = 2000;
}

Messenger* noticesFor(const QWidget* from) {
  // Walks up the parent chain until a TazraApp is found.
  for (const QWidget* w = from; w; w = w->parentWidget())
    if (auto* app = qobject_cast<const TazraApp*>(w)) return app->messenger();
  return rootMessengerKey().currentState();
}

void showNotice(const QWidget* from, const QString& text, int durationMs) {
  if (Messenger* m = noticesFor(from)) m->showNotice(text, durationMs);
}

QString comingSoonText(const QString& what) {
  return QStringLiteral("قريباً — ") + what;
}

void showComingSoon(const QWidget* from, const QString& what) {
  showNotice(from, comingSoonText(what), kComingSoonMs);
}
