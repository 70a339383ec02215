#include "computer_turn.h"

#include <QFuture>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>
#include <algorithm>
#include <exception>

namespace {
std::optional<Move> guardedSearch(const AiRequest& request) {
  // Only memory exhaustion can throw here; no move beats an exception on a pool thread.
  try {
    return tazraAiEntry(request);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
}  // namespace

ComputerTurn::Runner ComputerTurn::backgroundRunner() {
  // The same contract as runAiRequest (core/ai_worker.h), which the game library does not link.
  return [](const AiRequest& request, QObject* context, AiAnswer done) {
    try {
      QFuture<std::optional<Move>> future =
          QtConcurrent::run(QThreadPool::globalInstance(), [request] { return guardedSearch(request); });
      // The continuation runs on the context's thread and is dropped when the context is gone.
      future.then(context, [done](std::optional<Move> move) { done(std::move(move)); });
      return;
    } catch (const std::exception&) {
      // No background job could be started: search here, answer from the event loop.
    }
    QMetaObject::invokeMethod(
        context,
        [guard = QPointer<QObject>(context), done, move = guardedSearch(request)] {
          if (guard) done(move);
        },
        Qt::QueuedConnection);
  };
}

ComputerTurn::ComputerTurn(Runner runner, QObject* parent)
    : QObject(parent), _runner(runner ? std::move(runner) : backgroundRunner()) {}

void ComputerTurn::start(const GameState& state, AiLevel level, int side) {
  if (_busy) return;
  _busy = true;
  ++_requests;
  const quint64 generation = ++_generation;
  _clock.start();
  AiRequest request;
  request.state = state.clone();
  request.level = level;
  request.side = side;
  // The answer comes back on this object's thread; destroying it (with its screen) drops the answer.
  _runner(request, this, [self = QPointer<ComputerTurn>(this), generation](std::optional<Move> move) {
    if (self) self->_onAnswer(generation, std::move(move));
  });
}

void ComputerTurn::cancel() {
  ++_generation;
  _busy = false;
}

void ComputerTurn::_onAnswer(quint64 generation, std::optional<Move> move) {
  if (generation != _generation) return;  // late: a restart or cancel came in between
  if (!move) {
    _busy = false;
    emit noMove();
    return;
  }
  const int waited = int(std::min<qint64>(_clock.elapsed(), kMinThinkMs));
  _after(kMinThinkMs - waited, generation, [this, generation, m = *move] {
    emit previewReady(m);
    _after(kPreviewMs, generation, [this, m] {
      _busy = false;
      emit moveReady(m);
    });
  });
}

void ComputerTurn::_after(int ms, quint64 generation, std::function<void()> step) {
  // Precise timers never fire early, so the minimum think time and the preview hold exactly.
  QTimer::singleShot(std::max(ms, 0), Qt::PreciseTimer, this, [this, generation, step = std::move(step)] {
    if (generation == _generation) step();
  });
}
