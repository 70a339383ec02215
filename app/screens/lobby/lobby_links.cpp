#include "screens/lobby/lobby_links.h"

#include "app.h"
#include "messenger.h"

namespace lobby_links {

namespace {
constexpr int kComingSoonMs = 2000;
}

Messenger* noticesFor(const QWidget* from) {
  for (const QWidget* w = from; w; w = w->parentWidget())
    if (auto* app = qobject_cast<const TazraApp*>(w)) return app->messenger();
  return rootMessengerKey().currentState();
}

void showNotice(const QWidget* from, const QString& text, int durationMs) {
  if (Messenger* m = noticesFor(from)) m->showNotice(text, durationMs);
}

bool passRankedAccountGate(QWidget*) {
  // Accounts are not in the program yet and the server takes guests in ranked play: everyone goes on.
  return true;
}

void openLeaderboard(QWidget* from, AppSession*) {
  showNotice(from, QStringLiteral("قريباً — لوحة المتصدرين"), kComingSoonMs);
}

void openSpectate(QWidget* from, AppSession*, const QString&) {
  showNotice(from, QStringLiteral("قريباً — مشاهدة المباريات"), kComingSoonMs);
}

void openProfile(QWidget* from, AppSession*) {
  showNotice(from, QStringLiteral("قريباً — حسابي"), kComingSoonMs);
}

}  // namespace lobby_links
