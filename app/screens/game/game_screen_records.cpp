// Local games kept on the device: the game in progress after every move (offered again at the next start
// of the same kind of game), and each finished game among the records.

#include <QUuid>

#include "game_record.h"
#include "game_screen.h"
#include "game_texts.h"
#include "services/app_session.h"
#include "services/local_records.h"

namespace {
QString recordMode(GameMode mode) {
  return mode == GameMode::humanVsComputer ? QStringLiteral("computer") : QStringLiteral("local");
}

// Why a local game ended, in the record's words.
QString endReason(const GameController& c) {
  if (c.isDraw) return QStringLiteral("draw_rule");
  if (c.wonByBlockade) return QStringLiteral("no_moves");
  return QStringLiteral("no_pieces");
}
}  // namespace

LocalRecords* GameScreen::_records() const {
  if (_config.mode == GameMode::online || !_fromInitial) return nullptr;
  return _env.records ? _env.records : &AppSession::instance().localRecords();
}

GameRecord GameScreen::_localRecord() const {
  GameRecord record;
  record.id = _recordId;
  record.mode = recordMode(_config.mode);
  if (_config.mode == GameMode::humanVsComputer) record.level = aiLevelName(_config.aiLevel);
  record.player1 = localPlayerName(_config.mode, 1);
  record.player2 = localPlayerName(_config.mode, 2);
  record.started = _started;
  RecordedRound round;
  round.firstPlayer = 1;
  round.moves = playedMoves();
  if (_controller.isOver()) {
    round.winner = _controller.isDraw ? 0 : _controller.winner;
    round.reason = endReason(_controller);
  }
  record.rounds.push_back(std::move(round));
  return record;
}

void GameScreen::_saveProgress() {
  LocalRecords* records = _records();
  if (!records) return;
  // Nothing to come back to: no move yet, or the game is over (it is kept among the records then).
  if (_played.empty() || _controller.isOver()) {
    records->clearUnfinished();
    return;
  }
  if (_recordId.isEmpty()) _recordId = QUuid::createUuid().toString(QUuid::WithoutBraces);
  records->saveUnfinished(_localRecord());
}

void GameScreen::_saveFinished() {
  LocalRecords* records = _records();
  if (!records || _played.empty()) return;
  if (_recordId.isEmpty()) _recordId = QUuid::createUuid().toString(QUuid::WithoutBraces);
  records->save(_localRecord());
  records->clearUnfinished();
}

void GameScreen::_offerResume() {
  LocalRecords* records = _records();
  if (!records || _resumeAsked || _closed) return;
  _resumeAsked = true;
  const auto record = records->unfinished();
  if (!record || record->mode != recordMode(_config.mode) || record->rounds.empty() ||
      record->rounds.back().moves.empty() || record->rounds.back().winner != -1)
    return;
  _askConfirm(confirmResume);
}

void GameScreen::_resume() {
  LocalRecords* records = _records();
  if (!records || _closed) return;
  const auto record = records->unfinished();
  if (!record || record->rounds.empty()) return;
  if (_config.mode == GameMode::humanVsComputer)
    if (const auto level = aiLevelFromName(record->level)) _config.aiLevel = *level;
  // The moves are played again from the start, so take back reaches back into the resumed game too.
  _computer->cancel();
  _aiThinking = false;
  _played.clear();
  _turnStart.reset();
  _fromInitial = true;
  _controller.reset();
  for (const Move& move : record->rounds.back().moves) {
    const auto legal = findLegalMove(_controller.state, Node{move.fromR, move.fromC}, move.path);
    if (!legal || _controller.isOver()) break;
    GameController before = _controller;
    _controller.playFullMove(*legal);
    _played.push_back({std::move(before), *legal});
  }
  _recordId = record->id;
  _started = record->started.isValid() ? record->started : QDateTime::currentDateTimeUtc();
  rebuild();
  if (_controller.isOver())
    onGameOver();
  else
    maybeAiMove();
}
