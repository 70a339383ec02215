// `spectate`: the spectate screen on its list of live games (or the empty list), or watching a game in
// the middle of a series, with a chat line over the board or the end over everything.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include "app.h"
#include "game_controller.h"
#include "move_generator.h"
#include "navigator.h"
#include "screens/spectate/spectate_screen.h"
#include "services/app_session.h"
#include "snap_registry.h"
#include "snap_session.h"

namespace {

// The opening and a few first moves of each side, for a board that is clearly under way.
GameState samplePosition(Move* last) {
  GameController c;
  for (int i = 0; i < 6; ++i) {
    const auto moves = MoveGenerator::allLegalMoves(c.state, c.state.currentPlayer);
    if (moves.empty()) break;
    const Move& m = moves[size_t(i * 7) % moves.size()];
    c.playFullMove(m);
    *last = m;
  }
  return c.state;
}

QImage renderSpectate(const SnapRequest& req, QString* error) {
  const QString view = req.value(QStringLiteral("view"), QStringLiteral("list"));
  if (view != u"list" && view != u"empty" && view != u"watching" && view != u"end") {
    *error = QStringLiteral("--view wants list, empty, watching or end");
    return {};
  }
  AppSession& session = snapSampleSession();
  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  SpectateScreen* s = openSpectateScreen(app->navigator()->current(), &session);
  if (view == u"list") {
    const QJsonArray matches{
        QJsonObject{{"gameId", "G1"}, {"p1Name", "سالم"}, {"p2Name", "مريم"}, {"p1Frame", "frame_gold"}},
        QJsonObject{{"gameId", "G2"},
                    {"p1Name", "أبو خليل"},
                    {"p2Name", "Bob"},
                    {"round", 2},
                    {"rounds", 3},
                    {"spectators", 5}},
        QJsonObject{{"gameId", "G3"}, {"p1Name", "نجمة الصحراء"}, {"p2Name", "ليلى"}, {"spectators", 1}}};
    s->handleMessage({{"type", "matches_list"}, {"matches", matches}});
  } else if (view != u"empty") {
    Move last;
    const GameState state = samplePosition(&last);
    s->handleMessage({{"type", "spectate_started"},
                      {"gameId", "G2"},
                      {"board", state.toBoardJson()},
                      {"currentPlayer", state.currentPlayer},
                      {"p1Name", "أبو خليل"},
                      {"p2Name", "مريم"},
                      {"p1Title", "first_win"},
                      {"p2Frame", "frame_gold"},
                      {"p2Skin", "stick_jade+dung_gold"},
                      {"room", req.value(QStringLiteral("room"), QStringLiteral("room_oasis"))},
                      {"round", 2},
                      {"rounds", 3},
                      {"scoreP1", 1},
                      {"scoreP2", 0}});
    if (req.has(QStringLiteral("chat")))
      s->handleMessage({{"type", "chat"}, {"gameId", "G2"}, {"from", "مريم"}, {"text", "لعبة حلوة!"}});
    if (view == u"end")
      s->handleMessage(
          {{"type", "game_over"}, {"gameId", "G2"}, {"winner", 1}, {"scoreP1", 2}, {"scoreP2", 0}});
  }
  // The line over the board fades in: let it finish before the picture is taken.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return snapWidget(app, req);
}

const bool registered =
    registerSnap({QStringLiteral("spectate"),
                  QStringLiteral("  --view list|empty|watching|end   (list)\n"
                                 "  --chat        a chat line over the watched board\n"
                                 "  --room ID     the watched game's room style (room_oasis)\n"),
                  renderSpectate});

}  // namespace
