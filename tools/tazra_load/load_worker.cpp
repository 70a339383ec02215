/*
 * Runs one thread's share of the simulated players against the game server over secure WebSockets.
 * begin creates the players, opens connectBatch handshakes and prepares the beat timer; each
 * finished handshake sends a hello and opens the next connection, so at most connectBatch are in
 * flight. Server messages pass through _onMessage, which keeps each player's GameController in
 * step with the game, counts events in stats and starts the beat once every player is greeted. On
 * each beat, _tick sends random legal moves for players whose slot has come. finish stops the beat
 * and, three seconds later, counts the moves still unanswered and emits done.
 */
#include "load_worker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QWebSocket>

#include "move_generator.h"

// Every counter is summed and the round-trip samples are appended, so percentiles taken afterwards
// cover all merged workers.
void LoadStats::merge(const LoadStats& o) {
  connected += o.connected;
  greeted += o.greeted;
  gamesStarted += o.gamesStarted;
  gamesFinished += o.gamesFinished;
  movesSent += o.movesSent;
  echoes += o.echoes;
  opponentMoves += o.opponentMoves;
  invalid += o.invalid;
  desync += o.desync;
  unanswered += o.unanswered;
  disconnects += o.disconnects;
  rttMs.insert(rttMs.end(), o.rttMs.begin(), o.rttMs.end());
}

LoadWorker::LoadWorker(LoadOptions opt) : _opt(std::move(opt)) {}

// Disconnecting from this first keeps the disconnected handler from updating stats while the
// players are being destroyed.
LoadWorker::~LoadWorker() {
  for (auto& p : _players) {
    if (!p->ws) continue;
    p->ws->disconnect(this);
    p->ws->abort();
    delete p->ws;
  }
}

void LoadWorker::begin() {
  _clock.start();
  for (int i = 0; i < _opt.players; ++i) {
    auto p = std::make_unique<Player>();
    p->index = _opt.firstIndex + i;
    _players.push_back(std::move(p));
  }
  // Starts only the first batch; each connected handler then opens one more connection, which
  // keeps the batch size in flight.
  for (int i = 0; i < _opt.connectBatch; ++i) _connectNext();
  // Each player checks every beat whether it is to move; the beat spreads moves across the interval.
  _beat = new QTimer(this);
  // With the default 1000 ms interval the beat is 50 ms, and 40 beats span 2000 ms. The floor of 1
  // ms applies when the interval is under 20 ms.
  _beat->setInterval(std::max(1, _opt.moveIntervalMs / 20));  // 40 slots over two intervals
  connect(_beat, &QTimer::timeout, this, &LoadWorker::_tick);
}

void LoadWorker::_connectNext() {
  if (_nextToConnect >= int(_players.size())) return;
  Player& p = *_players[_nextToConnect++];
  ++_inFlight;
  p.ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  p.ws->setSslConfiguration(_opt.ssl);
  // The handlers capture a reference to p. Each Player sits behind a unique_ptr, so the reference
  // keeps pointing at the same Player when _players grows.
  connect(p.ws, &QWebSocket::connected, this, [this, &p] {
    --_inFlight;
    ++stats.connected;
    const QJsonObject hello{{"type", "hello"},
                            {"guestId", QString("g_load_%1_%2").arg(_opt.runTag).arg(p.index)},
                            {"name", QString("load%1").arg(p.index)},
                            {"clientBuild", 0},
                            {"platform", "linux"},
                            {"skin", "stick_default+dung_default"}};
    p.ws->sendTextMessage(QString::fromUtf8(QJsonDocument(hello).toJson(QJsonDocument::Compact)));
    _connectNext();
  });
  connect(p.ws, &QWebSocket::disconnected, this, [this, &p] {
    ++stats.disconnects;
    // A move sent but not echoed before the drop counts as unanswered. Resetting sentAt stops
    // finish from counting it a second time.
    if (p.sentAt >= 0) ++stats.unanswered;
    p.sentAt = -1;
    p.inGame = false;
  });
  connect(p.ws, &QWebSocket::textMessageReceived, this, [this, &p](const QString& t) { _onMessage(p, t); });
  p.ws->open(_opt.url);
}

void LoadWorker::_onMessage(Player& p, const QString& text) {
  // Text that is not a JSON object gives an empty object and an empty type, so no branch matches
  // and only the beat check below runs.
  const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
  const QString type = m.value("type").toString();
  if (type == "welcome") {
    ++stats.greeted;
    if (!_opt.idle) p.ws->sendTextMessage(QStringLiteral("{\"type\":\"queue_random\"}"));
    if (++_greeted == int(_players.size())) emit ready();
  } else if (type == "match_found") {
    p.me = m.value("yourPlayer").toInt();
    p.ctl.reset();
    // Players are numbered 1 and 2, so 3 - me is the opponent. For example, me = 2 with youStart
    // false makes player 1 the one to move.
    p.ctl.state.currentPlayer = m.value("youStart").toBool() ? p.me : 3 - p.me;
    p.inGame = true;
    p.sentAt = -1;
    // Only player 1 counts starts and finishes, so each game is counted once and not once for each
    // side.
    if (p.me == 1) ++stats.gamesStarted;
  } else if (type == "move_applied") {
    const auto mv = Move::fromJson(m.value("move").toObject());
    const int by = m.value("byPlayer").toInt();
    // A desync is counted when the move does not parse, comes from the player not on turn, or is
    // missing from the legal moves generated on a copy of the local cells. A move that parsed is
    // still applied afterwards.
    if (!mv || by != p.ctl.state.currentPlayer ||
        !MoveGenerator::find(
            [&] {
              MoveList list;
              Cells cells = p.ctl.state.cells;
              MoveGenerator::generate(cells, by, list);
              return list;
            }(),
            *mv)) {
      ++stats.desync;
    }
    if (mv) p.ctl.playFullMove(*mv);
    if (by == p.me) {
      ++stats.echoes;
      // nsecsElapsed is in nanoseconds, so dividing by 1e6 gives milliseconds: 2,500,000 ns
      // becomes 2.5 ms.
      if (p.sentAt >= 0) stats.rttMs.push_back(float((_clock.nsecsElapsed() - p.sentAt) / 1e6));
      p.sentAt = -1;
    } else {
      ++stats.opponentMoves;
    }
  } else if (type == "round_start") {
    p.ctl.reset();
    p.ctl.state.currentPlayer = m.value("youStart").toBool() ? p.me : 3 - p.me;
  } else if (type == "game_over") {
    p.inGame = false;
    if (p.me == 1) ++stats.gamesFinished;
    if (!_stopped) p.ws->sendTextMessage(QStringLiteral("{\"type\":\"queue_random\"}"));
  } else if (type == "invalid_move") {
    ++stats.invalid;
  } else if (type == "state") {
    // A state message replaces the local position, and currentPlayer falls back to 1 when it is
    // missing.
    if (auto s = GameState::fromBoardJson(m.value("board"), m.value("currentPlayer").toInt(1)))
      p.ctl.syncState(*s);
  }
  // The beat starts only after the last player is greeted; the isActive check makes repeated calls
  // on later messages do nothing.
  if (_beat && !_beat->isActive() && _greeted == int(_players.size())) _beat->start();
}

// A player moves when it is its turn, its last move is confirmed, and a full interval has passed since
// the opponent's move, so each game moves about once per interval.
void LoadWorker::_tick() {
  if (_stopped) return;
  const qint64 now = _clock.nsecsElapsed();
  // Each player gets one slot in every two intervals; the two players of a game alternate, so a game
  // moves about once per interval.
  const qint64 slot = qint64(_opt.moveIntervalMs) * 2000000 / 40;
  for (auto& pp : _players) {
    Player& p = *pp;
    // A player is skipped while it is out of a game, still waiting for its previous echo, in a
    // finished game or not on turn.
    if (!p.inGame || p.sentAt >= 0 || p.ctl.isOver() || p.ctl.state.currentPlayer != p.me) continue;
    // The slot is interval * 2,000,000 ns / 40, which is 50 ms for 1000 ms. Player index % 40
    // picks one of the 40 slots, so each player gets one chance every two intervals.
    if ((now / slot) % 40 != p.index % 40) continue;
    const auto moves = MoveGenerator::allLegalMoves(p.ctl.state, p.me);
    if (moves.empty()) continue;
    // The move is drawn uniformly from the legal moves, and setting sentAt blocks this player from
    // moving again until the echo arrives.
    const Move& mv = moves[QRandomGenerator::global()->bounded(int(moves.size()))];
    p.sentAt = now;
    ++stats.movesSent;
    p.ws->sendTextMessage(QString::fromUtf8(
        QJsonDocument(QJsonObject{{"type", "move"}, {"move", mv.toJson()}}).toJson(QJsonDocument::Compact)));
  }
}

void LoadWorker::finish() {
  _stopped = true;
  if (_beat) _beat->stop();
  // Moves sent just before the stop get time to come back; only those still missing then count as lost.
  QTimer::singleShot(3000, this, [this] {
    for (auto& p : _players)
      if (p->sentAt >= 0) ++stats.unanswered;
    emit done();
  });
}
