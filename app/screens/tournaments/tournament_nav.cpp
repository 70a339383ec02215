/*
 * Keeps one process-wide detail builder in a function-local static and uses it to push or replace
 * a page on the Navigator found from a widget. Registering again overwrites the earlier builder.
 */
#include "screens/tournaments/tournament_nav.h"

#include "navigator.h"

namespace {
tournament_nav::DetailBuilder& builder() {
  static tournament_nav::DetailBuilder b;
  return b;
}
}  // namespace

namespace tournament_nav {

void setDetailBuilder(DetailBuilder build) {
  builder() = std::move(build);
}

bool hasDetailBuilder() {
  return bool(builder());
}

}  // namespace tournament_nav

QWidget* openTournamentDetail(QWidget* from, qint64 id) {
  Navigator* nav = Navigator::of(from);
  if (!nav || !builder()) return nullptr;
  QWidget* screen = nullptr;
  // The lambda stores what the builder returns, so the pushed page can be handed back; it stays
  // null if the factory is never run.
  nav->push([&]() -> QWidget* { return screen = builder()(id); });
  return screen;
}

QWidget* replaceWithTournamentDetail(QWidget* from, qint64 id) {
  Navigator* nav = Navigator::of(from);
  if (!nav || !builder()) return nullptr;
  QWidget* screen = nullptr;
  nav->replace([&]() -> QWidget* { return screen = builder()(id); });
  return screen;
}
