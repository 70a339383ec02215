#pragma once
// How the tournament screens open a tournament's detail without including its screen: the list opens
// one, the creation form is replaced by one, a qualifier row or a notification opens another. The detail
// screen registers its builder here once (a static registration in its own file, as the main sections
// do); until one is registered, opening a detail does nothing.

#include <QtGlobal>
#include <functional>

class QWidget;

namespace tournament_nav {

// Builds the detail screen of tournament `id`.
using DetailBuilder = std::function<QWidget*(qint64 id)>;
void setDetailBuilder(DetailBuilder build);
bool hasDetailBuilder();

}  // namespace tournament_nav

// Pushes the detail screen of tournament `id` on the navigator holding `from`; null outside the app shell
// or without a registered detail screen.
QWidget* openTournamentDetail(QWidget* from, qint64 id);
// Replaces the page holding `from` by the detail screen of tournament `id`, so that going back returns to
// the page under it; null outside the app shell or without a registered detail screen.
QWidget* replaceWithTournamentDetail(QWidget* from, qint64 id);
