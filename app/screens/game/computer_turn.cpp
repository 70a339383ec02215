#include "computer_turn.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>

#include "ai_worker.h"

ComputerTurn::Runner ComputerTurn::backgroundRunner() {
  return [](const AiRequest& request, QObject* context, AiAnswer done) {
    runAiRequest(request, context, std::move(done), QThreadPool::globalInstance());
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
