#pragma once
// The computer's move for a game screen. The search runs on the background worker over a copy of the
// position; the answer is shown no sooner than kMinThinkMs after the request (so even an instant reply
// reads as a move being considered), previewed for kPreviewMs, and only then handed back to be played.
// A restart or a closed screen makes every answer still on its way late, and late answers are dropped.

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <optional>

#include "ai.h"

class ComputerTurn : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMinThinkMs = 650;
  static constexpr int kPreviewMs = 480;

  using AiAnswer = std::function<void(std::optional<Move>)>;
  // Starts the search for `request` and later calls `done` on `context`'s thread, never from inside the
  // call; an answer for a destroyed context is dropped. Tests hand in their own to control when and what
  // the computer answers.
  using Runner = std::function<void(const AiRequest& request, QObject* context, AiAnswer done)>;
  // The background worker on the global thread pool (the search runs on the calling thread's event loop
  // when no worker can be started).
  static Runner backgroundRunner();

  explicit ComputerTurn(Runner runner = {}, QObject* parent = nullptr);

  // A move is being searched, waited for or previewed.
  bool busy() const { return _busy; }
  // Starts one turn for the side to move in `state`; ignored while busy.
  void start(const GameState& state, AiLevel level, int side);
  // Forgets the turn in progress: its answer, waits and preview are dropped.
  void cancel();
  // Requests started so far, late ones included.
  int requests() const { return _requests; }

 signals:
  // The move to show before it is played.
  void previewReady(const Move& move);
  // The move to play now; the turn is over.
  void moveReady(const Move& move);
  // The computer had no move; the turn is over.
  void noMove();

 private:
  void _onAnswer(quint64 generation, std::optional<Move> move);
  void _after(int ms, quint64 generation, std::function<void()> step);

  Runner _runner;
  QElapsedTimer _clock;
  quint64 _generation = 0;
  bool _busy = false;
  int _requests = 0;
};
