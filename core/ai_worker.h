#pragma once
// Runs the computer's search off the user-interface thread. Each request carries its own copy of the
// position; the answer comes back on the thread of the receiving object. Nothing cancels a search once it
// has started: a caller that no longer wants the answer ignores it (by ticket, or by destroying the
// context object, which drops the answer).

#include <QObject>
#include <QThreadPool>
#include <functional>
#include <optional>

#include "ai.h"

using AiAnswer = std::function<void(std::optional<Move>)>;

// Runs `tazraAiEntry(request)` on `pool` and calls `done` on `context`'s thread with the answer; when the
// pool is null or cannot take the job, the search runs on the calling thread and `done` is still called
// from `context`'s event loop, never from inside this call. Returns true when a background thread was used.
bool runAiRequest(const AiRequest& request, QObject* context, AiAnswer done,
                  QThreadPool* pool = QThreadPool::globalInstance());

class AiWorker : public QObject {
  Q_OBJECT
 public:
  explicit AiWorker(QObject* parent = nullptr);

  // Null: every request runs on the calling thread (where no worker can be started).
  void setThreadPool(QThreadPool* pool) { _pool = pool; }
  QThreadPool* threadPool() const { return _pool; }

  // Starts one request; `moveChosen` later carries the returned ticket with the answer.
  quint64 request(const AiRequest& request);
  // The ticket of the newest request: answers carrying an older one are late.
  quint64 latestTicket() const { return _ticket; }
  int pending() const { return _pending; }

 signals:
  void moveChosen(quint64 ticket, std::optional<Move> move);

 private:
  QThreadPool* _pool;
  quint64 _ticket = 0;
  int _pending = 0;
};
