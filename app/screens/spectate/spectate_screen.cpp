/*
 * Runs the spectate screen as two pages in a stacked layout, the match list and the watch view,
 * driven by messages from the online service. matches_list refills the list. spectate_started
 * builds a fresh WatchedGame and controller from the sent board and switches to watching. While
 * watching, the other message types move pieces, float short bubbles, set the away status or end
 * the watch. Connection changes are tracked so that a dropped line is shown and, once the line
 * returns, the same game is asked for again. _closed, set in the destructor, stops late messages
 * and bubbles from touching the view.
 */
#include "screens/spectate/spectate_screen.h"

#include <QStackedLayout>
#include <QVBoxLayout>

#include "elements/outside_text.h"
#include "models/gifts.h"
#include "models/json_read.h"
#include "move_generator.h"
#include "screens/game/online_texts.h"
#include "screens/spectate/spectate_watch.h"
#include "services/app_session.h"

namespace {
// The legal move of `state` that `wanted` names, if there is one.
std::optional<Move> legalMatch(const GameState& state, const Move& wanted) {
  // A move matches on its start, end, path and captured squares. The move returned is the
  // generator's own, so the controller plays a move it produced itself.
  for (const Move& m : MoveGenerator::allLegalMoves(state, state.currentPlayer))
    if (m.fromR == wanted.fromR && m.fromC == wanted.fromC && m.toR == wanted.toR && m.toC == wanted.toC &&
        m.path == wanted.path && m.captured == wanted.captured)
      return m;
  return std::nullopt;
}

QString awayText(const QString& name) {
  return QStringLiteral("انقطع اتصال ") + outside_text::isolated(name) + QStringLiteral(" — في انتظار عودته");
}
}  // namespace

SpectateScreen::SpectateScreen(AppSession* session, const QString& gameId, QWidget* parent)
    : QWidget(parent), _session(session ? session : &AppSession::instance()) {
  setObjectName(QStringLiteral("spectateScreen"));
  setLayoutDirection(Qt::RightToLeft);
  _stack = new QStackedLayout(this);
  _listPage = _buildListPage();
  _listPage->setObjectName(QStringLiteral("spectateList"));
  _watch = new SpectateWatchView;
  _stack->addWidget(_listPage);
  _stack->addWidget(_watch);
  connect(_watch, &SpectateWatchView::backRequested, this, &SpectateScreen::backToList);
  connect(_watch, &SpectateWatchView::moreGames, this, &SpectateScreen::backToList);
  _bubbleTimer.setSingleShot(true);
  _bubbleTimer.setInterval(kBubbleMs);
  connect(&_bubbleTimer, &QTimer::timeout, this, &SpectateScreen::_clearBubble);
  // This shows the empty state at once, before any list arrives.
  _showMatches();

  OnlineService& online = _online();
  // Remembering whether the line was already up lets _onConnection tell a drop from a screen that
  // opened offline.
  _wasConnected = online.isConnected();
  connect(&online, &OnlineService::messages, this, &SpectateScreen::handleMessage);
  connect(&online, &OnlineService::connection, this, &SpectateScreen::_onConnection);
  // A given game id skips the list and asks for that game; spectate_started then switches the
  // view.
  if (!gameId.isEmpty())
    online.spectate(gameId);
  else
    online.listMatches();
}

SpectateScreen::~SpectateScreen() {
  // This is set first so that anything arriving during teardown is ignored.
  _closed = true;
  _bubbleTimer.stop();
  // Only a screen that is still watching tells the server to stop.
  if (_view == View::watching && _session) _online().stopSpectate();
}

OnlineService& SpectateScreen::_online() const {
  return _session->online();
}

void SpectateScreen::refresh() {
  _online().listMatches();
}

void SpectateScreen::watch(const QString& gameId) {
  _online().spectate(gameId);
}

void SpectateScreen::backToList() {
  // This does nothing unless watching, so a second back press does nothing.
  if (_view != View::watching) return;
  _online().stopSpectate();
  // All per-game state is cleared before switching, so the next watch starts without the old
  // result, bubble or away status.
  _endText.reset();
  _clearBubble();
  _awayPlayer = 0;
  _watch->setEnd(std::nullopt);
  _watch->setStatus(QString());
  _setView(View::list);
  _online().listMatches();
}

bool SpectateScreen::handleBack() {
  if (_view != View::watching) return false;
  backToList();
  return true;
}

void SpectateScreen::_setView(View view) {
  _view = view;
  _stack->setCurrentWidget(view == View::list ? _listPage : static_cast<QWidget*>(_watch));
}

void SpectateScreen::_redraw() {
  // The board theme comes from the signed-in identity; without one, an empty theme name is passed.
  const Identity* me = _session ? _session->identity() : nullptr;
  _watch->showGame(_game, _controller, me ? me->boardTheme : QString());
}

void SpectateScreen::_float(const QString& line) {
  if (_closed) return;
  _bubble = line;
  // Restarting the single-shot timer gives each new line its full kBubbleMs and replaces any
  // earlier bubble.
  _bubbleTimer.start();
  _watch->setBubble(_bubble);
}

void SpectateScreen::_clearBubble() {
  _bubbleTimer.stop();
  _bubble.reset();
  _watch->setBubble(std::nullopt);
}

void SpectateScreen::_endWatch(const QString& text) {
  _endText = text;
  _awayPlayer = 0;
  _watch->setStatus(QString());
  _watch->setEnd(_endText);
}

void SpectateScreen::_readScores(const QJsonObject& m) {
  const QString p1 = QStringLiteral("scoreP1"), p2 = QStringLiteral("scoreP2");
  // Scores change only when both keys are present and both read as integers; otherwise the old
  // scores stay.
  if (!json_read::has(m, p1) || !json_read::has(m, p2)) return;
  const auto s1 = json_read::int32(m, p1), s2 = json_read::int32(m, p2);
  if (!s1 || !s2) return;
  _game.scoreP1 = *s1;
  _game.scoreP2 = *s2;
}

QString SpectateScreen::resultText(int winner, const WatchedGame& g) {
  // A winner of 1 or 2 names that player; any other value, 0 included, reads as a draw. The series
  // score is added only for games of two or more rounds.
  QString text = winner == 1 || winner == 2
                     ? QStringLiteral("🏆 فاز ") + outside_text::isolated(g.nameOf(winner))
                     : QStringLiteral("🤝 انتهت بالتعادل");
  if (g.rounds >= 2)
    text += QStringLiteral("\nالنتيجة: ") + QString::number(g.scoreP1) + QStringLiteral(" - ") +
            QString::number(g.scoreP2);
  return text;
}

void SpectateScreen::_onConnection() {
  // The server forgets a spectator whose line dropped; once it is back, ask for the same game again.
  const bool connected = _online().isConnected();
  if (!connected) {
    // Only a line that was up can be lost; a screen opened without one simply waits.
    if (!_wasConnected) return;
    _wasConnected = false;
    _lineLost = true;
    // During a watch that has not ended, the status line shows the lost connection.
    if (_view == View::watching && !_endText) _watch->setStatus(connectionLostText());
    return;
  }
  _wasConnected = true;
  // A connect with no earlier loss, such as the first connect of a screen opened offline, sends no
  // new request.
  if (!_lineLost) return;
  _lineLost = false;
  if (_view != View::watching || _endText) return;
  _watch->setStatus(QString());
  // The new request brings a spectate_started with the full position, which replaces a copy that
  // may have missed moves.
  _online().spectate(_game.gameId);
}

void SpectateScreen::handleMessage(const QJsonObject& m) {
  if (_closed) return;
  const QString type = m.value(QLatin1String("type")).toString();
  // List and start messages are handled in either view; every other type is handled only while
  // watching.
  if (type == u"matches_list") {
    _matches = json_read::objects(json_read::array(m, QStringLiteral("matches")));
    _showMatches();
    return;
  }
  if (type == u"spectate_started") {
    _onStarted(m);
    return;
  }
  if (_view != View::watching) return;
  // Words of another game (one left a moment ago) are not about the board on screen.
  const QJsonValue gameId = m.value(QLatin1String("gameId"));
  // A message is dropped only when it and the current game both have ids and the ids differ; a
  // message without a gameId counts as being about the game on screen.
  if (!json_read::isAbsent(gameId) && !_game.gameId.isEmpty() && json_read::textOf(gameId) != _game.gameId)
    return;
  _onWatchMessage(type, m);
}

void SpectateScreen::_onStarted(const QJsonObject& m) {
  const QJsonValue board = m.value(QLatin1String("board"));
  if (!board.isArray()) return;
  const auto current = json_read::int32(m, QStringLiteral("currentPlayer"), 1);
  if (!current) return;
  const std::optional<GameState> state = GameState::fromBoardJson(board, *current == 1 ? 1 : 2);
  if (!state) return;
  WatchedGame g;
  const auto round = json_read::int32(m, QStringLiteral("round"), 1);
  const auto rounds = json_read::int32(m, QStringLiteral("rounds"), 1);
  const auto s1 = json_read::int32(m, QStringLiteral("scoreP1"), 0);
  const auto s2 = json_read::int32(m, QStringLiteral("scoreP2"), 0);
  // Any unreadable field returns before _game or the controller changes, so a bad message leaves
  // the current watch as it was.
  if (!round || !rounds || !s1 || !s2) return;
  g.gameId = json_read::text(m, QStringLiteral("gameId"));
  g.p1Name = json_read::text(m, QStringLiteral("p1Name"), g.p1Name);
  g.p2Name = json_read::text(m, QStringLiteral("p2Name"), g.p2Name);
  const auto opt = [&m](const char* key) { return json_read::optionalText(m, QString::fromLatin1(key)); };
  g.p1Avatar = opt("p1Avatar");
  g.p2Avatar = opt("p2Avatar");
  g.p1Title = opt("p1Title");
  g.p2Title = opt("p2Title");
  g.p1Skin = opt("p1Skin");
  g.p2Skin = opt("p2Skin");
  g.p1Frame = opt("p1Frame");
  g.p2Frame = opt("p2Frame");
  g.room = opt("room");
  g.round = *round;
  g.rounds = *rounds;
  g.scoreP1 = *s1;
  g.scoreP2 = *s2;
  // Replacing the whole game and resetting the controller before the sync discards everything from
  // a previous watch.
  _game = g;
  _controller.reset();
  _controller.syncState(*state);
  _endText.reset();
  _awayPlayer = 0;
  _watch->setEnd(std::nullopt);
  _watch->setStatus(QString());
  _redraw();
  _setView(View::watching);
}

void SpectateScreen::_onMoveApplied(const QJsonObject& m) {
  const QJsonValue moveJson = m.value(QLatin1String("move"));
  if (!moveJson.isObject()) return;
  const std::optional<Move> wanted = Move::fromJson(moveJson.toObject());
  std::optional<Move> legal;
  // An unreadable move, or any move after the game is over, is treated like a move that does not
  // match.
  if (wanted && !_controller.isOver()) legal = legalMatch(_controller.state, *wanted);
  if (!legal) {
    // Our copy and the game have parted: ask for the game again, which brings its whole position.
    if (!_endText) _online().spectate(_game.gameId);
    return;
  }
  _controller.playFullMove(*legal);
  _redraw();
}

void SpectateScreen::_onRoundStart(const QJsonObject& m) {
  const auto round = json_read::int32(m, QStringLiteral("round"), _game.round);
  const auto current = json_read::int32(m, QStringLiteral("currentPlayer"), 1);
  if (!round || !current) return;
  _readScores(m);
  _game.round = *round;
  _controller.reset();
  // After the reset, only the player to move comes from the message: 1, or else 2.
  _controller.state.currentPlayer = *current == 1 ? 1 : 2;
  _redraw();
  _float(QStringLiteral("الجولة ") + QString::number(_game.round));
}

void SpectateScreen::_onWatchMessage(const QString& type, const QJsonObject& m) {
  // A missing field gives the default 0; an empty result from json_read stops handling of that
  // message.
  const auto player = [&m](const char* key) { return json_read::int32(m, QString::fromLatin1(key), 0); };
  const auto from = [&m] { return outside_text::isolated(json_read::text(m, QStringLiteral("from"))); };
  if (type == u"move_applied") {
    _onMoveApplied(m);
  } else if (type == u"round_start") {
    _onRoundStart(m);
  } else if (type == u"round_over") {
    const auto winner = player("roundWinner");
    if (!winner) return;
    _readScores(m);
    _redraw();
    // A round winner of 0 is a draw; any other value is named through nameOf.
    _float(*winner == 0 ? QStringLiteral("تعادل الجولة")
                        : QStringLiteral("فاز ") + outside_text::isolated(_game.nameOf(*winner)) +
                              QStringLiteral(" بالجولة"));
  } else if (type == u"move_timeout") {
    if (const auto late = player("player"))
      _float(QStringLiteral("⏱ انتهى وقت ") + outside_text::isolated(_game.nameOf(*late)));
  } else if (type == u"chat") {
    _float(from() + QStringLiteral(": ") +
           outside_text::cleaned(json_read::text(m, QStringLiteral("text")), outside_text::kLineChars));
  } else if (type == u"reaction") {
    const QString emoji =
        outside_text::cleaned(json_read::text(m, QStringLiteral("emoji")), outside_text::kNameChars);
    _float(from() + QLatin1Char(' ') + emoji);
    // The emoji rises from its sender's bar when the name says whose it is.
    const QString name = json_read::text(m, QStringLiteral("from"));
    // The sender is matched by exact name against player 1 first, then player 2; any other name
    // gives 0.
    const int sender = name == _game.p1Name ? 1 : name == _game.p2Name ? 2 : 0;
    _watch->flyReaction(emoji, sender);
  } else if (type == u"gift_recv") {
    // Currency gifts and ids outside the catalogue are the players' business only.
    const auto item = giftById(json_read::text(m, QStringLiteral("giftId")));
    if (!item) return;
    _float(from() + QLatin1Char(' ') + item->emoji + QLatin1Char(' ') + item->name);
    _watch->showGift(json_read::text(m, QStringLiteral("from")), *item);
  } else if (type == u"player_away") {
    const auto away = player("player");
    // This is ignored once the game has ended, so a late away message cannot replace the result.
    if (!away || _endText) return;
    _awayPlayer = *away == 1 ? 1 : 2;
    _watch->setStatus(awayText(_game.nameOf(_awayPlayer)));
  } else if (type == u"player_back") {
    _awayPlayer = 0;
    _watch->setStatus(QString());
  } else if (type == u"game_over") {
    // Only the first ending counts; a later game_over or spectate_ended changes nothing.
    if (_endText) return;
    const auto winner = player("winner");
    if (!winner) return;
    _readScores(m);
    _redraw();
    _endWatch(resultText(*winner, _game));
  } else if (type == u"spectate_ended") {
    if (_endText) return;
    // Only the reason "not_found" gets its own text; any other or missing reason shows the general
    // ending.
    _endWatch(json_read::text(m, QStringLiteral("reason")) == u"not_found"
                  ? QStringLiteral("المباراة لم تعد متاحة")
                  : QStringLiteral("انتهت المباراة"));
  }
}

SpectateScreen* openSpectateScreen(QWidget* from, AppSession* session, const QString& gameId) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  SpectateScreen* screen = nullptr;
  // push receives a factory that assigns screen, so the return value stays null unless push calls
  // the factory before it returns.
  nav->push([&]() -> QWidget* { return screen = new SpectateScreen(session, gameId); });
  return screen;
}
