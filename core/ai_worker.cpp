#include "ai_worker.h"

#include <QFuture>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent>
#include <exception>

namespace {

std::optional<Move> guardedEntry(const AiRequest& request) {
  // Only memory exhaustion can throw here; an answer of no move beats an exception on a pool thread.
  try {
    return tazraAiEntry(request);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

bool runAiRequest(const AiRequest& request, QObject* context, AiAnswer done, QThreadPool* pool) {
  if (pool) {
    try {
      QFuture<std::optional<Move>> future =
          QtConcurrent::run(pool, [request] { return guardedEntry(request); });
      // The continuation runs on the context's thread and is dropped if the context is destroyed first.
      future.then(context, [done](std::optional<Move> move) { done(std::move(move)); });
      return true;
    } catch (const std::exception&) {
      // Could not start a background job: fall through and search here.
    }
  }
  std::optional<Move> move = guardedEntry(request);
  QPointer<QObject> guard(context);
  QMetaObject::invokeMethod(
      context,
      [guard, done, move] {
        if (guard) done(move);
      },
      Qt::QueuedConnection);
  return false;
}

AiWorker::AiWorker(QObject* parent) : QObject(parent), _pool(QThreadPool::globalInstance()) {}

quint64 AiWorker::request(const AiRequest& request) {
  const quint64 ticket = ++_ticket;
  ++_pending;
  runAiRequest(
      request, this,
      [this, ticket](std::optional<Move> move) {
        --_pending;
        emit moveChosen(ticket, std::move(move));
      },
      _pool);
  return ticket;
}
