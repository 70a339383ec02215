// What the online game screen does with each server message. The server is the referee: its position
// replaces ours when asked, and an opponent's move that does not fit our position is never played.
#include "elements/outside_text.h"
#include "game_controls.h"
#include "models/gifts.h"
#include "models/json_read.h"
#include "move_generator.h"
#include "online_fx/chat_sheet.h"
#include "online_fx/gift_burst.h"
#include "online_game_screen.h"
#include "online_overlays.h"
#include "online_texts.h"
#include "series_bar.h"
#include "services/online_service.h"

namespace {
constexpr double kReactionSize = 46;

// The legal move of `state` that `wanted` names (same origin, landings and captures), if there is one.
std::optional<Move> legalMatch(const GameState& state, const Move& wanted) {
  for (const Move& m : MoveGenerator::allLegalMoves(state, state.currentPlayer))
    if (m.fromR == wanted.fromR && m.fromC == wanted.fromC && m.toR == wanted.toR && m.toC == wanted.toC &&
        m.path == wanted.path && m.captured == wanted.captured)
      return m;
  return std::nullopt;
}
}  // namespace

void OnlineGameScreen::handleMessage(const QJsonObject& m) {
  if (isClosed()) return;
  // A message of another game (one left behind, or a stale one) is not for this screen.
  const QJsonValue gameId = m.value(QLatin1String("gameId"));
  if (!json_read::isAbsent(gameId) && config().gameId && json_read::textOf(gameId) != *config().gameId)
    return;
  const QString type = m.value(QLatin1String("type")).toString();
  const int me = config().yourPlayer;
  // Any word of this game after a return shows it is still on.
  if (type == u"match_found" || type == u"round_start" || type == u"state") _returnCheck.stop();

  if (type == u"move_applied") {
    _onMoveApplied(m);
  } else if (type == u"state") {
    _onState(m);
  } else if (type == u"invalid_move") {
    floatMessage(QStringLiteral("حركة مرفوضة — أُعيدت المزامنة"));
  } else if (type == u"round_start") {
    _onRoundStart(m);
  } else if (type == u"round_over") {
    _readScores(m);
    if (const auto winner = json_read::int32(m, QStringLiteral("roundWinner"), 0))
      floatMessage(roundOverText(*winner, me));
  } else if (type == u"move_timeout") {
    if (const auto player = json_read::int32(m, QStringLiteral("player"), 0))
      floatMessage(moveTimeoutText(*player, me));
  } else if (type == u"reaction") {
    _flyEmoji(outside_text::cleaned(json_read::text(m, QStringLiteral("emoji")), outside_text::kNameChars),
              false, kReactionSize);
  } else if (type == u"gift_recv") {
    _onGiftReceived(m);
  } else if (type == u"friends") {
    // The profile mirror keeps the list; the badge only looks again.
    _updateFriendBadge();
  } else if (type == u"chat") {
    _onChat(m);
  } else if (type == u"opponent_left" || type == u"opponent_disconnected") {
    _endOnline(me, QStringLiteral("left"));
  } else if (type == u"opponent_away") {
    _onOpponentAway(m);
  } else if (type == u"opponent_back" || type == u"opponent_returned") {
    _onOpponentBack(m);
  } else if (type == u"voice_token") {
    _onVoiceToken(m);
  } else if (type == u"game_over") {
    _onGameOver(m);
  }
}

void OnlineGameScreen::_readScores(const QJsonObject& m) {
  const QString p1 = QStringLiteral("scoreP1"), p2 = QStringLiteral("scoreP2");
  if (!json_read::has(m, p1) || !json_read::has(m, p2)) return;
  const auto s1 = json_read::int32(m, p1), s2 = json_read::int32(m, p2);
  if (!s1 || !s2) return;
  _myScore = config().yourPlayer == 1 ? *s1 : *s2;
  _opponentScore = config().yourPlayer == 1 ? *s2 : *s1;
  _series->setSeries(_round, config().rounds, _myScore, _opponentScore);
}

void OnlineGameScreen::_onMoveApplied(const QJsonObject& m) {
  const auto by = json_read::int32(m, QStringLiteral("byPlayer"), 0);
  // Our own move comes back as an echo: it is already on the board.
  if (!by || *by == config().yourPlayer) return;
  const QJsonValue moveJson = m.value(QLatin1String("move"));
  if (!moveJson.isObject()) return;
  const std::optional<Move> wanted = Move::fromJson(moveJson.toObject());
  const GameState& state = controller().state;
  std::optional<Move> legal;
  if (wanted && !controller().isOver() && state.currentPlayer != config().yourPlayer)
    legal = legalMatch(state, *wanted);
  if (!legal) {
    // Our position and the server's have parted: never play it, take the server's position instead.
    if (!_awaitingState) {
      _awaitingState = true;
      _online().getState();
    }
    return;
  }
  const GameSound sound = controller().playFullMove(*legal);
  rebuild();
  playSound(sound);
  if (controller().isOver())
    onGameOver();
  else
    _resetTurnTimer();
}

void OnlineGameScreen::_onState(const QJsonObject& m) {
  const QJsonValue board = m.value(QLatin1String("board"));
  if (!board.isArray()) return;
  const auto current = json_read::int32(m, QStringLiteral("currentPlayer"), 1);
  if (!current || (*current != 1 && *current != 2)) return;
  const std::optional<GameState> state = GameState::fromBoardJson(board, *current);
  if (!state) return;
  std::optional<int> seconds;
  if (json_read::has(m, QStringLiteral("secondsLeft")))
    if (const auto s = json_read::int32(m, QStringLiteral("secondsLeft"))) seconds = *s;
  const int before = controller().state.currentPlayer;
  // The server's position is the whole truth, including whether the round is over.
  controller().winner = 0;
  controller().isDraw = false;
  controller().syncState(*state);
  _awaitingState = false;
  // The round and the scores come too, for a screen that missed the round's own messages.
  if (const auto round = json_read::int32(m, QStringLiteral("round"), _round); round && *round >= 1)
    _round = *round;
  _readScores(m);
  _series->setSeries(_round, config().rounds, _myScore, _opponentScore);
  rebuild();
  if (seconds)
    _resetTurnTimer(*seconds);
  else if (before != state->currentPlayer || controller().isOver() || !_secondsLeft)
    _resetTurnTimer();
}

void OnlineGameScreen::_onRoundStart(const QJsonObject& m) {
  if (_onlineEnded) return;
  const auto round = json_read::int32(m, QStringLiteral("round"), _round);
  if (!round) return;
  _readScores(m);
  if (*round >= 1) _round = *round;
  const bool youStart = json_read::flag(m, QStringLiteral("youStart"));
  controller().reset();
  controller().state.currentPlayer = youStart ? config().yourPlayer : 3 - config().yourPlayer;
  rebuild();
  _resetTurnTimer();
  floatMessage(QStringLiteral("الجولة ") + QString::number(_round));
}

void OnlineGameScreen::_onGameOver(const QJsonObject& m) {
  const auto winner = json_read::int32(m, QStringLiteral("winner"), 0);
  if (!winner) return;
  _readScores(m);
  _endOnline(*winner, json_read::text(m, QStringLiteral("reason")));
}

void OnlineGameScreen::_onGiftReceived(const QJsonObject& m) {
  QString from = json_read::text(m, QStringLiteral("from"));
  if (from.isEmpty()) from = QStringLiteral("الخصم");
  const QString giftId = json_read::text(m, QStringLiteral("giftId"));
  if (giftId == u"oud") {
    const qint64 amount = json_read::truncatedNumber(m, QStringLiteral("amount")).value_or(0);
    if (amount <= 0) return;
    const GiftItem item = oudGiftItem(amount);
    _flyEmoji(item.emoji, false, kGiftSize, [this, from, item] { _showGift(from, item); });
    return;
  }
  if (const auto item = giftById(giftId))
    _flyEmoji(item->emoji, false, kGiftSize, [this, from, item = *item] { _showGift(from, item); });
}

void OnlineGameScreen::_onChat(const QJsonObject& m) {
  const QString from = json_read::text(m, QStringLiteral("from"));
  const QString text = json_read::text(m, QStringLiteral("text"));
  _chat.append({from, text, false});
  chatSheet()->setMessages(_chat);
  if (chatSheet()->isOpen()) return;
  _unreadChat += 1;
  chatTile()->setBadge(_unreadChat);
  floatMessage(outside_text::isolated(from) + QStringLiteral(": ") +
               outside_text::cleaned(text, outside_text::kLineChars));
}

void OnlineGameScreen::_onOpponentAway(const QJsonObject& m) {
  if (_onlineEnded) return;
  const auto seconds = json_read::int32(m, QStringLiteral("seconds"), 0);
  if (!seconds) return;
  _awaySeconds = std::max(0, *seconds);
  _awayTimer.start();
  // The opponent's clock is held while they are away.
  _countdown.stop();
  _updateStatus();
}

void OnlineGameScreen::_onOpponentBack(const QJsonObject& m) {
  if (_onlineEnded) return;
  std::optional<int> seconds;
  if (json_read::has(m, QStringLiteral("secondsLeft")))
    if (const auto s = json_read::int32(m, QStringLiteral("secondsLeft"))) seconds = *s;
  _awaySeconds.reset();
  _awayTimer.stop();
  _updateStatus();
  _resetTurnTimer(seconds);
}
