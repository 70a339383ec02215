#include "screens/lobby/lobby_links.h"

#include "screens/common/coming_soon.h"
#include "screens/leaderboard/leaderboard_screen.h"
#include "screens/ranked/ranked_screen.h"
#include "screens/spectate/spectate_screen.h"

namespace lobby_links {

Messenger* noticesFor(const QWidget* from) {
  return ::noticesFor(from);
}

void showNotice(const QWidget* from, const QString& text, int durationMs) {
  ::showNotice(from, text, durationMs);
}

bool passRankedAccountGate(QWidget*) {
  // Accounts are not in the program yet and the server takes guests in ranked play: everyone goes on.
  return true;
}

void openLeaderboard(QWidget* from, AppSession* session) {
  openLeaderboardScreen(from, session);
}

void openSpectate(QWidget* from, AppSession* session, const QString& gameId) {
  openSpectateScreen(from, session, gameId);
}

void openProfile(QWidget* from, AppSession*) {
  showComingSoon(from, QStringLiteral("حسابي"));
}

void openRanked(QWidget* from, AppSession* session) {
  openRankedScreen(from, session);
}

}  // namespace lobby_links
