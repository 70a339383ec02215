#pragma once
// Where the lobby leads beyond itself. Each link is one small function so the screen it opens can take
// its place when that screen exists; until then it says the screen is coming rather than doing nothing.

#include <QString>
#include <functional>

class AppSession;
class Messenger;
class QWidget;

namespace lobby_links {

// The account gate in front of ranked play: `go` runs once the player may go on (at once with an
// account; after signing in otherwise), never if the player does not sign in.
void passRankedAccountGate(QWidget* from, AppSession* session, std::function<void()> go);
void openLeaderboard(QWidget* from, AppSession* session);
// On the list of live games, or straight on `gameId` when given.
void openSpectate(QWidget* from, AppSession* session, const QString& gameId = QString());
void openProfile(QWidget* from, AppSession* session);
void openRanked(QWidget* from, AppSession* session);

// The notice area of the app shell holding `from` (the process's one when `from` is outside a shell).
Messenger* noticesFor(const QWidget* from);
// A short notice at the bottom of that window; nothing without one.
void showNotice(const QWidget* from, const QString& text, int durationMs);

}  // namespace lobby_links
