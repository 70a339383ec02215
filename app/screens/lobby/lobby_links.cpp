#include "screens/lobby/lobby_links.h"

#include "app.h"
#include "messenger.h"

namespace lobby_links {

namespace {
constexpr int kComingSoonMs = 2000;
}

void showNotice(const QString& text, int durationMs) {
  if (Messenger* m = rootMessengerKey().currentState()) m->showNotice(text, durationMs);
}

bool passRankedAccountGate(QWidget*) {
  // Accounts are not in the program yet and the server takes guests in ranked play: everyone goes on.
  return true;
}

void openLeaderboard(QWidget*, AppSession*) {
  showNotice(QStringLiteral("قريباً — لوحة المتصدرين"), kComingSoonMs);
}

void openSpectate(QWidget*, AppSession*, const QString&) {
  showNotice(QStringLiteral("قريباً — مشاهدة المباريات"), kComingSoonMs);
}

void openProfile(QWidget*, AppSession*) {
  showNotice(QStringLiteral("قريباً — حسابي"), kComingSoonMs);
}

}  // namespace lobby_links
