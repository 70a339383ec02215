/*
 * Each lobby link forwards to the screen or helper that does the work, keeping the lobby
 * independent of those screens' headers. Notices go to the shell's messenger through the global
 * helpers of the same names.
 */
#include "screens/lobby/lobby_links.h"

#include "screens/auth/require_account.h"
#include "screens/common/coming_soon.h"
#include "screens/leaderboard/leaderboard_screen.h"
#include "screens/profile/profile_screen.h"
#include "screens/ranked/ranked_screen.h"
#include "screens/spectate/spectate_screen.h"

namespace lobby_links {

Messenger* noticesFor(const QWidget* from) {
  // The leading :: reaches the global function; without it the call would resolve to this function
  // and recurse forever.
  return ::noticesFor(from);
}

void showNotice(const QWidget* from, const QString& text, int durationMs) {
  ::showNotice(from, text, durationMs);
}

void passRankedAccountGate(QWidget* from, AppSession* session, std::function<void()> go) {
  requireAccount(
      from, QStringLiteral("اللعب المصنّف"),
      [go](bool pass) {
        // A refused sign-in or an empty `go` does nothing.
        if (pass && go) go();
      },
      session);
}

void openLeaderboard(QWidget* from, AppSession* session) {
  // The screen returned is not needed here, so it is dropped.
  openLeaderboardScreen(from, session);
}

void openSpectate(QWidget* from, AppSession* session, const QString& gameId) {
  openSpectateScreen(from, session, gameId);
}

void openProfile(QWidget* from, AppSession* session) {
  openProfileScreen(from, session);
}

void openRanked(QWidget* from, AppSession* session) {
  openRankedScreen(from, session);
}

}  // namespace lobby_links
